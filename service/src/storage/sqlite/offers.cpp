/*
 * Stores and reads a property's offers in SQLite through SqliteOffers. Every statement is scoped
 * by property id, so an id alone never reads, changes or deletes another property's offer. Reads
 * share one column list and offer_row, so kOfferColumns' order must match offer_row's indexes.
 * Create and update share bind_fields, so both statements must use the same parameter number for
 * each field.
 */
#include "storage/sqlite/offers.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kOfferColumns =
    "SELECT id, property_id, title, description, discount_type, discount_value, code, valid_from, valid_to,"
    " is_active FROM offers ";
// Pages follow insertion order (rowid); list takes the offset before the limit but binds the limit
// to ?2 and the offset to ?3.
constexpr auto kListOffers = "WHERE property_id = ?1 ORDER BY rowid LIMIT ?2 OFFSET ?3";
constexpr auto kFindOffer = "WHERE property_id = ?1 AND id = ?2";
constexpr auto kCountOffers = "SELECT COUNT(*) FROM offers WHERE property_id = ?1";
// The column compares without regard to letter case (COLLATE NOCASE).
constexpr auto kFindCode = "SELECT id FROM offers WHERE property_id = ?1 AND code = ?2 AND code <> ''";
constexpr auto kInsertOffer =
    "INSERT INTO offers (id, property_id, title, description, discount_type, discount_value, code, valid_from,"
    " valid_to, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
// The id and property id sit at ?1 and ?2 so bind_fields fills the same slots as for insert; an
// offer of another property matches no row, and nothing changes.
constexpr auto kUpdateOffer =
    "UPDATE offers SET title = ?3, description = ?4, discount_type = ?5, discount_value = ?6, code = ?7,"
    " valid_from = ?8, valid_to = ?9, is_active = ?10 WHERE id = ?1 AND property_id = ?2";
constexpr auto kDeleteOffer = "DELETE FROM offers WHERE property_id = ?1 AND id = ?2";
}  // namespace sql

namespace {

Offer offer_row(const Statement& st) {
  return {st.text(0),    st.text(1), st.text(2),          st.text(3),          st.text(4),
          st.integer(5), st.text(6), st.optional_text(7), st.optional_text(8), st.integer(9) != 0};
}

void bind_fields(Statement& st, const Offer& o) {
  st.bind(1, o.id).bind(2, o.property_id).bind(3, o.title).bind(4, o.description).bind(5, o.discount_type);
  st.bind(6, o.discount_value).bind(7, o.code).bind(8, o.valid_from).bind(9, o.valid_to);
  // Stored as 0 or 1; offer_row reads any non-zero value as true.
  st.bind(10, std::int64_t{o.is_active ? 1 : 0});
}

}  // namespace

std::vector<Offer> SqliteOffers::list(const std::string& property_id, std::int64_t offset, std::int64_t limit) {
  auto st = db_.prepare(std::string(sql::kOfferColumns) + sql::kListOffers);
  st.bind(1, property_id).bind(2, limit).bind(3, offset);
  std::vector<Offer> out;
  while (st.step()) out.push_back(offer_row(st));
  return out;
}

std::int64_t SqliteOffers::count(const std::string& property_id) {
  auto st = db_.prepare(sql::kCountOffers);
  st.bind(1, property_id);
  st.step();
  return st.integer(0);
}

std::optional<Offer> SqliteOffers::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kOfferColumns) + sql::kFindOffer);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return offer_row(st);
}

// The query's code <> '' test keeps an empty code from matching offers that have none, so an empty
// code always gives nullopt.
std::optional<std::string> SqliteOffers::find_code(const std::string& property_id, const std::string& code) {
  auto st = db_.prepare(sql::kFindCode);
  st.bind(1, property_id).bind(2, code);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void SqliteOffers::create(const Offer& offer) {
  auto st = db_.prepare(sql::kInsertOffer);
  bind_fields(st, offer);
  st.run();
}

void SqliteOffers::update(const Offer& offer) {
  auto st = db_.prepare(sql::kUpdateOffer);
  bind_fields(st, offer);
  st.run();
}

// True only when a row was deleted; an unknown id or one of another property gives false.
bool SqliteOffers::remove(const std::string& property_id, const std::string& id) {
  return db_.change(sql::kDeleteOffer, property_id, id) > 0;
}

}  // namespace brimhale::storage
