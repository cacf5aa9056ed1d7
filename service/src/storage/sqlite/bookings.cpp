#include <algorithm>
#include <string>

#include "storage/sqlite/bookings.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kBookingColumns =
    "SELECT b.id, b.property_id, b.booking_code, b.status, b.guest_first_name, b.guest_last_name, b.guest_email,"
    " b.guest_phone, b.check_in_date, b.check_out_date, b.num_adults, b.num_children, b.num_rooms, b.room_type_id,"
    " b.subtotal, b.deposit, b.amount_paid, p.currency, b.special_requests, b.created_at, b.hold_until,"
    " (SELECT group_concat(room_number, char(31)) FROM (SELECT r.room_number FROM booking_rooms br"
    "   JOIN rooms r ON r.id = br.room_id WHERE br.booking_id = b.id ORDER BY br.position))"
    " FROM bookings b JOIN properties p ON p.id = b.property_id ";
// The filter is put together from fixed fragments, one per filter that is
// set, so the planner sees only those and can use the status and date
// indexes; values are always bound by number. ?4 is the search as a LIKE
// pattern with its wildcards escaped; LIKE ignores ASCII letter case.
constexpr auto kFilterProperty = "WHERE b.property_id = ?1 ";
constexpr auto kFilterStatus = "AND b.status = ?2 ";
constexpr auto kFilterFrom = "AND b.check_in_date >= ?3 ";
constexpr auto kFilterTo = "AND b.check_in_date <= ?5 ";
constexpr auto kFilterSearch =
    "AND (b.guest_first_name LIKE ?4 ESCAPE '\\' OR b.guest_last_name LIKE ?4 ESCAPE '\\'"
    " OR (b.guest_first_name || ' ' || b.guest_last_name) LIKE ?4 ESCAPE '\\' OR b.guest_email LIKE ?4 ESCAPE '\\'"
    " OR b.guest_phone LIKE ?4 ESCAPE '\\' OR b.booking_code LIKE ?4 ESCAPE '\\') ";
// The same match over the stored key, read from the index; a search holding
// the key's separator takes the long form, so that it never matches across
// two fields. A search that reads as a booking code (?11) also finds that
// booking, whatever blanks were typed around it.
constexpr auto kFilterSearchKey = "AND b.search_key LIKE ?4 ESCAPE '\\' ";
constexpr auto kFilterSearchKeyOrCode = "AND (b.search_key LIKE ?4 ESCAPE '\\' OR b.booking_code = ?11) ";
// A read that starts from a few candidate rows instead of the property's
// whole list: the bookings given the room, or those whose key holds the
// search (from the trigram index, ?9 the phrase) with the one whose code it
// is (the code's unique index). Each candidate is then tried against every
// filter, so the answer is the one the whole list would give.
#define PROPERTY_SEARCH_ROWS                                                     \
  " rowid >= (SELECT search_slot FROM properties WHERE id = ?1) * 1099511627776" \
  " AND rowid < (SELECT search_slot + 1 FROM properties WHERE id = ?1) * 1099511627776"
constexpr auto kRoomRows =
    "SELECT rb.rowid AS r FROM rooms r JOIN booking_rooms br ON br.room_id = r.id"
    " JOIN bookings rb ON rb.id = br.booking_id WHERE r.property_id = ?1 AND r.room_number = ?6 COLLATE NOCASE";
constexpr auto kSearchRows =
    "SELECT rowid % 1099511627776 AS r FROM booking_search WHERE booking_search MATCH ?9 AND" PROPERTY_SEARCH_ROWS;
constexpr auto kCodeRows = " UNION SELECT rowid FROM bookings WHERE booking_code = ?11 AND property_id = ?1";
constexpr auto kCandidatePageRows = "SELECT b.rowid FROM (";
constexpr auto kCandidateCount = "SELECT COUNT(*) FROM (";
constexpr auto kFromCandidates = ") AS m CROSS JOIN bookings b ON b.rowid = m.r ";
// Whether the search's matches are at most ?12 - 1, counting no further.
constexpr auto kSearchMatchesBelow =
    "SELECT COUNT(*) < ?12 FROM (SELECT 1 FROM booking_search WHERE booking_search MATCH ?9 AND" PROPERTY_SEARCH_ROWS
    " LIMIT ?12)";
