// The property's own details: read by everyone on it, changed by its admins.
#include "inventory_fixture.hpp"
#include "property/domain.hpp"

namespace brimhale::testing {
namespace {

class PropertySettings : public InventoryTest {
 protected:
  // The property is taken from the token; the superadmin names it with a propertyId query (see
  // below).
  Answer patch(const Json& body, const std::string& token) {
    return call("PATCH", "/api/v1/admin/property", body, token);
  }
  Json settings(const std::string& token) {
    const auto a = get("/api/v1/admin/property", token);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["data"];
  }
};

TEST_F(PropertySettings, AdminsChangeThemAndStaffReadThem) {
  // Staff can read the settings; a field never set reads as null.
  const auto fresh = settings(larkspur_staff_);
  EXPECT_EQ(fresh["name"], "Larkspur Hotel");
  EXPECT_EQ(fresh["contactEmail"], nullptr);

  // One time is sent with seconds and one without; both must read back exactly as sent.
  const Json body{{"contactEmail", "front@larkspur.test"},
                  {"contactPhone", "+254700111222"},
                  {"address", "1 Lake Road, Naivasha"},
                  {"checkInTime", "14:00:00"},
                  {"checkOutTime", "10:30"}};
  const auto saved = patch(body, larkspur_admin_);
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  const auto read = settings(larkspur_staff_);
  for (const auto& [key, value] : body.items()) EXPECT_EQ(read[key], value) << key;
  // Staff can read but not change the settings: 403.
  EXPECT_EQ(patch(body, larkspur_staff_).status, 403);

  // An empty text clears a field; fields not sent stay.
  ASSERT_EQ(patch({{"address", ""}, {"contactPhone", "0700111222"}}, larkspur_admin_).status, 200);
  // The empty address came back null, the new phone replaced the old one, and the unsent
  // checkInTime kept its value.
  const auto cleared = settings(larkspur_admin_);
  EXPECT_EQ(cleared["address"], nullptr);
  EXPECT_EQ(cleared["contactPhone"], "0700111222");
  EXPECT_EQ(cleared["checkInTime"], "14:00:00");

  // Each property has its own.
  EXPECT_EQ(settings(willowmere_admin_)["contactEmail"], nullptr);
  const auto super = access_token(kAdminEmail, kAdminPassword);
  ASSERT_EQ(call("PATCH", std::string("/api/v1/admin/property?propertyId=") + kWillowmere,
                 {{"contactEmail", "desk@willowmere.test"}}, super)
                .status,
            200);
  EXPECT_EQ(settings(willowmere_admin_)["contactEmail"], "desk@willowmere.test");
  EXPECT_EQ(settings(larkspur_admin_)["contactEmail"], "front@larkspur.test");
}

TEST_F(PropertySettings, ARefusedChangeStoresNothing) {
  ASSERT_EQ(patch({{"contactEmail", "front@larkspur.test"}, {"checkInTime", "14:00"}}, larkspur_admin_).status, 200);
  // Each refused body pairs a valid address change with one bad field, so the kept null address
  // proves that no part of a refused patch is stored. The bad fields include a renamed property
  // and a non-string address.
  for (const auto& bad : {
           Json{{"contactEmail", "front-at-larkspur"}, {"address", "changed"}},
           Json{{"contactEmail", "front@larkspur"}, {"address", "changed"}},
           Json{{"contactPhone", "0700 111 222"}, {"address", "changed"}},
           Json{{"contactPhone", "+"}, {"address", "changed"}},
           Json{{"address", "changed"}, {"checkInTime", "24:00"}},
           Json{{"address", "changed"}, {"checkOutTime", "9:30"}},
           Json{{"address", "changed"}, {"checkOutTime", "10:60"}},
           Json{{"address", "changed"}, {"checkOutTime", "10:30:61"}},
           Json{{"address", "changed"}, {"name", "Renamed"}},
           Json{{"address", 12}},
       }) {
    const auto a = patch(bad, larkspur_admin_);
    EXPECT_EQ(a.status, 400) << bad.dump();
  }
  // The values from the first, accepted patch are all still in place.
  const auto kept = settings(larkspur_admin_);
  EXPECT_EQ(kept["name"], "Larkspur Hotel");
  EXPECT_EQ(kept["address"], nullptr);
  EXPECT_EQ(kept["contactEmail"], "front@larkspur.test");
  EXPECT_EQ(kept["checkInTime"], "14:00");
}

TEST(SettingsForms, TimesRunFromMidnightToOneMinuteBefore) {
  // Times are HH:MM or HH:MM:SS with two digits in every field, hours 00 to 23 and minutes and
  // seconds 00 to 59.
  for (const auto* ok : {"00:00", "23:59", "14:00:00", "23:59:59"}) EXPECT_TRUE(property::is_time_of_day(ok)) << ok;
  for (const auto* bad : {"24:00", "23:60", "7:00", "07:0", "07-00", "07:00:", "07:00:60", "ab:cd", ""}) {
    EXPECT_FALSE(property::is_time_of_day(bad)) << bad;
  }
  for (const auto* ok : {"0700111222", "+254700111222"}) EXPECT_TRUE(property::is_phone(ok)) << ok;
  // A doubled plus, dashes, a five-digit number and 16 digits after the plus are all refused.
  for (const auto* bad : {"++254700111222", "0700-111-222", "12345", "+2547001112223334"}) {
    EXPECT_FALSE(property::is_phone(bad)) << bad;
  }
}

}  // namespace
}  // namespace brimhale::testing
