/*
 * Drives the admin menu-category and menu-item endpoints through the InventoryTest fixture's call
 * and get helpers, then reads the whole menu back to check what was stored. MenuTest wraps the
 * creation of categories and items so each test can build a small menu in a few lines. Every
 * request is sent as larkspur_staff_ unless another token is passed. The tests cover listing
 * order, field-by-field validation, partial PATCH, reordering, and permanent deletes, including
 * how those deletes renumber sortOrder.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

constexpr const char* kMenu = "/api/v1/admin/menu-categories";

class MenuTest : public InventoryTest {
 protected:
  // An empty token selects larkspur_staff_. sortOrder is always sent as 0, and the first test
  // shows that the stored position follows creation order rather than this value.
  std::string category(const std::string& name, const std::string& token = "") {
    const auto a = call("POST", kMenu, {{"name", name}, {"sortOrder", 0}}, token.empty() ? larkspur_staff_ : token);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  Answer add_item(const std::string& category_id, const Json& body) {
    return call("POST", std::string(kMenu) + "/" + category_id + "/items", body, larkspur_staff_);
  }
  // Creates an item with an empty description and returns its id. The EXPECT records a failure but
  // still returns, so a test goes on with whatever id came back.
  std::string item(const std::string& category_id, const std::string& name, double price = 1250) {
    const auto a = add_item(category_id, {{"name", name}, {"description", ""}, {"price", price}, {"sortOrder", 0}});
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  // Returns the data array of the category list: one object per category, each with its nested
  // items array, indexed by position in the checks below.
  Json menu() { return get(kMenu, larkspur_staff_).body["data"]; }
  std::vector<std::string> names(const Json& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r["name"]);
    return out;
  }
  // Shared by the item PATCH, DELETE and reorder calls, which append an item id or "reorder" to
  // this path.
  std::string items_path(const std::string& category_id) { return std::string(kMenu) + "/" + category_id + "/items"; }
};

TEST_F(MenuTest, CategoriesComeWithAllTheirItemsInOrder) {
  const auto mains = category("Mains");
  const auto drinks = category("Drinks");
  item(mains, "Nyama Choma Platter", 1250);
  const auto stew = item(mains, "Stew", 0);
  item(drinks, "Chai", 150.5);
  // Deactivating Stew lets the checks below show that inactive items are still listed.
  ASSERT_EQ(call("PATCH", items_path(mains) + "/" + stew, {{"isActive", false}}, larkspur_staff_).status, 200);
  const auto m = menu();
  // Categories come back in creation order even though both were created with sortOrder 0.
  ASSERT_EQ(names(m), (std::vector<std::string>{"Mains", "Drinks"}));
  EXPECT_EQ(m[0]["isActive"], true);
  EXPECT_EQ(names(m[0]["items"]), (std::vector<std::string>{"Nyama Choma Platter", "Stew"}));
  EXPECT_EQ(m[0]["items"][0]["price"], 1250);
  // A zero price is accepted and kept as 0, and 150.5 below shows that a fractional price survives
  // as a number.
  EXPECT_EQ(m[0]["items"][1]["price"], 0);
  EXPECT_EQ(m[0]["items"][1]["isActive"], false) << "inactive items stay listed";
  EXPECT_EQ(m[1]["items"][0]["price"], 150.5);
  // Drinks was sent with sortOrder 0 yet is stored as 1, so a new category is placed after the
  // existing one.
  EXPECT_EQ(m[1]["sortOrder"], 1);
}

TEST_F(MenuTest, ItemsAndCategoriesAreCheckedFieldByField) {
  const auto mains = category("Mains");
  // Each case pairs a bad item body with the quoted field name that the 400 message must contain.
  // A missing or blank name, a missing, negative, text or three-decimal price, a negative
  // sortOrder and a text isActive are each refused.
  const struct {
    Json body;
    const char* names;
  } cases[] = {{{{"description", ""}, {"price", 10}}, "'name'"},
               {{{"name", "  "}, {"price", 10}}, "'name'"},
               {{{"name", "Stew"}}, "'price'"},
               {{{"name", "Stew"}, {"price", -1}}, "'price'"},
               {{{"name", "Stew"}, {"price", 1.005}}, "'price'"},
               {{{"name", "Stew"}, {"price", "ten"}}, "'price'"},
               {{{"name", "Stew"}, {"price", 1}, {"sortOrder", -1}}, "'sortOrder'"},
               {{{"name", "Stew"}, {"price", 1}, {"isActive", "yes"}}, "'isActive'"}};
  for (const auto& c : cases) {
    const auto a = add_item(mains, c.body);
    EXPECT_EQ(a.status, 400) << c.body.dump() << " " << a.body.dump();
    EXPECT_NE(message(a).find(c.names), std::string::npos) << message(a);
  }
  // None of the refused bodies left an item behind in Mains.
  EXPECT_TRUE(menu()[0]["items"].empty());
  EXPECT_EQ(call("POST", kMenu, {{"name", " "}}, larkspur_staff_).status, 400);
  EXPECT_EQ(call("POST", kMenu, Json::object(), larkspur_staff_).status, 400);
  // An unknown category id gives 404 rather than a validation error, and the count after it shows
  // that no category was created along the way.
  EXPECT_EQ(add_item("no-such-category", {{"name", "Stew"}, {"price", 1}}).status, 404);
  EXPECT_EQ(menu().size(), 1u);
}

TEST_F(MenuTest, APatchChangesOnlyWhatItSends) {
  const auto mains = category("Mains");
  const auto stew = item(mains, "Stew", 900);
  // Only isActive is sent for the category; the checks below confirm that its name stays Mains.
  ASSERT_EQ(call("PATCH", std::string(kMenu) + "/" + mains, {{"isActive", false}}, larkspur_staff_).status, 200);
  const auto renamed = call("PATCH", items_path(mains) + "/" + stew, {{"price", 950.25}}, larkspur_staff_);
  ASSERT_EQ(renamed.status, 200) << renamed.body.dump();
  const auto m = menu();
  EXPECT_EQ(m[0]["name"], "Mains");
  EXPECT_EQ(m[0]["isActive"], false);
  EXPECT_EQ(m[0]["items"][0]["name"], "Stew");
  EXPECT_EQ(m[0]["items"][0]["price"], 950.25);
  // isActive was not part of the price patch, so the item stays active.
  EXPECT_EQ(m[0]["items"][0]["isActive"], true);
  EXPECT_EQ(call("PATCH", items_path(mains) + "/" + stew, {{"price", -3}}, larkspur_staff_).status, 400);
  EXPECT_EQ(call("PATCH", std::string(kMenu) + "/" + mains, {{"name", ""}}, larkspur_staff_).status, 400);
  // Both refused patches must leave the menu equal to the snapshot m, so a 400 changes nothing.
  EXPECT_EQ(menu(), m);
}

TEST_F(MenuTest, ReorderingMovesCategoriesAndItemsWithinTheirCategory) {
  const auto mains = category("Mains");
  const auto drinks = category("Drinks");
  const auto a = item(mains, "A");
  const auto b = item(mains, "B");
  const auto tea = item(drinks, "Tea");
  // Moving the first category down: it with 1, the second with 0.
  const auto moved =
      call("PATCH", std::string(kMenu) + "/reorder",
           {{"items", {{{"id", mains}, {"sortOrder", 1}}, {{"id", drinks}, {"sortOrder", 0}}}}}, larkspur_staff_);
  ASSERT_EQ(moved.status, 200) << moved.body.dump();
  EXPECT_EQ(names(menu()), (std::vector<std::string>{"Drinks", "Mains"}));

  // Snapshot used to prove that the three refused reorders below change nothing.
  const auto before = menu();
  // An item of another category is not in this list.
  const auto foreign =
      call("PATCH", items_path(mains) + "/reorder",
           {{"items", {{{"id", b}, {"sortOrder", 0}}, {{"id", tea}, {"sortOrder", 1}}}}}, larkspur_staff_);
  // b is a valid item of Mains, yet the whole request is refused with 404 and b is not moved, as
  // the later comparison with before shows.
  EXPECT_EQ(foreign.status, 404) << foreign.body.dump();
  // Nor is a category an item.
  EXPECT_EQ(
      call("PATCH", items_path(mains) + "/reorder", {{"items", {{{"id", drinks}, {"sortOrder", 0}}}}}, larkspur_staff_)
          .status,
      404);
  // An item id sent to the category reorder is likewise unknown there.
  EXPECT_EQ(
      call("PATCH", std::string(kMenu) + "/reorder", {{"items", {{{"id", a}, {"sortOrder", 0}}}}}, larkspur_staff_)
          .status,
      404);
  EXPECT_EQ(menu(), before);

  const auto swapped =
      call("PATCH", items_path(mains) + "/reorder",
           {{"items", {{{"id", b}, {"sortOrder", 0}}, {{"id", a}, {"sortOrder", 1}}}}}, larkspur_staff_);
  ASSERT_EQ(swapped.status, 200) << swapped.body.dump();
  // The item reorder answers with the category, its items already in the new order.
  EXPECT_EQ(names(swapped.body["data"]["items"]), (std::vector<std::string>{"B", "A"}));
  // After the category swap above, Mains sits at index 1 and Drinks at 0.
  EXPECT_EQ(names(menu()[1]["items"]), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(names(menu()[0]["items"]), std::vector<std::string>{"Tea"});
}

TEST_F(MenuTest, DeletingACategoryDeletesItsItemsAndNothingElse) {
  const auto mains = category("Mains");
  const auto drinks = category("Drinks");
  const auto stew = item(mains, "Stew");
  item(mains, "Grill");
  item(drinks, "Tea");
  ASSERT_EQ(call("DELETE", std::string(kMenu) + "/" + mains + "/permanent", larkspur_staff_).status, 200);
  const auto m = menu();
  ASSERT_EQ(names(m), std::vector<std::string>{"Drinks"});
  // Drinks moves from sortOrder 1 to 0, so the remaining categories are renumbered from zero.
  EXPECT_EQ(m[0]["sortOrder"], 0);
  EXPECT_EQ(names(m[0]["items"]), std::vector<std::string>{"Tea"});
  // Stew went with its category, so patching it gives 404.
  EXPECT_EQ(call("PATCH", items_path(mains) + "/" + stew, {{"isActive", false}}, larkspur_staff_).status, 404);
  // A second delete of the same category gives 404 instead of succeeding again.
  EXPECT_EQ(call("DELETE", std::string(kMenu) + "/" + mains + "/permanent", larkspur_staff_).status, 404);
}

TEST_F(MenuTest, DeletingAnItemClosesTheGap) {
  const auto mains = category("Mains");
  const auto a = item(mains, "A");
  item(mains, "B");
  item(mains, "C");
  ASSERT_EQ(call("DELETE", items_path(mains) + "/" + a + "/permanent", larkspur_staff_).status, 200);
  const auto items = menu()[0]["items"];
  EXPECT_EQ(names(items), (std::vector<std::string>{"B", "C"}));
  // C, the third of three items, now has sortOrder 1, so positions stay contiguous once A is
  // removed.
  EXPECT_EQ(items[1]["sortOrder"], 1);
  EXPECT_EQ(call("DELETE", items_path(mains) + "/" + a + "/permanent", larkspur_staff_).status, 404);
}

}  // namespace
}  // namespace brimhale::testing