// A page's rows are picked by row id from an index alone, then only they
// are read. The search reads its keys from the index beside the list's order.
constexpr auto kPageRows = "SELECT b.rowid FROM bookings b ";
constexpr auto kSearchIndex = "INDEXED BY bookings_newest_search ";
// Beside a status or a range of check-in dates, from that filter's index,
// which holds the key too.
constexpr auto kSearchByStatusIndex = "INDEXED BY bookings_status_search ";
constexpr auto kSearchByArrivalIndex = "INDEXED BY bookings_arrivals_search ";
constexpr auto kPage = " LIMIT ?7 OFFSET ?8";
constexpr auto kPageOf = "WHERE b.rowid IN (";
// The list's orders, and the same read from the other end.
constexpr auto kNewestFirst = "ORDER BY b.created_at DESC, b.rowid DESC";
constexpr auto kOldestFirst = "ORDER BY b.created_at, b.rowid";
// Guests in house: the soonest departure first.
constexpr auto kSoonestDeparture = "ORDER BY b.check_out_date, b.check_in_date, b.booking_code";
constexpr auto kLatestDeparture = "ORDER BY b.check_out_date DESC, b.check_in_date DESC, b.booking_code DESC";
constexpr auto kCount = "SELECT COUNT(*) FROM bookings b ";
// Kept per property and status by the triggers of the bookings table.
constexpr auto kKeptCount = "SELECT COALESCE(SUM(bookings), 0) FROM booking_stats WHERE property_id = ?1 ";
constexpr auto kKeptCountOfStatus = "AND status = ?2";
// A search's total from the trigram index, the property's rows being one
// range there; ?2 is the search as a phrase of that index.
constexpr auto kSearchCount =
    "SELECT COUNT(*) FROM booking_search WHERE booking_search MATCH ?9 AND" PROPERTY_SEARCH_ROWS;
#undef PROPERTY_SEARCH_ROWS
constexpr auto kFind = "WHERE b.property_id = ?1 AND b.id = ?2";
constexpr auto kFindByCode = "WHERE b.booking_code = ?1";
constexpr auto kCodeTaken = "SELECT 1 FROM bookings WHERE booking_code = ?1";
constexpr auto kLive = "status IN ('pending_payment', 'confirmed', 'checked_in')";
// Stays that overlap [?3, ?4) began at most the longest stay ever written
// on the property before ?3 (kept in booking_stats), which bounds how far
// back the stay indexes are read.
#define BEGAN_SINCE_LONGEST_BEFORE_3                                                                       \
  "check_in_date >= date(?3, printf('-%d days', (SELECT COALESCE(MAX(longest_stay), 0) FROM booking_stats" \
  " WHERE property_id = ?1)))"
constexpr auto kOverlapping =
    "SELECT check_in_date, check_out_date, num_rooms FROM bookings WHERE property_id = ?1 AND room_type_id = ?2"
    " AND check_in_date < ?4 AND check_out_date > ?3 AND " BEGAN_SINCE_LONGEST_BEFORE_3 " AND ";
constexpr auto kInsert =
    "INSERT INTO bookings (id, property_id, booking_code, status, guest_first_name, guest_last_name, guest_email,"
    " guest_phone, check_in_date, check_out_date, num_adults, num_children, num_rooms, room_type_id, subtotal,"
    " deposit, amount_paid, special_requests, created_at, hold_until, search_key)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20,"
    " ?5 || ' ' || ?6 || char(31) || ?7 || char(31) || ?8 || char(31) || ?3)";
constexpr auto kSetStatus = "UPDATE bookings SET status = ?3 WHERE property_id = ?1 AND id = ?2";
constexpr auto kAddPaid = "UPDATE bookings SET amount_paid = amount_paid + ?2 WHERE id = ?1";
// Nothing paid and nothing under way: no completed payment, no prompt
// waiting for its outcome ("initiated", "pending"), no manual report waiting
// for staff ("pending").
constexpr auto kLapsed =
    "status = 'pending_payment' AND hold_until <= ?5"
    " AND NOT EXISTS (SELECT 1 FROM payments p WHERE p.booking_id = bookings.id"
    " AND p.status IN ('completed', 'initiated', 'pending'))";
constexpr auto kExpire = "UPDATE bookings SET status = 'expired' WHERE rowid IN (SELECT rowid FROM bookings WHERE ";
constexpr auto kOldestHoldsFirst = " ORDER BY hold_until LIMIT ?6)";
constexpr auto kExpireOverlapping =
    "UPDATE bookings SET status = 'expired' WHERE property_id = ?1 AND room_type_id = ?2 AND check_in_date < ?4"
    " AND check_out_date > ?3 AND " BEGAN_SINCE_LONGEST_BEFORE_3 " AND ";
