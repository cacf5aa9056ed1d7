#pragma once
// The update facility's one seam to the network: a GET whose answer is
// handed over as a head and then piece by piece.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace brimhale::updater {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string url;
  HeaderList headers;  // sent as given, in order
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;  // else the client's own proxy handling
  // Asked while the transfer runs, at least about once a second and before
  // each piece: a text ends the transfer with that text as its failure.
  std::function<std::optional<std::string>()> watch{};
};

struct HttpHead {
  int status = 0;
  std::string reason;                           // the canonical phrase of the status
  std::optional<std::uint64_t> content_length;  // only when Content-Length is all digits
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  // Follows redirects. `on_head` runs once, for the final answer, before its
  // first piece; `on_piece` once per piece received. Either returns false to
  // stop the transfer, which then ends in success with what was seen so
  // far. A transport failure gives the client's text.
  virtual Result<HttpHead> get(const HttpRequest& request, const std::function<bool(const HttpHead&)>& on_head,
                               const std::function<bool(std::span<const std::uint8_t>)>& on_piece) = 0;
};

// The canonical reason phrase of a status, "<unknown status code>" if none.
std::string reason_phrase(int status);

// Header names are tokens; values hold no line breaks or NUL.
Status check_header(const std::string& name, const std::string& value);

// Case-insensitive: whether the list sets that header.
bool has_header(const HeaderList& headers, std::string_view name);

}  // namespace brimhale::updater
