#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimhale::http {

// The client a request comes from. Only a peer in `trusted_proxies` may name
// another with X-Forwarded-For; the list is read from the right, past every
// trusted proxy, so a client cannot pick its own address by sending the
// header itself.
std::string real_client(const std::string& peer, std::string_view forwarded_for,
                        const std::vector<std::string>& trusted_proxies);

}  // namespace brimhale::http
