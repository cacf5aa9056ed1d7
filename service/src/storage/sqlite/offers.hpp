/*
 * Declares the SQLite offer repository, which keeps a reference to a connection it does not own,
 * so the connection must outlive every SqliteOffers built on it.
 */
#pragma once

#include "storage/offers.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteOffers final : public OfferRepository {
 public:
  explicit SqliteOffers(Connection& db) : db_(db) {}
  std::vector<Offer> list(const std::string& property_id, std::int64_t offset, std::int64_t limit) override;
  std::int64_t count(const std::string& property_id) override;
  std::optional<Offer> find(const std::string& property_id, const std::string& id) override;
  std::optional<std::string> find_code(const std::string& property_id, const std::string& code) override;
  void create(const Offer& offer) override;
  void update(const Offer& offer) override;
  bool remove(const std::string& property_id, const std::string& id) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
