// The contract every storage backend keeps (see storage/storage.hpp), written
// against the interfaces only. A new backend joins by adding one entry to
// kBackends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "money_ledger.hpp"
#include "service_fixture.hpp"
#include "storage/errors.hpp"
#include "storage/factory.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {
namespace {

using storage::Error;
using storage::Session;

// "YYYY-MM-DD" `days` after 2030-01-01, and the nights between two such dates.
std::string day(int days) {
  // Counts `days` forward from 2030-01-01 on the civil calendar. So day(0) is "2030-01-01",
  // day(31) is "2030-02-01" and day(59) is "2030-03-01", since 2030 is no leap year.
  const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::year{2030} / 1 / 1} + std::chrono::days{days}};
  char out[16];  // room for any int the compiler cannot rule out
  // Pads the year to four digits and the month and day to two, so the strings sort as text in date
  // order; the `from`/`to` checks in the expected-result filters rely on that.
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return out;
}
// Answers the whole days from check-in to check-out: nights("2030-02-20", "2030-03-02") is 10,
// equal dates give 0, and an earlier `out` gives a negative count.
std::int64_t nights(const std::string& in, const std::string& out) {
  // Reads fixed positions (year at 0-3, month at 5-6, day at 8-9), so it expects exactly the
  // "YYYY-MM-DD" shape day() writes; std::stoi throws when no digits stand there.
  const auto parse = [](const std::string& t) {
    return std::chrono::sys_days{std::chrono::year{std::stoi(t.substr(0, 4))} /
                                 std::chrono::month{static_cast<unsigned>(std::stoi(t.substr(5, 2)))} /
                                 std::chrono::day{static_cast<unsigned>(std::stoi(t.substr(8, 2)))}};
  };
  return (parse(out) - parse(in)).count();
}

// The ids of the bookings `keep` keeps, in the list's order: newest first,
// the later of two made in one second first (`made` is in creation order);
// in house by departure.
std::vector<std::string> in_list_order(const std::vector<storage::Booking>& made, bool in_house,
                                       const std::function<bool(const storage::Booking&)>& keep) {
  // Each kept booking gets a sort key beside its id, and an ascending std::sort on the key yields
  // the list order. Outside in-house lists the three strings stay empty, so only -created_at and
  // -i decide: creation times 1000, 1000, 1001 at i = 0, 1, 2 give keys (-1000,0), (-1000,-1),
  // (-1001,-2), which sort to i = 2, 1, 0.
  std::vector<std::pair<std::tuple<std::string, std::string, std::string, std::int64_t, int>, std::string>> keyed;
  for (int i = 0; i < static_cast<int>(made.size()); ++i) {
    const auto& b = made[i];
    if (!keep(b)) continue;
    // In-house keys order by departure date, then arrival date, then booking code compared as
    // text, so "CODE1000" precedes "CODE999". The zero tail keeps both tuple shapes one type.
    keyed.push_back({in_house ? std::tuple{b.check_out_date, b.check_in_date, b.booking_code, std::int64_t{0}, 0}
                              : std::tuple{std::string(), std::string(), std::string(), -b.created_at, -i},
                     b.id});
  }
  // The id, second in each pair, decides only when whole keys tie; outside in-house lists -i makes
  // every key distinct.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  for (const auto& [key, id] : keyed) out.push_back(id);
  return out;
}

// One storage implementation under test: `name` labels the test instance and `open` builds its
// store.
struct Backend {
  const char* name;
  // A fresh, migrated store whose files (if any) live in `dir`.
  std::function<std::unique_ptr<storage::Storage>(const std::filesystem::path& dir)> open;
};

// Lets gtest print a Backend parameter by its name in failure output.
std::ostream& operator<<(std::ostream& os, const Backend& b) {
  return os << b.name;
}

// Each entry runs the whole suite once through ValuesIn below; a backend needs only a name and an
// opener that returns a ready store.
const Backend kBackends[] = {
    {"sqlite",
     [](const std::filesystem::path& dir) {
       // Starts from the fixture's settings for `dir` and changes only the storage kind before
       // opening.
       auto settings = test_settings(dir);
       settings.storage = "sqlite";
       return storage::open_storage(settings);
     }},
};

// Each test gets a new temporary directory and a freshly opened store, so no test sees another's
// records.
class StorageContract : public ::testing::TestWithParam<Backend> {
 protected:
  // The contract assumes a new store already holds at least two properties. The first two become
  // home_, where tests write, and other_, which checks that records stay with their own property.
  // ASSERT stops the test here if fewer exist.
  void SetUp() override {
    store_ = GetParam().open(dir_.path());
    // query runs the lambda in a session and hands back its result. change runs writes as one
    // unit, and read runs a lambda that returns nothing.
    const auto properties = store_->query([](Session& s) { return s.properties().list(); });
    ASSERT_GE(properties.size(), 2u);
    home_ = properties[0].id;
    other_ = properties[1].id;
  }

  // Sets only the fields the contract looks at; the name comes from the slug, so it is never
  // empty.
  static storage::RoomType type(const std::string& id, const std::string& property, const std::string& slug) {
    storage::RoomType t;
    t.id = id;
    t.property_id = property;
    t.slug = slug;
    t.name = "Type " + slug;
    return t;
  }
  static storage::Room room(const std::string& id, const std::string& property, const std::string& type_id,
                            const std::string& number) {
    // Rooms start with status "active", which the filter cases and the scoping check rely on.
    return {id, property, type_id, number, std::nullopt, "active"};
  }
  static storage::CancellationPolicy policy(const std::string& id, const std::string& property, bool is_default) {
    // Records from this helper differ only in id, property and the default flag; tests add tiers
    // themselves where needed.
    return {id, property, "Policy " + id, 0, is_default, {}};
  }
  static storage::RatePlan plan(const std::string& id, const std::string& property, const std::string& type_id) {
    // The plan is valid through all of 2030, so its dates hide it from no list call.
    return {id, property, type_id, "Plan " + id, 100, std::nullopt, "2030-01-01", "2030-12-31", true};
  }
  static storage::User user(const std::string& id, const std::string& email) {
    // Every user made here has role "staff"; tests that need another standing or property set it
    // on the returned record.
    return {id, email, "First", "Last", "staff", std::nullopt, std::nullopt, false};
  }
  // Runs `work` in its own unit of work and answers the kind it threw, if any.
  std::optional<Error::Kind> thrown(const std::function<void(Session&)>& work) {
    // Runs `work` through change, so by the rollback contract a thrown storage::Error has already
    // undone the unit. Any other exception passes through and fails the test, and nullopt means
    // the unit committed.
    try {
      store_->change(work);
    } catch (const Error& e) {
      return e.kind();
    }
    return std::nullopt;
  }
  // Maps any record type with an `id` member to its ids in the given order, which is how lists are
  // compared.
  template <class Record>
  static std::vector<std::string> ids(const std::vector<Record>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
  }

  // Declared before store_: members die in reverse order, so the store goes before the directory
  // that may hold its files.
  TempDir dir_;
  std::unique_ptr<storage::Storage> store_;
  std::string home_;
  std::string other_;
};

