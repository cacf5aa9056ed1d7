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
  explicit JsonWriter(std::size_t reserve = 0) { out_.reserve(reserve); }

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
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
    out_.append(buf, end);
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

  const std::string& text() const { return out_; }
  std::string take() && { return std::move(out_); }

 private:
  void separate() {
    if (comma_) out_ += ',';
    comma_ = true;
  }
  JsonWriter& open(char c) {
    separate();
    out_ += c;
    comma_ = false;
    return *this;
  }
  JsonWriter& close(char c) {
    out_ += c;
    comma_ = true;
    return *this;
  }
  void string(std::string_view text);

  std::string out_;
  // Whether the next item needs a comma before it: false after an opening
  // bracket and after a key.
  bool comma_ = false;
};

}  // namespace brimhale::http
