/*
 * Exercises the admin room-type endpoints through HTTP calls made with Larkspur and Willowmere
 * tokens. Create bodies are checked by a table of cases, each merged into a valid fixture body and
 * sent by a single parameterised test. Other tests check the read-back of a created type, slug
 * uniqueness per property, paging, and that response bytes match the JSON library's own output.
 * Partial and refused patches, deactivation by DELETE, and the images sub-resource are also
 * covered, including the single cover flag and which upload addresses are accepted.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// Every type, single-type and image path in this file is built from this prefix.
constexpr const char* kTypes = "/api/v1/admin/room-types";

// One field of a valid body changed, and what the service must answer.
struct BodyCase {
  // Also the test's name suffix in the instantiation below, so it may hold only letters, digits
  // and underscores.
  const char* name;
  Json patch;  // merged into a valid body; null values remove the field
  // 201 means the type was stored; any other code is a refusal.
  int status;
  const char* message_names = "";  // on a refusal, a text the message must hold
  Json stored_price = nullptr;     // on success, the basePrice read back
};

// Lets gtest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& os, const BodyCase& c) {
  return os << c.name;
}

class RoomTypeBodies : public InventoryTest, public ::testing::WithParamInterface<BodyCase> {};

// Flow: copy the valid body, apply the case, POST as admin and compare the status. On a refusal it
// also checks success=false, the message fragment, and a list total of 0. That total holds only
// because nothing else is created in this test.
TEST_P(RoomTypeBodies, AreCheckedFieldByField) {
  const auto& c = GetParam();
  auto body = type_body("garden-room");
  // merge_patch removes keys whose patch value is null and merges nested objects key by key. An
  // "attributes" patch therefore keeps the fixture's other attribute keys, but replaces the
  // amenities array whole.
  body.merge_patch(c.patch);
  const auto a = call("POST", kTypes, body, larkspur_admin_);
  ASSERT_EQ(a.status, c.status) << a.body.dump();
  if (c.status != 201) {
    EXPECT_EQ(a.body["success"], false);
    EXPECT_NE(message(a).find(c.message_names), std::string::npos) << message(a);
    EXPECT_EQ(get(kTypes, larkspur_admin_).body["meta"]["total"], 0) << "a refused body stores nothing";
    return;
  }
  // Only the price cases set stored_price; the other successes check only for 201.
  if (!c.stored_price.is_null()) {
    const auto id = a.body["data"]["id"].get<std::string>();
    EXPECT_EQ(get(std::string(kTypes) + "/" + id, larkspur_admin_).body["data"]["basePrice"], c.stored_price);
  }
}

// Prices show the rule: 0.1 + 0.2 (0.30000000000000004 as a double) is accepted and stored as 0.3,
// but 10.005 is refused. Text prices are read the same way, so "2500.00" reads back as 2500. A
// whole number written as 3.0 passes for maxAdults; 1.5 and "2" do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomTypeBodies,
    ::testing::Values(
        BodyCase{"slug_missing", {{"slug", nullptr}}, 400, "'slug'"},
        BodyCase{"slug_with_capitals_and_blank", {{"slug", "Deluxe Room"}}, 400, "'slug'"},
        BodyCase{"slug_with_double_hyphen", {{"slug", "deluxe--room"}}, 400, "'slug'"},
        BodyCase{"slug_with_leading_hyphen", {{"slug", "-deluxe"}}, 400, "'slug'"},
        BodyCase{"slug_with_underscore", {{"slug", "deluxe_room"}}, 400, "'slug'"},
        BodyCase{"slug_not_text", {{"slug", 7}}, 400, "'slug'"},
        BodyCase{"name_blank", {{"name", "   "}}, 400, "'name'"},
        BodyCase{"adults_zero", {{"maxAdults", 0}}, 400, "'maxAdults'"},
        BodyCase{"adults_fraction", {{"maxAdults", 1.5}}, 400, "'maxAdults'"},
        BodyCase{"adults_as_text", {{"maxAdults", "2"}}, 400, "'maxAdults'"},
        BodyCase{"children_negative", {{"maxChildren", -1}}, 400, "'maxChildren'"},
        BodyCase{"children_missing", {{"maxChildren", nullptr}}, 400, "'maxChildren'"},
        BodyCase{"units_zero", {{"totalUnits", 0}}, 400, "'totalUnits'"},
        BodyCase{"price_negative", {{"basePrice", -0.01}}, 400, "'basePrice'"},
        BodyCase{"price_three_decimals", {{"basePrice", 10.005}}, 400, "'basePrice'"},
        BodyCase{"price_text_three_decimals", {{"basePrice", "10.125"}}, 400, "'basePrice'"},
        BodyCase{"price_not_a_number", {{"basePrice", "cheap"}}, 400, "'basePrice'"},
        BodyCase{"price_boolean", {{"basePrice", true}}, 400, "'basePrice'"},
        BodyCase{"bed_type_unknown", {{"bedType", "waterbed"}}, 400, "'bedType'"},
        BodyCase{"attributes_not_object", {{"attributes", "nice"}}, 400, "'attributes'"},
        BodyCase{"amenity_not_text", {{"attributes", {{"amenities", {"Wi-Fi", 3}}}}}, 400, "attributes.amenities"},
        BodyCase{"amenity_blank", {{"attributes", {{"amenities", {""}}}}}, 400, "attributes.amenities"},
        BodyCase{"price_two_decimals", {{"basePrice", 1500.55}}, 201, "", 1500.55},
        BodyCase{"price_as_decimal_text", {{"basePrice", "2500.50"}}, 201, "", 2500.5},
        BodyCase{"price_whole_text", {{"basePrice", "2500.00"}}, 201, "", 2500},
        BodyCase{"price_binary_fraction", {{"basePrice", 0.1 + 0.2}}, 201, "", 0.3},
        BodyCase{"price_zero", {{"basePrice", 0}}, 201, "", 0},
        BodyCase{"adults_written_as_float", {{"maxAdults", 3.0}}, 201},
        BodyCase{"no_children", {{"maxChildren", 0}}, 201}, BodyCase{"no_bed_type", {{"bedType", nullptr}}, 201},
        BodyCase{"digits_in_slug", {{"slug", "suite-2-b"}}, 201}),
    [](const auto& info) { return std::string(info.param.name); });

// Created with the staff token, read back with the admin's. The sent currency and isActive are
// ignored: currency comes from the property as KES, and a new type is active. A blank
// bedConfiguration reads back as null.
TEST_F(InventoryTest, CreatedTypeReadsBackWithThePropertysCurrencyAndNoImages) {
  auto body = type_body("garden-room");
  body["currency"] = "USD";  // read only: ignored
  body["isActive"] = false;  // a new type is always active
  body["bedConfiguration"] = "  ";
  const auto a = call("POST", kTypes, body, larkspur_staff_);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  const auto id = a.body["data"]["id"].get<std::string>();

  const auto read = get(std::string(kTypes) + "/" + id, larkspur_admin_);
  ASSERT_EQ(read.status, 200);
  const auto& t = read.body["data"];
  EXPECT_EQ(t["slug"], "garden-room");
  EXPECT_EQ(t["name"], "Garden Room");
  EXPECT_EQ(t["description"], "Opens onto the flower beds.");
  EXPECT_EQ(t["bedType"], "double");
  EXPECT_EQ(t["bedConfiguration"], nullptr);
  EXPECT_EQ(t["maxAdults"], 2);
  EXPECT_EQ(t["maxChildren"], 1);
  EXPECT_EQ(t["totalUnits"], 4);
  // Checks that basePrice comes back as a JSON number, not as text.
  EXPECT_TRUE(t["basePrice"].is_number());
  EXPECT_EQ(t["basePrice"], 8500);
  EXPECT_EQ(t["currency"], "KES");
  EXPECT_EQ(t["isActive"], true);
  EXPECT_EQ(t["attributes"], (Json{{"tagline", "Quiet and green"}, {"amenities", {"Garden View", "Free Wi-Fi"}}}));
  EXPECT_EQ(t["images"], Json::array());
}

// A duplicate slug in the same property is 409, with the slug named in the message; Willowmere may
// use the same one. A PATCH that resends its own slug passes, while one taking another type's slug
// is 409 and leaves the old slug.
TEST_F(InventoryTest, SlugIsUniqueWithinAPropertyOnly) {
  create_type(larkspur_admin_, "deluxe-room");
  const auto again = call("POST", kTypes, type_body("deluxe-room"), larkspur_staff_);
  EXPECT_EQ(again.status, 409);
  EXPECT_NE(message(again).find("deluxe-room"), std::string::npos) << message(again);
  EXPECT_EQ(call("POST", kTypes, type_body("deluxe-room"), willowmere_admin_).status, 201);

  // A change may keep its own slug but not take another's.
  const auto other = create_type(larkspur_admin_, "family-room");
  const auto path = std::string(kTypes) + "/" + other;
  EXPECT_EQ(call("PATCH", path, {{"slug", "family-room"}, {"name", "Family"}}, larkspur_admin_).status, 200);
  EXPECT_EQ(call("PATCH", path, {{"slug", "deluxe-room"}}, larkspur_admin_).status, 409);
  EXPECT_EQ(get(path, larkspur_admin_).body["data"]["slug"], "family-room");
}

// The deactivated first type is still listed, with its image. Rows come in creation order, and
// total counts only this property's 3. A page past the end is an empty array, not an error.
// pageSize runs 1 to 100, and page must be a whole number of at least 1.
TEST_F(InventoryTest, ListIsPagedAndHoldsInactiveTypesWithTheirImages) {
  const auto first = create_type(larkspur_admin_, "room-a");
  create_type(larkspur_admin_, "room-b");
  create_type(larkspur_admin_, "room-c");
  create_type(willowmere_admin_, "room-elsewhere");
  ASSERT_EQ(call("DELETE", std::string(kTypes) + "/" + first, larkspur_admin_).status, 200);
  const auto url = upload_png(larkspur_admin_);
  ASSERT_EQ(
      call("POST", std::string(kTypes) + "/" + first + "/images", {{"url", url}, {"isCover", false}}, larkspur_admin_)
          .status,
      201);

  const auto page1 = get(std::string(kTypes) + "?pageSize=2", larkspur_admin_);
  ASSERT_EQ(page1.status, 200) << page1.body.dump();
  ASSERT_EQ(page1.body["data"].size(), 2u);
  EXPECT_EQ(page1.body["meta"]["total"], 3);
  EXPECT_EQ(page1.body["meta"]["pageSize"], 2);
  EXPECT_EQ(page1.body["data"][0]["slug"], "room-a");
  EXPECT_EQ(page1.body["data"][0]["isActive"], false);
  ASSERT_EQ(page1.body["data"][0]["images"].size(), 1u);
  EXPECT_EQ(page1.body["data"][0]["images"][0]["url"], url);
  EXPECT_EQ(page1.body["data"][1]["images"], Json::array());

  const auto page2 = get(std::string(kTypes) + "?page=2&pageSize=2", larkspur_admin_);
  ASSERT_EQ(page2.body["data"].size(), 1u);
  EXPECT_EQ(page2.body["data"][0]["slug"], "room-c");
  EXPECT_EQ(get(std::string(kTypes) + "?page=3&pageSize=2", larkspur_admin_).body["data"], Json::array());

  const auto hundred = get(std::string(kTypes) + "?pageSize=100", larkspur_admin_);
  EXPECT_EQ(hundred.body["data"].size(), 3u);
  EXPECT_EQ(hundred.body["meta"]["pageSize"], 100);
  for (const char* bad : {"?pageSize=0", "?pageSize=101", "?pageSize=ten", "?page=0", "?page=-1", "?page=1.5"}) {
    const auto a = get(std::string(kTypes) + bad, larkspur_admin_);
    EXPECT_EQ(a.status, 400) << bad;
    EXPECT_EQ(a.body["success"], false) << bad;
  }
}

// Types are written straight to text: the bytes must be what the JSON library
// writes for the same values (its key order, number forms and escapes).
TEST_F(InventoryTest, TypeTextsAreTheLibrarysOwn) {
  // Without attributes this row reads back with null attributes. The fractional price and the
  // name's quote, newline, non-ASCII character and backslash exercise the library's number forms
  // and escapes.
  auto body = type_body("plain");
  body.erase("attributes");
  body["basePrice"] = 8500.5;
  body["name"] = "Suite \"Royal\"\n\u2728 \\ 1";
  const auto plain = call("POST", kTypes, body, larkspur_admin_);
  ASSERT_EQ(plain.status, 201) << plain.body.dump();
  const std::string id = plain.body["data"]["id"];
  const auto url = upload_png(larkspur_admin_);
  ASSERT_EQ(call("POST", std::string(kTypes) + "/" + id + "/images", {{"url", url}, {"isCover", true}}, larkspur_admin_)
                .status,
            201);
  // A second type that keeps the fixture's attributes, so a listed page holds both shapes.
  create_type(larkspur_admin_, "with-attributes");
  for (const std::string& path :
       {std::string(kTypes), std::string(kTypes) + "?page=2&pageSize=1", std::string(kTypes) + "/" + id}) {
    // Uses the raw client so the body's bytes are kept. Re-parsing and dumping with no indent must
    // give the same text back, for the full list, a one-row page and a single type.
    const auto raw = running_->client().Get(path, {{"Authorization", "Bearer " + larkspur_admin_}});
    ASSERT_TRUE(raw && raw->status == 200) << path;
    EXPECT_EQ(raw->body, Json::parse(raw->body).dump()) << path;
  }
  // The list is in creation order, so "plain" is row 0.
  const auto listed = get(kTypes, larkspur_admin_).body["data"];
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["basePrice"], 8500.5);
  EXPECT_EQ(listed[0]["name"], body["name"]);
  EXPECT_EQ(listed[0]["attributes"], nullptr);
  EXPECT_EQ(listed[0]["images"][0]["isCover"], true);
  EXPECT_EQ(listed[1]["basePrice"], 8500);
  EXPECT_EQ(listed[1]["attributes"]["amenities"], Json::array({"Garden View", "Free Wi-Fi"}));
}

// An empty description reads back as null, and fields not sent keep their values. Each bad patch
// pairs a valid name with one invalid field. The name staying "Garden Suite" shows a refused patch
// applies none of its fields.
TEST_F(InventoryTest, PatchChangesOnlyWhatItSendsAndARefusedPatchChangesNothing) {
  const auto id = create_type(larkspur_admin_, "garden-room");
  const auto path = std::string(kTypes) + "/" + id;
  const auto a =
      call("PATCH", path, {{"name", "Garden Suite"}, {"basePrice", 9999.99}, {"description", ""}}, larkspur_admin_);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  auto t = get(path, larkspur_admin_).body["data"];
  EXPECT_EQ(t["name"], "Garden Suite");
  EXPECT_EQ(t["basePrice"], 9999.99);
  EXPECT_EQ(t["description"], nullptr);
  EXPECT_EQ(t["slug"], "garden-room");
  EXPECT_EQ(t["maxAdults"], 2);
  EXPECT_EQ(t["attributes"]["amenities"].size(), 2u);

  for (const Json& bad : {Json{{"name", "Renamed"}, {"maxAdults", 0}}, Json{{"name", "Renamed"}, {"slug", nullptr}},
                          Json{{"name", "Renamed"}, {"isActive", "yes"}}}) {
    const auto refused = call("PATCH", path, bad, larkspur_admin_);
    EXPECT_EQ(refused.status, 400) << bad.dump();
  }
  EXPECT_EQ(get(path, larkspur_admin_).body["data"]["name"], "Garden Suite");
  // A one-character name is accepted; an unknown type id is 404.
  EXPECT_EQ(call("PATCH", path, {{"name", "X"}}, larkspur_admin_).status, 200);
  EXPECT_EQ(call("PATCH", std::string(kTypes) + "/no-such-type", {{"name", "X"}}, larkspur_admin_).status, 404);
}

// A staff token may deactivate and reactivate. Deactivation only clears isActive: the record stays
// listed, a second DELETE still answers 200, and reactivating restores the type with its price
// unchanged.
TEST_F(InventoryTest, DeleteDeactivatesAndPatchReactivates) {
  const auto id = create_type(larkspur_admin_, "garden-room");
  const auto path = std::string(kTypes) + "/" + id;
  const auto off = call("DELETE", path, larkspur_staff_);
  ASSERT_EQ(off.status, 200) << off.body.dump();
  EXPECT_EQ(get(path, larkspur_admin_).body["data"]["isActive"], false);
  const auto listed = get(kTypes, larkspur_admin_).body;
  ASSERT_EQ(listed["data"].size(), 1u);
  EXPECT_EQ(listed["data"][0]["isActive"], false);
  EXPECT_EQ(listed["data"][0]["name"], "Garden Room") << "deactivation keeps the record";
  EXPECT_EQ(call("DELETE", path, larkspur_staff_).status, 200) << "deactivating twice is harmless";

  ASSERT_EQ(call("PATCH", path, {{"isActive", true}}, larkspur_staff_).status, 200);
  const auto back = get(path, larkspur_admin_).body["data"];
  EXPECT_EQ(back["isActive"], true);
  EXPECT_EQ(back["basePrice"], 8500);
  EXPECT_EQ(call("DELETE", std::string(kTypes) + "/missing", larkspur_staff_).status, 404);
}

// Each test starts with one garden-room type and the path of its images. The base SetUp runs
// before the type is made.
class RoomTypeImages : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    type_ = create_type(larkspur_admin_, "garden-room");
    images_ = std::string(kTypes) + "/" + type_ + "/images";
  }
  // Uploads a fresh PNG as staff and attaches it with the given cover flag, returning the new
  // image's id.
  std::string add(bool is_cover) {
    const auto a =
        call("POST", images_, {{"url", upload_png(larkspur_staff_)}, {"isCover", is_cover}}, larkspur_staff_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  // The image ids that carry the cover flag, in the type's order.
  std::vector<std::string> covers() {
    std::vector<std::string> out;
    const auto read = get(std::string(kTypes) + "/" + type_, larkspur_admin_);
    for (const auto& i : read.body["data"]["images"]) {
      // Compares against JSON true, so only a boolean true flag counts.
      if (i["isCover"] == true) out.push_back(i["id"]);
    }
    return out;
  }
  std::string type_;
  std::string images_;
};

// Added without the flag, neither image is the cover. Setting a, and then adding c with the flag,
// each take the cover from the image that held it, so at most one holds it. Cover changes never
// reorder the images, which stay in creation order a, b, c. A PATCH with an empty object is 400.
TEST_F(RoomTypeImages, OnlyTheLatestCoverKeepsTheFlag) {
  const auto a = add(false);
  const auto b = add(false);
  EXPECT_TRUE(covers().empty()) << "an added image is not the cover by itself";

  ASSERT_EQ(call("PATCH", images_ + "/" + b, {{"isCover", true}}, larkspur_staff_).status, 200);
  EXPECT_EQ(covers(), std::vector<std::string>{b});
  ASSERT_EQ(call("PATCH", images_ + "/" + a, {{"isCover", true}}, larkspur_staff_).status, 200);
  EXPECT_EQ(covers(), std::vector<std::string>{a});
  const auto c = add(true);
  EXPECT_EQ(covers(), std::vector<std::string>{c});

  const auto images = get(std::string(kTypes) + "/" + type_, larkspur_admin_).body["data"]["images"];
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0]["id"], a);
  EXPECT_EQ(images[1]["id"], b);
  EXPECT_EQ(images[2]["id"], c);
  EXPECT_EQ(call("PATCH", images_ + "/" + a, Json::object(), larkspur_staff_).status, 400);
}

// Image a exists but belongs to type_, so addressing it under another type is 404 for both DELETE
// and PATCH. After a real delete, a second delete is 404.
TEST_F(RoomTypeImages, DeleteRemovesOneImageOfThisTypeOnly) {
  const auto a = add(true);
  const auto b = add(false);
  const auto other_type = create_type(larkspur_admin_, "other-room");
  const auto foreign = std::string(kTypes) + "/" + other_type + "/images/" + a;
  EXPECT_EQ(call("DELETE", foreign, larkspur_staff_).status, 404);
  EXPECT_EQ(call("PATCH", foreign, {{"isCover", true}}, larkspur_staff_).status, 404);

  ASSERT_EQ(call("DELETE", images_ + "/" + a, larkspur_staff_).status, 200);
  const auto images = get(std::string(kTypes) + "/" + type_, larkspur_admin_).body["data"]["images"];
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]["id"], b);
  EXPECT_EQ(call("DELETE", images_ + "/" + a, larkspur_staff_).status, 404);
}

// Each refused address keeps the issued file name, or uses another address. The cases are another
// host, a bare path, a path stepping up with "..", a name never issued, an upload issued for
// Willowmere, and a javascript: address; each is 400 naming 'url'.
TEST_F(RoomTypeImages, OnlyAddressesIssuedForThisPropertyAreAccepted) {
  const auto issued = upload_png(larkspur_staff_);
  const auto elsewhere = upload_png(willowmere_admin_);
  const auto name = issued.substr(issued.rfind('/') + 1);
  for (const std::string& url :
       {std::string("https://cdn.example.com/") + name, std::string("/media/") + name,
        std::string("http://media.test/media/../") + name, std::string("http://media.test/media/0123456789abcdef.png"),
        elsewhere, std::string("javascript:alert(1)")}) {
    const auto a = call("POST", images_, {{"url", url}, {"isCover", false}}, larkspur_staff_);
    EXPECT_EQ(a.status, 400) << url;
    EXPECT_NE(message(a).find("'url'"), std::string::npos) << message(a);
  }
  // A missing url is 400, and so is a non-boolean isCover. None of the refusals stored an image.
  // An omitted isCover is accepted.
  EXPECT_EQ(call("POST", images_, {{"isCover", false}}, larkspur_staff_).status, 400);
  EXPECT_EQ(call("POST", images_, {{"url", issued}, {"isCover", "no"}}, larkspur_staff_).status, 400);
  EXPECT_TRUE(get(std::string(kTypes) + "/" + type_, larkspur_admin_).body["data"]["images"].empty());
  EXPECT_EQ(call("POST", images_, {{"url", issued}}, larkspur_staff_).status, 201);
}

}  // namespace
}  // namespace brimhale::testing
