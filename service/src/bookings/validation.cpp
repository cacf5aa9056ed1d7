/*
 * Reads and checks booking request input: the list's query filter, a status field, and a walk-in
 * body. Checks run in a fixed order and return a refusal with a field-specific message at the
 * first bad value. Values that pass are copied into the storage filter or the WalkIn.
 */
#include "bookings/validation.hpp"

#include "bookings/code.hpp"
#include "bookings/status.hpp"
#include "http/json_fields.hpp"

namespace brimhale::bookings {
namespace {

std::string status_list() {
  std::string out;
  // Joins the statuses in table order with a comma and space, for refusal messages.
  for (const auto s : all_statuses()) out += (out.empty() ? "" : ", ") + std::string(s);
  return out;
}

http::Checked<std::optional<std::string>> date_parameter(const http::Context& ctx, const std::string& name) {
  const auto value = ctx.query(name);
  // An absent or empty parameter means no bound and is not an error.
  if (!value || value->empty()) return std::optional<std::string>();
  if (!http::is_calendar_date(*value)) {
    return domain::invalid("The query parameter '" + name + "' must be a date written YYYY-MM-DD.");
  }
  return std::optional<std::string>(*value);
}

bool looks_like_email(const std::string& text) {
  const auto at = text.find('@');
  // Exactly one '@', neither first nor last, and no space. For example, 'a@b' passes, while '@b'
  // and 'a@b@c' fail.
  return at != std::string::npos && at > 0 && at + 1 < text.size() && text.find('@', at + 1) == std::string::npos &&
         text.find(' ') == std::string::npos;
}

}  // namespace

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
    // The search text also fills the code filter when its canonical form has the shape of a
    // booking code.
    if (auto code = canonical_code(*search); is_code_form(code)) f.code = std::move(code);
  }
  // roomNumber is taken as typed, with no format check.
  if (auto room = ctx.query("roomNumber"); room && !room->empty()) f.room_number = *room;
  return f;
}

http::Checked<std::string> read_status(const http::Json& body) {
  auto status = http::required_text(body, "status", 32);
  // A missing or too-long status passes back required_text's own refusal.
  if (!status) return status;
  if (!is_status(*status)) return domain::invalid("The field 'status' must be one of " + status_list() + ".");
  return status;
}

http::Checked<WalkIn> read_walk_in(const http::Json& body) {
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
  // A shape check only. The length limit was already applied by required_text.
  if (!looks_like_email(*email)) return domain::invalid("The field 'guestEmail' must be an e-mail address.");
  auto phone = http::required_text(body, "guestPhone", 32);
  if (!phone) return phone.refusal();
  // The console sends null when its select was emptied: nothing collected.
  auto collected = http::optional_text(body, "paymentCollected", 16);
  if (!collected) return collected.refusal();
  // Both absent and null become none.
  const auto paid = collected->value_or("none");
  if (paid != "none" && paid != "cash" && paid != "mpesa") {
    return domain::invalid("The field 'paymentCollected' must be one of none, cash or mpesa.");
  }
  // Counts are read only when present; otherwise the WalkIn defaults of 1 adult and 0 children
  // stand. num_rooms is never read here, so it stays 1.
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
  // From here on, payment_collected is always none, cash or mpesa.
  w.payment_collected = paid;
  w.special_requests = *requests;
  return w;
}

}  // namespace brimhale::bookings
