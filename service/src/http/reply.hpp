#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/refusal.hpp"
#include "http/json_writer.hpp"

namespace brimhale::http {

using Json = nlohmann::json;

// What a handler answers: an envelope, or (for media) raw bytes.
struct Reply {
  Reply() = default;
  // The one place a refusal becomes a status and a code.
  Reply(const domain::Refusal& refusal);

  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // For the access log, on calls without a bearer token that sign a user in.
  std::string signed_in_user;

  static Reply ok(Json data, int status = 200);
  static Reply paged(Json data, Json meta);
  // The same envelopes with the data written straight to text, for long
  // lists, whose tree would cost more than the rest of the request:
  // `data(writer)` writes one value. `size_hint` is the answer's expected
  // length, so the text grows once.
  template <class WriteData>
  static Reply written(WriteData&& data, std::size_t size_hint = 0, int status = 200) {
    JsonWriter w = open_envelope(size_hint);
    data(w);
    return close_envelope(std::move(w), nullptr, status);
  }
  template <class WriteData>
  static Reply written_page(WriteData&& data, const Json& meta, std::size_t size_hint = 0) {
    JsonWriter w = open_envelope(size_hint);
    data(w);
    return close_envelope(std::move(w), &meta, 200);
  }
  static Reply error(int status, std::string code, std::string message);
  static Reply bytes(std::string content, std::string content_type);

  // The common refusals, with their codes.
  static Reply bad_request(std::string message) { return domain::invalid(std::move(message)); }
  static Reply unauthorized(std::string message) { return domain::unauthorized(std::move(message)); }
  static Reply forbidden(std::string message) { return domain::forbidden(std::move(message)); }
  static Reply not_found(std::string message) { return domain::not_found(std::move(message)); }
  static Reply conflict(std::string message) { return domain::conflict(std::move(message)); }
  static Reply internal() { return error(500, "INTERNAL_ERROR", "Something went wrong on our side."); }

 private:
  static JsonWriter open_envelope(std::size_t size_hint);
  static Reply close_envelope(JsonWriter w, const Json* meta, int status);
};

// What the request readers answer: the value read, or the refusal.
template <class T>
using Checked = domain::Outcome<T>;

}  // namespace brimhale::http
