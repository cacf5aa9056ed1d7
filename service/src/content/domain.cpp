/*
 * Applies the rules for a property's offers, event types and gallery images inside one storage
 * session, reaching each table through Session. Creation sets a fresh id, checks field rules and
 * uniqueness against stored rows, and only then writes. Changes and removals first look the row up
 * in the property and refuse with not-found when it is absent. Event types and gallery images keep
 * a dense place order: new rows take the place after the last listed one, removals renumber what
 * is left, and reorders go through the shared ordering rule.
 */
#include "content/domain.hpp"

#include <algorithm>

#include "common/crypto.hpp"
#include "common/slug.hpp"
#include "domain/ordering.hpp"
#include "media/domain.hpp"

namespace brimhale::content {
namespace {

using domain::Outcome;
using storage::Session;

// Percentages are kept in hundredths, the same scale the body reader uses for 'discountValue', so
// 100% is 10000 and 12.5% is 1250.
constexpr std::int64_t kHundredPercent = 100'00;  // hundredths
constexpr size_t kMaxSlugTries = 1000;

domain::Refusal no_such_offer() {
  return domain::not_found("This offer does not exist.");
}

// The value reads by its type; dates, when the offer has them, in order.
std::optional<domain::Refusal> broken_offer_rule(const storage::Offer& o) {
  // The body reader lets 0 through, so a zero discount is refused here; a percentage of 10000
  // passes and 10001 does not.
  if (o.discount_type == "percentage" && (o.discount_value <= 0 || o.discount_value > kHundredPercent)) {
    return domain::invalid("The field 'discountValue' must be above 0 and at most 100 for a percentage.");
  }
  if (o.discount_type == "fixed_amount" && o.discount_value <= 0) {
    return domain::invalid("The field 'discountValue' must be above 0 for a fixed amount.");
  }
  // Both are YYYY-MM-DD, so text order is date order.
  if (o.valid_from && o.valid_to && *o.valid_to < *o.valid_from) {
    return domain::invalid("The field 'validTo' must not be before 'validFrom'.");
  }
  return std::nullopt;
}

// Only another offer of the same property holding the code is a conflict; the offer keeping its
// own code on a change is fine.
std::optional<domain::Refusal> code_taken(Session& s, const storage::Offer& o) {
  if (o.code.empty()) return std::nullopt;
  const auto holder = s.offers().find_code(o.property_id, o.code);
  if (!holder || *holder == o.id) return std::nullopt;
  return domain::conflict("The promo code \"" + o.code + "\" is already used by another offer of this property.");
}

bool image_allowed(Session& s, const std::string& property_id, const std::string& media_base, const std::string& url) {
  return media::is_uploaded_to(s, property_id, media_base, url);
}

Outcome<std::string> free_slug(Session& s, const std::string& property_id, const std::string& title) {
  auto base = common::slug_from(title);
  if (base.empty()) base = "event";
  auto candidate = base;
  // Trace with "garden" and "garden-2" taken: "garden" fails, n=2 gives "garden-2", also taken,
  // and n=3 gives the free "garden-3". Once every candidate up to base-1000 is taken, n reaches
  // 1001 and the loop refuses, so at most 1000 candidates are tried.
  for (size_t n = 2; s.event_types().find_slug(property_id, candidate); ++n) {
    if (n > kMaxSlugTries) return domain::conflict("No free slug is left for \"" + base + "\"; give one.");
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

template <class Record>
std::optional<Record> row_of(const std::vector<Record>& rows, const std::string& id) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
  if (it == rows.end()) return std::nullopt;
  return *it;
}

// Refusal or nothing; `place` writes what the ordering rule answers.
template <class Record, class Place>
std::optional<domain::Refusal> reorder_rows(const std::vector<Record>& whole,
                                            const std::vector<storage::Placement>& items, const std::string& row_name,
                                            Place place) {
  // The ordering rule works on id and place pairs, so whole records are reduced to placements
  // first; `place` runs only when the rule accepts, so a refused request writes nothing.
  auto placed = domain::reorder(domain::placements(whole), items, row_name);
  if (!placed) return placed.refusal();
  place(*placed);
  return std::nullopt;
}

}  // namespace

OfferPage list_offers(Session& s, const std::string& property_id, std::int64_t offset, std::int64_t limit) {
  return {s.offers().list(property_id, offset, limit), s.offers().count(property_id)};
}

Outcome<storage::Offer> create_offer(Session& s, storage::Offer offer) {
  // The id is set before the code check so that any stored holder of the code differs from it and
  // counts as a conflict.
  offer.id = common::random_uuid();
  if (auto broken = broken_offer_rule(offer)) return *broken;
  if (auto taken = code_taken(s, offer)) return *taken;
  s.offers().create(offer);
  return offer;
}

Outcome<storage::Offer> change_offer(Session& s, const std::string& property_id, const std::string& id,
                                     const OfferEdit& edit) {
  auto current = s.offers().find(property_id, id);
  if (!current) return no_such_offer();
  // The edit gets the stored offer and may refuse on its own. The rules below then check the
  // merged result, so a change that sends only 'discountType' is still checked against the stored
  // value.
  auto changed = edit(std::move(*current));
  if (!changed) return changed;
  if (auto broken = broken_offer_rule(*changed)) return *broken;
  if (auto taken = code_taken(s, *changed)) return *taken;
  s.offers().update(*changed);
  return changed;
}

Outcome<std::string> remove_offer(Session& s, const std::string& property_id, const std::string& id) {
  if (!s.offers().remove(property_id, id)) return no_such_offer();
  return id;
}

std::vector<storage::EventType> list_event_types(Session& s, const std::string& property_id) {
  return s.event_types().list(property_id);
}

Outcome<storage::EventType> create_event_type(Session& s, storage::EventType type, const std::string& media_base) {
  type.id = common::random_uuid();
  if (type.slug.empty()) {
    auto slug = free_slug(s, type.property_id, type.title);
    if (!slug) return slug.refusal();
    type.slug = *slug;
  } else if (s.event_types().find_slug(type.property_id, type.slug)) {
    return domain::conflict("The slug \"" + type.slug + "\" is already used by another event type of this property.");
  }
  if (!type.image_url.empty() && !image_allowed(s, type.property_id, media_base, type.image_url)) {
    return domain::invalid("The field 'imageUrl' must be the address of an image uploaded to this property.");
  }
  // The list is read before the create, so the new row lands one past the last listed place, or at
  // 0 when the property has none.
  type.sort_order = domain::next_place(domain::placements(s.event_types().list(type.property_id)));
  s.event_types().create(type);
  return type;
}

Outcome<media::Removal> remove_event_type(Session& s, const std::string& property_id, const std::string& id) {
  // The row is read before removal so that its image address is still known afterwards.
  const auto type = row_of(s.event_types().list(property_id), id);
  if (!type || !s.event_types().remove(property_id, id)) return domain::not_found("This event type does not exist.");
  // Closes the gap the removed row left; renumbered returns only rows whose place changed, so
  // removing the last row writes nothing.
  s.event_types().place(property_id, domain::renumbered(domain::placements(s.event_types().list(property_id))));
  media::Removal removal{id, {}};
  if (!type->image_url.empty()) media::release(s, type->image_url, removal);
  return removal;
}

Outcome<std::vector<storage::EventType>> reorder_event_types(Session& s, const std::string& property_id,
                                                             const std::vector<storage::Placement>& items) {
  // Every event type of the property is passed in; rows not named in `items` keep their slots.
  if (auto refused = reorder_rows(s.event_types().list(property_id), items, "event type",
                                  [&](const auto& placed) { s.event_types().place(property_id, placed); })) {
    return *refused;
  }
  return s.event_types().list(property_id);
}

std::vector<storage::GalleryImage> list_gallery(Session& s, const std::string& property_id,
                                                const std::optional<std::string>& category) {
  return s.gallery().list(property_id, category);
}

Outcome<storage::GalleryImage> create_gallery_image(Session& s, storage::GalleryImage image,
                                                    const std::string& media_base) {
  image.id = common::random_uuid();
  if (!image_allowed(s, image.property_id, media_base, image.image_url)) {
    return domain::invalid("The field 'imageUrl' must be the address of an image uploaded to this property.");
  }
  // Places are counted across all categories, so the gallery keeps one order even when a listing
  // is filtered by category.
  image.sort_order = domain::next_place(domain::placements(s.gallery().list(image.property_id, std::nullopt)));
  s.gallery().create(image);
  return image;
}

Outcome<media::Removal> remove_gallery_image(Session& s, const std::string& property_id, const std::string& id) {
  const auto image = row_of(s.gallery().list(property_id, std::nullopt), id);
  if (!image || !s.gallery().remove(property_id, id)) return domain::not_found("This gallery image does not exist.");
  s.gallery().place(property_id, domain::renumbered(domain::placements(s.gallery().list(property_id, std::nullopt))));
  media::Removal removal{id, {}};
  // A gallery image always has an address, so its upload is always offered for release.
  media::release(s, image->image_url, removal);
  return removal;
}

Outcome<std::vector<storage::GalleryImage>> reorder_gallery(Session& s, const std::string& property_id,
                                                            const std::vector<storage::Placement>& items) {
  if (auto refused = reorder_rows(s.gallery().list(property_id, std::nullopt), items, "gallery image",
                                  [&](const auto& placed) { s.gallery().place(property_id, placed); })) {
    return *refused;
  }
  return s.gallery().list(property_id, std::nullopt);
}

}  // namespace brimhale::content