constexpr auto kRoomsTaken =
    "SELECT DISTINCT br.room_id FROM booking_rooms br JOIN bookings b ON b.id = br.booking_id"
    " WHERE b.property_id = ?1 AND b.id <> ?2 AND b.check_in_date < ?4 AND b.check_out_date > ?3 AND "
    "b." BEGAN_SINCE_LONGEST_BEFORE_3 " AND b.";
#undef BEGAN_SINCE_LONGEST_BEFORE_3
constexpr auto kAssigned = "SELECT room_id FROM booking_rooms WHERE booking_id = ?1 ORDER BY position";
constexpr auto kAssign =
    "INSERT OR IGNORE INTO booking_rooms (booking_id, room_id, position)"
    " VALUES (?1, ?2, (SELECT COALESCE(MAX(position), 0) + 1 FROM booking_rooms WHERE booking_id = ?1))";
constexpr auto kUnassign = "DELETE FROM booking_rooms WHERE booking_id = ?1 AND room_id = ?2";
}  // namespace sql

namespace {

// Pages from here on may be read from the list's end; nearer the front, the
// count that decides it would cost more than the rows it saves.
constexpr std::int64_t kReadFromEitherEnd = 1000;

std::vector<std::string> split_units(const std::optional<std::string>& joined) {
  std::vector<std::string> out;
  if (!joined) return out;
  size_t start = 0;
  for (;;) {
    const auto end = joined->find('\x1f', start);
    out.push_back(joined->substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

Booking booking_row(const Statement& st) {
  Booking b;
  b.id = st.text(0);
  b.property_id = st.text(1);
  b.booking_code = st.text(2);
  b.status = st.text(3);
  b.guest_first_name = st.text(4);
  b.guest_last_name = st.text(5);
  b.guest_email = st.text(6);
  b.guest_phone = st.text(7);
  b.check_in_date = st.text(8);
  b.check_out_date = st.text(9);
  b.num_adults = st.integer(10);
  b.num_children = st.integer(11);
  b.num_rooms = st.integer(12);
  b.room_type_id = st.text(13);
  b.subtotal = st.integer(14);
  b.deposit = st.integer(15);
  b.amount_paid = st.integer(16);
  b.currency = st.text(17);
  b.special_requests = st.optional_text(18);
  b.created_at = st.integer(19);
  b.hold_until = st.integer(20);
  b.room_numbers = split_units(st.optional_text(21));
  return b;
}

std::optional<std::string> like_pattern(const std::optional<std::string>& search) {
  if (!search) return std::nullopt;
  std::string out = "%";
  for (char c : *search) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

// The search as a phrase of the trigram index, when the index finds exactly
// what LIKE does: printable ASCII of three characters or more, lower-cased
// as the index holds the keys. Anything else is matched key by key.
std::optional<std::string> index_phrase(const std::string& search) {
  if (search.size() < 3) return std::nullopt;
  std::string out = "\"";
  for (const char c : search) {
    if (c < 0x20 || c > 0x7e) return std::nullopt;
    if (c == '"') out += '"';
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out + "\"";
}

// The rows a read starts from: the property's list in an index's order, or
// a few candidates (see kRoomRows).
enum class Start { List, Room, Search };

// A search alone starts from its matches when they are few: beyond this
// many, a page of the list in its own order meets enough of them sooner,
// matched in the index beside that order at a fraction of a candidate's cost.
// Beside a status or dates it is matched in that filter's index (whose rows
// are fewer than a common search's matches and hold the key).
constexpr std::int64_t kFewMatches = 500;

// The index a search is matched in when the read takes the list's order.
const char* search_index(const BookingFilter& f) {
  if (f.status) return sql::kSearchByStatusIndex;
  if (f.from || f.to) return sql::kSearchByArrivalIndex;
  return sql::kSearchIndex;
}

std::string filter_sql(const BookingFilter& f) {
  std::string out = sql::kFilterProperty;
  if (f.status) out += sql::kFilterStatus;
  if (f.from) out += sql::kFilterFrom;
  if (f.to) out += sql::kFilterTo;
  if (f.search && f.search->find('\x1f') != std::string::npos) {
    out += sql::kFilterSearch;
  } else if (f.search) {
    out += f.code ? sql::kFilterSearchKeyOrCode : sql::kFilterSearchKey;
  }
  // A room's bookings are always the start (kRoomRows), never a filter.
  return out;
}

// Parameters a fragment left out stay unbound (NULL) and are never read.
void bind_filter(Statement& st, const std::string& property_id, const BookingFilter& f,
                 const std::optional<std::string>& phrase = std::nullopt) {
  st.bind(1, property_id);
  if (f.status) st.bind(2, *f.status);
  if (f.from) st.bind(3, *f.from);
  if (f.search) st.bind(4, *like_pattern(f.search));
  if (f.to) st.bind(5, *f.to);
  if (f.room_number) st.bind(6, *f.room_number);
  if (phrase) st.bind(9, *phrase);
  if (f.code && f.search && f.search->find('\x1f') == std::string::npos) st.bind(11, *f.code);
}

std::string candidates_sql(const BookingFilter& f, Start start) {
  if (start == Start::Room) return sql::kRoomRows;
  return std::string(sql::kSearchRows) + (f.code ? sql::kCodeRows : "");
}

std::vector<std::string> ids(Statement& st) {
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

// The narrowest start: an assigned room is given to few bookings; a search
// alone with few matches (a booking code, a rare name) starts from its
// matches. Anything else reads the list in its order.
Start start_of(Connection& db, const std::string& property_id, const BookingFilter& f,
               const std::optional<std::string>& phrase) {
  if (f.room_number) return Start::Room;
  if (!phrase) return Start::List;
  if (f.code) return Start::Search;
  if (f.status || f.from || f.to) return Start::List;
  auto st = db.prepare(sql::kSearchMatchesBelow);
  st.bind(1, property_id).bind(9, *phrase).bind(12, kFewMatches + 1);
  st.step();
  return st.integer(0) ? Start::Search : Start::List;
}

}  // namespace

std::vector<Booking> SqliteBookings::list(const std::string& property_id, const BookingFilter& filter,
                                          std::int64_t offset, std::int64_t limit) {
  const bool in_house = filter.status == "checked_in";
  const char* forward = in_house ? sql::kSoonestDeparture : sql::kNewestFirst;
  const char* backward = in_house ? sql::kLatestDeparture : sql::kOldestFirst;
  const auto phrase = filter.search ? index_phrase(*filter.search) : std::nullopt;
  if (const auto start = start_of(db_, property_id, filter, phrase); start != Start::List) {
    // The candidates are few: sorted whole, a page is cheap at any offset.
    auto st = db_.prepare(std::string(sql::kBookingColumns) + sql::kPageOf + sql::kCandidatePageRows +
                          candidates_sql(filter, start) + sql::kFromCandidates + filter_sql(filter) + forward +
                          sql::kPage + ") " + forward);
    bind_filter(st, property_id, filter, start == Start::Search ? phrase : std::nullopt);
    st.bind(7, limit).bind(8, offset);
    std::vector<Booking> out;
    while (st.step()) out.push_back(booking_row(st));
    return out;
  }
  // A page past the middle is read from the other end, so that no page
  // skips more than half of the list.
  const char* order = forward;
  if (offset >= kReadFromEitherEnd) {
    const auto total = count(property_id, filter);
    if (offset >= total) return {};
    if (total - offset - limit < offset) {
      order = backward;
      const auto last = std::min(limit, total - offset);
      offset = total - offset - last;
      limit = last;
    }
  }
  std::string rows = sql::kPageRows;
  if (filter.search) rows += search_index(filter);
  rows += filter_sql(filter) + order + sql::kPage;
  auto st = db_.prepare(std::string(sql::kBookingColumns) + sql::kPageOf + rows + ") " + forward);
  bind_filter(st, property_id, filter);
  st.bind(7, limit).bind(8, offset);
  std::vector<Booking> out;
  while (st.step()) out.push_back(booking_row(st));
  return out;
}

std::int64_t SqliteBookings::count(const std::string& property_id, const BookingFilter& filter) {
  const bool search_only = filter.search && !filter.status && !filter.from && !filter.to && !filter.room_number;
  const auto phrase = filter.search ? index_phrase(*filter.search) : std::nullopt;
  if (search_only && phrase && !filter.code) {
    auto st = db_.prepare(sql::kSearchCount);
    st.bind(1, property_id).bind(9, *phrase);
    st.step();
    return st.integer(0);
  }
  if (const auto start = start_of(db_, property_id, filter, phrase); start != Start::List) {
    auto st = db_.prepare(std::string(sql::kCandidateCount) + candidates_sql(filter, start) + sql::kFromCandidates +
                          filter_sql(filter));
    bind_filter(st, property_id, filter, start == Start::Search ? phrase : std::nullopt);
    st.step();
    return st.integer(0);
  }
  const bool kept = !filter.from && !filter.to && !filter.search && !filter.room_number;
  auto st =
      kept ? db_.prepare(std::string(sql::kKeptCount) + (filter.status ? sql::kKeptCountOfStatus : ""))
           : db_.prepare(std::string(sql::kCount) + (filter.search ? search_index(filter) : "") + filter_sql(filter));
  bind_filter(st, property_id, filter);
  st.step();
  return st.integer(0);
}

std::optional<Booking> SqliteBookings::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kBookingColumns) + sql::kFind);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return booking_row(st);
}

std::optional<Booking> SqliteBookings::find_by_code(const std::string& booking_code) {
  auto st = db_.prepare(std::string(sql::kBookingColumns) + sql::kFindByCode);
  st.bind(1, booking_code);
  if (!st.step()) return std::nullopt;
  return booking_row(st);
}

bool SqliteBookings::code_taken(const std::string& booking_code) {
  auto st = db_.prepare(sql::kCodeTaken);
  st.bind(1, booking_code);
  return st.step();
}

std::vector<Occupancy> SqliteBookings::overlapping(const std::string& property_id, const std::string& room_type_id,
                                                   const std::string& check_in, const std::string& check_out) {
  auto st = db_.prepare(std::string(sql::kOverlapping) + sql::kLive);
  st.bind(1, property_id).bind(2, room_type_id).bind(3, check_in).bind(4, check_out);
  std::vector<Occupancy> out;
  while (st.step()) out.push_back({st.text(0), st.text(1), st.integer(2)});
  return out;
}

void SqliteBookings::create(const Booking& b) {
  auto st = db_.prepare(sql::kInsert);
  st.bind(1, b.id).bind(2, b.property_id).bind(3, b.booking_code).bind(4, b.status).bind(5, b.guest_first_name);
  st.bind(6, b.guest_last_name).bind(7, b.guest_email).bind(8, b.guest_phone).bind(9, b.check_in_date);
  st.bind(10, b.check_out_date).bind(11, b.num_adults).bind(12, b.num_children).bind(13, b.num_rooms);
  st.bind(14, b.room_type_id).bind(15, b.subtotal).bind(16, b.deposit).bind(17, b.amount_paid);
  st.bind(18, b.special_requests).bind(19, b.created_at).bind(20, b.hold_until);
  st.run();
}

bool SqliteBookings::set_status(const std::string& property_id, const std::string& id, const std::string& status) {
  return db_.change(sql::kSetStatus, property_id, id, status) > 0;
}

void SqliteBookings::add_paid(const std::string& booking_id, std::int64_t delta) {
  db_.change(sql::kAddPaid, booking_id, delta);
}

int SqliteBookings::expire_holds(UnixTime now, int at_most) {
  auto st = db_.prepare(std::string(sql::kExpire) + sql::kLapsed + sql::kOldestHoldsFirst);
  st.bind(5, now).bind(6, static_cast<std::int64_t>(at_most));
  st.run();
  return db_.changes();
}

int SqliteBookings::expire_holds_overlapping(const std::string& property_id, const std::string& room_type_id,
                                             const std::string& check_in, const std::string& check_out, UnixTime now) {
  auto st = db_.prepare(std::string(sql::kExpireOverlapping) + sql::kLapsed);
  st.bind(1, property_id).bind(2, room_type_id).bind(3, check_in).bind(4, check_out).bind(5, now);
  st.run();
  return db_.changes();
}

std::vector<std::string> SqliteBookings::rooms_taken(const std::string& property_id, const std::string& booking_id,
                                                     const std::string& check_in, const std::string& check_out) {
  auto st = db_.prepare(std::string(sql::kRoomsTaken) + sql::kLive);
  st.bind(1, property_id).bind(2, booking_id).bind(3, check_in).bind(4, check_out);
  return ids(st);
}

std::vector<std::string> SqliteBookings::assigned_room_ids(const std::string& booking_id) {
  auto st = db_.prepare(sql::kAssigned);
  st.bind(1, booking_id);
  return ids(st);
}

void SqliteBookings::assign_room(const std::string& booking_id, const std::string& room_id) {
  db_.change(sql::kAssign, booking_id, room_id);
}

void SqliteBookings::unassign_room(const std::string& booking_id, const std::string& room_id) {
  db_.change(sql::kUnassign, booking_id, room_id);
}

}  // namespace brimhale::storage
