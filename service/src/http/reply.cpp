/*
 * Builds every answer body. The built envelopes are dumped from a JSON tree, whose object keys
 * come out sorted. The written envelopes open with data and close with meta and success, so their
 * text matches that sorted order. Refusals become a status and a default code in one constructor.
 */
#include "http/reply.hpp"

namespace brimhale::http {

namespace {
Reply json_reply(int status, const Json& body) {
  Reply r;
  r.status = status;
  r.body = body.dump();
  return r;
}
}  // namespace

Reply::Reply(const domain::Refusal& refusal) {
  using Kind = domain::Refusal::Kind;
  // A NotFound refusal with an empty code gives 404 and NOT_FOUND; a code carried by the refusal
  // replaces the default.
  const auto [status, code] = [&]() -> std::pair<int, const char*> {
    switch (refusal.kind) {
      case Kind::Invalid:
        return {400, "VALIDATION_ERROR"};
      case Kind::Unauthorized:
        return {401, "UNAUTHORIZED"};
      case Kind::Forbidden:
        return {403, "FORBIDDEN"};
      case Kind::NotFound:
        return {404, "NOT_FOUND"};
      case Kind::Conflict:
        return {409, "CONFLICT"};
      case Kind::Gone:
        return {410, "GONE"};
    }
    return {500, "INTERNAL_ERROR"};
  }();
  *this = error(status, refusal.code.empty() ? code : refusal.code, refusal.message);
}

Reply Reply::ok(Json data, int status) {
  return json_reply(status, {{"success", true}, {"data", std::move(data)}});
}

Reply Reply::paged(Json data, Json meta) {
  return json_reply(200, {{"success", true}, {"data", std::move(data)}, {"meta", std::move(meta)}});
}

// The keys in the order the built envelopes have them: data, meta, success.
JsonWriter Reply::open_envelope(std::size_t size_hint) {
  // The 64 extra bytes leave room for the envelope's own keys around the data.
  JsonWriter w(size_hint + 64);
  w.begin_object().key("data");
  return w;
}

Reply Reply::close_envelope(JsonWriter w, const Json* meta, int status) {
  if (meta) w.member("meta", *meta);
  w.member("success", true).end_object();
  Reply r;
  r.status = status;
  r.body = std::move(w).take();
  return r;
}

Reply Reply::error(int status, std::string code, std::string message) {
  // Once sorted, the keys come out as error (with code before message) and then success.
  return json_reply(status,
                    {{"success", false}, {"error", {{"message", std::move(message)}, {"code", std::move(code)}}}});
}

Reply Reply::bytes(std::string content, std::string content_type) {
  Reply r;
  r.body = std::move(content);
  r.content_type = std::move(content_type);
  return r;
}

}  // namespace brimhale::http
