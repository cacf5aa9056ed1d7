#pragma once
// The yardstick of the bridge's round trip: a bare WebKitGTK reply handler
// that answers every message at once with a fixed answer text, under the
// same page and page script as ours.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace brimhale::bench {

// Opens one window whose page (`page_html`, served from a plain custom
// scheme) runs with `page_script` injected, and answers the channel
// `channel_name` until `messages` have arrived; returns their arrival times.
std::vector<std::chrono::steady_clock::time_point> bare_round_trip(std::string_view page_html,
                                                                   const std::string& page_script,
                                                                   const std::string& channel_name,
                                                                   std::size_t messages,
                                                                   const std::string& data_directory);

}  // namespace brimhale::bench
