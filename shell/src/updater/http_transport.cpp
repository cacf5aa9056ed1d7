/*
 * Helpers shared by the transport and its callers: the canonical reason phrase for a status code,
 * a check of a caller-supplied header pair before it is sent, and a case-insensitive test of
 * whether a header list already sets a name. They keep no state between calls and may be called in
 * any order.
 */
#include "updater/http_transport.hpp"

#include <algorithm>
#include <map>

namespace brimhale::updater {

std::string reason_phrase(int status) {
  // Built once, on the first call, as a function-local static. Codes not in it, such as 306 or
  // 599, get the placeholder text below.
  static const std::map<int, const char*> kPhrases = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {507, "Insufficient Storage"},
      {511, "Network Authentication Required"},
  };
  const auto it = kPhrases.find(status);
  return it == kPhrases.end() ? "<unknown status code>" : it->second;
}

Status check_header(const std::string& name, const std::string& value) {
  constexpr std::string_view kTokenSymbols = "!#$%&'*+-.^_`|~";
  // A name passes only if it is non-empty and each byte is a letter, a digit or one of the listed
  // symbols. So "X-Token" passes, while "X Token" (space) and "X:Y" (colon) fail.
  const bool token = !name.empty() && std::all_of(name.begin(), name.end(), [&](unsigned char c) {
    return std::isalnum(c) || kTokenSymbols.find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (!token) return Failure{"invalid HTTP header name"};
  // The explicit length 3 keeps the NUL in the set; a view built from the literal alone would stop
  // at it and test only CR and LF. A CR or LF inside a value would split the header line in two.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return Failure{"failed to parse header value"};
  }
  return success();
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
    // The four-iterator std::equal fails when the lengths differ, so "Accept" does not match
    // "Accept-Encoding". Each pair of characters is compared after lowering, so "user-agent"
    // matches "User-Agent".
    return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b); });
  });
}

}  // namespace brimhale::updater
