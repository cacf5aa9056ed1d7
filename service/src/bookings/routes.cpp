/*
 * Maps the /admin/bookings HTTP routes onto the booking domain functions. Each handler parses and
 * checks its input first, then runs one domain call inside a storage session: query for reads,
 * change for writes. It then turns a refusal into the error reply, or the booking into JSON. Every
 * route needs the Operate capability scoped to the request's property.
 */
#include "bookings/routes.hpp"

#include "bookings/domain.hpp"
#include "bookings/json.hpp"
#include "bookings/validation.hpp"
#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"

namespace brimhale::bookings {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

Reply list(RouteDeps& d, http::Context& ctx) {
  auto paging = http::read_paging(ctx);
  // Paging and filter are checked before storage is touched. The list and its count run in one
  // read session.
  if (!paging) return paging.refusal();
  auto filter = read_filter(ctx);
  if (!filter) return filter.refusal();
  const auto page = d.storage.query(
      [&](Session& s) { return list_bookings(s, ctx.property_id, *filter, paging->offset(), paging->page_size); });
  auto data = Json::array();
  for (const auto& b : page.rows) data.push_back(to_json(b));
  return Reply::paged(std::move(data), paging->meta(page.total));
}

Reply get(RouteDeps& d, http::Context& ctx) {
  const auto booking = d.storage.query([&](Session& s) { return get_booking(s, ctx.property_id, ctx.param("id")); });
  if (!booking) return booking.refusal();
  return Reply::ok(to_json(*booking));
}

Reply update_status(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto status = read_status(body->json());
  if (!status) return status.refusal();
  const auto booking = d.storage.change(
      [&](Session& s) { return change_status(s, ctx.property_id, ctx.param("id"), *status, d.clock.now()); });
  if (!booking) return booking.refusal();
  return Reply::ok(to_json(*booking));
}

Reply assign(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto room_id = http::required_text(body->json(), "roomId", 64);
  if (!room_id) return room_id.refusal();
  const auto booking = d.storage.change(
      [&](Session& s) { return assign_room(s, ctx.property_id, ctx.param("id"), *room_id, d.clock.now()); });
  if (!booking) return booking.refusal();
  return Reply::ok(to_json(*booking));
}

Reply create_manual(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto input = read_walk_in(body->json());
  if (!input) return input.refusal();
  // The property always comes from the request context; read_walk_in never sets it.
  input->property_id = ctx.property_id;
  const auto booking = d.storage.change(
      [&](Session& s) { return create_walk_in(s, *input, d.clock.now(), d.payment_hold_seconds, d.record_collected); });
  if (!booking) return booking.refusal();
  // A new booking answers 201.
  return Reply::ok(to_json(*booking), 201);
}

}  // namespace

void add_booking_routes(http::Router& router, RouteDeps deps) {
  // One RouteDeps copy is shared by every bound handler and stays alive as long as any of them is
  // held.
  auto d = std::make_shared<RouteDeps>(std::move(deps));
  const auto bind = [d](Reply (*handler)(RouteDeps&, http::Context&)) {
    return [d, handler](http::Context& ctx) { return handler(*d, ctx); };
  };
  // Only the list passes an explicit body limit and the Desk lane. The other routes take the
  // router's defaults.
  router.api("GET", "/admin/bookings", kOperate, bind(list), http::kJsonBodyLimit, http::Lane::Desk);
  router.api("POST", "/admin/bookings/manual", kOperate, bind(create_manual));
  router.api("GET", "/admin/bookings/{id}", kOperate, bind(get));
  router.api("PATCH", "/admin/bookings/{id}/status", kOperate, bind(update_status));
  router.api("POST", "/admin/bookings/{id}/assign-room", kOperate, bind(assign));
}

}  // namespace brimhale::bookings
