/*
 * Serves the property's details at "/admin/property". GET reads them in a storage query. PATCH
 * parses the JSON body, checks it into a SettingsChange, then applies it in a storage change. Both
 * answer with the same JSON shape built by to_json. Each handler returns the refusal of the first
 * step that fails, so a malformed PATCH body never reaches storage.
 */
#include "property/routes.hpp"

#include <functional>

#include "http/json_body.hpp"
#include "property/validation.hpp"

namespace brimhale::property {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

// Reading needs only the Operate capability, while editing needs EditPropertySettings; both are
// scoped to the request's property.
const auto kRead = http::requires_role(http::Capability::Operate, http::Scope::Property);
const auto kEdit = http::requires_role(http::Capability::EditPropertySettings, http::Scope::Property);

// An unset detail goes out as JSON null, not as an empty string or a missing key.
Json text_or_null(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Json to_json(const storage::PropertySettings& p) {
  return {{"id", p.id},
          {"name", p.name},
          {"contactEmail", text_or_null(p.contact_email)},
          {"contactPhone", text_or_null(p.contact_phone)},
          {"address", text_or_null(p.address)},
          {"checkInTime", text_or_null(p.check_in_time)},
          {"checkOutTime", text_or_null(p.check_out_time)}};
}

Reply read(storage::Storage& storage, http::Context& ctx) {
  const auto settings = storage.query([&](Session& s) { return settings_of(s, ctx.property_id); });
  if (!settings) return settings.refusal();
  return Reply::ok(to_json(*settings));
}

Reply change(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto given = read_settings_change(body->json());
  if (!given) return given.refusal();
  // The answer is the settings as change_settings returns them after applying the checked fields.
  const auto settings = storage.change([&](Session& s) { return change_settings(s, ctx.property_id, *given); });
  if (!settings) return settings.refusal();
  return Reply::ok(to_json(*settings));
}

}  // namespace

void add_property_routes(http::Router& router, storage::Storage& storage) {
  using std::bind_front;
  // std::ref makes bind_front hold the storage by reference, so both handlers share the one
  // Storage passed in.
  router.api("GET", "/admin/property", kRead, bind_front(read, std::ref(storage)));
  router.api("PATCH", "/admin/property", kEdit, bind_front(change, std::ref(storage)));
}

}  // namespace brimhale::property
