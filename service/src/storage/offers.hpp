#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// What a property shows guests: its offers. Every call names the property, so
// a record of another property is simply not found.

struct Offer {
  std::string id;
  std::string property_id;
  std::string title;
  std::string description;
  std::string discount_type;              // "percentage" or "fixed_amount"
  std::int64_t discount_value = 0;        // hundredths of a per cent or of the currency
  std::string code;                       // empty: nothing to redeem
  std::optional<std::string> valid_from;  // YYYY-MM-DD
  std::optional<std::string> valid_to;
  bool is_active = true;
};

class OfferRepository {
 public:
  virtual ~OfferRepository() = default;
  // In the order they were created.
  virtual std::vector<Offer> list(const std::string& property_id, std::int64_t offset, std::int64_t limit) = 0;
  virtual std::int64_t count(const std::string& property_id) = 0;
  virtual std::optional<Offer> find(const std::string& property_id, const std::string& id) = 0;
  // The id of the offer holding `code`, compared without regard to (ASCII)
  // letter case; an empty code is never held.
  virtual std::optional<std::string> find_code(const std::string& property_id, const std::string& code) = 0;
  // Throws Error{Conflict} when a non-empty code is taken, letter case aside.
  virtual void create(const Offer& offer) = 0;
  // Writes every field but the id and the property; same conflict as create.
  virtual void update(const Offer& offer) = 0;
  // False when the property holds no such offer.
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
};

}  // namespace brimhale::storage
