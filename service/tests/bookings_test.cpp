// Walk-ins, availability, prices, the status machine, the list and room
// assignment, over HTTP against the real service.
#include <atomic>
#include <thread>

#include "bookings/domain.hpp"
#include "frontdesk_fixture.hpp"

namespace brimhale::testing {
namespace {

// Runs against FrontDeskTest's service with both properties' admins and Larkspur staff signed in.
class Bookings : public FrontDeskTest {};

TEST_F(Bookings, AWalkInIsPricedOverRatePlanBoundariesWithTheDefaultPolicysDeposit) {
  // Creates a room type with 2 units at a base price of 10000 a night.
  const auto type = make_type(larkspur_admin_, "garden", 2, 10000);
  ASSERT_EQ(
      call("POST", "/api/v1/admin/cancellation-policies",
           {{"name", "Standard"}, {"depositPct", 25}, {"isDefault", true}, {"tiers", Json::array()}}, larkspur_admin_)
          .status,
      201);
  ASSERT_EQ(call("POST", "/api/v1/admin/rate-plans",
                 {{"roomTypeId", type},
                  {"name", "August"},
                  {"priceOverride", 8000.5},
                  {"cancellationPolicyId", nullptr},
                  {"validFrom", "2030-08-01"},
                  {"validTo", "2030-08-31"}},
                 larkspur_admin_)
                .status,
            201);
  // Nights of Jul 30 and 31 at the base price, Aug 1 and 2 at the plan's.
  const auto b = book(larkspur_admin_, type, "2030-07-30", "2030-08-03");
  // The August plan covers only the nights of the 1st and 2nd, so 2 × 10000 + 2 × 8000.5 = 36001.
  EXPECT_EQ(b["subtotal"], 36001);
  EXPECT_EQ(b["amountPaid"], 0);
  EXPECT_EQ(b["balanceDue"], 36001);
  EXPECT_EQ(b["currency"], "KES");
  EXPECT_EQ(b["status"], "pending_payment");
  EXPECT_EQ(b["roomNumbers"], Json::array());
  EXPECT_EQ(b["bookingCode"].get<std::string>().size(), 8u);
  // The walk-in's guest phone comes from the fixture's book helper.
  EXPECT_EQ(b["guestPhone"], "0712345678");

  // The deposit is what a "deposit" prompt asks: 25 % of 36,001.00, rounded up to whole shillings.
  ASSERT_EQ(post("/api/v1/payments/mpesa/stkpush",
                 {{"bookingCode", b["bookingCode"]}, {"phoneNumber", "0712345678"}, {"amountType", "deposit"}})
                .status,
            200);
  // The prompt's stored amount is read straight from storage, where it is kept in hundredths.
  const auto prompt = running_->service().storage().query(
      [&](storage::Session& s) { return *s.payments().latest_prompt(b["id"].get<std::string>()); });
  // 25 % of 36001 is 9000.25. Whole shillings rounded up give 9001, stored as 900100.
  EXPECT_EQ(prompt.amount, 900100);  // 9,000.25 asked as 9,001
}

TEST_F(Bookings, MoneyCollectedAtTheDeskConfirmsTheBooking) {
  const auto type = make_type(larkspur_admin_, "garden", 3, 5000);
  struct Case {
    const char* collected;
    const char* status;
    int paid;
  };
  for (const auto& c :
       {Case{"none", "pending_payment", 0}, Case{"cash", "confirmed", 10000}, Case{"mpesa", "confirmed", 10000}}) {
    const auto b = book(larkspur_admin_, type, "2030-01-10", "2030-01-12", c.collected);
    EXPECT_EQ(b["status"], c.status) << c.collected;
    EXPECT_EQ(b["amountPaid"], c.paid) << c.collected;
    const auto payments = get("/api/v1/admin/payments?bookingId=" + b["id"].get<std::string>(), larkspur_admin_);
    EXPECT_EQ(payments.body["data"].size(), c.paid ? 1u : 0u) << c.collected;
  }
}

TEST_F(Bookings, WalkInBodiesAreChecked) {
  const auto type = make_type(larkspur_admin_, "garden", 1, 5000);
  const auto other = make_type(willowmere_admin_, "villa", 1, 5000);
  struct Case {
    const char* name;
    Json change;
    const char* mentions;
  };
  // Each case changes one field of a valid body. The refusal's message must name that field,
  // except for the overly long stay, which names nights.
  const Case cases[] = {
      {"check-out on check-in", {{"checkOutDate", "2030-01-10"}}, "'checkOutDate'"},
      {"check-out before check-in", {{"checkOutDate", "2030-01-09"}}, "'checkOutDate'"},
      {"not a date", {{"checkInDate", "2030-02-30"}}, "'checkInDate'"},
      {"another property's type", {{"roomTypeId", other}}, "'roomTypeId'"},
      {"no first name", {{"guestFirstName", " "}}, "'guestFirstName'"},
      {"not an e-mail", {{"guestEmail", "amina"}}, "'guestEmail'"},
      {"unknown payment", {{"paymentCollected", "mpesa_now"}}, "'paymentCollected'"},
      {"too long a stay", {{"checkOutDate", "2031-06-01"}}, "nights"},
  };
  for (const auto& c : cases) {
    Json body = {{"roomTypeId", type},         {"checkInDate", "2030-01-10"}, {"checkOutDate", "2030-01-11"},
                 {"guestFirstName", "Amina"},  {"guestLastName", "Otieno"},   {"guestEmail", "amina@example.com"},
                 {"guestPhone", "0712345678"}, {"paymentCollected", "none"}};
    body.update(c.change);
    const auto a = call("POST", "/api/v1/admin/bookings/manual", body, larkspur_admin_);
    EXPECT_EQ(a.status, 400) << c.name;
    EXPECT_NE(message(a).find(c.mentions), std::string::npos) << c.name << ": " << message(a);
  }
  // None of the refused bodies left a booking behind.
  EXPECT_EQ(get("/api/v1/admin/bookings", larkspur_admin_).body["meta"]["total"], 0);
}

TEST_F(Bookings, AvailabilityCountsLiveBookingsNightByNight) {
  const auto type = make_type(larkspur_admin_, "pair", 2, 5000);
  book(larkspur_admin_, type, "2030-03-01", "2030-03-03");  // nights 1, 2
  // The type has 2 units. Each booking holds a unit on its nights, and check-out is not a night.
  book(larkspur_admin_, type, "2030-03-04", "2030-03-06");  // nights 4, 5
  // Each night of the 1st to the 6th still has a unit free.
  const auto across = walk_in(larkspur_admin_, type, "2030-03-01", "2030-03-06");
  EXPECT_EQ(across.status, 201) << across.body.dump();
  // Now the 1st, 2nd, 4th and 5th are full; the 3rd is not.
  const auto full = walk_in(larkspur_admin_, type, "2030-03-02", "2030-03-05");
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(message(full), "no rooms free");
  // The 3rd was the only night left with a unit, so this stay is now the one that fills it.
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-03-03", "2030-03-04").status, 201);
  // A departure day is free for an arrival.
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-03-06", "2030-03-07").status, 201);

  // A cancelled booking gives its unit back.
  const auto one = make_type(larkspur_admin_, "single", 1, 5000);
  const auto first = book(larkspur_admin_, one, "2030-04-01", "2030-04-02");
  EXPECT_EQ(walk_in(larkspur_admin_, one, "2030-04-01", "2030-04-02").status, 409);
  ASSERT_EQ(call("PATCH", "/api/v1/admin/bookings/" + first["id"].get<std::string>() + "/status",
                 {{"status", "cancelled"}}, larkspur_admin_)
                .status,
            200);
  // Once cancelled, the first booking no longer counts, so the single unit is free again.
  EXPECT_EQ(walk_in(larkspur_admin_, one, "2030-04-01", "2030-04-02").status, 201);
}

TEST_F(Bookings, AMultiRoomBookingTakesAndPaysForEveryRoom) {
  // The desk's form books one room; bookings of several rooms come in through
  // the same rule, so it is called here with two.
  const auto type = make_type(larkspur_admin_, "trio", 3, 5000);
  const auto two_rooms = [&](const std::string& check_in, const std::string& check_out) {
    bookings::WalkIn in{.property_id = kLarkspur,
                        .room_type_id = type,
                        .check_in_date = check_in,
                        .check_out_date = check_out,
                        .guest_first_name = "Amina",
                        .guest_last_name = "Otieno",
                        .guest_email = "amina@example.com",
                        .guest_phone = "0712345678",
                        .payment_collected = "none",
                        .num_rooms = 2,
                        .special_requests = std::nullopt};
    // create_walk_in is called directly in a storage change, since the HTTP form has no room
    // count. The hold is 3600 s from the fake clock.
    return running_->service().storage().change(
        [&](storage::Session& s) { return bookings::create_walk_in(s, in, clock_.now(), 3600); });
  };
  const auto made = two_rooms("2030-03-01", "2030-03-03");
  ASSERT_TRUE(made) << made.refusal().message;
  const auto b = booking(larkspur_admin_, made->id);
  EXPECT_EQ(b["numRooms"], 2);
  // Two rooms for two nights at 5000.
  EXPECT_EQ(b["subtotal"], 2 * 2 * 5000);
  EXPECT_EQ(b["balanceDue"], 2 * 2 * 5000);

  // Two of the three units are taken on the 1st and the 2nd: two more do not fit, one does.
  const auto more = two_rooms("2030-03-02", "2030-03-04");
  // Night 2 has only one of three units free, so two rooms are refused.
  ASSERT_FALSE(more);
  EXPECT_EQ(more.refusal().message, "no rooms free");
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-03-02", "2030-03-04").status, 201);
  // Now the 2nd is full, while the 1st and the 3rd have a unit each.
  EXPECT_EQ(message(walk_in(larkspur_admin_, type, "2030-03-01", "2030-03-03")), "no rooms free");
  // Nights 1 and 3 each had one unit left, so these single-night stays fit.
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-03-01", "2030-03-02").status, 201);
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-03-03", "2030-03-04").status, 201);
}

TEST_F(Bookings, TwoDesksCannotSellTheLastUnitTwice) {
  const auto type = make_type(larkspur_admin_, "last", 1, 5000);
  constexpr int kDesks = 8;
  std::atomic<int> created{0}, refused{0};
  std::vector<std::thread> desks;
  for (int i = 0; i < kDesks; ++i) {
    desks.emplace_back([&] {
      // All eight desks ask for the one unit on the same nights at once. Exactly one must win and
      // the rest get 409.
      const auto a = walk_in(larkspur_admin_, type, "2030-05-01", "2030-05-03");
      if (a.status == 201) ++created;
      if (a.status == 409) ++refused;
    });
  }
  for (auto& t : desks) t.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(refused, kDesks - 1);
  EXPECT_EQ(get("/api/v1/admin/bookings", larkspur_admin_).body["meta"]["total"], 1);
}

TEST_F(Bookings, TheServiceEnforcesTheStatusTable) {
  const auto type = make_type(larkspur_admin_, "garden", 9, 5000);
  struct Case {
    // These moves bring a new booking to the status under test. Each one must be allowed.
    std::vector<const char*> path;  // moves made first, each allowed
    const char* next;
    int status;
  };
  const Case cases[] = {
      {{}, "confirmed", 200},
      {{}, "cancelled", 200},
      {{}, "checked_in", 409},
      {{}, "expired", 409},
      {{"confirmed"}, "checked_in", 200},
      {{"confirmed"}, "no_show", 200},
      {{"confirmed"}, "pending_payment", 409},
      {{"confirmed", "checked_in"}, "checked_out", 200},
      {{"confirmed", "checked_in"}, "cancelled", 409},
      {{"confirmed", "checked_in", "checked_out"}, "checked_in", 409},
      {{"cancelled"}, "confirmed", 409},
      {{}, "arrived", 400},
  };
  for (const auto& c : cases) {
    // Every case starts from a new pending booking on the same night of a 9-unit type.
    const auto id = book(larkspur_admin_, type, "2030-06-01", "2030-06-02")["id"].get<std::string>();
    const auto path = "/api/v1/admin/bookings/" + id + "/status";
    // Staff, not only admins, may change a booking's status.
    for (const char* step : c.path) ASSERT_EQ(call("PATCH", path, {{"status", step}}, larkspur_staff_).status, 200);
    const auto from = booking(larkspur_admin_, id)["status"].get<std::string>();
    const auto a = call("PATCH", path, {{"status", c.next}}, larkspur_staff_);
    EXPECT_EQ(a.status, c.status) << from << " -> " << c.next << ": " << a.body.dump();
    if (c.status == 409) {
      // A refused move gets 409 naming both statuses in quotes and leaves the status unchanged. An
      // unknown status name such as "arrived" gets 400 instead.
      EXPECT_NE(message(a).find("\"" + from + "\""), std::string::npos) << message(a);
      EXPECT_NE(message(a).find(std::string("\"") + c.next + "\""), std::string::npos) << message(a);
      EXPECT_EQ(booking(larkspur_admin_, id)["status"], from);
    }
  }
}

// A hold shorter than an access token's life, so the test keeps its session.
class ShortHolds : public FrontDeskTest {
 protected:
  void configure(config::Settings& s) override {
    FrontDeskTest::configure(s);
    // Unpaid bookings are held for 600 s.
    s.payment_hold = 600;
  }
};

TEST_F(ShortHolds, AnUnpaidHoldExpiresAndFreesItsUnit) {
  const auto type = make_type(larkspur_admin_, "single", 1, 5000);
  const auto held = book(larkspur_admin_, type, "2030-07-01", "2030-07-02");
  const auto paid =
      book(larkspur_admin_, make_type(larkspur_admin_, "other", 1, 5000), "2030-07-01", "2030-07-02", "cash");
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-07-01", "2030-07-02").status, 409);
  // 601 s later the unpaid hold has expired, so the unit can be sold again. The paid booking of
  // the other type stays confirmed.
  clock_.advance(601);
  EXPECT_EQ(walk_in(larkspur_admin_, type, "2030-07-01", "2030-07-02").status, 201);
  EXPECT_EQ(booking(larkspur_admin_, held["id"])["status"], "expired");
  EXPECT_EQ(booking(larkspur_admin_, paid["id"])["status"], "confirmed");
  // Staff cannot bring it back.
  EXPECT_EQ(call("PATCH", "/api/v1/admin/bookings/" + held["id"].get<std::string>() + "/status",
                 {{"status", "confirmed"}}, larkspur_admin_)
                .status,
            409);
}

TEST_F(Bookings, TheListFiltersAndPagesNewestFirst) {
  const auto type = make_type(larkspur_admin_, "garden", 20, 5000);
  const auto room = create_room(larkspur_admin_, type, "12B");
  auto guest = [&](const char* first, const char* last, const char* email, const char* phone, const char* in,
                   const char* out) {
    const auto a = call("POST", "/api/v1/admin/bookings/manual",
                        {{"roomTypeId", type},
                         {"checkInDate", in},
                         {"checkOutDate", out},
                         {"guestFirstName", first},
                         {"guestLastName", last},
                         {"guestEmail", email},
                         {"guestPhone", phone},
                         {"paymentCollected", "none"}},
                        larkspur_admin_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    // Bookings are created 10 s apart, so the list's newest-first order is chloe, brian, amina.
    clock_.advance(10);  // creation order is what "newest" means
    return a.body["data"];
  };
  const auto amina = guest("Amina", "Otieno", "amina@example.com", "0711000001", "2030-01-10", "2030-01-12");
  const auto brian = guest("Brian", "Kamau", "bk@mail.test", "0722000002", "2030-01-11", "2030-01-13");
  const auto chloe = guest("Chloé", "O'Neil", "chloe_100%@x.test", "+254733000003", "2030-01-12", "2030-01-14");
  ASSERT_EQ(call("PATCH", "/api/v1/admin/bookings/" + brian["id"].get<std::string>() + "/status",
                 {{"status", "confirmed"}}, larkspur_admin_)
                .status,
            200);
  ASSERT_EQ(call("POST", "/api/v1/admin/bookings/" + amina["id"].get<std::string>() + "/assign-room",
                 {{"roomId", room}}, larkspur_admin_)
                .status,
            200);
  // The Willowmere booking must never show up in Larkspur's list.
  book(willowmere_admin_, make_type(willowmere_admin_, "villa", 1, 5000), "2030-01-10", "2030-01-12");

  struct Case {
    std::string query;
    std::vector<Json> expected;  // booking ids, in order
  };
  const auto code = amina["bookingCode"].get<std::string>();
  std::string lower_code = code;
  for (auto& ch : lower_code) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const Case cases[] = {
      {"", {chloe["id"], brian["id"], amina["id"]}},
      {"status=confirmed", {brian["id"]}},
      {"from=2030-01-11", {chloe["id"], brian["id"]}},
      {"to=2030-01-11", {brian["id"], amina["id"]}},
      {"from=2030-01-11&to=2030-01-11", {brian["id"]}},
      {"search=AMINA", {amina["id"]}},
      {"search=brian%20kamau", {brian["id"]}},
      {"search=mail.test", {brian["id"]}},
      {"search=254733", {chloe["id"]}},
      {"search=" + lower_code, {amina["id"]}},
      {"search=%20" + lower_code + "%20", {amina["id"]}},  // a code as typed at the desk
      {"search=%20" + code + "&status=confirmed", {}},
      {"search=amina&from=2030-01-10&to=2030-01-10", {amina["id"]}},
      {"search=amina&from=2030-01-11", {}},
      {"search=100%25", {chloe["id"]}},
      {"search=a_i", {}},  // "_" is a letter here, not a wildcard
      {"search=o'neil", {chloe["id"]}},
      // No match runs from one field into the next, whatever the search holds.
      {"search=neilchloe", {}},
      {"search=o'neil%1Fchloe", {}},
      {"search=%1F", {}},
      {"roomNumber=12b", {amina["id"]}},
      {"status=pending_payment&roomNumber=12B", {amina["id"]}},
      {"status=confirmed&roomNumber=12b", {}},
      {"roomNumber=12", {}},
      {"status=confirmed&search=amina", {}},
      {"pageSize=2", {chloe["id"], brian["id"]}},
      {"pageSize=2&page=2", {amina["id"]}},
  };
  for (const auto& c : cases) {
    const auto a = get("/api/v1/admin/bookings?" + c.query, larkspur_admin_);
    ASSERT_EQ(a.status, 200) << c.query;
    std::vector<Json> got;
    for (const auto& b : a.body["data"]) got.push_back(b["id"]);
    EXPECT_EQ(got, c.expected) << c.query;
    // On the paged cases the total is still the full count of 3 and the page size is echoed back.
    if (c.query.starts_with("pageSize=2")) {
      EXPECT_EQ(a.body["meta"]["total"], 3) << c.query;
      EXPECT_EQ(a.body["meta"]["pageSize"], 2) << c.query;
    } else {
      EXPECT_EQ(a.body["meta"]["total"], c.expected.size()) << c.query;
    }
  }
  // data[2] is amina, the oldest booking, which now shows room 12B.
  EXPECT_EQ(get("/api/v1/admin/bookings", larkspur_admin_).body["data"][2]["roomNumbers"], Json::array({"12B"}));
  // Refused: a page size over 100, an unknown status, dates that do not parse, and page 0.
  for (const char* bad : {"pageSize=101", "status=late", "from=2030-13-01", "to=tomorrow", "page=0"}) {
    EXPECT_EQ(get(std::string("/api/v1/admin/bookings?") + bad, larkspur_admin_).status, 400) << bad;
  }
}

// The guests in house come soonest departure first (then arrival, then
// code), so the console's first 100 rows are the soonest to leave, whatever
// order they were booked or checked in.
TEST_F(Bookings, GuestsInHouseComeBySoonestDepartureThenArrivalThenCode) {
  const auto type = make_type(larkspur_admin_, "garden", 20, 5000);
  const std::pair<const char*, const char*> stays[] = {
      {"2030-03-01", "2030-03-09"}, {"2030-03-02", "2030-03-04"}, {"2030-03-01", "2030-03-04"},
      {"2030-03-03", "2030-03-05"}, {"2030-03-02", "2030-03-04"}, {"2030-03-05", "2030-03-06"},
  };
  std::vector<std::tuple<std::string, std::string, std::string, std::string>> expected;  // out, in, code, id
  std::vector<std::string> booked;
  for (const auto& [in, out] : stays) {
    const auto b = book(larkspur_admin_, type, in, out);
    const auto id = b["id"].get<std::string>();
    for (const char* move : {"confirmed", "checked_in"}) {
      ASSERT_EQ(call("PATCH", "/api/v1/admin/bookings/" + id + "/status", {{"status", move}}, larkspur_admin_).status,
                200);
    }
    // Dates are zero-padded, so sorting these tuples sorts by departure, then arrival, then code.
    // The id is only carried along.
    expected.emplace_back(out, in, b["bookingCode"].get<std::string>(), id);
    booked.push_back(id);
    clock_.advance(10);
  }
  // This booking is the newest but remains pending, so the checked_in filter leaves it out.
  book(larkspur_admin_, type, "2030-03-01", "2030-03-02");  // not in house
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> want;
  for (const auto& e : expected) want.push_back(std::get<3>(e));
  const auto ids_of = [&](const std::string& query) {
    const auto answer = get("/api/v1/admin/bookings?" + query, larkspur_admin_);
    std::vector<std::string> got;
    for (const auto& b : answer.body["data"]) got.push_back(b["id"]);
    return got;
  };
  EXPECT_EQ(ids_of("status=checked_in&pageSize=100"), want);
  // Page 2 with a page size of 4 holds the last two of the six, in the same order.
  EXPECT_EQ(ids_of("status=checked_in&pageSize=4&page=2"), std::vector<std::string>(want.begin() + 4, want.end()));
  // Every other list stays newest first.
  const auto all = ids_of("pageSize=100");
  ASSERT_EQ(all.size(), 7u);
  // Without the checked_in filter, the order is newest first: the pending booking, then the six in
  // reverse order of booking.
  EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()),
            std::vector<std::string>(booked.rbegin(), booked.rend()));
}

TEST_F(Bookings, RoomAssignmentTakesAFreeActiveRoomOfTheType) {
  const auto type = make_type(larkspur_admin_, "garden", 5, 5000);
  const auto other_type = make_type(larkspur_admin_, "suite", 5, 9000);
  const auto r101 = create_room(larkspur_admin_, type, "101");
  const auto r102 = create_room(larkspur_admin_, type, "102");
  const auto r103 = create_room(larkspur_admin_, type, "103");
  const auto suite = create_room(larkspur_admin_, other_type, "S1");
  ASSERT_EQ(
      call("PATCH", "/api/v1/admin/rooms/" + r103 + "/status", {{"status", "maintenance"}}, larkspur_admin_).status,
      200);
  // A room with the same number at Willowmere, which Larkspur cannot assign.
  const auto foreign = create_room(willowmere_admin_, make_type(willowmere_admin_, "villa", 1, 1), "101");
  // first holds nights 1 to 3, second holds nights 3 and 4, and later holds nights 4 and 5 of
  // February.
  const auto first = book(larkspur_admin_, type, "2030-02-01", "2030-02-04");
  const auto second = book(larkspur_admin_, type, "2030-02-03", "2030-02-05");
  const auto later = book(larkspur_admin_, type, "2030-02-04", "2030-02-06");
  auto assign = [&](const Json& b, const std::string& room) {
    return call("POST", "/api/v1/admin/bookings/" + b["id"].get<std::string>() + "/assign-room", {{"roomId", room}},
                larkspur_staff_);
  };
  const auto a = assign(first, r101);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["data"]["roomNumbers"], Json::array({"101"}));
  struct Case {
    const char* name;
    const Json& booking;
    std::string room;
    int status;
  };
  // A room held by a booking overlapping on night 3, of another type, or not active is refused
  // with 409. A room of another property is refused with 400.
  const Case cases[] = {
      {"held by an overlapping booking", second, r101, 409},
      {"of another type", second, suite, 409},
      {"not active", second, r103, 409},
      {"of another property", second, foreign, 400},
      {"free again after the other's departure day", later, r101, 200},
      {"the same room again", first, r101, 200},
  };
  for (const auto& c : cases) EXPECT_EQ(assign(c.booking, c.room).status, c.status) << c.name;
  // A one-room booking moves to the new room rather than holding two.
  ASSERT_EQ(assign(first, r102).status, 200);
  // first now holds only room 102, so room 101 is no longer held by first.
  EXPECT_EQ(booking(larkspur_admin_, first["id"])["roomNumbers"], Json::array({"102"}));
  const auto third = book(larkspur_admin_, type, "2030-02-01", "2030-02-03");
  // third overlaps first's dates, but room 101 was freed by the move, so third can take it.
  EXPECT_EQ(assign(third, r101).status, 200);
}

