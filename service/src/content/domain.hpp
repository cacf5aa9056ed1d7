#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "media/domain.hpp"
#include "storage/storage.hpp"

namespace brimhale::content {

// The rules of what a property shows guests, over one unit of work.

// Offers: a non-empty promo code is unique in the property, letter case
// aside.
struct OfferPage {
  std::vector<storage::Offer> offers;
  std::int64_t total = 0;
};
OfferPage list_offers(storage::Session& s, const std::string& property_id, std::int64_t offset, std::int64_t limit);
// `offer` names its property; it gets a fresh id.
domain::Outcome<storage::Offer> create_offer(storage::Session& s, storage::Offer offer);
using OfferEdit = std::function<domain::Outcome<storage::Offer>(storage::Offer)>;
// Reads the offer, applies `edit` and writes the result back.
domain::Outcome<storage::Offer> change_offer(storage::Session& s, const std::string& property_id, const std::string& id,
                                             const OfferEdit& edit);
domain::Outcome<std::string> remove_offer(storage::Session& s, const std::string& property_id, const std::string& id);

// Event types: each has a slug unique in the property; a blank one is made
// from the title ("Café Nights" gives "cafe-nights", then "cafe-nights-2"…).
// New types join the end of the list.
std::vector<storage::EventType> list_event_types(storage::Session& s, const std::string& property_id);
// `type` names its property; its `image_url`, when not empty, must be an
// upload of this property under `media_base`.
domain::Outcome<storage::EventType> create_event_type(storage::Session& s, storage::EventType type,
                                                      const std::string& media_base);
// Removing a type (or a gallery image) releases its upload when no other
// record shows it.
domain::Outcome<media::Removal> remove_event_type(storage::Session& s, const std::string& property_id,
                                                  const std::string& id);
domain::Outcome<std::vector<storage::EventType>> reorder_event_types(storage::Session& s,
                                                                     const std::string& property_id,
                                                                     const std::vector<storage::Placement>& items);

// Gallery: images of this property's uploads, in one order across the
// categories.
std::vector<storage::GalleryImage> list_gallery(storage::Session& s, const std::string& property_id,
                                                const std::optional<std::string>& category);
domain::Outcome<storage::GalleryImage> create_gallery_image(storage::Session& s, storage::GalleryImage image,
                                                            const std::string& media_base);
domain::Outcome<media::Removal> remove_gallery_image(storage::Session& s, const std::string& property_id,
                                                     const std::string& id);
domain::Outcome<std::vector<storage::GalleryImage>> reorder_gallery(storage::Session& s, const std::string& property_id,
                                                                    const std::vector<storage::Placement>& items);

}  // namespace brimhale::content
