/*
 * Tests the admin gallery through Larkspur's staff: adding images, listing them in gallery order,
 * filtering by category, reordering within a filtered view, checking creation and deleting. add
 * uploads a fresh PNG as the caller and posts it with a category; ids reads the order back as
 * Larkspur's staff. The expected lists hold only because new images are appended in the order they
 * were added.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

constexpr const char* kGallery = "/api/v1/admin/gallery";

class GalleryTest : public InventoryTest {
 protected:
  // An empty token means Larkspur's staff. The upload and the post use the same caller, so the
  // image URL is the caller's own.
  std::string add(const std::string& category, const std::string& token = "") {
    const auto& who = token.empty() ? larkspur_staff_ : token;
    const auto a = call("POST", kGallery, {{"category", category}, {"imageUrl", upload_png(who)}}, who);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  // Ids in the order the list returns them; `query` is appended to the path as is.
  std::vector<std::string> ids(const std::string& query = "") {
    std::vector<std::string> out;
    const auto list = get(kGallery + query, larkspur_staff_).body["data"];
    for (const auto& i : list) out.push_back(i["id"]);
    return out;
  }
};

TEST_F(GalleryTest, TheFilterReadsOneCategoryInTheGallerysOrder) {
  const auto r1 = add("rooms");
  const auto d1 = add("dining");
  const auto r2 = add("rooms");
  EXPECT_EQ(ids(), (std::vector<std::string>{r1, d1, r2}));
  EXPECT_EQ(ids("?category=rooms"), (std::vector<std::string>{r1, r2}));
  // An empty category value lists everything, as no filter does.
  EXPECT_EQ(ids("?category="), (std::vector<std::string>{r1, d1, r2}));
  EXPECT_TRUE(ids("?category=exterior").empty());
  // Category matching is exact: "Rooms" is refused with 400, not read as an unknown or empty
  // filter.
  const auto bad = get(std::string(kGallery) + "?category=Rooms", larkspur_staff_);
  EXPECT_EQ(bad.status, 400) << bad.body.dump();
  const auto first = get(kGallery, larkspur_staff_).body["data"][0];
  EXPECT_EQ(first["category"], "rooms");
  EXPECT_TRUE(first["caption"].is_null());
}

TEST_F(GalleryTest, ASwapInAFilteredViewLeavesTheOtherCategoriesInPlace) {
  const auto d0 = add("dining");
  const auto r1 = add("rooms");
  const auto d2 = add("dining");
  const auto r2 = add("rooms");
  const auto r3 = add("rooms");
  // Rooms shows r1, r2, r3; moving r3 up sends it with 1 and r2 with 2.
  const auto a = call("PATCH", std::string(kGallery) + "/reorder",
                      {{"items", {{{"id", r3}, {"sortOrder", 1}}, {{"id", r2}, {"sortOrder", 2}}}}}, larkspur_staff_);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // Only r2 and r3 swap. The dining images keep slots 0 and 2 of the full list, so the sortOrder
  // values were positions within the rooms view.
  EXPECT_EQ(ids("?category=rooms"), (std::vector<std::string>{r1, r3, r2}));
  EXPECT_EQ(ids(), (std::vector<std::string>{d0, r1, d2, r3, r2}));
}

TEST_F(GalleryTest, CreationChecksTheCategoryAndTheImage) {
  const auto own = upload_png(larkspur_staff_);
  const auto foreign = upload_png(willowmere_admin_);
  // Each case names the field the error message must mention: an unknown category, no category, no
  // image, an image uploaded by Willowmere's admin, and a URL that matches no upload.
  const struct {
    Json body;
    const char* names;
  } cases[] = {{{{"category", "garden"}, {"imageUrl", own}}, "'category'"},
               {{{"imageUrl", own}}, "'category'"},
               {{{"category", "rooms"}}, "'imageUrl'"},
               {{{"category", "rooms"}, {"imageUrl", foreign}}, "'imageUrl'"},
               {{{"category", "rooms"}, {"imageUrl", own + "x"}}, "'imageUrl'"}};
  for (const auto& c : cases) {
    const auto a = call("POST", kGallery, c.body, larkspur_staff_);
    EXPECT_EQ(a.status, 400) << c.body.dump() << " " << a.body.dump();
    EXPECT_NE(message(a).find(c.names), std::string::npos) << message(a);
  }
  // None of the refused posts left an image behind.
  EXPECT_TRUE(ids().empty());
  const auto a =
      call("POST", kGallery, {{"category", "events"}, {"imageUrl", own}, {"caption", "The lawn"}}, larkspur_staff_);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  EXPECT_EQ(get(kGallery, larkspur_staff_).body["data"][0]["caption"], "The lawn");
}

TEST_F(GalleryTest, DeletedImageLeavesTheList) {
  const auto a = add("rooms");
  const auto b = add("rooms");
  EXPECT_EQ(call("DELETE", std::string(kGallery) + "/" + a, larkspur_staff_).status, 200);
  EXPECT_EQ(ids(), std::vector<std::string>{b});
  // Deleting the first image renumbers the rest: the one left has sortOrder 0.
  EXPECT_EQ(get(kGallery, larkspur_staff_).body["data"][0]["sortOrder"], 0);
  // A second delete of the same id finds nothing and gets 404.
  EXPECT_EQ(call("DELETE", std::string(kGallery) + "/" + a, larkspur_staff_).status, 404);
}

}  // namespace
}  // namespace brimhale::testing
