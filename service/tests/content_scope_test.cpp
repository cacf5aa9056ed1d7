// An admin of one property can neither see nor change the other's offers,
// event types, gallery and menu; staff work on them as admins do.
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// One call made by Willowmere's admin against Larkspur's content, with the status it must get.
struct Foreign {
  const char* method;
  const char* path;  // "{offer}", "{event}", "{image}", "{category}" and "{item}" stand for Larkspur's ids
  const char* body;  // JSON with the same stand-ins, or empty
  int status;
};

// Lets gtest print the parameter in failure messages.
std::ostream& operator<<(std::ostream& os, const Foreign& f) {
  return os << f.method << " " << f.path << " " << f.body;
}

// SetUp creates one of each kind of content as Larkspur's admin and keeps their ids under the
// placeholder keys that fill substitutes.
class ForeignContent : public InventoryTest, public ::testing::WithParamInterface<Foreign> {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    // Expects 201 and returns data.id. If the id is missing it returns an empty string, so fill
    // would then put "" in its place.
    const auto id = [&](const std::string& path, const Json& body) {
      const auto a = call("POST", "/api/v1/admin/" + path, body, larkspur_admin_);
      EXPECT_EQ(a.status, 201) << path << " " << a.body.dump();
      return a.body["data"].value("id", "");
    };
    ids_["{offer}"] = id("offers", {{"title", "Midweek"}, {"discountType", "percentage"}, {"discountValue", 10}});
    ids_["{event}"] = id("event-types", {{"title", "Weddings"}});
    ids_["{image}"] = id("gallery", {{"category", "rooms"}, {"imageUrl", upload_png(larkspur_admin_)}});
    ids_["{category}"] = id("menu-categories", {{"name", "Mains"}});
    // The item is created under the category made one line above, so that id must already be in
    // ids_.
    ids_["{item}"] = id("menu-categories/" + ids_["{category}"] + "/items", {{"name", "Stew"}, {"price", 900}});
    // A second upload that is never attached: a Larkspur image URL that the two 400 cases try to
    // use from Willowmere.
    ids_["{image-url}"] = upload_png(larkspur_admin_);
    // Taken after every Larkspur row exists; each parameterized case compares Larkspur's lists
    // against it after the foreign call.
    before_ = snapshot(larkspur_admin_);
    // Willowmere's own rows, so that a call which ignored the property would
    // find something to act on.
    call("POST", "/api/v1/admin/event-types", {{"title", "Weddings"}}, willowmere_admin_);
    call("POST", "/api/v1/admin/menu-categories", {{"name", "Mains"}}, willowmere_admin_);
  }
  // Every occurrence of each key is replaced, searching from the start after each replacement.
  // "{image}" and "{image-url}" do not clash because the closing brace differs;
  // "/menu-categories/{category}/items/{item}" gets both ids.
  std::string fill(std::string text) const {
    for (const auto& [key, value] : ids_) {
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), value);
    }
    return text;
  }
  // The order is fixed: index 0 offers, 1 event types, 2 gallery, 3 menu categories. query, such
  // as "?propertyId=...", is appended to each path.
  Json snapshot(const std::string& token, const std::string& query = "") {
    Json out = Json::array();
    for (const auto* path : {"offers", "event-types", "gallery", "menu-categories"}) {
      out.push_back(get(std::string("/api/v1/admin/") + path + query, token).body);
    }
    return out;
  }
  std::map<std::string, std::string> ids_;
  Json before_;
};

