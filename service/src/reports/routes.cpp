/*
 * Exposes the occupancy and revenue reports as GET routes. Each handler reads the from/to range
 * from the query, refuses a bad one before touching storage, and computes the per-room-type rows
 * in a storage query. The rows are serialised as a JSON array in the order the domain returns
 * them. Both routes need ReadReports for the property and run on the Report lane.
 */
#include "reports/routes.hpp"

#include <functional>

#include "http/json_fields.hpp"
#include "reports/domain.hpp"
#include "reports/validation.hpp"

namespace brimhale::reports {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kReadReports = http::requires_role(http::Capability::ReadReports, http::Scope::Property);

Reply occupancy_report(storage::Storage& storage, http::Context& ctx) {
  const auto range = read_range(ctx);
  if (!range) return range.refusal();
  const auto rows = storage.query([&](Session& s) { return occupancy(s, ctx.property_id, *range); });
  auto data = Json::array();
  for (const auto& r : rows) {
    // occupancyPct arrives already rounded to one decimal by occupancy().
    data.push_back({{"roomTypeId", r.room_type_id},
                    {"roomTypeName", r.room_type_name},
                    {"bookedRoomNights", r.booked_room_nights},
                    {"availableRoomNights", r.available_room_nights},
                    {"occupancyPct", r.occupancy_pct}});
  }
  return Reply::ok(std::move(data));
}

Reply revenue_report(storage::Storage& storage, http::Context& ctx) {
  const auto range = read_range(ctx);
  if (!range) return range.refusal();
  const auto rows = storage.query([&](Session& s) { return revenue(s, ctx.property_id, *range); });
  auto data = Json::array();
  for (const auto& r : rows) {
    // Amounts stay integer hundredths through every sum and pro-rata share and are converted only
    // here, at output.
    data.push_back({{"roomTypeId", r.room_type_id},
                    {"roomTypeName", r.room_type_name},
                    {"bookedRevenue", http::from_hundredths(r.booked)},
                    {"collectedRevenue", http::from_hundredths(r.collected)},
                    {"outstandingRevenue", http::from_hundredths(r.outstanding)}});
  }
  return Reply::ok(std::move(data));
}

}  // namespace

void add_report_routes(http::Router& router, storage::Storage& storage) {
  using std::bind_front;
  // kJsonBodyLimit is given explicitly so that the Report lane can be named after it.
  router.api("GET", "/admin/reports/occupancy", kReadReports, bind_front(occupancy_report, std::ref(storage)),
             http::kJsonBodyLimit, http::Lane::Report);
  router.api("GET", "/admin/reports/revenue", kReadReports, bind_front(revenue_report, std::ref(storage)),
             http::kJsonBodyLimit, http::Lane::Report);
}

}  // namespace brimhale::reports
