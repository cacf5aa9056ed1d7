#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace brimhale::http {

// Writes JSON text straight into one string, for answers too long to build
// as a tree first. Its text is what the JSON library's dump() writes for the
// same values: no blanks, UTF-8 passed through (invalid UTF-8 throws
// std::invalid_argument), control characters escaped, the library's number
// forms. Keys stay in the order written, while the library's objects sort
// theirs: write keys in ascending order wherever the two must agree.
//
// Commas are placed by the writer; the caller keeps the nesting right
// (every key followed by one value, every begin by its end).
class JsonWriter {
 public:
  explicit JsonWriter(std::size_t reserve = 0) { out_.resize(reserve); }

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  JsonWriter& key(std::string_view name);

  JsonWriter& value(std::string_view text);
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  // Without this a literal would be written as `true`.
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  // An empty optional is null.
  JsonWriter& value(const std::optional<std::string>& text) { return text ? value(*text) : null(); }
  JsonWriter& value(bool b);
  template <std::integral T>
  requires(!std::same_as<T, bool>) JsonWriter& value(T number) {
    separate();
    char* at = room(24);
    written_ = std::to_chars(at, at + 24, number).ptr - out_.data();
    return *this;
  }
  // Not finite is null, as in the library.
  JsonWriter& value(double number);
  // A value built as a tree, for the small parts of a long answer.
  JsonWriter& value(const nlohmann::json& tree);
  JsonWriter& null();
  JsonWriter& value(std::nullptr_t) { return null(); }

  template <class T>
  JsonWriter& member(std::string_view name, const T& v) {
    key(name);
    return value(v);
  }

  std::string_view text() const { return {out_.data(), written_}; }
  std::string take() && {
    out_.resize(written_);
    return std::move(out_);
  }

 private:
  // Space for `n` more bytes at the end of the text, written in place:
  // the string is grown ahead in large steps, so each piece costs no
  // length check or terminator of its own.
  char* room(std::size_t n) {
    if (out_.size() - written_ < n) grow(n);
    return out_.data() + written_;
  }
  void grow(std::size_t n);
  void put(char c) {
    *room(1) = c;
    ++written_;
  }
  void put(std::string_view s);
  void separate() {
    if (comma_) put(',');
    comma_ = true;
  }
  JsonWriter& open(char c) {
    separate();
    put(c);
    comma_ = false;
    return *this;
  }
  JsonWriter& close(char c) {
    put(c);
    comma_ = true;
    return *this;
  }
  void string(std::string_view text);

  // Its first `written_` bytes are the text.
  std::string out_;
  std::size_t written_ = 0;
  // Whether the next item needs a comma before it: false after an opening
  // bracket and after a key.
  bool comma_ = false;
};

}  // namespace brimhale::http
