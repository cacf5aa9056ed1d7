/*
 * Applies the room-type rules within one storage Session, and every lookup passes the property id.
 * create_type and change_type check that the slug is not held by another type of the property
 * before writing. Image operations keep at most one cover by clearing the type's covers before
 * setting a new one. Writes are followed by a fresh find, so callers get the stored record.
 * deactivate_type is change_type with an edit that only clears is_active.
 */
#include "room_types/domain.hpp"

#include <algorithm>

#include "common/crypto.hpp"
#include "media/domain.hpp"

namespace brimhale::room_types {
namespace {

using domain::Outcome;
using storage::RoomType;
using storage::Session;

domain::Refusal no_such_type() {
  return domain::not_found("This room type does not exist.");
}
domain::Refusal no_such_image() {
  return domain::not_found("This image does not exist for this room type.");
}
domain::Refusal slug_taken(const std::string& slug) {
  return domain::conflict("The slug \"" + slug + "\" is already used by another room type of this property.");
}

bool holds_image(const RoomType& type, const std::string& image_id) {
  return std::any_of(type.images.begin(), type.images.end(), [&](const auto& i) { return i.id == image_id; });
}

}  // namespace

Page list_types(Session& s, const std::string& property_id, std::int64_t offset, std::int64_t limit) {
  return {s.room_types().list(property_id, offset, limit), s.room_types().count(property_id)};
}

Outcome<RoomType> find_type(Session& s, const std::string& property_id, const std::string& id) {
  auto type = s.room_types().find(property_id, id);
  if (!type) return no_such_type();
  return std::move(*type);
}

Outcome<RoomType> create_type(Session& s, RoomType type) {
  // The id is assigned before the slug check and the write, so any id in the input is overwritten
  // and the re-read below can find the type.
  type.id = common::random_uuid();
  if (s.room_types().find_slug(type.property_id, type.slug)) return slug_taken(type.slug);
  s.room_types().create(type);
  // Re-read after creating, so the answer is the stored record rather than the input.
  return *s.room_types().find(type.property_id, type.id);
}

Outcome<RoomType> change_type(Session& s, const std::string& property_id, const std::string& id, const Edit& edit) {
  auto current = s.room_types().find(property_id, id);
  if (!current) return no_such_type();
  auto changed = edit(std::move(*current));
  // A refusal from the edit, such as a failed body check, is returned as is and nothing is
  // written.
  if (!changed) return changed;
  const auto holder = s.room_types().find_slug(property_id, changed->slug);
  // A holder that is this same type is no conflict, so a PATCH that resends the current slug
  // succeeds.
  if (holder && *holder != changed->id) return slug_taken(changed->slug);
  s.room_types().update(*changed);
  return *s.room_types().find(property_id, changed->id);
}

Outcome<RoomType> deactivate_type(Session& s, const std::string& property_id, const std::string& id) {
  return change_type(s, property_id, id, [](RoomType type) -> Outcome<RoomType> {
    type.is_active = false;
    return type;
  });
}

Outcome<storage::RoomTypeImage> add_image(Session& s, const std::string& property_id, const std::string& type_id,
                                          const std::string& url, bool is_cover, const std::string& media_base) {
  const auto type = s.room_types().find(property_id, type_id);
  if (!type) return no_such_type();
  if (!media::is_uploaded_to(s, property_id, media_base, url)) {
    return domain::invalid("The field 'url' must be the address of an image uploaded to this property.");
  }
  // Clearing first keeps at most one cover when the new image takes the flag; with is_cover false
  // the other covers stay.
  if (is_cover) s.room_types().clear_covers(type->id);
  const storage::RoomTypeImage image{common::random_uuid(), type->id, url, is_cover};
  s.room_types().add_image(image);
  return image;
}

Outcome<RoomType> set_image_cover(Session& s, const std::string& property_id, const std::string& type_id,
                                  const std::string& image_id, bool is_cover) {
  const auto type = s.room_types().find(property_id, type_id);
  if (!type) return no_such_type();
  if (!holds_image(*type, image_id)) return no_such_image();
  // With is_cover false only this image's flag is cleared, so a type can be left with no cover.
  if (is_cover) s.room_types().clear_covers(type->id);
  s.room_types().set_cover(type->id, image_id, is_cover);
  return *s.room_types().find(property_id, type->id);
}

Outcome<media::Removal> remove_image(Session& s, const std::string& property_id, const std::string& type_id,
                                     const std::string& image_id) {
  const auto type = s.room_types().find(property_id, type_id);
  if (!type) return no_such_type();
  const auto image =
      std::find_if(type->images.begin(), type->images.end(), [&](const auto& i) { return i.id == image_id; });
  // Refuses both an image not on the type and one the storage does not remove; short-circuiting
  // means remove_image runs only for a listed image.
  if (image == type->images.end() || !s.room_types().remove_image(type->id, image_id)) return no_such_image();
  media::Removal removal{image_id, {}};
  // image points into the local copy of the type read before the removal, so its url is still
  // readable after the row is gone.
  media::release(s, image->url, removal);
  return removal;
}

}  // namespace brimhale::room_types
