/*
 * Exercises the admin rooms endpoint end to end against the running service from InventoryTest: it
 * creates rooms by POST, lists them with optional type and status filters, changes their status by
 * PATCH on /status and deletes them. Before each test, RoomsTest creates two room types on the
 * larkspur property. It offers add, which posts as the larkspur staff token, and numbers, which
 * lists rooms and returns only their numbers in answer order. Most tests create rooms and then
 * read them back through the list, so the expected list order, which is creation order, is checked
 * too.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// Kept as a const char*, so `kRooms + query` works only because query is a std::string; a path
// built from two literals needs std::string(kRooms) first, as the later tests do.
constexpr const char* kRooms = "/api/v1/admin/rooms";

class RoomsTest : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    // Both types belong to the larkspur property, so every room created through add lives in one
    // property, and the uniqueness and filter tests can mix the two types.
    garden_ = create_type(larkspur_admin_, "garden-room");
    suite_ = create_type(larkspur_admin_, "suite");
  }
  // Posts with the staff token, so every test built on add also shows that staff may create rooms.
  Answer add(const Json& body) { return call("POST", kRooms, body, larkspur_staff_); }
  // The query is appended to the path as given, so it must be empty or start with '?'; a non-200
  // answer is a non-fatal failure that reports the query and body.
  std::vector<std::string> numbers(const std::string& query) {
    const auto a = get(kRooms + query, larkspur_staff_);
    EXPECT_EQ(a.status, 200) << query << " " << a.body.dump();
    std::vector<std::string> out;
    // Each roomNumber converts implicitly from JSON to std::string, which throws if the service
    // sends a non-string value.
    for (const auto& r : a.body["data"]) out.push_back(r["roomNumber"]);
    return out;
  }
  std::string garden_;
  std::string suite_;
};

TEST_F(RoomsTest, NewRoomIsActiveAndABlankFloorIsNone) {
  // The number is padded with spaces and the floor is an empty string; the checks below expect the
  // number to be stored trimmed as 101 and the blank floor to be stored as JSON null.
  const auto a = add({{"roomTypeId", garden_}, {"roomNumber", " 101 "}, {"floor", ""}});
  ASSERT_EQ(a.status, 201) << a.body.dump();
  // Read with the admin token although the room was created with the staff token, so the room is
  // visible to both roles of the property.
  const auto listed = get(kRooms, larkspur_admin_).body["data"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], a.body["data"]["id"]);
  EXPECT_EQ(listed[0]["roomTypeId"], garden_);
  EXPECT_EQ(listed[0]["roomNumber"], "101");
  EXPECT_EQ(listed[0]["floor"], nullptr);
  EXPECT_EQ(listed[0]["status"], "active");
  // A non-blank floor is kept as the given text, and the second room comes second in the list.
  ASSERT_EQ(add({{"roomTypeId", garden_}, {"roomNumber", "102"}, {"floor", "1"}}).status, 201);
  EXPECT_EQ(get(kRooms, larkspur_admin_).body["data"][1]["floor"], "1");
}

TEST_F(RoomsTest, RefusalsNameTheFieldAndStoreNothing) {
  // A type that belongs to the other property: the case that uses it expects such a type to be
  // refused for a larkspur room.
  const auto other_property_type = create_type(willowmere_admin_, "villa");
  // Each case gives a body, the expected status and the quoted field name that the error message
  // must contain: a missing type, an empty, missing or numeric number, an unknown type, a foreign
  // type, a numeric floor, and a 21-character number.
  const struct {
    Json body;
    int status;
    const char* names;
  } cases[] = {
      {{{"roomNumber", "101"}}, 400, "'roomTypeId'"},
      {{{"roomTypeId", garden_}, {"roomNumber", ""}}, 400, "'roomNumber'"},
      {{{"roomTypeId", garden_}}, 400, "'roomNumber'"},
      {{{"roomTypeId", garden_}, {"roomNumber", 101}}, 400, "'roomNumber'"},
      {{{"roomTypeId", "no-such-type"}, {"roomNumber", "101"}}, 400, "'roomTypeId'"},
      {{{"roomTypeId", other_property_type}, {"roomNumber", "101"}}, 400, "'roomTypeId'"},
      {{{"roomTypeId", garden_}, {"roomNumber", "101"}, {"floor", 1}}, 400, "'floor'"},
      {{{"roomTypeId", garden_}, {"roomNumber", std::string(21, '9')}}, 400, "'roomNumber'"},
  };
  for (const auto& c : cases) {
    const auto a = add(c.body);
    EXPECT_EQ(a.status, c.status) << c.body.dump();
    // The check needs only the quoted field name somewhere in the message text.
    EXPECT_NE(message(a).find(c.names), std::string::npos) << message(a);
  }
  // After all eight refusals the list must still be empty, so no refused body may store a room.
  EXPECT_TRUE(get(kRooms, larkspur_admin_).body["data"].empty());
}

TEST_F(RoomsTest, RoomNumberIsUniqueWithinThePropertyWhateverItsCase) {
  // The first A1 uses the garden type and the repeats use the suite type, so the conflict is
  // checked across types within one property.
  ASSERT_EQ(add({{"roomTypeId", garden_}, {"roomNumber", "A1"}}).status, 201);
  // An exact repeat, a lower-case form and a leading space must all conflict, so numbers are
  // expected to be compared after trimming and case folding.
  for (const char* again : {"A1", "a1", " A1"}) {
    const auto a = add({{"roomTypeId", suite_}, {"roomNumber", again}});
    EXPECT_EQ(a.status, 409) << again;
    EXPECT_NE(message(a).find("already exists"), std::string::npos) << message(a);
  }
  const auto villa = create_type(willowmere_admin_, "villa");
  // The same number under the other property is accepted, so the rule holds only within a
  // property.
  EXPECT_EQ(call("POST", kRooms, {{"roomTypeId", villa}, {"roomNumber", "A1"}}, willowmere_admin_).status, 201);
}

TEST_F(RoomsTest, ListFiltersByTypeAndStatus) {
  create_room(larkspur_staff_, garden_, "101");
  const auto g2 = create_room(larkspur_staff_, garden_, "102");
  create_room(larkspur_staff_, suite_, "201");
  const auto s2 = create_room(larkspur_staff_, suite_, "202");
  // g2 and s2 are moved off active, so the status filter has three distinct values to separate.
  ASSERT_EQ(
      call("PATCH", std::string(kRooms) + "/" + g2 + "/status", {{"status", "maintenance"}}, larkspur_staff_).status,
      200);
  ASSERT_EQ(
      call("PATCH", std::string(kRooms) + "/" + s2 + "/status", {{"status", "out_of_service"}}, larkspur_staff_).status,
      200);

  using V = std::vector<std::string>;
  EXPECT_EQ(numbers(""), (V{"101", "102", "201", "202"}));
  EXPECT_EQ(numbers("?roomTypeId=" + garden_), (V{"101", "102"}));
  EXPECT_EQ(numbers("?status=active"), (V{"101", "201"}));
  EXPECT_EQ(numbers("?roomTypeId=" + suite_ + "&status=out_of_service"), (V{"202"}));
  EXPECT_EQ(numbers("?roomTypeId=" + garden_ + "&status=out_of_service"), V{});
  EXPECT_EQ(numbers("?roomTypeId=&status="), (V{"101", "102", "201", "202"})) << "empty filters filter nothing";
  // An unknown type id is not an error and gives an empty list, while an unknown status on the
  // next line is a 400.
  EXPECT_EQ(numbers("?roomTypeId=unknown"), V{});
  EXPECT_EQ(get(std::string(kRooms) + "?status=closed", larkspur_staff_).status, 400);
}

TEST_F(RoomsTest, StatusChangeTakesOnlyTheThreeStatuses) {
  const auto id = create_room(larkspur_staff_, garden_, "101");
  const auto path = std::string(kRooms) + "/" + id + "/status";
  // Visits each accepted status in turn and checks that the list shows it; the loop ends on
  // active, so the refusals below are checked against a known value.
  for (const char* status : {"maintenance", "out_of_service", "active"}) {
    const auto a = call("PATCH", path, {{"status", status}}, larkspur_staff_);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(get(kRooms, larkspur_staff_).body["data"][0]["status"], status);
  }
  // An unknown status, a wrongly cased one, an empty one, a missing one and a non-string one are
  // each a 400 that names 'status'.
  for (const Json& bad : {Json{{"status", "closed"}}, Json{{"status", "Active"}}, Json{{"status", ""}}, Json::object(),
                          Json{{"status", 1}}}) {
    const auto a = call("PATCH", path, bad, larkspur_staff_);
    EXPECT_EQ(a.status, 400) << bad.dump();
    EXPECT_NE(message(a).find("'status'"), std::string::npos) << message(a);
  }
  // Still active, so none of the refused patches changed the room.
  EXPECT_EQ(get(kRooms, larkspur_staff_).body["data"][0]["status"], "active");
  // An unknown room id with a valid status is a 404.
  EXPECT_EQ(call("PATCH", std::string(kRooms) + "/missing/status", {{"status", "active"}}, larkspur_staff_).status,
            404);
}

TEST_F(RoomsTest, DeleteRemovesTheRoomOnce) {
  const auto id = create_room(larkspur_staff_, garden_, "101");
  const auto keep = create_room(larkspur_staff_, garden_, "102");
  // Only the named room goes; the other stays in the list.
  ASSERT_EQ(call("DELETE", std::string(kRooms) + "/" + id, larkspur_staff_).status, 200);
  const auto listed = get(kRooms, larkspur_staff_).body["data"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], keep);
  // A second delete of the same id answers 404, not 200.
  EXPECT_EQ(call("DELETE", std::string(kRooms) + "/" + id, larkspur_staff_).status, 404);
  // A non-empty id back from create_room means the number 101 is accepted again once its room is
  // gone.
  EXPECT_EQ(create_room(larkspur_staff_, garden_, "101").empty(), false) << "the number is free again";
}

// The list is written straight to text: its bytes must be what the JSON
// library writes for the same values, whatever the texts hold.
TEST_F(RoomsTest, ListTextIsTheLibrarysOwnForQuotesUnicodeAndControlCharacters) {
  // The number mixes quotes, a backslash, a tab and a control character, and the floor holds
  // non-ASCII UTF-8 and a slash, so escaping differences would show in the byte comparison below.
  const std::string number = "S\u00fcd \"7\"\\\t\x01", floor = "\xf0\x9f\x8c\xbf 2/3";
  const auto a = add({{"roomTypeId", garden_}, {"roomNumber", number}, {"floor", floor}});
  ASSERT_EQ(a.status, 201) << a.body.dump();
  ASSERT_EQ(add({{"roomTypeId", suite_}, {"roomNumber", "102"}}).status, 201);
  // No filter, the status filter and the type filter are each compared, so all three list paths
  // must give the library's own text.
  for (const std::string& query : {std::string(), std::string("?status=active"), "?roomTypeId=" + garden_}) {
    // Uses the raw client instead of get so that the exact body bytes are kept; get parses them
    // into Json and loses the formatting.
    const auto raw = running_->client().Get(kRooms + query, {{"Authorization", "Bearer " + larkspur_staff_}});
    ASSERT_TRUE(raw && raw->status == 200) << query;
    const auto parsed = Json::parse(raw->body);
    // Dumping the parsed body must reproduce the received bytes exactly; dump() with no indent
    // writes compact JSON, so any extra space or other escaping in the service output fails here.
    EXPECT_EQ(raw->body, parsed.dump()) << query;
    // data[0] is the special room in all three queries, because it was created first and is both
    // active and of the garden type.
    EXPECT_EQ(parsed["data"][0]["roomNumber"], number);
    EXPECT_EQ(parsed["data"][0]["floor"], floor);
  }
  const auto listed = get(kRooms, larkspur_staff_).body["data"];
  ASSERT_EQ(listed.size(), 2u);
  // The second room was posted with no floor, and it lists as null just like a blank floor.
  EXPECT_EQ(listed[1]["floor"], nullptr);
  EXPECT_EQ(listed[0], a.body["data"]) << "a room reads the same in the list as in its own answer";
}

}  // namespace
}  // namespace brimhale::testing
