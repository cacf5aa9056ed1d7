#include "http/json_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace brimhale::http {
namespace {

// Bytes a string cannot carry as they are: control characters, the quote,
// the backslash, and the start of every multi-byte character (checked).
constexpr auto kAttention = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  for (int c = 0x80; c < 0x100; ++c) t[c] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

// The length of the well-formed UTF-8 character at `s[i]` (not ASCII), or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto in = [&](std::size_t k, unsigned lo, unsigned hi) { return k < s.size() && at(k) >= lo && at(k) <= hi; };
  const unsigned lead = at(i);
  // The second byte's range excludes overlong forms, surrogates and what lies beyond U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return in(i + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
    return in(i + 1, lo, hi) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
    return in(i + 1, lo, hi) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

}  // namespace

void JsonWriter::grow(std::size_t n) {
  out_.resize(std::max(2 * out_.size(), written_ + n + 256));
}

void JsonWriter::put(std::string_view s) {
  std::memcpy(room(s.size()), s.data(), s.size());
  written_ += s.size();
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  string(name);
  put(':');
  comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  string(text);
  return *this;
}

JsonWriter& JsonWriter::value(bool b) {
  separate();
  put(b ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  if (!std::isfinite(number)) return null();
  separate();
  // The library's own shortest form, so that 8500.5, 1.0 and 1e+20 read as
  // it writes them.
  char* at = room(64);
  written_ = nlohmann::detail::to_chars(at, at + 64, number) - out_.data();
  return *this;
}

JsonWriter& JsonWriter::value(const nlohmann::json& tree) {
  separate();
  put(tree.dump());
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  put("null");
  return *this;
}

void JsonWriter::string(std::string_view s) {
  // At most six bytes for each one of the text (\u00XX), and the quotes.
  char* const begin = room(6 * s.size() + 2);
  char* out = begin;
  *out++ = '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  const auto copy_run = [&](std::size_t upto) {
    std::memcpy(out, s.data() + run, upto - run);
    out += upto - run;
  };
  for (std::size_t i = 0; i < s.size();) {
    // Eight plain bytes at a time: no byte below 0x20 or from 0x80, no quote, no backslash.
    if (i + 8 <= s.size()) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
      const auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
      if (((w - 0x20 * kOnes) | w | zero_byte(w ^ ('"' * kOnes)) | zero_byte(w ^ ('\\' * kOnes))) & kHigh) {
        // something to look at among these eight: byte by byte below
      } else {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (!kAttention[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const auto n = utf8_length(s, i);
      if (n == 0) throw std::invalid_argument("invalid UTF-8 at byte " + std::to_string(i) + " of a JSON string");
      i += n;
      continue;
    }
    copy_run(i);
    const auto escape = [&](std::string_view e) {
      std::memcpy(out, e.data(), e.size());
      out += e.size();
    };
    switch (c) {
      case '"':
        escape("\\\"");
        break;
      case '\\':
        escape("\\\\");
        break;
      case '\b':
        escape("\\b");
        break;
      case '\f':
        escape("\\f");
        break;
      case '\n':
        escape("\\n");
        break;
      case '\r':
        escape("\\r");
        break;
      case '\t':
        escape("\\t");
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        escape({code, sizeof code});
      }
    }
    run = ++i;
  }
  copy_run(s.size());
  *out++ = '"';
  written_ += static_cast<std::size_t>(out - begin);
}

}  // namespace brimhale::http
