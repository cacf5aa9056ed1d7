#include "rooms/json.hpp"

namespace brimhale::rooms {

// Keys in ascending order, as the room answers have always had them.
void write_json(http::JsonWriter& w, const storage::Room& r) {
  w.begin_object()
      .member("floor", r.floor)
      .member("id", r.id)
      .member("roomNumber", r.room_number)
      .member("roomTypeId", r.room_type_id)
      .member("status", r.status)
      .end_object();
}

}  // namespace brimhale::rooms
