/*
 * Declares how one room is written as a JSON object.
 */
#pragma once

#include "http/json_writer.hpp"
#include "storage/rooms.hpp"

namespace brimhale::rooms {

void write_json(http::JsonWriter& w, const storage::Room& room);

}  // namespace brimhale::rooms
