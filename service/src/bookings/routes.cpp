#include "bookings/routes.hpp"

#include "bookings/domain.hpp"
#include "bookings/json.hpp"
#include "bookings/status.hpp"
#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "payments/json.hpp"

namespace brimhale::bookings {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);
// Far above any bill; keeps amounts clear of overflow.
constexpr std::int64_t kMaxAmount = 100'000'000'000LL;

std::string status_list() {
  std::string out;
  for (const auto s : all_statuses()) out += (out.empty() ? "" : ", ") + std::string(s);
  return out;
}

http::Checked<std::optional<std::string>> date_parameter(const http::Context& ctx, const std::string& name) {
  const auto value = ctx.query(name);
  if (!value || value->empty()) return std::optional<std::string>();
  if (!http::is_calendar_date(*value)) {
    return domain::invalid("The query parameter '" + name + "' must be a date written YYYY-MM-DD.");
  }
  return std::optional<std::string>(*value);
}

http::Checked<storage::BookingFilter> read_filter(const http::Context& ctx) {
  storage::BookingFilter f;
  if (auto status = ctx.query("status"); status && !status->empty()) {
    if (!is_status(*status))
      return domain::invalid("The query parameter 'status' must be one of " + status_list() + ".");
    f.status = *status;
  }
  auto from = date_parameter(ctx, "from");
  if (!from) return from.refusal();
  auto to = date_parameter(ctx, "to");
  if (!to) return to.refusal();
  f.from = *from;
  f.to = *to;
  if (auto search = ctx.query("search"); search && !search->empty()) {
    if (search->size() > 200)
      return domain::invalid("The query parameter 'search' must be at most 200 characters long.");
    f.search = *search;
  }
  if (auto room = ctx.query("roomNumber"); room && !room->empty()) f.room_number = *room;
  return f;
}

Reply list(RouteDeps& d, http::Context& ctx) {
  auto paging = http::read_paging(ctx);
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
  auto status = http::required_text(body->json(), "status", 32);
  if (!status) return status.refusal();
  if (!is_status(*status)) return domain::invalid("The field 'status' must be one of " + status_list() + ".");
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
  const auto booking =
      d.storage.change([&](Session& s) { return assign_room(s, ctx.property_id, ctx.param("id"), *room_id); });
  if (!booking) return booking.refusal();
  return Reply::ok(to_json(*booking));
}

bool looks_like_email(const std::string& text) {
  const auto at = text.find('@');
  return at != std::string::npos && at > 0 && at + 1 < text.size() && text.find('@', at + 1) == std::string::npos &&
         text.find(' ') == std::string::npos;
}

http::Checked<WalkIn> read_walk_in(const Json& body) {
  WalkIn w;
  auto type = http::required_text(body, "roomTypeId", 64);
  if (!type) return type.refusal();
  auto check_in = http::calendar_date(body, "checkInDate");
  if (!check_in) return check_in.refusal();
  auto check_out = http::calendar_date(body, "checkOutDate");
  if (!check_out) return check_out.refusal();
  auto first = http::required_text(body, "guestFirstName", 100);
  if (!first) return first.refusal();
  auto last = http::required_text(body, "guestLastName", 100);
  if (!last) return last.refusal();
  auto email = http::required_text(body, "guestEmail", 254);
  if (!email) return email.refusal();
  if (!looks_like_email(*email)) return domain::invalid("The field 'guestEmail' must be an e-mail address.");
  auto phone = http::required_text(body, "guestPhone", 32);
  if (!phone) return phone.refusal();
  // The console sends null when its select was emptied: nothing collected.
  auto collected = http::optional_text(body, "paymentCollected", 16);
  if (!collected) return collected.refusal();
  const auto paid = collected->value_or("none");
  if (paid != "none" && paid != "cash" && paid != "mpesa") {
    return domain::invalid("The field 'paymentCollected' must be one of none, cash or mpesa.");
  }
  if (http::present(body, "numAdults")) {
    auto adults = http::whole_number(body, "numAdults", 1, 50);
    if (!adults) return adults.refusal();
    w.num_adults = *adults;
  }
  if (http::present(body, "numChildren")) {
    auto children = http::whole_number(body, "numChildren", 0, 50);
    if (!children) return children.refusal();
    w.num_children = *children;
  }
  auto requests = http::optional_text(body, "specialRequests", 2000);
  if (!requests) return requests.refusal();
  w.room_type_id = *type;
  w.check_in_date = *check_in;
  w.check_out_date = *check_out;
  w.guest_first_name = *first;
  w.guest_last_name = *last;
  w.guest_email = *email;
  w.guest_phone = *phone;
  w.payment_collected = paid;
  w.special_requests = *requests;
  return w;
}

Reply create_manual(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto input = read_walk_in(body->json());
  if (!input) return input.refusal();
  input->property_id = ctx.property_id;
  const auto booking =
      d.storage.change([&](Session& s) { return create_walk_in(s, *input, d.clock.now(), d.payment_hold_seconds); });
  if (!booking) return booking.refusal();
  return Reply::ok(to_json(*booking), 201);
}

Reply record_payment(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto amount = http::hundredths(body->json(), "amount", 1, kMaxAmount);
  if (!amount) return amount.refusal();
  auto type = http::required_text(body->json(), "type", 16);
  if (!type) return type.refusal();
  if (*type != "deposit" && *type != "balance" && *type != "full") {
    return domain::invalid("The field 'type' must be one of deposit, balance or full.");
  }
  const auto payment = d.storage.change(
      [&](Session& s) { return record_cash(s, ctx.property_id, ctx.param("id"), *amount, *type, d.clock.now()); });
  if (!payment) return payment.refusal();
  return Reply::ok(payments::to_json(*payment), 201);
}

}  // namespace

void add_booking_routes(http::Router& router, RouteDeps deps) {
  auto d = std::make_shared<RouteDeps>(std::move(deps));
  const auto bind = [d](Reply (*handler)(RouteDeps&, http::Context&)) {
    return [d, handler](http::Context& ctx) { return handler(*d, ctx); };
  };
  router.api("GET", "/admin/bookings", kOperate, bind(list), http::kJsonBodyLimit, http::Lane::Bulk);
  router.api("POST", "/admin/bookings/manual", kOperate, bind(create_manual));
  router.api("GET", "/admin/bookings/{id}", kOperate, bind(get));
  router.api("PATCH", "/admin/bookings/{id}/status", kOperate, bind(update_status));
  router.api("POST", "/admin/bookings/{id}/assign-room", kOperate, bind(assign));
  router.api("POST", "/admin/bookings/{id}/record-payment", kOperate, bind(record_payment));
}

}  // namespace brimhale::bookings
