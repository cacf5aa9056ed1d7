/*
 * Strict readers that turn JSON values into typed C++ fields, and fail with a ConfigError whose
 * text starts with the path of the bad value. The read overloads check one kind of value each, and
 * the vector, map and optional templates call read again for each element with a longer path.
 * ObjectReader reads one object: each optional or required call marks its key as seen, and finish
 * then rejects any key that was never asked for.
 */
#pragma once
// Strict reading of JSON objects into records: wrong types and unknown keys
// are errors naming the field, so a typo in a configuration file fails the build.
#include "core/config_error.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brimhale::json_reader {

[[noreturn]] inline void fail(const std::string& where, const std::string& what) {
  throw ConfigError(where + ": " + what);
}

inline void read(const nlohmann::json& j, const std::string& where, bool& out) {
  if (!j.is_boolean()) fail(where, "expected true or false");
  out = j.get<bool>();
}
inline void read(const nlohmann::json& j, const std::string& where, double& out) {
  if (!j.is_number()) fail(where, "expected a number");
  out = j.get<double>();
}
inline void read(const nlohmann::json& j, const std::string& where, std::uint64_t& out) {
  // The integer check runs before the sign check, so 2.5 and -1 both fail with the same message.
  if (!j.is_number_integer() || j.get<std::int64_t>() < 0) fail(where, "expected a non-negative whole number");
  out = j.get<std::uint64_t>();
}
// A whole number in [0, max].
inline std::uint64_t bounded(const nlohmann::json& j, const std::string& where, std::uint64_t max) {
  // With max 10, the value 11 fails with "expected a whole number from 0 to 10", and so do -3 and
  // 4.0.
  if (!j.is_number_integer() || j.get<std::int64_t>() < 0 || j.get<std::uint64_t>() > max) {
    fail(where, "expected a whole number from 0 to " + std::to_string(max));
  }
  return j.get<std::uint64_t>();
}
inline void read(const nlohmann::json& j, const std::string& where, std::string& out) {
  if (!j.is_string()) fail(where, "expected a string");
  out = j.get<std::string>();
}
// Takes the value as it is, with no check, so `where` is not used.
inline void read(const nlohmann::json& j, const std::string&, nlohmann::json& out) {
  out = j;
}

template <typename T>
void read(const nlohmann::json& j, const std::string& where, std::vector<T>& out) {
  if (!j.is_array()) fail(where, "expected an array");
  // Earlier contents are dropped, and each element's path names its index, for example
  // "cfg.hosts[2]".
  out.clear();
  for (std::size_t i = 0; i < j.size(); ++i) {
    T item{};
    read(j[i], where + "[" + std::to_string(i) + "]", item);
    out.push_back(std::move(item));
  }
}
template <typename T>
void read(const nlohmann::json& j, const std::string& where, std::map<std::string, T>& out) {
  if (!j.is_object()) fail(where, "expected an object");
  out.clear();
  // out[key] starts a default element under that key, and the element's path is where plus "."
  // plus key.
  for (const auto& [key, value] : j.items()) read(value, where + "." + key, out[key]);
}
// null reads as absent.
template <typename T>
void read(const nlohmann::json& j, const std::string& where, std::optional<T>& out) {
  // Only an explicit null clears the value; an absent key never reaches this overload.
  if (j.is_null()) {
    out.reset();
    return;
  }
  T value{};
  read(j, where, value);
  out = std::move(value);
}

// Reads the fields of one object; `finish` rejects keys nobody asked for.
class ObjectReader {
 public:
  // `object` must outlive the reader.
  ObjectReader(const nlohmann::json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) fail(where_, "expected an object");
  }

  const std::string& where() const { return where_; }
  std::string field(const std::string& key) const { return where_ + "." + key; }

  bool has(const std::string& key) const { return object_.contains(key); }

  // The key counts as seen even when it is absent, so finish does not report keys that were asked
  // for and not found. The pointer points into object_.
  const nlohmann::json* raw(const std::string& key) {
    seen_.insert(key);
    const auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  // Leaves `out` at its default when the key is absent.
  template <typename T>
  void optional(const std::string& key, T& out) {
    if (const auto* value = raw(key)) read(*value, field(key), out);
  }

  template <typename T>
  void required(const std::string& key, T& out) {
    const auto* value = raw(key);
    if (!value) fail(field(key), "missing");
    read(*value, field(key), out);
  }

  // Call this after every read; it fails on the first key, in the object's own order, that no raw
  // call asked for.
  void finish() const {
    for (const auto& [key, value] : object_.items()) {
      if (!seen_.contains(key)) fail(field(key), "unknown field");
    }
  }

  // Stops a temporary from being bound to object_, which is a reference and would dangle.
  ObjectReader(nlohmann::json&&, std::string) = delete;

 private:
  const nlohmann::json& object_;
  std::string where_;
  std::set<std::string> seen_;
};

}  // namespace brimhale::json_reader
