/*
 * Declares the JsonWriter serialisers for a room type and for one of its images.
 */
#pragma once

#include "http/json_writer.hpp"
#include "storage/room_types.hpp"

namespace brimhale::room_types {

void write_json(http::JsonWriter& w, const storage::RoomType& type);
void write_json(http::JsonWriter& w, const storage::RoomTypeImage& image);

}  // namespace brimhale::room_types
