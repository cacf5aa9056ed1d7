/*
 * Parses multipart/form-data bodies without copying them. multipart_boundary checks the
 * Content-Type and extracts its boundary. parse_multipart then walks the body delimiter by
 * delimiter, reads each part's header lines, and returns each part's content as a view into the
 * body. Those views stay valid only while the body they point into lives.
 */
#include "http/multipart.hpp"

#include <algorithm>
#include <cctype>

namespace brimhale::http {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A parameter of a header value such as `form-data; name="file"`, unquoted.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
  size_t at = 0;
  // Only text after a ';' can be a parameter, so the leading type such as form-data never matches.
  // The name before '=' is lowercased, so callers pass names in lower case. For `form-data;
  // name="file"; filename="a.png"`, asking for name gives file, because filename does not equal
  // name.
  while ((at = value.find(';', at)) != std::string_view::npos) {
    auto rest = trim(value.substr(at + 1));
    const auto eq = rest.find('=');
    if (eq != std::string_view::npos && lower(trim(rest.substr(0, eq))) == name) {
      auto v = trim(rest.substr(eq + 1));
      // A quoted value ends at the next unescaped quote, and a backslash makes the character after
      // it literal. An unquoted value ends at the next ';'.
      if (!v.empty() && v.front() == '"') {
        std::string out;
        for (size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
          if (v[i] == '\\' && i + 1 < v.size()) ++i;
          out += v[i];
        }
        return out;
      }
      return std::string(v.substr(0, v.find(';')));
    }
    ++at;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
  if (lower(trim(content_type.substr(0, content_type.find(';')))) != "multipart/form-data") return std::nullopt;
  auto boundary = parameter(content_type, "boundary");
  // A boundary that is empty or longer than 200 characters counts as no multipart form.
  if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
  return boundary;
}

std::optional<std::vector<FormFile>> parse_multipart(std::string_view body, std::string_view boundary) {
  const std::string dash = "--" + std::string(boundary);
  const std::string delimiter = "\r\n" + dash;
  std::vector<FormFile> parts;
  // Any text before the first delimiter is skipped as preamble.
  auto at = body.find(dash);
  if (at == std::string_view::npos) return std::nullopt;
  at += dash.size();
  while (true) {
    if (body.substr(at, 2) == "--") return parts;  // the closing delimiter
    // After a delimiter, anything other than '--' or CRLF makes the whole body malformed.
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    const auto head_end = body.find("\r\n\r\n", at);
    if (head_end == std::string_view::npos) return std::nullopt;
    FormFile part;
    auto head = body.substr(at, head_end - at);
    while (!head.empty()) {
      const auto eol = head.find("\r\n");
      const auto line = head.substr(0, eol);
      head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
      const auto colon = line.find(':');
      // A header line without a colon rejects the whole body. Headers other than the two below are
      // ignored, and a part without Content-Disposition keeps an empty name and filename.
      if (colon == std::string_view::npos) return std::nullopt;
      const auto name = lower(trim(line.substr(0, colon)));
      const auto value = trim(line.substr(colon + 1));
      if (name == "content-disposition") {
        part.name = parameter(value, "name").value_or("");
        part.filename = parameter(value, "filename").value_or("");
      } else if (name == "content-type") {
        part.content_type = std::string(value);
      }
    }
    const auto content_start = head_end + 4;
    // The content runs up to the CRLF that precedes the next dash line, so that CRLF is never part
    // of the content.
    const auto end = body.find(delimiter, content_start);
    if (end == std::string_view::npos) return std::nullopt;
    part.content = body.substr(content_start, end - content_start);
    parts.push_back(std::move(part));
    at = end + delimiter.size();
  }
}

}  // namespace brimhale::http
