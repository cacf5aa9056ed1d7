/*
 * Matches each request to a registered route by its path segments and method, checks the route's
 * proof of access, and runs its handler. Routes are tried in registration order; the first whose
 * segments and method both match handles the request. A path matched only under other methods is
 * answered 405, and a path matched by none is answered 404. Admission needs nothing, a matching
 * path secret, or a verified bearer token with a sufficient role, and may bind the request to a
 * property. traits and the two refuse_ methods let the server judge a request from its header
 * before any body is read.
 */
#include "http/router.hpp"

#include <cctype>
#include <iostream>

#include "common/crypto.hpp"
#include "http/target.hpp"
#include "storage/errors.hpp"

namespace brimhale::http {
namespace {

// The raw segments of a path: "/a/b%2Fc" gives "a", "b%2Fc", so an encoded
// "/" stays inside its segment.
std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> out;
  // Starting at 1 skips the leading "/". "/" gives one empty segment, "/a/" gives "a" and "", and
  // an empty path gives no segments.
  size_t start = 1;
  while (start <= path.size()) {
    const auto end = path.find('/', start);
    out.emplace_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// The scheme's name is matched in any letter case, as HTTP has it.
std::string bearer_token(std::string_view header) {
  constexpr std::string_view kScheme = "bearer ";
  // "Bearer" alone, or "Bearer " with nothing after it, counts as no token.
  if (header.size() <= kScheme.size()) return "";
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return "";
  }
  return std::string(header.substr(kScheme.size()));
}

Reply missing_token() {
  return Reply::unauthorized("Sign in to continue.");
}
Reply invalid_token() {
  return Reply::unauthorized("Your session has expired or is not valid. Sign in again.");
}

// Conflict and NotFound get their own replies. Only Failure is logged, and its message stays out
// of the reply.
Reply from_storage_error(const storage::Error& e) {
  switch (e.kind()) {
    case storage::Error::Kind::Conflict:
      return Reply::conflict("This record conflicts with one that already exists.");
    case storage::Error::Kind::NotFound:
      return Reply::not_found("Not found.");
    case storage::Error::Kind::Failure:
      break;
  }
  std::cerr << "storage error: " << e.what() << "\n";
  return Reply::internal();
}

}  // namespace

bool is_secret_parameter(const std::string& name) {
  return name == "token" || name == kSecretParameter;
}

std::optional<std::string> Context::query(const std::string& name) const {
  return request.query_value(name);
}

Router::Router(const TokenVerifier& tokens, std::set<std::string> property_ids, std::string path_secret)
    : tokens_(tokens), property_ids_(std::move(property_ids)), path_secret_(std::move(path_secret)) {}

void Router::api(const std::string& method, const std::string& pattern, Access access, Handler handler,
                 size_t body_limit, Lane lane) {
  // "/bookings/{id}" is stored as "/api/v1/bookings/{id}", which splits into "api", "v1",
  // "bookings", "{id}".
  raw(method, kApiPrefix + pattern, access, std::move(handler), body_limit, lane);
}

void Router::raw(const std::string& method, const std::string& pattern, Access access, Handler handler,
                 size_t body_limit, Lane lane) {
  // The pattern is split once, at registration. Appending keeps earlier routes ahead of later ones
  // in both traits and dispatch.
  routes_.push_back(Route{method, split_path(pattern), access, std::move(handler), body_limit, lane});
}

std::optional<Reply> Router::refuse_before_body(std::string_view authorization) const {
  const auto token = bearer_token(authorization);
  if (token.empty()) return missing_token();
  if (!tokens_.plausible(token)) return invalid_token();
  return std::nullopt;
}

std::optional<Reply> Router::refuse_caller(std::string_view authorization) const {
  if (auto refusal = refuse_before_body(authorization)) return refusal;
  // The token is parsed again here because refuse_before_body returns only the refusal.
  if (!tokens_.verify(bearer_token(authorization))) return invalid_token();
  return std::nullopt;
}

RouteTraits Router::traits(std::string_view method, std::string_view path) const {
  const auto segments = split_path(path);
  for (const auto& route : routes_) {
    // Unlike dispatch, no segment is percent-decoded here. A parameter segment only has to be
    // non-empty, so a segment that fails to decode still gets this route's traits.
    if (route.method != method || route.segments.size() != segments.size()) continue;
    bool match = true;
    for (size_t i = 0; i < segments.size() && match; ++i) {
      const auto& want = route.segments[i];
      match =
          (want.size() > 2 && want.front() == '{' && want.back() == '}') ? !segments[i].empty() : want == segments[i];
    }
    if (match) return {route.body_limit, route.lane, route.access.proof == Proof::Bearer};
  }
  return {};
}

std::optional<Reply> Router::admit(const Route& route, Context& ctx) const {
  switch (route.access.proof) {
    case Proof::None:
      return std::nullopt;
    case Proof::PathSecret: {
      // Answered like an unknown address, so a wrong guess learns nothing.
      const auto given = ctx.params.find(kSecretParameter);
      // An empty path_secret_ refuses every PathSecret route.
      if (path_secret_.empty() || given == ctx.params.end() || !common::equal_secrets(given->second, path_secret_)) {
        return Reply::not_found("No such endpoint.");
      }
      return std::nullopt;
    }
    case Proof::Bearer:
      break;
  }
  const auto token = bearer_token(ctx.request.header("Authorization").value_or(""));
  if (token.empty()) return missing_token();
  // The verified caller is kept in ctx, and dispatch logs its user_id even if a later check
  // refuses the request.
  ctx.caller = tokens_.verify(token);
  if (!ctx.caller) return invalid_token();
  const auto& role = ctx.caller->role;
  if (!role_may(role, route.access.need)) return Reply::forbidden("Your role may not do this.");
  // Global routes leave ctx.property_id empty.
  if (route.access.scope == Scope::Global) return std::nullopt;

  const auto requested = ctx.query("propertyId");
  // A superadmin must name an existing property. Any other caller is held to its own property: a
  // missing or empty propertyId means that property, and a different one is refused.
  if (is_superadmin(role)) {
    if (!requested || requested->empty()) {
      return Reply::bad_request("The query parameter 'propertyId' is required: choose a property.");
    }
    if (!property_ids_.contains(*requested)) return Reply::not_found("The property in 'propertyId' does not exist.");
    ctx.property_id = *requested;
    return std::nullopt;
  }
  if (!ctx.caller->property_id) return Reply::forbidden("Your account is not bound to a property.");
  if (requested && !requested->empty() && *requested != *ctx.caller->property_id) {
    return Reply::forbidden("You may not act on another property.");
  }
  ctx.property_id = *ctx.caller->property_id;
  return std::nullopt;
}

Dispatched Router::dispatch(const Request& req) const {
  const std::string_view path = req.path;
  // This 404 and the raw path stand until some route's segments match.
  Dispatched out{Reply::not_found("No such endpoint."), std::string(path), ""};
  const auto segments = split_path(path);

  bool path_known = false;
  for (const auto& route : routes_) {
    if (route.segments.size() != segments.size()) continue;
    // Each candidate route gets a fresh Context, so parameters from a failed partial match are not
    // carried over.
    Context ctx{req, {}, std::nullopt, {}};
    std::string log_path;
    bool match = true;
    for (size_t i = 0; i < segments.size() && match; ++i) {
      const auto& want = route.segments[i];
      if (want.size() > 2 && want.front() == '{' && want.back() == '}') {
        auto value = percent_decode(segments[i], Encoded::PathSegment);
        const auto name = want.substr(1, want.size() - 2);
        match = value && !value->empty();
        if (match) ctx.params[name] = *value;
        // A secret parameter is logged as its pattern, for example "{secret}", and other
        // parameters as their raw, undecoded segment.
        log_path += "/" + (is_secret_parameter(name) ? want : segments[i]);
      } else {
        match = want == segments[i];
        log_path += "/" + want;
      }
    }
    if (!match) continue;
    path_known = true;
    // This is set even when the method then differs, so a 405 also logs the masked path.
    out.log_path = log_path;
    if (route.method != req.method) continue;

    try {
      if (auto refusal = admit(route, ctx)) {
        out.reply = std::move(*refusal);
      } else {
        out.reply = route.handler(ctx);
      }
    } catch (const storage::Error& e) {
      out.reply = from_storage_error(e);
    } catch (const std::exception& e) {
      std::cerr << "unhandled error on " << req.method << " " << log_path << ": " << e.what() << "\n";
      out.reply = Reply::internal();
    }
    // With no verified caller, the user id comes from the reply itself.
    out.user_id = ctx.caller ? ctx.caller->user_id : out.reply.signed_in_user;
    return out;
  }
  // A path that matched under some other method gets 405 instead of the default 404.
  if (path_known) out.reply = Reply::error(405, "METHOD_NOT_ALLOWED", "This method is not allowed here.");
  return out;
}

}  // namespace brimhale::http
