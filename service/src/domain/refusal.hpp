#pragma once

#include <optional>
#include <string>
#include <utility>

namespace brimhale::domain {

// Why a request cannot be done, in the terms of the business rules. The
// HTTP layer turns `kind` into a status in one place (http::Reply).
struct Refusal {
  enum class Kind {
    Invalid,       // the input breaks a rule; the message names the field
    Unauthorized,  // the caller could not be identified
    Forbidden,     // identified, but not allowed
    NotFound,
    Conflict,  // clashes with a record that exists
    Gone,      // existed, but can no longer be used
  };
  Kind kind = Kind::Invalid;
  std::string message;
  // A finer code than the kind's own, e.g. "INVITE_EXPIRED"; empty for the kind's.
  std::string code;
};

inline Refusal invalid(std::string message) {
  return {Refusal::Kind::Invalid, std::move(message), ""};
}
inline Refusal unauthorized(std::string message) {
  return {Refusal::Kind::Unauthorized, std::move(message), ""};
}
inline Refusal forbidden(std::string message) {
  return {Refusal::Kind::Forbidden, std::move(message), ""};
}
inline Refusal not_found(std::string message) {
  return {Refusal::Kind::NotFound, std::move(message), ""};
}
inline Refusal conflict(std::string message) {
  return {Refusal::Kind::Conflict, std::move(message), ""};
}
inline Refusal gone(std::string code, std::string message) {
  return {Refusal::Kind::Gone, std::move(message), std::move(code)};
}

// A value, or the refusal that stands in its place; callers return the
// refusal as soon as one check fails.
template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(Refusal refusal) : refusal_(std::move(refusal)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const Refusal& refusal() const { return refusal_; }

 private:
  std::optional<T> value_;
  Refusal refusal_;
};

}  // namespace brimhale::domain
