/*
 * Exercises the admin offers endpoint of the running service over HTTP, acting as Larkspur staff
 * unless a test says otherwise. OffersTest supplies three helpers: a valid request body, a create
 * call that expects 201 and returns the new id, and a reader of the property's listed offers.
 * Every test builds on these helpers. OfferRefusals runs a table of invalid bodies through one
 * check. Each body is the valid one with a JSON merge patch applied, must get a 400 whose message
 * names the bad field, and must leave the list empty. The remaining tests cover accepted bounds,
 * read-back normalisation, paging, promo code uniqueness, partial updates and deletion.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

constexpr const char* kOffers = "/api/v1/admin/offers";

class OffersTest : public InventoryTest {
 protected:
  // A body the service accepts: a percentage discount of 10 with no validity dates. Tests vary
  // only the code, and an empty code makes an offer without one.
  static Json offer_body(const std::string& code = "MIDWEEK20") {
    return {{"title", "Midweek Escape"},
            {"description", "Two nights for one."},
            {"discountType", "percentage"},
            {"discountValue", 10},
            {"code", code}};
  }
  // Checks with EXPECT rather than ASSERT, so a refused create does not stop the test. The id is
  // read from the response's data object, or is an empty string when it has none.
  std::string create(const Json& body) {
    const auto a = call("POST", kOffers, body, larkspur_staff_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  // Reads the list with the same staff token the helpers create under, so it shows this property's
  // offers only.
  Json listed() { return get(kOffers, larkspur_staff_).body["data"]; }
};

struct OfferCase {
  const char* name;
  // Applied with merge_patch, so a null removes the key from the valid body and any other value
  // replaces it.
  Json patch;         // merged into a valid body
  // Matched as a substring of the error message, quotes included.
  const char* names;  // a text the refusal must hold
};

std::ostream& operator<<(std::ostream& os, const OfferCase& c) {
  return os << c.name;
}

class OfferRefusals : public OffersTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferRefusals, NameTheFieldAndStoreNothing) {
  auto body = offer_body();
  body.merge_patch(GetParam().patch);
  const auto a = call("POST", kOffers, body, larkspur_staff_);
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_NE(message(a).find(GetParam().names), std::string::npos) << message(a);
  // An empty list shows that the refused body stored no partial offer.
  EXPECT_TRUE(listed().empty());
}

// The name lambda turns each case's name into the test's suffix, so names must stay unique and use
// only letters, digits and underscores. Note that no_title deletes the key while blank_title sends
// only spaces; both must name 'title'.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfferRefusals,
    ::testing::Values(
        OfferCase{"no_title", {{"title", nullptr}}, "'title'"}, OfferCase{"blank_title", {{"title", "   "}}, "'title'"},
        OfferCase{"cleared_type", {{"discountType", nullptr}}, "'discountType'"},
        OfferCase{"unknown_type", {{"discountType", "fixed"}}, "'discountType'"},
        OfferCase{"empty_value", {{"discountValue", ""}}, "'discountValue'"},
        OfferCase{"zero_percent", {{"discountValue", 0}}, "'discountValue'"},
        OfferCase{"above_hundred_percent", {{"discountValue", 100.01}}, "'discountValue'"},
        OfferCase{"zero_amount", {{"discountType", "fixed_amount"}, {"discountValue", 0}}, "'discountValue'"},
        OfferCase{"negative_amount", {{"discountType", "fixed_amount"}, {"discountValue", -5}}, "'discountValue'"},
        OfferCase{"three_decimals", {{"discountType", "fixed_amount"}, {"discountValue", 9.999}}, "'discountValue'"},
        OfferCase{"bad_date", {{"validFrom", "2026-02-30"}}, "'validFrom'"},
        OfferCase{"end_before_start",
                  {{"validFrom", "2026-08-31"}, {"validTo", "2026-08-01"}},
                  "'validTo' must not be before 'validFrom'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffersTest, EdgesOfTheDiscountAreAccepted) {
  // Each pair is an accepted bound: a percentage of exactly 100 or 0.01, and a fixed amount of
  // 500. Their refused neighbours, 100.01 and 0, are in the refusal table.
  for (const auto& [type, value] : {std::pair{"percentage", 100.0}, {"percentage", 0.01}, {"fixed_amount", 500.0}}) {
    // Empty codes keep the three offers from conflicting, since any number of code-less offers may
    // exist.
    auto body = offer_body("");
    body["discountType"] = type;
    body["discountValue"] = value;
    create(body);
  }
  EXPECT_EQ(listed().size(), 3u);
}

TEST_F(OffersTest, CreatedOfferReadsBackTrimmedAndActive) {
  // The spaces around the code must be trimmed, and a value sent as the text "1500.50" must read
  // back as the number 1500.5.
  auto body = offer_body("  MIDWEEK20 ");
  body["discountType"] = "fixed_amount";
  body["discountValue"] = "1500.50";
  const auto id = create(body);
  const auto list = listed();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_EQ(list[0]["title"], "Midweek Escape");
  EXPECT_EQ(list[0]["discountType"], "fixed_amount");
  EXPECT_EQ(list[0]["discountValue"], 1500.5);
  EXPECT_EQ(list[0]["code"], "MIDWEEK20");
  EXPECT_EQ(list[0]["isActive"], true);
  // A validFrom that was never sent reads back as null, not as a default date.
  EXPECT_TRUE(list[0]["validFrom"].is_null());
}

TEST_F(OffersTest, ListIsPagedWithItsMeta) {
  for (int i = 0; i < 3; ++i) create(offer_body("CODE" + std::to_string(i)));
  // Pages count from 1. Three offers at two per page leave only the third, CODE2, on page 2, which
  // also shows the list keeps creation order.
  const auto page = get(std::string(kOffers) + "?pageSize=2&page=2", larkspur_staff_);
  ASSERT_EQ(page.status, 200) << page.body.dump();
  EXPECT_EQ(page.body["meta"]["total"], 3);
  EXPECT_EQ(page.body["meta"]["pageSize"], 2);
  ASSERT_EQ(page.body["data"].size(), 1u);
  EXPECT_EQ(page.body["data"][0]["code"], "CODE2");
  // 100 is the largest page size the list accepts; 101 is refused outright rather than clamped.
  EXPECT_EQ(get(std::string(kOffers) + "?pageSize=101", larkspur_staff_).status, 400);
  EXPECT_EQ(get(std::string(kOffers) + "?pageSize=100", larkspur_staff_).body["data"].size(), 3u);
}

TEST_F(OffersTest, PromoCodesAreUniqueInThePropertyLetterCaseAside) {
  create(offer_body("MIDWEEK20"));
  // The lower-case form of a held code counts as the same code.
  const auto taken = call("POST", kOffers, offer_body("midweek20"), larkspur_staff_);
  EXPECT_EQ(taken.status, 409) << taken.body.dump();
  EXPECT_EQ(taken.body["error"]["code"], "CONFLICT");
  // Marketing-only offers have no code, and any number of them may exist.
  create(offer_body(""));
  const auto second = create(offer_body(""));
  // Another property may use the same code.
  EXPECT_EQ(call("POST", kOffers, offer_body("MIDWEEK20"), willowmere_admin_).status, 201);
  // A change that takes a held code is refused too, and changes nothing.
  const auto clash = call("PATCH", std::string(kOffers) + "/" + second, {{"code", "Midweek20"}}, larkspur_staff_);
  EXPECT_EQ(clash.status, 409) << clash.body.dump();
  // The list keeps creation order, so index 2 is the second code-less offer, and its code is still
  // empty after the refused change.
  EXPECT_EQ(listed()[2]["code"], "");
  EXPECT_EQ(listed().size(), 3u);
}

TEST_F(OffersTest, APatchChangesOnlyWhatItSends) {
  const auto id = create(offer_body());
  const auto path = std::string(kOffers) + "/" + id;
  const auto off = call("PATCH", path, {{"isActive", false}}, larkspur_staff_);
  ASSERT_EQ(off.status, 200) << off.body.dump();
  // The record after the accepted change, kept to prove that the three refused patches below
  // change nothing.
  auto expected = listed()[0];
  EXPECT_EQ(expected["isActive"], false);
  EXPECT_EQ(expected["title"], "Midweek Escape");
  EXPECT_EQ(expected["code"], "MIDWEEK20");
  EXPECT_EQ(expected["discountValue"], 10);

  // The changed record must still keep the rules as a whole.
  const auto a = call("PATCH", path, {{"discountValue", 500}}, larkspur_staff_);
  // A value of 500 is a valid number on its own, but it breaks the percentage bound of the stored
  // type, so the patch is judged against the merged record.
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_EQ(call("PATCH", path, {{"validFrom", "2026-09-01"}, {"validTo", "2026-08-01"}}, larkspur_staff_).status, 400);
  // A text in place of a boolean is refused rather than read as false.
  EXPECT_EQ(call("PATCH", path, {{"isActive", "no"}}, larkspur_staff_).status, 400);
  EXPECT_EQ(listed()[0], expected);

  // Sending the type and the value together passes, because the merged record is then a fixed
  // amount of 500.
  const auto both = call("PATCH", path, {{"discountType", "fixed_amount"}, {"discountValue", 500}}, larkspur_staff_);
  EXPECT_EQ(both.status, 200) << both.body.dump();
  EXPECT_EQ(listed()[0]["discountValue"], 500);
}

TEST_F(OffersTest, DeletedOfferIsGone) {
  const auto id = create(offer_body());
  const auto path = std::string(kOffers) + "/" + id;
  EXPECT_EQ(call("DELETE", path, larkspur_staff_).status, 200);
  EXPECT_TRUE(listed().empty());
  // Once deleted, the id is unknown to both delete and patch, which answer 404.
  EXPECT_EQ(call("DELETE", path, larkspur_staff_).status, 404);
  EXPECT_EQ(call("PATCH", path, {{"isActive", true}}, larkspur_staff_).status, 404);
}

}  // namespace
}  // namespace brimhale::testing
