#include <map>
#include <sstream>

#include "inventory_fixture.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {
namespace {

// Every reordered list, over stored places that are tied or have gaps
// (older data, rows written outside the console): a move as the console
// sends it, two rows with their indexes in the list as shown, gives the
// order asked for.

enum class Kind { EventTypes, Gallery, MenuCategories, MenuItems };

std::ostream& operator<<(std::ostream& os, Kind k) {
  switch (k) {
    case Kind::EventTypes:
      return os << "event_types";
    case Kind::Gallery:
      return os << "gallery";
    case Kind::MenuCategories:
      return os << "menu_categories";
    case Kind::MenuItems:
      return os << "menu_items";
  }
  return os;
}

struct Move {
  const char* name;
  // The stored places of rows A, B, C, D (made in that order).
  std::vector<std::int64_t> places;
  size_t index;   // of the moved row in the list as shown
  int direction;  // -1 up, +1 down
  const char* after;
};

std::ostream& operator<<(std::ostream& os, const Move& m) {
  return os << m.name;
}

class ReorderTest : public InventoryTest {
 protected:
  std::string base() const {
    switch (kind_) {
      case Kind::EventTypes:
        return "/api/v1/admin/event-types";
      case Kind::Gallery:
        return "/api/v1/admin/gallery";
      case Kind::MenuCategories:
        return "/api/v1/admin/menu-categories";
      case Kind::MenuItems:
        return "/api/v1/admin/menu-categories/" + category_ + "/items";
    }
    return "";
  }

  void make_rows(Kind kind, const std::string& letters) {
    kind_ = kind;
    if (kind == Kind::MenuItems) {
      category_ = call("POST", "/api/v1/admin/menu-categories", {{"name", "Mains"}, {"sortOrder", 0}}, larkspur_staff_)
                      .body["data"]
                      .value("id", "");
    }
    for (const char letter : letters) {
      const std::string name(1, letter);
      Json body;
      switch (kind) {
        case Kind::EventTypes:
          body = {{"title", name}};
          break;
        case Kind::Gallery:
          body = {{"category", "rooms"}, {"imageUrl", upload_png(larkspur_staff_)}, {"caption", name}};
          break;
        case Kind::MenuCategories:
          body = {{"name", name}, {"sortOrder", 0}};
          break;
        case Kind::MenuItems:
          body = {{"name", name}, {"description", ""}, {"price", 100}, {"sortOrder", 0}};
          break;
      }
      const auto a = call("POST", base(), body, larkspur_staff_);
      ASSERT_EQ(a.status, 201) << a.body.dump();
      id_of_[name] = a.body["data"]["id"];
      letter_of_[a.body["data"]["id"]] = name;
    }
  }

  // Writes the places straight through the storage layer, as older data has them.
  void store_places(const std::string& letters, const std::vector<std::int64_t>& places) {
    std::vector<storage::Placement> rows;
    for (size_t i = 0; i < letters.size(); ++i) rows.push_back({id_of_[std::string(1, letters[i])], places[i]});
    running_->service().storage().change([&](storage::Session& s) {
      switch (kind_) {
        case Kind::EventTypes:
          s.event_types().place(kLarkspur, rows);
          break;
        case Kind::Gallery:
          s.gallery().place(kLarkspur, rows);
          break;
        case Kind::MenuCategories:
          s.menu().place_categories(kLarkspur, rows);
          break;
        case Kind::MenuItems:
          s.menu().place_items(category_, rows);
          break;
      }
    });
  }

  Json rows(const std::string& query = "") {
    const auto a = get(kind_ == Kind::MenuItems ? "/api/v1/admin/menu-categories" : base() + query, larkspur_staff_);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return kind_ == Kind::MenuItems ? a.body["data"][0]["items"] : a.body["data"];
  }
  // The letters in the order shown.
  std::string shown(const std::string& query = "") {
    std::string out;
    for (const auto& r : rows(query)) out += letter_of_[r["id"]];
    return out;
  }
  // As the console moves a row: it with its neighbour's index, then the
  // neighbour with its own.
  void move(size_t index, int direction, const std::string& query = "") {
    const auto list = rows(query);
    const auto other = index + direction;
    const Json items = {{{"id", list[index]["id"]}, {"sortOrder", other}},
                        {{"id", list[other]["id"]}, {"sortOrder", index}}};
    const auto a = call("PATCH", base() + "/reorder", {{"items", items}}, larkspur_staff_);
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }

  Kind kind_ = Kind::EventTypes;
  std::string category_;
  std::map<std::string, std::string> id_of_;
  std::map<std::string, std::string> letter_of_;
};

class ReorderOverStoredPlaces : public ReorderTest, public ::testing::WithParamInterface<std::tuple<Kind, Move>> {};

TEST_P(ReorderOverStoredPlaces, GivesTheOrderAskedForInDistinctPlaces) {
  const auto& [kind, m] = GetParam();
  make_rows(kind, "ABCD");
  store_places("ABCD", m.places);
  const auto before = shown();

  move(m.index, m.direction);
  EXPECT_EQ(shown(), m.after);
  std::int64_t place = 0;
  for (const auto& r : rows()) EXPECT_EQ(r["sortOrder"], place++) << r.dump();

  // And back again.
  move(m.index + m.direction, -m.direction);
  EXPECT_EQ(shown(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReorderOverStoredPlaces,
    ::testing::Combine(::testing::Values(Kind::EventTypes, Kind::Gallery, Kind::MenuCategories, Kind::MenuItems),
                       ::testing::Values(Move{"all_tied_second_down", {0, 0, 0, 0}, 1, +1, "ACBD"},
                                         Move{"all_tied_last_up", {0, 0, 0, 0}, 3, -1, "ABDC"},
                                         Move{"all_tied_first_down", {0, 0, 0, 0}, 0, +1, "BACD"},
                                         Move{"gaps_third_up", {4, 9, 15, 40}, 2, -1, "ACBD"},
                                         Move{"tie_in_the_middle", {0, 1, 1, 2}, 1, +1, "ACBD"},
                                         // Shown D B C A: by place, then by creation.
                                         Move{"tied_and_gapped_against_creation", {7, 3, 3, 0}, 2, -1, "DCBA"},
                                         Move{"two_tied_pairs", {5, 5, 2, 2}, 1, +1, "CADB"})),
    [](const auto& info) {
      std::ostringstream name;
      name << std::get<0>(info.param) << "_" << std::get<1>(info.param).name;
      return name.str();
    });

TEST_F(ReorderTest, ASwapInAFilteredGalleryOverTiedPlacesLeavesTheOtherCategoriesInPlace) {
  make_rows(Kind::Gallery, "ABCD");
  // B and D are dining.
  running_->service().storage().change([&](storage::Session& s) {
    s.gallery().remove(kLarkspur, id_of_["B"]);
    s.gallery().remove(kLarkspur, id_of_["D"]);
  });
  for (const char* letter : {"B", "D"}) {
    const auto a =
        call("POST", base(), {{"category", "dining"}, {"imageUrl", upload_png(larkspur_staff_)}}, larkspur_staff_);
    ASSERT_EQ(a.status, 201) << a.body.dump();
    id_of_[letter] = a.body["data"]["id"];
    letter_of_[a.body["data"]["id"]] = letter;
  }
  store_places("ACBD", {0, 0, 0, 0});  // shown A C B D, rooms A C
  ASSERT_EQ(shown(), "ACBD");
  move(1, -1, "?category=rooms");
  EXPECT_EQ(shown("?category=rooms"), "CA");
  EXPECT_EQ(shown(), "CABD");
}

}  // namespace
}  // namespace brimhale::testing
