#include "rooms/routes.hpp"

#include <httplib.h>

#include "auth/crypto.hpp"
#include "http/json_body.hpp"
#include "rooms/validation.hpp"

namespace brimhale::rooms {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

Reply no_such_room() {
  return Reply::not_found("This room does not exist.");
}

Json to_json(const storage::Room& r) {
  return {{"id", r.id},
          {"roomTypeId", r.room_type_id},
          {"roomNumber", r.room_number},
          {"floor", r.floor ? Json(*r.floor) : Json(nullptr)},
          {"status", r.status}};
}

Reply list(app::Services& svc, http::Context& ctx) {
  storage::RoomFilter filter;
  if (auto type = ctx.query("roomTypeId"); type && !type->empty()) filter.room_type_id = *type;
  if (auto status = ctx.query("status"); status && !status->empty()) {
    if (!is_room_status(*status)) {
      return Reply::bad_request("The query parameter 'status' must be one of active, maintenance or out_of_service.");
    }
    filter.status = *status;
  }
  const auto rooms = svc.storage.query([&](Session& s) { return s.rooms().list(ctx.property_id, filter); });
  auto data = Json::array();
  for (const auto& r : rooms) data.push_back(to_json(r));
  return Reply::ok(std::move(data));
}

Reply create(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto room = read_new_room(body->json());
  if (!room) return room.refusal();
  room->id = auth::random_uuid();
  room->property_id = ctx.property_id;
  return svc.storage.change([&](Session& s) -> Reply {
    if (!s.room_types().find(ctx.property_id, room->room_type_id)) {
      return Reply::bad_request("The field 'roomTypeId' must name a room type of this property.");
    }
    if (s.rooms().number_taken(ctx.property_id, room->room_number)) {
      return Reply::conflict("Room number \"" + room->room_number + "\" already exists in this property.");
    }
    s.rooms().create(*room);
    return Reply::ok(to_json(*room), 201);
  });
}

Reply update_status(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto status = read_status(body->json());
  if (!status) return status.refusal();
  return svc.storage.change([&](Session& s) -> Reply {
    if (!s.rooms().set_status(ctx.property_id, ctx.param("id"), *status)) return no_such_room();
    return Reply::ok(to_json(*s.rooms().find(ctx.property_id, ctx.param("id"))));
  });
}

Reply remove(app::Services& svc, http::Context& ctx) {
  const bool removed =
      svc.storage.change([&](Session& s) { return s.rooms().remove(ctx.property_id, ctx.param("id")); });
  return removed ? Reply::ok({{"id", ctx.param("id")}}) : no_such_room();
}

}  // namespace

void add_room_routes(http::Router& router, app::Services& svc) {
  router.api("GET", "/admin/rooms", kOperate, [&svc](http::Context& ctx) { return list(svc, ctx); });
  router.api("POST", "/admin/rooms", kOperate, [&svc](http::Context& ctx) { return create(svc, ctx); });
  router.api("PATCH", "/admin/rooms/{id}/status", kOperate,
             [&svc](http::Context& ctx) { return update_status(svc, ctx); });
  router.api("DELETE", "/admin/rooms/{id}", kOperate, [&svc](http::Context& ctx) { return remove(svc, ctx); });
}

}  // namespace brimhale::rooms