TEST_F(Bookings, CashIsAboveZeroAndNotAboveTheBalance) {
  const auto type = make_type(larkspur_admin_, "garden", 5, 5000);
  const auto b = book(larkspur_admin_, type, "2030-02-01", "2030-02-03");  // 10,000 owed
  const auto path = "/api/v1/admin/bookings/" + b["id"].get<std::string>() + "/record-payment";
  struct Case {
    Json amount;
    int status;
    int paid_after;
  };
  const Case cases[] = {
      {0, 400, 0},       {-5, 400, 0},        {10000.01, 400, 0},   {"abc", 400, 0},
      {nullptr, 400, 0}, {2500.5, 201, 2500}, {7499.5, 201, 10000}, {0.01, 400, 10000},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", path, {{"amount", c.amount}, {"type", "balance"}}, larkspur_staff_);
    EXPECT_EQ(a.status, c.status) << c.amount.dump() << " " << a.body.dump();
    const auto now = booking(larkspur_admin_, b["id"]);
    // The paid_after of 2500 stands for the 2500.5 actually paid, so the comparison uses that
    // value.
    EXPECT_DOUBLE_EQ(now["amountPaid"].get<double>(), c.paid_after == 2500 ? 2500.5 : c.paid_after) << c.amount.dump();
  }
  // Paying the balance in full confirms the pending booking.
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["status"], "confirmed");
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["balanceDue"], 0);
  // "tip" is not a payment type the desk accepts.
  EXPECT_EQ(call("POST", path, {{"amount", 5}, {"type", "tip"}}, larkspur_staff_).status, 400);
}

}  // namespace
}  // namespace brimhale::testing