TEST_P(ForeignContent, IsInvisibleAndUnchanged) {
  const auto& f = GetParam();
  // An empty body becomes a null Json; otherwise placeholders are filled before parsing.
  const auto body = std::string(f.body).empty() ? Json() : Json::parse(fill(f.body));
  const auto a = call(f.method, fill(f.path), body, willowmere_admin_);
  EXPECT_EQ(a.status, f.status) << a.body.dump();
  // Failure must show in the envelope too, not only in the status.
  EXPECT_EQ(a.body["success"], false);
  EXPECT_EQ(snapshot(larkspur_admin_), before_);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ForeignContent,
    ::testing::Values(
        Foreign{"PATCH", "/api/v1/admin/offers/{offer}", R"({"isActive":false})", 404},
        Foreign{"DELETE", "/api/v1/admin/offers/{offer}", "", 404},
        Foreign{"DELETE", "/api/v1/admin/event-types/{event}", "", 404},
        Foreign{"PATCH", "/api/v1/admin/event-types/reorder", R"({"items":[{"id":"{event}","sortOrder":0}]})", 404},
        Foreign{"POST", "/api/v1/admin/event-types", R"({"title":"Mine","imageUrl":"{image-url}"})", 400},
        Foreign{"DELETE", "/api/v1/admin/gallery/{image}", "", 404},
        Foreign{"PATCH", "/api/v1/admin/gallery/reorder", R"({"items":[{"id":"{image}","sortOrder":0}]})", 404},
        Foreign{"POST", "/api/v1/admin/gallery", R"({"category":"rooms","imageUrl":"{image-url}"})", 400},
        Foreign{"PATCH", "/api/v1/admin/menu-categories/{category}", R"({"isActive":false})", 404},
        Foreign{"PATCH", "/api/v1/admin/menu-categories/reorder", R"({"items":[{"id":"{category}","sortOrder":0}]})",
                404},
        Foreign{"DELETE", "/api/v1/admin/menu-categories/{category}/permanent", "", 404},
        Foreign{"POST", "/api/v1/admin/menu-categories/{category}/items", R"({"name":"Mine","price":1})", 404},
        Foreign{"PATCH", "/api/v1/admin/menu-categories/{category}/items/{item}", R"({"isActive":false})", 404},
        Foreign{"PATCH", "/api/v1/admin/menu-categories/{category}/items/reorder",
                R"({"items":[{"id":"{item}","sortOrder":0}]})", 404},
        Foreign{"DELETE", "/api/v1/admin/menu-categories/{category}/items/{item}/permanent", "", 404}));

// Willowmere sees no offers, only its own event type, no images, and an empty item list under its
// own Mains category.
TEST_F(ForeignContent, ListsHoldOnlyTheCallersProperty) {
  const auto theirs = snapshot(willowmere_admin_);
  EXPECT_TRUE(theirs[0]["data"].empty());
  EXPECT_EQ(theirs[1]["data"].size(), 1u);
  EXPECT_NE(theirs[1]["data"][0]["id"], ids_["{event}"]);
  EXPECT_TRUE(theirs[2]["data"].empty());
  EXPECT_TRUE(theirs[3]["data"][0]["items"].empty());

  // The seeded account with a propertyId sees exactly Larkspur's snapshot. Without one it gets
  // 400, a property admin naming another property gets 403, and no token gets 401.
  const auto super = access_token(kAdminEmail, kAdminPassword);
  EXPECT_EQ(snapshot(super, std::string("?propertyId=") + kLarkspur), before_);
  for (const auto* path : {"offers", "event-types", "gallery", "menu-categories"}) {
    EXPECT_EQ(get(std::string("/api/v1/admin/") + path, super).status, 400) << path << ": no property chosen";
    EXPECT_EQ(get(std::string("/api/v1/admin/") + path + "?propertyId=" + kLarkspur, willowmere_admin_).status, 403)
        << path;
    EXPECT_EQ(get(std::string("/api/v1/admin/") + path).status, 401) << path;
  }
}

// Larkspur's staff token may update and delete the same rows an admin can.
TEST_F(ForeignContent, StaffChangeContentAsAdminsDo) {
  const auto path = "/api/v1/admin/menu-categories/" + ids_["{category}"] + "/items/" + ids_["{item}"];
  EXPECT_EQ(call("PATCH", path, {{"isActive", false}}, larkspur_staff_).status, 200);
  EXPECT_EQ(call("DELETE", "/api/v1/admin/offers/" + ids_["{offer}"], larkspur_staff_).status, 200);
  EXPECT_EQ(call("DELETE", "/api/v1/admin/gallery/" + ids_["{image}"], larkspur_staff_).status, 200);
}

}  // namespace
}  // namespace brimhale::testing
