#pragma once

#include <string>

#include "http/reply.hpp"

namespace brimhale::http {

// A request's JSON object body, read field by field with refusals that name
// the field.
class JsonBody {
 public:
  static Checked<JsonBody> parse(const std::string& text);

  Checked<std::string> string(const std::string& field) const;
  // The whole object, for the typed readers of http/json_fields.hpp.
  const Json& json() const { return doc_; }

 private:
  explicit JsonBody(Json doc) : doc_(std::move(doc)) {}
  Json doc_;
};

}  // namespace brimhale::http
