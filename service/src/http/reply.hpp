#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brimhale::http {

using Json = nlohmann::json;

// What a handler answers: an envelope, or (for media) raw bytes.
struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // For the access log, on calls without a bearer token that sign a user in.
  std::string signed_in_user;

  static Reply ok(Json data, int status = 200);
  static Reply paged(Json data, Json meta);
  static Reply error(int status, std::string code, std::string message);
  static Reply bytes(std::string content, std::string content_type);

  // The common refusals, with their codes.
  static Reply bad_request(std::string message) { return error(400, "VALIDATION_ERROR", std::move(message)); }
  static Reply unauthorized(std::string message) { return error(401, "UNAUTHORIZED", std::move(message)); }
  static Reply forbidden(std::string message) { return error(403, "FORBIDDEN", std::move(message)); }
  static Reply not_found(std::string message) { return error(404, "NOT_FOUND", std::move(message)); }
  static Reply conflict(std::string message) { return error(409, "CONFLICT", std::move(message)); }
  static Reply internal() { return error(500, "INTERNAL_ERROR", "Something went wrong on our side."); }
};

// A value or the refusal that stands in its place; handlers return the
// refusal as soon as one check fails.
template <class T>
class Checked {
 public:
  Checked(T value) : value_(std::move(value)) {}
  Checked(Reply refusal) : refusal_(std::move(refusal)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }
  const Reply& refusal() const { return refusal_; }

 private:
  std::optional<T> value_;
  Reply refusal_;
};

}  // namespace brimhale::http
