// An admin of one property can neither see nor change the other's inventory.
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// Larkspur's records, made by Larkspur's admin; "{type}", "{room}" and
// "{image}" in a path stand for their ids.
struct Foreign {
  const char* method;
  const char* path;
  // Null for calls without a body; a roomTypeId in it is overwritten with Larkspur's type id
  // before sending.
  Json body;
  int status;  // what Willowmere's admin gets
};

std::ostream& operator<<(std::ostream& os, const Foreign& f) {
  return os << f.method << " " << f.path;
}

class ForeignInventory : public InventoryTest, public ::testing::WithParamInterface<Foreign> {
 protected:
  // Builds Larkspur's type, room 101 and a cover image from an uploaded PNG, all as Larkspur's
  // admin. It then records a snapshot, so each case can show nothing changed.
  void SetUp() override {
    InventoryTest::SetUp();
    type_ = create_type(larkspur_admin_, "garden-room");
    room_ = create_room(larkspur_admin_, type_, "101");
    const auto a = call("POST", "/api/v1/admin/room-types/" + type_ + "/images",
                        {{"url", upload_png(larkspur_admin_)}, {"isCover", true}}, larkspur_admin_);
    image_ = a.body["data"].value("id", "");
    before_ = snapshot();
  }
  std::string fill(std::string path) const {
    // Each placeholder's first occurrence becomes its id.
    // "/api/v1/admin/room-types/{type}/images/{image}" gets both the type and image ids, and a
    // path with no placeholder comes back unchanged.
    for (const auto& [key, value] : {std::pair{"{type}", type_}, {"{room}", room_}, {"{image}", image_}}) {
      if (const auto at = path.find(key); at != std::string::npos) path.replace(at, std::string(key).size(), value);
    }
    return path;
  }
  Json snapshot() {
    // Larkspur's type and room list, both as read by Larkspur's own admin. Comparing before and
    // after catches any edit, status change or deletion a foreign call made.
    return {get("/api/v1/admin/room-types/" + type_, larkspur_admin_).body,
            get("/api/v1/admin/rooms", larkspur_admin_).body};
  }
  std::string type_, room_, image_;
  Json before_;
};

TEST_P(ForeignInventory, IsInvisibleAndUnchanged) {
  const auto& f = GetParam();
  auto body = f.body;
  // type_ exists only after SetUp, so the create-room case gets Larkspur's real type id here
  // rather than in its parameter.
  if (body.is_object() && body.contains("roomTypeId")) body["roomTypeId"] = type_;
  const auto a = call(f.method, fill(f.path), body, willowmere_admin_);
  // The 404s mean a foreign record answers as if it did not exist, rather than as forbidden.
  EXPECT_EQ(a.status, f.status) << a.body.dump();
  EXPECT_EQ(a.body["success"], false);
  EXPECT_EQ(snapshot(), before_);

  // Naming the other property outright is refused before anything is read.
  const auto named = call(f.method, fill(f.path) + "?propertyId=" + kLarkspur, body, willowmere_admin_);
  EXPECT_EQ(named.status, 403) << named.body.dump();
}

// Every case but the last expects 404. Creating a room under the foreign type expects 400, because
// that id arrives in the body, not the path.
INSTANTIATE_TEST_SUITE_P(
    Calls, ForeignInventory,
    ::testing::Values(Foreign{"GET", "/api/v1/admin/room-types/{type}", nullptr, 404},
                      Foreign{"PATCH", "/api/v1/admin/room-types/{type}", {{"name", "Taken"}}, 404},
                      Foreign{"PATCH", "/api/v1/admin/room-types/{type}", {{"isActive", false}}, 404},
                      Foreign{"DELETE", "/api/v1/admin/room-types/{type}", nullptr, 404},
                      Foreign{"POST", "/api/v1/admin/room-types/{type}/images", {{"url", "x"}}, 404},
                      Foreign{"PATCH", "/api/v1/admin/room-types/{type}/images/{image}", {{"isCover", false}}, 404},
                      Foreign{"DELETE", "/api/v1/admin/room-types/{type}/images/{image}", nullptr, 404},
                      Foreign{"PATCH", "/api/v1/admin/rooms/{room}/status", {{"status", "maintenance"}}, 404},
                      Foreign{"DELETE", "/api/v1/admin/rooms/{room}", nullptr, 404},
                      Foreign{"POST", "/api/v1/admin/rooms", {{"roomTypeId", ""}, {"roomNumber", "999"}}, 400}));

// Each admin's lists hold only their own property's records, and filtering by a foreign type id
// gives an empty list, not an error. A superadmin must pick a property: listing rooms without
// propertyId is 400. Naming one lists that property's rooms, and creating with one adds to it
// alone: Willowmere's total goes from 1 to 2 while Larkspur's stays 1. With no token the list is
// 401.
TEST_F(InventoryTest, ListsShowOnlyTheCallersPropertyAndSuperadminPicksOne) {
  const auto larkspur_type = create_type(larkspur_admin_, "garden-room");
  create_room(larkspur_admin_, larkspur_type, "101");
  const auto villa = create_type(willowmere_admin_, "villa");

  const auto theirs = get("/api/v1/admin/room-types", willowmere_admin_).body;
  ASSERT_EQ(theirs["data"].size(), 1u);
  EXPECT_EQ(theirs["data"][0]["id"], villa);
  EXPECT_EQ(theirs["meta"]["total"], 1);
  EXPECT_TRUE(get("/api/v1/admin/rooms", willowmere_admin_).body["data"].empty());
  EXPECT_TRUE(get("/api/v1/admin/rooms?roomTypeId=" + larkspur_type, willowmere_admin_).body["data"].empty());

  const auto super = access_token(kAdminEmail, kAdminPassword);
  EXPECT_EQ(get("/api/v1/admin/rooms", super).status, 400) << "a superadmin must choose a property";
  const auto picked = get(std::string("/api/v1/admin/rooms?propertyId=") + kLarkspur, super).body["data"];
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0]["roomNumber"], "101");
  const auto made = call("POST", std::string("/api/v1/admin/room-types?propertyId=") + kWillowmere,
                         type_body("superadmin-made"), super);
  ASSERT_EQ(made.status, 201);
  EXPECT_EQ(get("/api/v1/admin/room-types", willowmere_admin_).body["meta"]["total"], 2);
  EXPECT_EQ(get("/api/v1/admin/room-types", larkspur_admin_).body["meta"]["total"], 1);
  EXPECT_EQ(get("/api/v1/admin/rooms").status, 401);
}

}  // namespace
}  // namespace brimhale::testing
