#pragma once

#include <optional>
#include <string>
#include <utility>

namespace brimhale::mpesa {

// A value, or the reason there is none. Talking to M-Pesa fails often
// enough (network, refusals) that this is a value rather than an exception.
template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  static Outcome failure(std::string reason) {
    Outcome o;
    o.error_ = std::move(reason);
    return o;
  }

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::string error_;
};

}  // namespace brimhale::mpesa