// Ids and texts go in out of alphabetical order, so a backend that sorts by
// either instead of by creation is caught.
TEST_P(StorageContract, ListsComeInCreationOrder) {
  // Types are made as t-c, t-a, t-b, while the ids sort a, b, c and the slugs zeta, alpha, mid
  // sort alpha, mid, zeta. Only a list in creation order gives the expected t-c, t-a, t-b.
  store_->change([&](Session& s) {
    for (const auto& [id, slug] : {std::pair{"t-c", "zeta"}, {"t-a", "alpha"}, {"t-b", "mid"}}) {
      s.room_types().create(type(id, home_, slug));
    }
    s.room_types().add_image({"i-z", "t-c", "http://x/z.png", false});
    s.room_types().add_image({"i-a", "t-c", "http://x/a.png", true});
    s.rooms().create(room("r-2", home_, "t-a", "B"));
    s.rooms().create(room("r-1", home_, "t-a", "A"));
    auto with_tiers = policy("c-z", home_, true);
    // Tiers go in as 7 days, 48 hours, 30 days, sorted neither by unit nor by value. The reads of
    // tiers[1] and tiers[2] below show they come back as stored.
    with_tiers.tiers = {{storage::RefundTier::Unit::Days, 7, 100'00},
                        {storage::RefundTier::Unit::Hours, 48, 50'00},
                        {storage::RefundTier::Unit::Days, 30, 25'00}};
    s.cancellation_policies().create(with_tiers);
    s.cancellation_policies().create(policy("c-a", home_, false));
    s.rate_plans().create(plan("p-z", home_, "t-b"));
    s.rate_plans().create(plan("p-a", home_, "t-a"));
  });
  store_->read([&](Session& s) {
    using V = std::vector<std::string>;
    // The two numbers after the property are offset and limit, so offset 1, limit 1 below gives
    // the second type, t-a.
    const auto types = s.room_types().list(home_, 0, 10);
    EXPECT_EQ(ids(types), (V{"t-c", "t-a", "t-b"}));
    EXPECT_EQ(ids(types[0].images), (V{"i-z", "i-a"}));
    EXPECT_EQ(ids(s.room_types().list(home_, 1, 1)), V{"t-a"}) << "a page is a slice of that order";
    // count ignores paging and reports all three types.
    EXPECT_EQ(s.room_types().count(home_), 3);
    EXPECT_EQ(ids(s.room_types().find(home_, "t-c")->images), (V{"i-z", "i-a"}));
    // Room r-2 (number "B") was made before r-1 (number "A"), so creation order, not number order,
    // puts it first.
    EXPECT_EQ(ids(s.rooms().list(home_, {})), (V{"r-2", "r-1"}));
    const auto policies = s.cancellation_policies().list(home_);
    EXPECT_EQ(ids(policies), (V{"c-z", "c-a"}));
    ASSERT_EQ(policies[0].tiers.size(), 3u);
    EXPECT_EQ(policies[0].tiers[1].unit, storage::RefundTier::Unit::Hours);
    EXPECT_EQ(policies[0].tiers[2].before, 30);
    EXPECT_EQ(ids(s.rate_plans().list(home_, std::nullopt)), (V{"p-z", "p-a"}));
  });
}

// Room numbers are unique per property regardless of letter case. "12a" clashes with "12A" at home
// but is free in other_, even where other_ has a type with the same slug.
TEST_P(StorageContract, RoomNumbersCompareWithoutLetterCase) {
  store_->change([&](Session& s) {
    s.room_types().create(type("t", home_, "garden"));
    s.room_types().create(type("u", other_, "garden"));
    s.rooms().create(room("r", home_, "t", "12A"));
  });
  EXPECT_TRUE(store_->query([&](Session& s) { return s.rooms().number_taken(home_, "12a"); }));
  EXPECT_FALSE(store_->query([&](Session& s) { return s.rooms().number_taken(other_, "12A"); }));
  // thrown gives back the error kind, so a clash must surface as Conflict and not as some other
  // failure.
  EXPECT_EQ(thrown([&](Session& s) { s.rooms().create(room("r2", home_, "t", "12a")); }), Error::Kind::Conflict);
  EXPECT_EQ(thrown([&](Session& s) { s.rooms().create(room("r3", other_, "u", "12a")); }), std::nullopt);
}

// Rooms of both properties and two types go in interleaved, ids and numbers
// against their order: each filter keeps creation order and the property's
// rooms alone.
TEST_P(StorageContract, RoomListsKeepCreationOrderUnderEveryFilter) {
  // Home rooms are made as 9, 5, 7, 1, 3, mixed in with other_'s rooms; then r-7 and r-1 at home
  // and r-o2 in other_ go to maintenance.
  store_->change([&](Session& s) {
    s.room_types().create(type("t-a", home_, "a"));
    s.room_types().create(type("t-b", home_, "b"));
    s.room_types().create(type("t-o", other_, "o"));
    s.rooms().create(room("r-9", home_, "t-b", "9"));
    s.rooms().create(room("r-o1", other_, "t-o", "1"));
    s.rooms().create(room("r-5", home_, "t-a", "5"));
    s.rooms().create(room("r-7", home_, "t-b", "7"));
    s.rooms().create(room("r-o2", other_, "t-o", "2"));
    s.rooms().create(room("r-1", home_, "t-a", "1"));
    s.rooms().create(room("r-3", home_, "t-b", "3"));
    s.rooms().set_status(home_, "r-7", "maintenance");
    s.rooms().set_status(home_, "r-1", "maintenance");
    s.rooms().set_status(other_, "r-o2", "maintenance");
  });
  using V = std::vector<std::string>;
  // Each case gives the property, an optional type and status, and the ids expected in creation
  // order. For "t-b" that is r-9, r-7, r-3 though their numbers descend, and a type of other_
  // asked at home yields nothing.
  const struct {
    bool home;
    std::optional<std::string> type, status;
    V ids;
  } cases[] = {
      {true, std::nullopt, std::nullopt, {"r-9", "r-5", "r-7", "r-1", "r-3"}},
      {true, "t-b", std::nullopt, {"r-9", "r-7", "r-3"}},
      {true, std::nullopt, "maintenance", {"r-7", "r-1"}},
      {true, std::nullopt, "active", {"r-9", "r-5", "r-3"}},
      {true, "t-a", "active", {"r-5"}},
      {true, "t-o", std::nullopt, {}},
      {false, std::nullopt, std::nullopt, {"r-o1", "r-o2"}},
      {false, "t-o", "maintenance", {"r-o2"}},
  };
  store_->read([&](Session& s) {
    for (const auto& c : cases) {
      storage::RoomFilter filter;
      filter.room_type_id = c.type;
      filter.status = c.status;
      // The message spells out the case, so a failure shows which filter broke.
      EXPECT_EQ(ids(s.rooms().list(c.home ? home_ : other_, filter)), c.ids)
          << (c.home ? "home" : "other") << " " << c.type.value_or("-") << " " << c.status.value_or("-");
    }
  });
}

// Unlike room numbers and offer codes, e-mail addresses and slugs match only with the same letter
// case.
TEST_P(StorageContract, OtherTextsCompareExactly) {
  store_->change([&](Session& s) {
    s.users().create(user("u-1", "amina@x.test"));
    s.room_types().create(type("t", home_, "garden"));
  });
  store_->read([&](Session& s) {
    EXPECT_TRUE(s.users().find_by_email("amina@x.test"));
    EXPECT_FALSE(s.users().find_by_email("Amina@x.test"));
    EXPECT_EQ(s.room_types().find_slug(home_, "garden"), "t");
    EXPECT_FALSE(s.room_types().find_slug(home_, "Garden"));
  });
}

// A named write that must be refused; home and other arrive as arguments, so the lambdas need no
// captures.
struct Breach {
  const char* name;
  std::function<void(Session&, const std::string& home, const std::string& other)> write;
};

// Setup leaves one user, the slug "garden" in home_ and c-1 as home's default policy, so each
// breach below collides with one of these or with a missing type.
TEST_P(StorageContract, BrokenUniquenessAndReferencesAreConflicts) {
  store_->change([&](Session& s) {
    s.users().create(user("u-1", "amina@x.test"));
    s.room_types().create(type("t", home_, "garden"));
    s.cancellation_policies().create(policy("c-1", home_, true));
    s.cancellation_policies().create(policy("c-2", home_, false));
  });
  // "default beside the default" marks c-2 while c-1 holds the flag, so a property keeps at most
  // one default whether it is set at create or by mark_default. The last two breaches name a type
  // that does not exist.
  const Breach breaches[] = {
      {"taken e-mail", [](Session& s, auto&, auto&) { s.users().create(user("u-2", "amina@x.test")); }},
      {"taken slug", [](Session& s, auto& home, auto&) { s.room_types().create(type("t2", home, "garden")); }},
      {"second default",
       [](Session& s, auto& home, auto&) { s.cancellation_policies().create(policy("c-3", home, true)); }},
      {"default beside the default",
       [](Session& s, auto& home, auto&) { s.cancellation_policies().mark_default(home, "c-2"); }},
      {"room of no type", [](Session& s, auto& home, auto&) { s.rooms().create(room("r", home, "no-type", "1")); }},
      {"plan of no type", [](Session& s, auto& home, auto&) { s.rate_plans().create(plan("p", home, "no-type")); }},
  };
  // Each breach runs in its own unit, so a refused write leaves nothing behind for the next one.
  for (const auto& b : breaches) {
    EXPECT_EQ(thrown([&](Session& s) { b.write(s, home_, other_); }), Error::Kind::Conflict) << b.name;
  }
  // The same slug in another property is no breach.
  EXPECT_EQ(thrown([&](Session& s) { s.room_types().create(type("t3", other_, "garden")); }), std::nullopt);
}

TEST_P(StorageContract, AThrowRollsTheWholeUnitBack) {
  // The second create clashes on the first user's e-mail within the same unit.
  EXPECT_THROW(store_->change([&](Session& s) {
    s.users().create(user("u-1", "first@x.test"));
    s.users().create(user("u-2", "first@x.test"));
  }),
               Error);
  // u-1 was valid on its own, yet the failed unit must take it along.
  EXPECT_FALSE(store_->query([](Session& s) { return s.users().find_by_id("u-1"); }));
}

TEST_P(StorageContract, CallsNamingAPropertySeeOnlyItsRecords) {
  // Everything is made in home_, and the next unit aims every call at other_.
  store_->change([&](Session& s) {
    s.room_types().create(type("t", home_, "garden"));
    s.rooms().create(room("r", home_, "t", "1"));
    s.cancellation_policies().create(policy("c", home_, true));
    s.rate_plans().create(plan("p", home_, "t"));
  });
  store_->change([&](Session& s) {
    // When the record belongs to another property, finders answer empty and mutators answer false;
    // neither throws.
    EXPECT_FALSE(s.room_types().find(other_, "t"));
    EXPECT_TRUE(s.room_types().list(other_, 0, 10).empty());
    EXPECT_FALSE(s.rooms().find(other_, "r"));
    EXPECT_FALSE(s.rooms().set_status(other_, "r", "maintenance"));
    EXPECT_FALSE(s.rooms().remove(other_, "r"));
    EXPECT_FALSE(s.cancellation_policies().find(other_, "c"));
    EXPECT_FALSE(s.rate_plans().set_active(other_, "p", false));
    EXPECT_FALSE(s.rate_plans().remove(other_, "p"));
  });
  // The status change aimed at other_ must not have touched home's room.
  EXPECT_EQ(store_->query([&](Session& s) { return s.rooms().find(home_, "r")->status; }), "active");
}

TEST_P(StorageContract, InvitationsAndRefreshTokensAreUsedOnceAndExpireAtTheirTime) {
  // Both invites expire at 100; refresh token h-1 expires at 100 and h-2 at 101, both in one
  // family.
  store_->change([&](Session& s) {
    s.users().create(user("u", "u@x.test"));
    s.invites().create({"late", "u", 100, std::nullopt});
    s.invites().create({"early", "u", 100, std::nullopt});
    s.refresh_tokens().create({"h-1", "family", "u", 100, std::nullopt, std::nullopt});
    s.refresh_tokens().create({"h-2", "family", "u", 101, std::nullopt, std::nullopt});
  });
  store_->change([&](Session& s) {
    // Expiry is exclusive: consuming at exactly 100 fails while 99 succeeds. A consumed invite
    // records the consuming time as used_at.
    EXPECT_FALSE(s.invites().consume("late", 100)) << "at its expiry";
    EXPECT_TRUE(s.invites().consume("early", 99));
    EXPECT_FALSE(s.invites().consume("early", 99)) << "a second time";
    EXPECT_EQ(s.invites().find("early")->used_at, 99);

    // mark_used succeeds once per token; after revoke_family at 60, even the unused h-2 refuses.
    EXPECT_TRUE(s.refresh_tokens().mark_used("h-1", 50));
    EXPECT_FALSE(s.refresh_tokens().mark_used("h-1", 50));
    s.refresh_tokens().revoke_family("family", 60);
    EXPECT_FALSE(s.refresh_tokens().mark_used("h-2", 61)) << "revoked";
    // delete_expired(100) removes h-1 (expiry 100) but keeps the revoked h-2 (expiry 101), so
    // removal goes by expiry alone.
    s.refresh_tokens().delete_expired(100);
    EXPECT_FALSE(s.refresh_tokens().find("h-1"));
    EXPECT_TRUE(s.refresh_tokens().find("h-2"));
  });
}

// Money moves once: each settling write answers whether it was the one that
// moved the record, so two concurrent callers cannot both apply it.
TEST_P(StorageContract, PaymentsRefundsAndLinksSettleOnce) {
  // hold_until is 100 and the one payment starts pending, which the expire_holds call at the end
  // depends on.
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    storage::Booking b;
    b.id = "b-1";
    b.property_id = home_;
    b.booking_code = "CODE2345";
    b.status = "pending_payment";
    b.check_in_date = "2030-01-01";
    b.check_out_date = "2030-01-02";
    b.room_type_id = "t-1";
    b.subtotal = 1000;
    b.hold_until = 100;
    s.bookings().create(b);
    storage::Payment p;
    p.id = "p-1";
    p.property_id = home_;
    p.booking_id = "b-1";
    p.type = "full";
    p.amount = 1000;
    p.provider = "mpesa";
    p.status = "pending";
    s.payments().create(p);
    // settle works as a compare-and-set on status and moves p-1 only out of "pending". The second
    // call still expects "pending", so it answers false and the receipt R1 stays.
    EXPECT_TRUE(s.payments().settle("p-1", "pending", "completed", std::string("R1"), std::nullopt));
    EXPECT_FALSE(s.payments().settle("p-1", "pending", "failed", std::nullopt, std::nullopt));
    EXPECT_EQ(s.payments().find(home_, "p-1")->mpesa_receipt_number, "R1");
    EXPECT_FALSE(s.payments().find(other_, "p-1"));

    // A requested refund already counts against its payment (committed is 400); once rejected it
    // counts nothing. A second settle then fails, whatever status it names.
    s.refunds().create({"r-1", home_, "p-1", 400, "why", "requested", "u", 0});
    EXPECT_EQ(s.refunds().committed("p-1"), 400);
    EXPECT_TRUE(s.refunds().settle("r-1", "rejected", 5));
    EXPECT_FALSE(s.refunds().settle("r-1", "completed", 6));
    EXPECT_EQ(s.refunds().committed("p-1"), 0);

    // While unlinked it is listed for other_ as well. One successful link takes it out of home's
    // list, yet find still returns it, marked linked.
    s.unmatched_payments().create({"u-1", std::nullopt, 500, "", "2547", "R2", "X", std::nullopt, 0, false});
    EXPECT_EQ(ids(s.unmatched_payments().list(other_)), std::vector<std::string>{"u-1"}) << "the group's till";
    EXPECT_TRUE(s.unmatched_payments().link("u-1", "b-1", "p-1", 7));
    EXPECT_FALSE(s.unmatched_payments().link("u-1", "b-1", "p-1", 8));
    EXPECT_TRUE(s.unmatched_payments().list(home_).empty());
    EXPECT_TRUE(s.unmatched_payments().find(home_, "u-1")->linked);

    // A completed payment keeps the booking from expiring past its hold.
    EXPECT_EQ(s.bookings().expire_holds(1000, 100), 0);
  });
  EXPECT_EQ(thrown([&](Session& s) {
              // The copy keeps receipt R1 and the booking and changes only the id, so the clash is
              // on the receipt.
              storage::Payment again = *s.payments().find(home_, "p-1");
              again.id = "p-2";
              s.payments().create(again);
            }),
            Error::Kind::Conflict)
      << "a receipt counts once";
  EXPECT_EQ(thrown([&](Session& s) {
              // A booking copied under a new id clashes on its code "CODE2345" in the same way.
              auto b = *s.bookings().find(home_, "b-1");
              b.id = "b-2";
              s.bookings().create(b);
            }),
            Error::Kind::Conflict)
      << "booking codes are unique";
}

// The content lists: sort order first (ties by creation), promo codes unique
// letter case aside, and a category leaves with its items.
TEST_P(StorageContract, ContentListsFollowTheirPlacesAndCategoriesTakeTheirItems) {
  // Offers differ by id, property and promo code; the code is the only field the checks below
  // vary.
  const auto offer = [](const std::string& id, const std::string& property, const std::string& code) {
    return storage::Offer{id, property, "Offer " + id, "", "percentage", 10'00, code, std::nullopt, std::nullopt, true};
  };
  store_->change([&](Session& s) {
    // Sort values 2, 0, 2 give e-first, then e-late and e-tie, which tie on 2 and so keep creation
    // order.
    s.event_types().create({"e-late", home_, "Late", "", "", "late", "", "", 2});
    s.event_types().create({"e-first", home_, "First", "", "", "first", "", "", 0});
    s.event_types().create({"e-tie", home_, "Tie", "", "", "tie", "", "", 2});
    // Gallery entries sort by their last value (1, then 0), and menu categories and items do the
    // same: m-a (0) before m-b (1), and within m-b, i-1 (0) before i-2 (1).
    s.gallery().create({"g-2", home_, "rooms", "http://x/2.png", std::nullopt, 1});
    s.gallery().create({"g-1", home_, "dining", "http://x/1.png", "Lunch", 0});
    s.menu().create_category({"m-b", home_, "Mains", true, 1, {}});
    s.menu().create_category({"m-a", home_, "Starters", true, 0, {}});
    s.menu().create_item({"i-2", "m-b", "Stew", "", 900'00, true, 1});
    s.menu().create_item({"i-1", "m-b", "Grill", "", 1250'00, false, 0});
    s.menu().create_item({"i-3", "m-a", "Soup", "", 300'00, true, 0});
    // o-2 and o-3 both go in without a code in one unit, so uniqueness binds only codes actually
    // given. A lookup with a blank code finds neither.
    s.offers().create(offer("o-1", home_, "MIDWEEK20"));
    s.offers().create(offer("o-2", home_, ""));
    s.offers().create(offer("o-3", home_, ""));
  });
  using V = std::vector<std::string>;
  store_->read([&](Session& s) {
    EXPECT_EQ(ids(s.event_types().list(home_)), (V{"e-first", "e-late", "e-tie"}));
    EXPECT_EQ(ids(s.gallery().list(home_, std::nullopt)), (V{"g-1", "g-2"}));
    EXPECT_EQ(ids(s.gallery().list(home_, std::string("rooms"))), V{"g-2"});
    const auto menu = s.menu().list(home_);
    EXPECT_EQ(ids(menu), (V{"m-a", "m-b"}));
    EXPECT_EQ(ids(menu[1].items), (V{"i-1", "i-2"}));
    EXPECT_EQ(ids(s.menu().find_category(home_, "m-b")->items), (V{"i-1", "i-2"}));
    // Codes are found regardless of letter case, but only within the property named.
    EXPECT_EQ(s.offers().find_code(home_, "midweek20"), "o-1");
    EXPECT_FALSE(s.offers().find_code(home_, ""));
    EXPECT_FALSE(s.offers().find_code(other_, "MIDWEEK20"));
    EXPECT_TRUE(s.event_types().list(other_).empty());
    EXPECT_TRUE(s.gallery().list(other_, std::nullopt).empty());
    EXPECT_TRUE(s.menu().list(other_).empty());
    EXPECT_FALSE(s.menu().find_category(other_, "m-b"));
  });
  // A differently cased copy of MIDWEEK20 clashes in home_ but is free in other_.
  EXPECT_EQ(thrown([&](Session& s) { s.offers().create(offer("o-4", home_, "Midweek20")); }), Error::Kind::Conflict);
  EXPECT_EQ(thrown([&](Session& s) { s.offers().create(offer("o-5", other_, "MIDWEEK20")); }), std::nullopt);
  // e-2 repeats e-late's "late" in the same position and so clashes; an item under a missing
  // category is refused too.
  EXPECT_EQ(thrown([&](Session& s) {
              s.event_types().create({"e-2", home_, "", "", "", "late", "", "", 3});
            }),
            Error::Kind::Conflict);
  EXPECT_EQ(thrown([&](Session& s) {
              s.menu().create_item({"i-x", "no-category", "X", "", 0, true, 0});
            }),
            Error::Kind::Conflict);

  store_->change([&](Session& s) {
    // Removals and the placement aimed at other_ must change nothing; the read below still shows
    // e-late between its neighbours.
    EXPECT_FALSE(s.menu().remove_category(other_, "m-b"));
    EXPECT_FALSE(s.offers().remove(other_, "o-1"));
    EXPECT_FALSE(s.event_types().remove(other_, "e-late"));
    EXPECT_FALSE(s.gallery().remove(other_, "g-1"));
    s.event_types().place(other_, {{"e-late", 0}});
    // Removing a category takes its items with it: i-1 can be made again under m-b2, while m-a
    // keeps i-3.
    EXPECT_TRUE(s.menu().remove_category(home_, "m-b"));
    // The ids are free again: nothing of the category's items is left.
    s.menu().create_category({"m-b2", home_, "Mains", true, 1, {}});
    s.menu().create_item({"i-1", "m-b2", "Grill", "", 0, true, 0});
    // Placing sets new sort values: e-tie 0, e-late keeps 2, e-first 3, so the list becomes e-tie,
    // e-late, e-first.
    s.event_types().place(home_, {{"e-tie", 0}, {"e-first", 3}});
  });
  store_->read([&](Session& s) {
    EXPECT_EQ(ids(s.menu().find_category(home_, "m-b2")->items), V{"i-1"});
    EXPECT_EQ(ids(s.menu().find_category(home_, "m-a")->items), V{"i-3"});
    EXPECT_EQ(ids(s.event_types().list(home_)), (V{"e-tie", "e-late", "e-first"}));
  });
}

// An upload is shown while a record's address ends in its name, whatever
// the address's base; only uploads that nothing shows are listed as unshown.
TEST_P(StorageContract, UploadsAreShownByTheAddressesRecordsHold) {
  // Five uploads of home_, all made at 100 except young.png at 500. Records then point at three of
  // them through addresses on different hosts and paths.
  store_->change([&](Session& s) {
    s.users().create(user("u-1", "amina@x.test"));
    for (const auto* name : {"cover.png", "gallery.png", "room.png", "loose.png", "young.png"}) {
      s.media().create({name, "image/png", 10, home_, "u-1", std::string(name) == "young.png" ? 500 : 100});
    }
    s.event_types().create({"e-1", home_, "Weddings", "", "", "weddings", "", "http://old.example/media/cover.png", 0});
    // This gallery entry belongs to other_, yet it still shows home's gallery.png: references
    // count across properties.
    s.gallery().create({"g-1", other_, "rooms", "https://new.example/api/media/gallery.png", std::nullopt, 0});
    s.room_types().create(type("t", home_, "garden"));
    s.room_types().add_image({"i-1", "t", "http://x/media/room.png", false});
    // "not-loose.png" ends in the text "loose.png" but not in that name as a whole, so loose.png
    // stays unshown.
    s.gallery().create({"g-2", home_, "rooms", "http://x/media/not-loose.png", std::nullopt, 1});
  });
  using V = std::vector<std::string>;
  store_->read([&](Session& s) {
    for (const auto* name : {"cover.png", "gallery.png", "room.png"}) EXPECT_TRUE(s.media().is_named(name)) << name;
    EXPECT_FALSE(s.media().is_named("loose.png")) << "an address ending in another name that ends like it";
    // unnamed_before takes a time. At 200 only loose.png (made at 100) qualifies; at 1000,
    // young.png (made at 500) joins it.
    EXPECT_EQ(s.media().unnamed_before(200), V{"loose.png"});
    EXPECT_EQ(s.media().unnamed_before(1000), (V{"loose.png", "young.png"}));
    EXPECT_EQ(s.media().find("young.png")->created_at, 500);
  });
  store_->change([&](Session& s) {
    // Once the room image is gone, nothing shows room.png and it joins the unshown uploads. A
    // removed upload cannot be removed twice.
    EXPECT_TRUE(s.room_types().remove_image("t", "i-1"));
    EXPECT_TRUE(s.media().remove("loose.png"));
    EXPECT_FALSE(s.media().remove("loose.png"));
  });
  store_->read([&](Session& s) {
    EXPECT_FALSE(s.media().is_named("room.png"));
    EXPECT_FALSE(s.media().find("loose.png"));
    EXPECT_EQ(s.media().unnamed_before(1000), (V{"room.png", "young.png"}));
  });
}

TEST_P(StorageContract, AccountsChangeStandingAndLoseEveryTokenAtOnce) {
  store_->change([&](Session& s) {
    // u-z alone is active and belongs to home_; u-a keeps the helper's defaults.
    auto z = user("u-z", "z@x.test");
    z.property_id = home_;
    z.active = true;
    s.users().create(z);
    s.users().create(user("u-a", "a@x.test"));
    s.refresh_tokens().create({"h-1", "f-1", "u-z", 100, std::nullopt, std::nullopt});
    s.refresh_tokens().create({"h-2", "f-2", "u-z", 100, std::nullopt, std::nullopt});
    s.refresh_tokens().create({"h-3", "f-3", "u-a", 100, std::nullopt, std::nullopt});
    s.invites().create({"i-1", "u-z", 100, std::nullopt});
  });
  store_->change([&](Session& s) {
    using V = std::vector<std::string>;
    // Users list in creation order; naming a property keeps only its users, while nullopt keeps
    // all of them.
    EXPECT_EQ(ids(s.users().list(std::nullopt)), (V{"u-z", "u-a"}));
    EXPECT_EQ(ids(s.users().list(home_)), V{"u-z"});
    // Both users are staff, but only the active one counts.
    EXPECT_EQ(s.users().count_active_with_role("staff"), 1);
    auto z = *s.users().find_by_id("u-z");
    z.role = "admin";
    z.property_id = other_;
    z.active = false;
    // set_standing writes role, property and the active flag, and leaves the e-mail as it was.
    s.users().set_standing(z);
    const auto stored = s.users().find_by_id("u-z");
    EXPECT_EQ(stored->role, "admin");
    EXPECT_EQ(stored->property_id, other_);
    EXPECT_FALSE(stored->active);
    EXPECT_EQ(stored->email, "z@x.test");
    // All of u-z's tokens, across both families, stop working at once, as does its invite, which
    // would otherwise run until 100. u-a's h-3 still works.
    s.refresh_tokens().revoke_user("u-z", 10);
    s.invites().withdraw("u-z", 10);
    EXPECT_FALSE(s.refresh_tokens().mark_used("h-1", 11));
    EXPECT_FALSE(s.refresh_tokens().mark_used("h-2", 11));
    EXPECT_TRUE(s.refresh_tokens().mark_used("h-3", 11)) << "another account's tokens stay";
    EXPECT_FALSE(s.invites().consume("i-1", 11));
  });
}

TEST_P(StorageContract, ApplicantsSettingsAndKeptValues) {
  store_->change([&](Session& s) {
    // An applicant can be removed once; the second remove and the later find report nothing.
    s.applicants().create({"a-1", "A", "B", "a@x.test", std::nullopt, 5});
    EXPECT_EQ(s.applicants().find("a-1")->email, "a@x.test");
    EXPECT_TRUE(s.applicants().remove("a-1"));
    EXPECT_FALSE(s.applicants().remove("a-1"));
    EXPECT_FALSE(s.applicants().find("a-1"));

    // update writes the contact e-mail and check-in time but leaves the property name as it was.
    // other_ has no contact e-mail, and an unknown property has no settings.
    auto settings = *s.property_settings().find(home_);
    settings.name = "not written";
    settings.contact_email = "desk@x.test";
    settings.check_in_time = "14:00";
    s.property_settings().update(settings);
    const auto stored = s.property_settings().find(home_);
    EXPECT_NE(stored->name, "not written");
    EXPECT_EQ(stored->contact_email, "desk@x.test");
    EXPECT_EQ(stored->check_in_time, "14:00");
    EXPECT_FALSE(s.property_settings().find(other_)->contact_email);
    EXPECT_FALSE(s.property_settings().find("no-such-property"));

    EXPECT_FALSE(s.kept_values().find("k"));
    // put replaces the value of an existing key rather than adding a second one.
    s.kept_values().put("k", "one");
    s.kept_values().put("k", "two");
    EXPECT_EQ(s.kept_values().find("k"), "two");
  });
}

TEST_P(StorageContract, ReportsSumTheStaysInsideAndListThoseOnTheEdges) {
  store_->change([&](Session& s) {
    // t-1 and t-3 belong to home_ and t-2 to other_. Every booking has two rooms, subtotal 1000
    // and 300 paid, so all sums are multiples of these.
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", other_, "two"));
    s.room_types().create(type("t-3", home_, "three"));
    const auto booking = [&](const char* id, const std::string& property, const char* type_id, const char* status,
                             const char* in, const char* out) {
      storage::Booking b;
      b.id = id;
      b.property_id = property;
      b.booking_code = std::string("CODE") + id;
      b.status = status;
      b.check_in_date = in;
      b.check_out_date = out;
      b.room_type_id = type_id;
      b.num_rooms = 2;
      b.subtotal = 1000;
      b.amount_paid = 300;
      s.bookings().create(b);
    };
    // The range asked below runs from 2030-03-01 to 2030-04-01. A stay counts inside when it
    // arrives on or after the start, leaves on or before the end and has at least one night. It is
    // an edge stay when it has a night in the range but reaches past either end.
    booking("1", home_, "t-1", "confirmed", "2030-02-20", "2030-03-01");  // leaves on the first day: no night
    booking("2", home_, "t-1", "confirmed", "2030-02-20", "2030-03-02");
    booking("3", home_, "t-1", "checked_out", "2030-03-31", "2030-04-01");  // the last night
    booking("4", home_, "t-1", "confirmed", "2030-04-01", "2030-04-02");    // arrives the day after
    booking("5", home_, "t-1", "cancelled", "2030-03-05", "2030-03-06");
    booking("6", other_, "t-2", "confirmed", "2030-03-05", "2030-03-06");
    booking("7", home_, "t-1", "checked_in", "2029-04-01", "2030-03-02");  // a long stay from long before
    booking("8", home_, "t-3", "confirmed", "2030-03-01", "2030-03-04");   // from the first night
    booking("9", home_, "t-3", "checked_in", "2030-03-10", "2030-03-12");
    booking("10", home_, "t-3", "confirmed", "2030-03-30", "2030-04-03");  // leaves after the end
    booking("11", home_, "t-1", "confirmed", "2030-02-01", "2030-05-01");  // spans the whole range
    // The longest stay of its status only once it moves there.
    booking("12", home_, "t-1", "pending_payment", "2029-09-01", "2030-03-03");
  });
  // Booking 12 reaches a counted status only after this move; it must then show among the edge
  // stays with its arrival of 2029-09-01.
  store_->change([&](Session& s) { s.bookings().set_status(home_, "12", "checked_out"); });
  const std::vector<std::string> counted{"confirmed", "checked_in", "checked_out"};
  const auto [inner, edges] = store_->query([&](Session& s) {
    return std::pair{s.reports().inner_totals(home_, counted, "2030-03-01", "2030-04-01"),
                     s.reports().edge_stays(home_, counted, "2030-03-01", "2030-04-01")};
  });
  // Keyed by room type. t-1 gets only booking 3: one night × 2 rooms = 2, with 1000 and 300. t-3
  // gets 8 (3 nights) and 9 (2 nights): (3 + 2) × 2 = 10 room nights, 2000 and 600. Bookings 1 and
  // 4 have no night inside, 5 is cancelled and 6 belongs to other_.
  std::map<std::string, std::tuple<std::int64_t, std::int64_t, std::int64_t>> sums;
  for (const auto& t : inner) sums[t.room_type_id] = {t.room_nights, t.subtotal, t.amount_paid};
  EXPECT_EQ(sums, (std::map<std::string, std::tuple<std::int64_t, std::int64_t, std::int64_t>>{
                      {"t-1", {2, 1000, 300}}, {"t-3", {(3 + 2) * 2, 2000, 600}}}));
  std::vector<std::string> check_ins;
  for (const auto& st : edges) check_ins.push_back(st.check_in_date);
  // Sorted because the contract fixes which stays are edges, not their order. The five are
  // bookings 7, 12, 11, 2 and 10.
  std::sort(check_ins.begin(), check_ins.end());
  EXPECT_EQ(check_ins,
            (std::vector<std::string>{"2029-04-01", "2029-09-01", "2030-02-01", "2030-02-20", "2030-03-30"}));
  ASSERT_FALSE(edges.empty());
  // Every booking shares these figures, so whichever edge stay comes first must carry them.
  EXPECT_EQ(edges[0].num_rooms, 2);
  EXPECT_EQ(edges[0].subtotal, 1000);
  EXPECT_EQ(edges[0].amount_paid, 300);
}

// The totals without a filter and by status are kept apart from the rows on
// some backends; whatever writes or rolls back, they match a real count (a
// date filter that admits every booking).
TEST_P(StorageContract, BookingTotalsStayExactThroughEveryWriteAndRollback) {
  // All bookings share their dates; only property, status and hold deadline vary.
  const auto booking = [&](const std::string& id, const std::string& property, const char* status,
                           std::int64_t hold_until) {
    storage::Booking b;
    b.id = id;
    b.property_id = property;
    b.booking_code = "CODE" + id;
    b.status = status;
    b.check_in_date = "2030-01-01";
    b.check_out_date = "2030-01-02";
    b.room_type_id = property == home_ ? "t-1" : "t-2";
    b.hold_until = hold_until;
    return b;
  };
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", other_, "two"));
    // home_ gets h1 and h2 on hold until 10 and 50, plus a confirmed h3; other_ gets o1 on hold
    // until 10.
    s.bookings().create(booking("h1", home_, "pending_payment", 10));
    s.bookings().create(booking("h2", home_, "pending_payment", 50));
    s.bookings().create(booking("h3", home_, "confirmed", 0));
    s.bookings().create(booking("o1", other_, "pending_payment", 10));
  });
  store_->change([&](Session& s) {
    EXPECT_TRUE(s.bookings().set_status(home_, "h3", "checked_in"));
    // A status move answers whether a row matched, and it answers true even when the status stays
    // the same.
    EXPECT_FALSE(s.bookings().set_status(other_, "h3", "cancelled")) << "another property's booking moves nothing";
    EXPECT_TRUE(s.bookings().set_status(home_, "h2", "pending_payment")) << "a move to the same status";
    // At time 20 the holds ending at 10 lapse in both properties, while h2's hold to 50 is still
    // running.
    EXPECT_EQ(s.bookings().expire_holds(20, 100), 2);  // h1 and o1
  });
  // Every write here must vanish together with any stored totals: a new booking, a cancellation,
  // and expiring h2.
  EXPECT_THROW(store_->change([&](Session& s) {
    s.bookings().create(booking("h4", home_, "confirmed", 0));
    s.bookings().set_status(home_, "h2", "cancelled");
    s.bookings().expire_holds(100, 100);
    throw Error(Error::Kind::Failure, "rolled back");
  }),
               Error);

  struct Case {
    std::string property;
    std::optional<std::string> status;
    std::int64_t total;
  };
  // Expected end state: h1 and o1 expired, h2 pending, h3 checked in. confirmed and cancelled are
  // empty, since h3 moved on and the failed unit left nothing.
  const std::vector<Case> cases{
      {home_, std::nullopt, 3},  {home_, "pending_payment", 1}, {home_, "expired", 1},
      {home_, "checked_in", 1},  {home_, "confirmed", 0},       {home_, "cancelled", 0},
      {other_, std::nullopt, 1}, {other_, "expired", 1},        {other_, "pending_payment", 0},
  };
  store_->read([&](Session& s) {
    for (const auto& c : cases) {
      storage::BookingFilter kept;
      kept.status = c.status;
      // The `from` bound forces a filtered count. Every check-in is 2030-01-01, so it admits all
      // bookings and the two counts must agree.
      auto counted = kept;
      counted.from = "2000-01-01";
      EXPECT_EQ(s.bookings().count(c.property, kept), c.total) << c.property << " " << c.status.value_or("all");
      EXPECT_EQ(s.bookings().count(c.property, counted), c.total) << c.property << " " << c.status.value_or("all");
    }
  });
}

namespace money {

// A pending_payment booking of type t-1 held until 100; callers must create t-1 first.
storage::Booking booking(const std::string& id, const std::string& property, std::int64_t subtotal) {
  storage::Booking b;
  b.id = id;
  b.property_id = property;
  b.booking_code = "C" + id;
  b.status = "pending_payment";
  b.check_in_date = "2030-01-01";
  b.check_out_date = "2030-01-02";
  b.room_type_id = "t-1";
  b.subtotal = subtotal;
  b.hold_until = 100;
  return b;
}

// A full payment of `amount` on booking `b`; only the provider "mpesa_manual" marks it manual.
storage::Payment payment(const std::string& id, const storage::Booking& b, std::int64_t amount, const char* status,
                         const char* provider = "mpesa") {
  storage::Payment p;
  p.id = id;
  p.property_id = b.property_id;
  p.booking_id = b.id;
  p.type = "full";
  p.amount = amount;
  p.provider = provider;
  p.status = status;
  p.is_manual = std::string(provider) == "mpesa_manual";
  return p;
}

}  // namespace money

// amount_paid is written by the domain beside the payment that earns it; the
// backend keeps the two one unit of work: every write and every rollback
// leaves each booking's amount paid its completed payments less completed
// refunds, and so do parallel writers, as readers see it in between.
TEST_P(StorageContract, AmountsPaidAreTheirMoneyAfterEveryWriteAlsoInParallel) {
  // mismatches runs the ledger check in a query; an empty list means every booking's amount paid
  // matched its money.
  const auto b = money::booking("b-1", home_, 10'000);
  const auto mismatches = [&] { return store_->query([](Session& s) { return ledger_mismatches(s); }); };
  // Cash 3000 and the paid prompt 4000 raise the figure, and the completed refund lowers it by
  // 1000. The pending prompt, the requested refund and the refused report change nothing.
  const std::vector<std::pair<const char*, std::function<void(Session&)>>> writes = {
      {"booking",
       [&](Session& s) {
         s.room_types().create(type("t-1", home_, "one"));
         s.bookings().create(b);
       }},
      {"cash",
       [&](Session& s) {
         s.payments().create(money::payment("p-1", b, 3'000, "completed", "cash"));
         s.bookings().add_paid("b-1", 3'000);
       }},
      {"a prompt sent", [&](Session& s) { s.payments().create(money::payment("p-2", b, 4'000, "pending")); }},
      {"the prompt paid",
       [&](Session& s) {
         EXPECT_TRUE(s.payments().settle("p-2", "pending", "completed", std::string("R1"), std::nullopt));
         s.bookings().add_paid("b-1", 4'000);
       }},
      {"a refund asked",
       [&](Session& s) {
         s.refunds().create({"r-1", home_, "p-1", 1'000, "why", "requested", "u", 0});
       }},
      {"the refund paid",
       [&](Session& s) {
         EXPECT_TRUE(s.refunds().settle("r-1", "completed", 5));
         s.bookings().add_paid("b-1", -1'000);
       }},
      {"a report refused",
       [&](Session& s) {
         s.payments().create(money::payment("p-3", b, 500, "pending", "mpesa_manual"));
         EXPECT_TRUE(s.payments().settle("p-3", "pending", "failed", std::nullopt, std::nullopt));
       }},
  };
  // Each write commits alone and is checked straight after, so a mismatch names the step that
  // caused it.
  for (const auto& [name, write] : writes) {
    store_->change(write);
    EXPECT_EQ(mismatches(), std::vector<std::string>{}) << "after " << name;
  }
  // The payment and its amount are both undone, so the figure stays at 3000 + 4000 − 1000 = 6000.
  EXPECT_THROW(store_->change([&](Session& s) {
    s.payments().create(money::payment("p-4", b, 100, "completed", "cash"));
    s.bookings().add_paid("b-1", 100);
    throw Error(Error::Kind::Failure, "rolled back");
  }),
               Error);
  EXPECT_EQ(mismatches(), std::vector<std::string>{}) << "after a rollback";
  EXPECT_EQ(store_->query([&](Session& s) { return s.bookings().find(home_, "b-1"); })->amount_paid, 6'000);

  // Parallel writers on one booking, and readers checking in between.
  constexpr int kWriters = 6, kEach = 20;
  // Readers spin until `done`; `torn` counts each read that saw a booking whose figure disagreed
  // with its payments.
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  // Readers and writers all call the one store_ from their own threads, so the test needs the
  // store to take concurrent change and query calls.
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!done) {
        if (!mismatches().empty()) ++torn;
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is copied because the loop variable moves on. Ids such as "w3-7" differ across writers, so
    // no payment clashes.
    writers.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        store_->change([&](Session& s) {
          s.payments().create(
              money::payment("w" + std::to_string(w) + "-" + std::to_string(i), b, 100, "completed", "cash"));
          s.bookings().add_paid("b-1", 100);
        });
      }
    });
  }
  for (auto& t : writers) t.join();
  // done is set only after every writer has joined, so readers keep checking up to the last
  // commit.
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn, 0) << "a reader saw a payment without its amount, or the other way round";
  EXPECT_EQ(mismatches(), std::vector<std::string>{});
  // Six writers × 20 payments × 100 add 12000 to the 6000, for 18000 in total.
  EXPECT_EQ(store_->query([&](Session& s) { return s.bookings().find(home_, "b-1"); })->amount_paid,
            6'000 + kWriters * kEach * 100);
}

// A hold does not lapse while money is under way: a prompt waiting for its
// result, a manual report waiting for staff, or money paid. A failed one
// holds nothing.
TEST_P(StorageContract, AHoldLapsesOnlyWithNoMoneyUnderWay) {
  struct Case {
    const char* id;
    const char* payment_status;  // none when empty
    const char* provider;
    const char* status_after;
  };
  // An empty payment_status means no payment is made; every booking is held until 100.
  const Case cases[] = {
      {"none", "", "mpesa", "expired"},
      {"prompt-initiated", "initiated", "mpesa", "pending_payment"},
      {"prompt-pending", "pending", "mpesa", "pending_payment"},
      {"report-pending", "pending", "mpesa_manual", "pending_payment"},
      {"paid", "completed", "cash", "pending_payment"},
      {"prompt-failed", "failed", "mpesa", "expired"},
  };
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    for (const auto& c : cases) {
      const auto b = money::booking(c.id, home_, 1'000);
      s.bookings().create(b);
      // Checking the first character tells an empty status from a real one.
      if (*c.payment_status)
        s.payments().create(money::payment(std::string("p-") + c.id, b, 1'000, c.payment_status, c.provider));
    }
    // A hold lapses once the time reaches hold_until. Nothing lapses at 99, and at 100 only "none"
    // and "prompt-failed" do, the two with nothing under way.
    EXPECT_EQ(s.bookings().expire_holds(99, 100), 0) << "before the holds pass";
    EXPECT_EQ(s.bookings().expire_holds(100, 100), 2);
  });
  store_->read([&](Session& s) {
    for (const auto& c : cases) EXPECT_EQ(s.bookings().find(home_, c.id)->status, c.status_after) << c.id;
  });
}

// Prompts waiting for their result, found by booking and by age across
// properties; settled ones and other kinds of payment are not.
TEST_P(StorageContract, WaitingPromptsAreFoundByBookingAndByAge) {
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", other_, "two"));
    auto mine = money::booking("b-1", home_, 1'000);
    auto theirs = money::booking("b-2", other_, 1'000);
    theirs.room_type_id = "t-2";
    s.bookings().create(mine);
    s.bookings().create(theirs);
    // Rows are id, booking, status, provider and creation time. b-1 has old-done (completed, 10),
    // old (pending, 20), report (manual, 20) and new (initiated, 40); other_'s b-2 has theirs
    // (pending, 30).
    const std::tuple<const char*, const storage::Booking*, const char*, const char*, storage::UnixTime> rows[] = {
        {"old-done", &mine, "completed", "mpesa", 10},    {"old", &mine, "pending", "mpesa", 20},
        {"report", &mine, "pending", "mpesa_manual", 20}, {"new", &mine, "initiated", "mpesa", 40},
        {"theirs", &theirs, "pending", "mpesa", 30},
    };
    for (const auto& [id, b, status, provider, at] : rows) {
      auto p = money::payment(id, *b, 500, status, provider);
      p.created_at = at;
      s.payments().create(p);
    }
  });
  store_->read([&](Session& s) {
    // live_prompt answers the newest of a booking's waiting mpesa prompts, initiated or pending.
    // So b-1 gives "new", and once that fails, "old".
    EXPECT_EQ(s.payments().live_prompt("b-1")->id, "new") << "the newest waiting prompt";
    EXPECT_EQ(s.payments().live_prompt("b-2")->id, "theirs");
    // waiting_prompts takes a time and spans properties. At 30 it finds old (20) and theirs (30),
    // so the bound includes its own time. new (40) is too young, report is manual and old-done is
    // settled; at 19 nothing qualifies.
    EXPECT_EQ(ids(s.payments().waiting_prompts(30)), (std::vector<std::string>{"old", "theirs"}));
    EXPECT_EQ(ids(s.payments().waiting_prompts(19)), std::vector<std::string>{});
  });
  store_->change([&](Session& s) {
    EXPECT_TRUE(s.payments().settle("new", "initiated", "failed", std::nullopt, std::nullopt));
    EXPECT_EQ(s.payments().live_prompt("b-1")->id, "old");
  });
}

// A search's total may come from an index of its own; it counts exactly the
// bookings the list finds, letter case, wildcards and quotes as the list
// reads them.
TEST_P(StorageContract, SearchTotalsCountWhatTheListFinds) {
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", other_, "two"));
    int n = 0;
    // Each booking gets the next number n for its id and code, an e-mail built from the first
    // name, and the same phone. So "12345" and "x.test" hit all five home bookings.
    const auto booking = [&](const std::string& property, const char* first, const char* last) {
      storage::Booking b;
      b.id = "b-" + std::to_string(++n);
      b.property_id = property;
      b.booking_code = "CODE" + std::to_string(n);
      b.status = "confirmed";
      b.guest_first_name = first;
      b.guest_last_name = last;
      b.guest_email = std::string(first) + "@x.test";
      b.guest_phone = "0712345678";
      b.check_in_date = "2030-01-01";
      b.check_out_date = "2030-01-02";
      b.room_type_id = property == home_ ? "t-1" : "t-2";
      s.bookings().create(b);
    };
    booking(home_, "Amina", "Otieno");
    booking(home_, "Faith", "Pure_Joy");
    booking(home_, "Joy", "PurexJoy");
    booking(home_, "Tom", "100%");
    booking(home_, "Ann \"Bee\"", "Mu\u00f1oz");
    booking(other_, "Amina", "Otieno");
  });
  // "e_j" matches only "Pure_Joy"; an underscore read as a wildcard would also take "PurexJoy".
  // "no am" finds nothing though "otieno" holds "no" and "Amina" holds "am", so a search is one
  // piece of text, not separate words. "AMINA OTI" matches first and last name joined by a space.
  // "ñoz" finds Muñoz but "ÑOZ" does not, so letter case folds only for ASCII.
  const struct {
    std::string search;
    std::int64_t total;
  } cases[] = {
      {"amina", 1}, {"AMINA OTI", 1}, {"e_j", 1},    {"00%", 1},      {"\"bee\"", 1},  {"no am", 0}, {"am", 1},
      {"12345", 5}, {"code3", 1},     {"x.test", 5}, {"\u00f1oz", 1}, {"\u00d1OZ", 0}, {"xyz", 0},
  };
  store_->read([&](Session& s) {
    for (const auto& c : cases) {
      storage::BookingFilter filter;
      filter.search = c.search;
      EXPECT_EQ(s.bookings().count(home_, filter), c.total) << c.search;
      // Limit 100 exceeds every total here, so the list's length must equal the count.
      EXPECT_EQ(static_cast<std::int64_t>(s.bookings().list(home_, filter, 0, 100).size()), c.total) << c.search;
    }
  });
}

// Enough bookings that deep pages may be read from the list's far end, in
// every list and filter a desk can see past 1,000 rows: a page is the same
// slice of one order wherever it is read from. Creation times repeat
// (several bookings a second), as they do at a busy desk, and so do a stay's
// dates, which the in-house order then settles by booking code.
TEST_P(StorageContract, EveryPageIsASliceOfTheListsOrder) {
  // Since 7 shares no factor with 40, (i * 7) % 40 runs over all forty arrival days, and
  // departures fall 1 to 5 days later.
  constexpr int kBookings = 4000;
  static constexpr const char* kStatuses[] = {"confirmed", "checked_in", "pending_payment", "checked_in", "confirmed"};
  std::vector<storage::Booking> made;
  std::set<std::string> in_room_101;
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.rooms().create(room("r-101", home_, "t-1", "101"));
    s.rooms().create(room("r-102", home_, "t-1", "102"));
    for (int i = 0; i < kBookings; ++i) {
      storage::Booking b;
      b.id = "b-" + std::to_string(i);
      b.property_id = home_;
      // Codes fall as i rises, from "CODE4000" for b-0 down to "CODE1" for b-3999, so code order
      // runs against creation order.
      b.booking_code = "CODE" + std::to_string(kBookings - i);
      b.status = kStatuses[i % 5];
      b.guest_first_name = "Guest";
      b.guest_last_name = i % 7 == 0 ? "Wanjiru" : "Otieno";
      b.guest_email = "g" + std::to_string(i) + "@x.test";
      b.guest_phone = "0700" + std::to_string(i);
      b.check_in_date = day((i * 7) % 40);
      b.check_out_date = day((i * 7) % 40 + 1 + (i * 3) % 5);
      b.room_type_id = "t-1";
      // Three bookings share each second, for example b-0, b-1 and b-2 at 1000, so the -i
      // tie-break in in_list_order decides among them.
      b.created_at = 1000 + i / 3;
      s.bookings().create(b);
      // Every 11th booking goes to room 102 and the rest to 101; in_room_101 records the latter
      // for the expected lists.
      const auto room_id = i % 11 == 0 ? "r-102" : "r-101";
      s.bookings().assign_room(b.id, room_id);
      if (i % 11 != 0) in_room_101.insert(b.id);
      made.push_back(b);
    }
  });
  // Rebuilds each list from the bookings made, in the contract's order, applying the same filters
  // the store is asked for.
  const auto expected = [&](const storage::BookingFilter& f) {
    return in_list_order(made, f.status == "checked_in", [&](const storage::Booking& b) {
      return (!f.status || b.status == *f.status) && (!f.from || b.check_in_date >= *f.from) &&
             (!f.to || b.check_in_date <= *f.to) &&
             (!f.search || b.guest_last_name == "Otieno") &&  // the only search below
             (!f.room_number || in_room_101.contains(b.id));
    });
  };
  // Dates admit arrivals from day(2) to day(37), the search is always "otieno" and the room always
  // "101"; `expected` relies on these fixed values.
  const auto filter = [](std::optional<std::string> status, bool dates, bool search, bool room) {
    storage::BookingFilter f;
    f.status = std::move(status);
    if (dates) {
      f.from = "2030-01-03";
      f.to = "2030-02-07";
    }
    if (search) f.search = "otieno";
    if (room) f.room_number = "101";
    return f;
  };
  // The tightest list (confirmed, with dates, search and room) keeps about 4000 × 2/5 × 36/40 ×
  // 6/7 × 10/11 ≈ 1,120 bookings, still past the 1,000 the assert requires.
  const struct {
    const char* name;
    storage::BookingFilter filter;
  } lists[] = {
      {"all", filter(std::nullopt, false, false, false)},
      {"in house", filter("checked_in", false, false, false)},
      {"confirmed", filter("confirmed", false, false, false)},
      {"dates", filter(std::nullopt, true, false, false)},
      {"search", filter(std::nullopt, false, true, false)},
      {"room", filter(std::nullopt, false, false, true)},
      {"in house, dates", filter("checked_in", true, false, false)},
      {"in house, search", filter("checked_in", false, true, false)},
      {"in house, room", filter("checked_in", false, false, true)},
      {"confirmed, dates, search, room", filter("confirmed", true, true, true)},
  };
  for (const auto& [name, f] : lists) {
    const auto order = expected(f);
    const auto total = static_cast<std::int64_t>(order.size());
    // Past the offset from which a page may be read from the far end.
    ASSERT_GT(total, 1000) << name;
    store_->read([&](Session& s) {
      EXPECT_EQ(s.bookings().count(home_, f), total) << name;
      // Pages come from the start, the middle and offset 1000, then near the end. A short last
      // page follows, then one row with a large limit, then a page past the end that must come
      // back empty.
      for (const auto& [offset, limit] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 20},
                                                                                            {total / 2 - 3, 20},
                                                                                            {1000, 20},
                                                                                            {total - 45, 20},
                                                                                            {total - 7, 20},
                                                                                            {total - 1, 100},
                                                                                            {total, 20}}) {
        // The slice is clamped to the list's end: with a total of 1600, offset 1593 and limit 20
        // give the last 7 ids, and offset 1600 gives none.
        const auto want = std::vector<std::string>(order.begin() + std::min(offset, total),
                                                   order.begin() + std::min(offset + limit, total));
        EXPECT_EQ(ids(s.bookings().list(home_, f, offset, limit)), want)
            << name << " offset " << offset << " of " << total;
      }
    });
  }
}

// Whichever rows a read starts from (the list in its order, a room's
// bookings, a search's matches, a booking code's one booking), it answers
// what the whole list filtered row by row gives. Enough bookings that a
// common search, alone or beside another filter, reads the list in its order
// and a rare one starts from its matches.
TEST_P(StorageContract, EveryFilterFindsWhatTheWholeListFiltered) {
  constexpr int kBookings = 4600;
  static constexpr const char* kStatuses[] = {"confirmed", "checked_in", "pending_payment", "checked_in", "cancelled"};
  static constexpr const char* kFirst[] = {"Amina", "Brian", "Chebet", "David", "Esther", "Faith", "George", "Halima"};
  // Thirty-one characters: the capital letters without I, L and O, then the digits 2 to 9.
  static constexpr std::string_view kLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  // Writes n as eight base-31 digits, lowest first: code_of(0) is "AAAAAAAA", code_of(1) is
  // "BAAAAAAA" and code_of(31) is "ABAAAAAA". 7919 × i + 13 stays far below 31^8, so each i gets
  // its own code.
  const auto code_of = [](int n) {
    std::string code;
    for (int c = 0; c < 8; ++c, n /= static_cast<int>(kLetters.size())) code += kLetters[n % kLetters.size()];
    return code;
  };
  std::vector<storage::Booking> made;
  std::map<std::string, std::vector<std::string>> rooms_of;  // booking id -> room numbers
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", other_, "two"));
    for (const char* number : {"101", "12B", "7"}) {
      storage::Room room;
      room.id = std::string("r-") + number;
      room.property_id = home_;
      room.room_type_id = "t-1";
      room.room_number = number;
      room.status = "active";
      s.rooms().create(room);
    }
    for (int i = 0; i < kBookings; ++i) {
      storage::Booking b;
      b.id = "b-" + std::to_string(i);
      // Every 23rd booking goes to other_; `expected` drops them because every query names home_.
      b.property_id = i % 23 == 0 ? other_ : home_;
      b.booking_code = code_of(7919 * i + 13);
      b.status = kStatuses[i % 5];
      b.guest_first_name = kFirst[i % 8];
      // Bookings at multiples of 97 are "Rare", giving the search a rare start; all the rest share
      // "Otieno".
      b.guest_last_name = i % 97 == 0 ? "Rare" : "Otieno";
      b.guest_email = "guest" + std::to_string(i) + "@x.test";
      b.guest_phone = "07" + std::to_string(10000000 + i);
      b.check_in_date = day((i * 7) % 60);
      b.check_out_date = day((i * 7) % 60 + 1 + i % 4);
      b.room_type_id = b.property_id == home_ ? "t-1" : "t-2";
      b.created_at = 1000 + i / 3;
      // b-40's e-mail carries b-41's code, so searching that code matches b-41 by its code and
      // b-40 by its e-mail.
      if (i == 40) b.guest_email = code_of(7919 * 41 + 13) + "@x.test";  // holds another booking's code
      s.bookings().create(b);
      made.push_back(b);
      // Every 11th home booking gets a room, cycling through 101, 12B and 7 by i % 3; rooms_of
      // records the numbers for `expected`.
      if (b.property_id == home_ && i % 11 == 0) {
        const char* number = i % 3 == 0 ? "101" : (i % 3 == 1 ? "12B" : "7");
        s.bookings().assign_room(b.id, std::string("r-") + number);
        rooms_of[b.id].push_back(number);
      }
    }
  });
  // Folds ASCII letters byte by byte, the same case rule the search test establishes.
  const auto lower = [](std::string t) {
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const auto expected = [&](const storage::BookingFilter& f) {
    return in_list_order(made, f.status == "checked_in", [&](const storage::Booking& b) {
      if (b.property_id != home_) return false;
      if (f.status && b.status != *f.status) return false;
      if (f.from && b.check_in_date < *f.from) return false;
      if (f.to && b.check_in_date > *f.to) return false;
      if (f.search) {
        const auto s = lower(*f.search);
        // When the filter carries a code, the booking with exactly that code matches even if the
        // padded search text appears in no field.
        bool found = f.code && b.booking_code == *f.code;
        for (const auto& field :
             {b.guest_first_name + " " + b.guest_last_name, b.guest_email, b.guest_phone, b.booking_code}) {
          found = found || lower(field).find(s) != std::string::npos;
        }
        if (!found) return false;
      }
      if (!f.room_number) return true;
      const auto& numbers = rooms_of[b.id];
      // Room numbers match regardless of letter case, so "12b" finds the bookings in 12B.
      return std::any_of(numbers.begin(), numbers.end(),
                         [&](const auto& n) { return lower(n) == lower(*f.room_number); });
    });
  };
  const auto filter = [](std::optional<std::string> status, std::optional<std::string> from,
                         std::optional<std::string> to, std::optional<std::string> search,
                         std::optional<std::string> room, std::optional<std::string> code = std::nullopt) {
    storage::BookingFilter f;
    f.status = std::move(status);
    f.from = std::move(from);
    f.to = std::move(to);
    f.search = std::move(search);
    f.room_number = std::move(room);
    f.code = std::move(code);
    return f;
  };
  const auto code = code_of(7919 * 41 + 13);
  const auto none = std::nullopt;
  // Searching the code itself finds b-40 and b-41. Wrapped in blanks, only b-41's exact code match
  // remains. The cancelled case finds nothing, since b-41 is checked in (41 % 5 = 1).
  const storage::BookingFilter cases[] = {
      filter(none, none, none, "x.test", none),                        // every booking
      filter(none, none, none, "halima", none),                        // an eighth
      filter(none, none, none, "rare", none),                          // a few
      filter("confirmed", none, none, "x.test", none),                 // common, beside a status
      filter("confirmed", none, none, "halima", none),                 // rarer, beside a status
      filter(none, day(10), day(39), "amina", none),                   // beside a month
      filter("checked_in", none, none, "rare", none),                  // in house, by departure
      filter(none, none, none, lower(code), none, code),               // a code, found twice
      filter(none, none, none, "  " + lower(code) + " ", none, code),  // blanks: the code alone
      filter("cancelled", none, none, " " + code, none, code),         // the code's booking is not cancelled
      filter("checked_in", none, none, none, "101"),                   // a room
      filter("checked_in", none, none, none, "12b"),                   // any letter case
      filter(none, day(5), day(30), none, "7"),                        // a room and dates
      filter("checked_in", none, none, "halima", "101"),               // a room and a search
      filter(none, none, none, none, "999"),                           // no such room
      filter(none, none, none, "ab", none),                            // too short for the index
  };
  for (const auto& f : cases) {
    const auto order = expected(f);
    const auto total = static_cast<std::int64_t>(order.size());
    const auto name = f.status.value_or("-") + " " + f.from.value_or("-") + " " + f.search.value_or("-") + " " +
                      f.room_number.value_or("-");
    store_->read([&](Session& s) {
      EXPECT_EQ(s.bookings().count(home_, f), total) << name;
      // Pages come from the start, the middle and the last few rows; max keeps the last offset at
      // zero when fewer than five rows match, as for room "999".
      for (const auto& [offset, limit] : std::vector<std::pair<std::int64_t, std::int64_t>>{
               {0, 20}, {total / 2, 20}, {std::max<std::int64_t>(total - 5, 0), 100}}) {
        const auto want = std::vector<std::string>(order.begin() + std::min(offset, total),
                                                   order.begin() + std::min(offset + limit, total));
        EXPECT_EQ(ids(s.bookings().list(home_, f, offset, limit)), want) << name << " offset " << offset;
      }
    });
  }
  // The cases above reach every start: rare and common searches, a code, rooms.
  EXPECT_EQ(expected(cases[7]).size(), 2u);
  // The code wrapped in blanks finds one booking, and the common search beside a status keeps more
  // than 800.
  EXPECT_EQ(expected(cases[8]).size(), 1u);
  EXPECT_GT(expected(cases[3]).size(), 800u);
}

// The report sums may be kept apart from the rows; whatever writes or rolls
// back, they match the stays summed one by one.
TEST_P(StorageContract, ReportSumsStayExactThroughEveryWriteAndRollback) {
  // Only these three statuses count toward the sums.
  const std::vector<std::string> counted{"confirmed", "checked_in", "checked_out"};
  std::vector<std::string> ids_made;
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", home_, "two"));
    s.room_types().create(type("t-3", other_, "three"));
    static constexpr const char* kStatuses[] = {"confirmed", "checked_in", "pending_payment", "checked_out",
                                                "cancelled"};
    // Every 7th booking belongs to other_. Home ones alternate t-1 (odd i) and t-2 (even i), with
    // one to three rooms, subtotal 1000 + i and i × 7 paid.
    for (int i = 0; i < 60; ++i) {
      storage::Booking b;
      b.id = "b-" + std::to_string(i);
      b.property_id = i % 7 == 0 ? other_ : home_;
      b.booking_code = "CODE" + std::to_string(i);
      b.status = kStatuses[i % 5];
      // Arrivals run from day(50), 2030-02-20, to day(99), 2030-04-10. (i * 5) % 9 nights is zero
      // when i is a multiple of 9, giving stays of no night.
      b.check_in_date = day(50 + (i * 11) % 50);
      b.check_out_date = day(50 + (i * 11) % 50 + (i * 5) % 9);  // some of no night
      b.room_type_id = b.property_id == other_ ? "t-3" : (i % 2 ? "t-1" : "t-2");
      b.num_rooms = 1 + i % 3;
      b.subtotal = 1000 + i;
      b.amount_paid = i * 7;
      s.bookings().create(b);
      ids_made.push_back(b.id);
    }
  });
  store_->change([&](Session& s) {
    // b-2 leaves pending_payment and starts counting, b-1 stays counted and b-3 stops counting;
    // two amounts paid also change. Any kept sums must follow all of this.
    s.bookings().set_status(home_, "b-2", "confirmed");
    s.bookings().set_status(home_, "b-1", "checked_out");
    s.bookings().set_status(home_, "b-3", "cancelled");
    s.bookings().add_paid("b-5", 250);
    s.bookings().add_paid("b-6", -6);
  });
  // The rolled-back cancellation and payment must leave the sums as they were.
  EXPECT_THROW(store_->change([&](Session& s) {
    s.bookings().set_status(home_, "b-10", "cancelled");
    s.bookings().add_paid("b-11", 999);
    throw Error(Error::Kind::Failure, "rolled back");
  }),
               Error);
  using Sums = std::map<std::string, std::tuple<std::int64_t, std::int64_t, std::int64_t>>;
  // A month, a week, and a year that holds every stay.
  for (const auto& [from, until] : {std::pair{"2030-03-01", "2030-04-01"}, std::pair{"2030-02-20", "2030-02-27"},
                                    std::pair{"2030-01-01", "2031-01-01"}}) {
    store_->read([&](Session& s) {
      Sums want;
      // The expected sums apply the contract by hand, and other_'s bookings drop out because
      // find(home_, ...) returns nothing for them. For example, b-1 is checked out, of type t-1,
      // arrives day(61) = 2030-03-03 and leaves 5 nights later with 2 rooms, adding 10 room nights
      // to t-1 in March.
      for (const auto& id : ids_made) {
        const auto b = s.bookings().find(home_, id);
        if (!b || std::find(counted.begin(), counted.end(), b->status) == counted.end()) continue;
        if (b->check_in_date < from || b->check_out_date > until || b->check_out_date <= b->check_in_date) continue;
        auto& [room_nights, subtotal, paid] = want[b->room_type_id];
        room_nights += nights(b->check_in_date, b->check_out_date) * b->num_rooms;
        subtotal += b->subtotal;
        paid += b->amount_paid;
      }
      Sums got;
      for (const auto& t : s.reports().inner_totals(home_, counted, from, until)) {
        got[t.room_type_id] = {t.room_nights, t.subtotal, t.amount_paid};
      }
      EXPECT_EQ(got, want) << from << " to " << until;
    });
  }
}

// Lapsed holds go in batches, the oldest first, or just those on one room
// type's nights; a hold still running, or one already paid, stays.
TEST_P(StorageContract, HoldsExpireInBatchesOrByRoomTypeAndNights) {
  store_->change([&](Session& s) {
    s.room_types().create(type("t-1", home_, "one"));
    s.room_types().create(type("t-2", home_, "two"));
    // Every hold is pending_payment in home_; they differ in type, nights and deadline.
    const auto hold = [&](const char* id, const char* type_id, const char* in, const char* out, std::int64_t until) {
      storage::Booking b;
      b.id = id;
      b.property_id = home_;
      b.booking_code = std::string("CODE") + id;
      b.status = "pending_payment";
      b.check_in_date = in;
      b.check_out_date = out;
      b.room_type_id = type_id;
      b.hold_until = until;
      s.bookings().create(b);
    };
    hold("a", "t-1", "2030-01-01", "2030-01-03", 30);
    hold("b", "t-1", "2030-01-02", "2030-01-04", 10);
    hold("c", "t-2", "2030-01-02", "2030-01-04", 20);
    hold("d", "t-1", "2030-01-04", "2030-01-05", 15);   // leaves before the nights asked
    hold("e", "t-1", "2030-01-02", "2030-01-03", 500);  // still held
  });
  // One letter per booking a to e: 'e' for expired and 'p' for pending_payment.
  const auto statuses = [&] {
    return store_->query([&](Session& s) {
      std::string out;
      for (const char* id : {"a", "b", "c", "d", "e"}) out += s.bookings().find(home_, id)->status.substr(0, 1);
      return out;
    });
  };
  store_->change([&](Session& s) {
    // At time 100, with t-1's nights from 01-02 to 01-04, a (nights 01-01 and 01-02) and b overlap
    // and lapse. c is another type, d arrives on 01-04 and so has no night in range, and e holds
    // until 500.
    EXPECT_EQ(s.bookings().expire_holds_overlapping(home_, "t-1", "2030-01-02", "2030-01-04", 100), 2);
  });
  EXPECT_EQ(statuses(), "eeppp");
  // A batch of one takes the earliest lapse, d (15) before c (20).
  store_->change([&](Session& s) { EXPECT_EQ(s.bookings().expire_holds(100, 1), 1); });
  EXPECT_EQ(statuses(), "eepep") << "the hold that lapsed first";
  store_->change([&](Session& s) { EXPECT_EQ(s.bookings().expire_holds(100, 100), 1); });
  EXPECT_EQ(statuses(), "eeeep");
}

// The name generator labels each instance by its backend name, so test names end in "/sqlite".
INSTANTIATE_TEST_SUITE_P(Backends, StorageContract, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimhale::testing
