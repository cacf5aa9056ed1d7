/*
 * Wires the four room endpoints to the room rules. Each handler checks the request, then runs one
 * storage query or change that calls a rooms domain function with the caller's property from the
 * context, and then turns the refusal or the result into a reply. Room JSON is written by
 * write_json into a writer whose size is hinted at kRoomBytes per room. Every route needs the
 * Operate capability at property scope.
 */
#include "rooms/routes.hpp"

#include <functional>

#include "http/json_body.hpp"
#include "rooms/domain.hpp"
#include "rooms/json.hpp"
#include "rooms/validation.hpp"

namespace brimhale::rooms {
namespace {

using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

// A room's answer is about 150 bytes.
constexpr size_t kRoomBytes = 160;

// The status defaults to 200; create passes 201.
Reply room_reply(const storage::Room& room, int status = 200) {
  return Reply::written([&](http::JsonWriter& w) { write_json(w, room); }, kRoomBytes, status);
}

Reply list(storage::Storage& storage, http::Context& ctx) {
  storage::RoomFilter filter;
  // An empty query value counts as absent, so ?roomTypeId= lists rooms of every type.
  if (auto type = ctx.query("roomTypeId"); type && !type->empty()) filter.room_type_id = *type;
  if (auto status = ctx.query("status"); status && !status->empty()) {
    // A status outside the three known ones is refused before storage is read.
    if (!is_room_status(*status)) {
      return Reply::bad_request("The query parameter 'status' must be one of active, maintenance or out_of_service.");
    }
    filter.status = *status;
  }
  // `rooms` holds the list that the query returns, so the writer below reads it after the query
  // has ended. The size hint is 160 bytes per room, e.g. 32000 for 200 rooms.
  const auto rooms = storage.query([&](Session& s) { return list_rooms(s, ctx.property_id, filter); });
  // Written outside the storage lock, straight to text: a tree of a few
  // hundred rooms costs more than reading them.
  return Reply::written(
      [&](http::JsonWriter& w) {
        w.begin_array();
        for (const auto& r : rooms) write_json(w, r);
        w.end_array();
      },
      rooms.size() * kRoomBytes);
}

Reply create(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto room = read_new_room(body->json());
  if (!room) return room.refusal();
  // The property comes from the request context and never from the body, so a room is created only
  // in the caller's property.
  room->property_id = ctx.property_id;
  const auto created = storage.change([&](Session& s) { return create_room(s, std::move(*room)); });
  if (!created) return created.refusal();
  return room_reply(*created, 201);
}

Reply update_status(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto status = read_status(body->json());
  if (!status) return status.refusal();
  const auto room =
      storage.change([&](Session& s) { return set_room_status(s, ctx.property_id, ctx.param("id"), *status); });
  if (!room) return room.refusal();
  return room_reply(*room);
}

Reply remove(storage::Storage& storage, http::Context& ctx) {
  // The answer holds only the removed id, as {"id": …}.
  const auto removed = storage.change([&](Session& s) { return remove_room(s, ctx.property_id, ctx.param("id")); });
  if (!removed) return removed.refusal();
  return Reply::ok({{"id", *removed}});
}

}  // namespace

void add_room_routes(http::Router& router, storage::Storage& storage) {
  using std::bind_front;
  // std::ref binds storage by reference, so storage must outlive the router's handlers.
  router.api("GET", "/admin/rooms", kOperate, bind_front(list, std::ref(storage)));
  router.api("POST", "/admin/rooms", kOperate, bind_front(create, std::ref(storage)));
  router.api("PATCH", "/admin/rooms/{id}/status", kOperate, bind_front(update_status, std::ref(storage)));
  router.api("DELETE", "/admin/rooms/{id}", kOperate, bind_front(remove, std::ref(storage)));
}

}  // namespace brimhale::rooms
