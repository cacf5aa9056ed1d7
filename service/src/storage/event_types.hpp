#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/placement.hpp"

namespace brimhale::storage {

// What a property shows guests: its event types. Every call names the
// property, so a record of another property is simply not found.

struct EventType {
  std::string id;
  std::string property_id;
  std::string title;
  std::string description;
  std::string capacity;
  std::string slug;
  std::string icon;
  std::string image_url;  // empty: no cover
  std::int64_t sort_order = 0;
};

class EventTypeRepository {
 public:
  virtual ~EventTypeRepository() = default;
  // By sort order, then by creation.
  virtual std::vector<EventType> list(const std::string& property_id) = 0;
  // The id of the type that holds `slug` (compared exactly), if any.
  virtual std::optional<std::string> find_slug(const std::string& property_id, const std::string& slug) = 0;
  // Throws Error{Conflict} when the slug is taken in the property.
  virtual void create(const EventType& type) = 0;
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
  // Sets the sort order of each named row of the property; others are untouched.
  virtual void place(const std::string& property_id, const std::vector<Placement>& rows) = 0;
};

}  // namespace brimhale::storage
