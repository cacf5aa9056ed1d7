/*
 * Tests the admin event-type endpoints: slugs made from titles or given, cover images, list order,
 * deletion and refused reorder requests. EventTypesTest adds helpers over the InventoryTest
 * fixture's call and get. create posts a fixed body under a chosen or default token, and
 * created_slug expects a 201 and returns the slug. titles and ids read the list in the order the
 * endpoint returns it, and reorder sends the PATCH. The expectations assume each test starts with
 * an empty list for both properties.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// Base path of the collection; reorder and single-row deletion add "/reorder" or "/" plus an id to
// it.
constexpr const char* kTypes = "/api/v1/admin/event-types";

class EventTypesTest : public InventoryTest {
 protected:
  // Sends a body with a blank description and image and sortOrder 0; an empty slug asks the server
  // to derive one, and an empty token falls back to the larkspur_staff_ token.
  Answer create(const std::string& title, const std::string& slug = "", const std::string& token = "") {
    return call("POST", kTypes,
                {{"title", title},
                 {"description", ""},
                 {"icon", "briefcase"},
                 {"capacity", "Up to 300 guests"},
                 {"slug", slug},
                 {"imageUrl", ""},
                 {"sortOrder", 0}},
                token.empty() ? larkspur_staff_ : token);
  }
  // EXPECT_EQ records a failure but lets the test go on, so a refused create shows up here without
  // stopping the caller.
  std::string created_slug(const std::string& title, const std::string& slug = "") {
    const auto a = create(title, slug);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("slug", "");
  }
  // Titles in the order the list endpoint returns them, which the tests treat as the display
  // order.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    const auto list = get(kTypes, larkspur_staff_).body["data"];
    for (const auto& t : list) out.push_back(t["title"]);
    return out;
  }
  // Same order as titles(), so index i of both refers to the same row.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    const auto list = get(kTypes, larkspur_staff_).body["data"];
    for (const auto& t : list) out.push_back(t["id"]);
    return out;
  }
  // Sends only the entries given; the tests expect rows left out to keep their places.
  Answer reorder(const Json& items) {
    return call("PATCH", std::string(kTypes) + "/reorder", {{"items", items}}, larkspur_staff_);
  }
};

// The expected slugs show the derivation: trimmed, lower-cased, accents dropped, other characters
// collapsed into single hyphens, so the first three all become garden-weddings and take -2 and -3;
// titles with nothing usable fall back to event.
TEST_F(EventTypesTest, ABlankSlugIsMadeFromTheTitleAndKeptUnique) {
  EXPECT_EQ(created_slug("Garden Weddings"), "garden-weddings");
  EXPECT_EQ(created_slug("  Garden  Weddings! "), "garden-weddings-2");
  EXPECT_EQ(created_slug("Gärden Wéddings"), "garden-weddings-3");
  EXPECT_EQ(created_slug("会议"), "event");
  EXPECT_EQ(created_slug("???"), "event-2");
  // A given slug that a generated one would have taken blocks it in turn.
  EXPECT_EQ(created_slug("Banquets", "banquets-2"), "banquets-2");
  // banquets itself is still free, so it goes to the first derived slug; the next would be
  // banquets-2, which is taken, so it moves on to banquets-3.
  EXPECT_EQ(created_slug("Banquets"), "banquets");
  EXPECT_EQ(created_slug("Banquets"), "banquets-3");
  // Each property has its own slugs.
  const auto other = create("Garden Weddings", "", willowmere_admin_);
  EXPECT_EQ(other.body["data"]["slug"], "garden-weddings");
}

// Capitals, a space, a double hyphen, a leading hyphen and a non-ASCII letter each get 400 with a
// message naming 'slug'; a taken slug gets 409; spaces around a given slug are trimmed before it
// is checked.
TEST_F(EventTypesTest, AGivenSlugMustHaveTheFormAndBeFree) {
  created_slug("Garden Weddings");
  for (const auto* bad : {"Garden", "garden weddings", "garden--weddings", "-garden", "café"}) {
    const auto a = create("Other", bad);
    EXPECT_EQ(a.status, 400) << bad << " " << a.body.dump();
    EXPECT_NE(message(a).find("'slug'"), std::string::npos) << message(a);
  }
  const auto taken = create("Other", "garden-weddings");
  EXPECT_EQ(taken.status, 409) << taken.body.dump();
  EXPECT_EQ(created_slug("Other", "  garden-weddings-two "), "garden-weddings-two");
  // Only the two good creates left rows, so no refused request stored anything.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Garden Weddings", "Other"}));
}

// A cover uploaded under the other property and an outside address both get 400; only an upload
// made under the same property is stored, unchanged.
TEST_F(EventTypesTest, CoverMustBeAnUploadOfThisProperty) {
  const auto own = upload_png(larkspur_staff_);
  const auto foreign = upload_png(willowmere_admin_);
  // This body carries only a title and an image, so the other fields are optional on create.
  auto body = Json{{"title", "Conferences"}, {"imageUrl", foreign}};
  EXPECT_EQ(call("POST", kTypes, body, larkspur_staff_).status, 400);
  body["imageUrl"] = "https://elsewhere.example/cover.png";
  EXPECT_EQ(call("POST", kTypes, body, larkspur_staff_).status, 400);
  body["imageUrl"] = own;
  const auto a = call("POST", kTypes, body, larkspur_staff_);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  EXPECT_EQ(get(kTypes, larkspur_staff_).body["data"][0]["imageUrl"], own);
}

// Every create asks for sortOrder 0, yet the third row lands at place 2, so the requested place is
// ignored and new rows are appended.
TEST_F(EventTypesTest, NewTypesJoinTheEndWhateverPlaceTheyAsk) {
  for (const auto* t : {"A", "B", "C"}) created_slug(t);
  const auto list = get(kTypes, larkspur_staff_).body["data"];
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(list[2]["sortOrder"], 2);
}

TEST_F(EventTypesTest, ASwapOfNeighboursSwapsThemAndAnswersTheList) {
  for (const auto* t : {"A", "B", "C"}) created_slug(t);
  const auto id = ids();
  // Moving the second of three down: it takes place 2, the third place 1.
  const auto a = reorder({{{"id", id[1]}, {"sortOrder", 2}}, {{"id", id[2]}, {"sortOrder", 1}}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C", "B"}));
  // The reorder answer is the whole list in its new order, so C is already second in the response.
  EXPECT_EQ(a.body["data"][1]["title"], "C");
  // A whole list in a new order is taken as it stands.
  const auto all = reorder(
      {{{"id", id[0]}, {"sortOrder", 2}}, {{"id", id[1]}, {"sortOrder", 0}}, {{"id", id[2]}, {"sortOrder", 1}}});
  ASSERT_EQ(all.status, 200) << all.body.dump();
  EXPECT_EQ(titles(), (std::vector<std::string>{"B", "C", "A"}));
}

// After B is deleted the rest are renumbered 0, 1 and 2, so a later reorder uses the positions as
// shown, not those held before.
TEST_F(EventTypesTest, DeletionClosesTheGapSoPositionsReadAsShown) {
  for (const auto* t : {"A", "B", "C", "D"}) created_slug(t);
  auto id = ids();
  ASSERT_EQ(call("DELETE", std::string(kTypes) + "/" + id[1], larkspur_staff_).status, 200);
  // A second delete of the same id finds nothing and gets 404.
  EXPECT_EQ(call("DELETE", std::string(kTypes) + "/" + id[1], larkspur_staff_).status, 404);
  // Reread so the indexes follow the list without B: A, C, D; the reorder below puts D at 1 and C
  // at 2.
  id = ids();
  // The last two as shown, at places 1 and 2.
  ASSERT_EQ(reorder({{{"id", id[2]}, {"sortOrder", 1}}, {{"id", id[1]}, {"sortOrder", 2}}}).status, 200);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "D", "C"}));
  const auto list = get(kTypes, larkspur_staff_).body["data"];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i]["sortOrder"], i);
}

// One refused reorder: its body as JSON text with placeholders, and the status it must get.
struct ReorderCase {
  // Becomes the suffix of the test name, so it must be letters, digits and underscores only.
  const char* name;
  // "{0}", "{1}" stand for the ids of the first two rows, "{foreign}" for a
  // row of the other property.
  const char* items;
  int status;
};

// Lets gtest print a case by its name rather than as raw bytes in failure messages.
std::ostream& operator<<(std::ostream& os, const ReorderCase& c) {
  return os << c.name;
}

class EventTypeReorderRefusals : public EventTypesTest, public ::testing::WithParamInterface<ReorderCase> {};

// Each case pairs a valid entry with a bad one; the list must read the same before and after, so
// no entry of a refused request is applied, not even one that comes first.
TEST_P(EventTypeReorderRefusals, RefuseTheWholeRequestAndChangeNothing) {
  for (const auto* t : {"A", "B", "C"}) created_slug(t);
  // A row made under the other property; its id must be treated as unknown here, with 404.
  const auto foreign = create("Other", "", willowmere_admin_).body["data"].value("id", "");
  const auto id = ids();
  std::string text = GetParam().items;
  // Placeholders are replaced in the raw text before parsing; each search starts again from the
  // beginning after a replacement, so every occurrence is filled in.
  for (const auto& [key, value] : {std::pair{std::string("{0}"), id[0]}, {"{1}", id[1]}, {"{foreign}", foreign}}) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), value);
  }
  const auto before = get(kTypes, larkspur_staff_).body;
  const auto a = call("PATCH", std::string(kTypes) + "/reorder", Json::parse(text), larkspur_staff_);
  EXPECT_EQ(a.status, GetParam().status) << a.body.dump();
  EXPECT_EQ(a.body["success"], false);
  EXPECT_EQ(get(kTypes, larkspur_staff_).body, before);
}

// Unknown or foreign ids get 404; a repeated id or place, a missing field, a negative or
// fractional place, a non-object entry, and an empty or missing list get 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventTypeReorderRefusals,
    ::testing::Values(
        ReorderCase{"unknown_id", R"({"items":[{"id":"{1}","sortOrder":0},{"id":"nope","sortOrder":1}]})", 404},
        ReorderCase{"other_property", R"({"items":[{"id":"{1}","sortOrder":0},{"id":"{foreign}","sortOrder":1}]})",
                    404},
        ReorderCase{"duplicate_id", R"({"items":[{"id":"{1}","sortOrder":0},{"id":"{1}","sortOrder":1}]})", 400},
        ReorderCase{"same_place_twice", R"({"items":[{"id":"{1}","sortOrder":0},{"id":"{0}","sortOrder":0}]})", 400},
        ReorderCase{"no_sort_order", R"({"items":[{"id":"{1}","sortOrder":0},{"id":"{0}"}]})", 400},
        ReorderCase{"no_id", R"({"items":[{"id":"{1}","sortOrder":0},{"sortOrder":1}]})", 400},
        ReorderCase{"negative_place", R"({"items":[{"id":"{1}","sortOrder":-1},{"id":"{0}","sortOrder":1}]})", 400},
        ReorderCase{"fractional_place", R"({"items":[{"id":"{1}","sortOrder":0.5},{"id":"{0}","sortOrder":1}]})", 400},
        ReorderCase{"entry_not_object", R"({"items":[{"id":"{1}","sortOrder":0},"{0}"]})", 400},
        ReorderCase{"empty_items", R"({"items":[]})", 400}, ReorderCase{"no_items", R"({})", 400}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimhale::testing
