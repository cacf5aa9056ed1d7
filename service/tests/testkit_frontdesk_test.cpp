// brimhale-testkit seeds bookings on given dates, manual payments and
// unmatched payments into a running service's data folder.
#include <cstdio>

#include "frontdesk_fixture.hpp"

namespace brimhale::testing {
namespace {

// Runs the testkit binary as a shell command against this fixture's data folder.
class TestkitSeeding : public FrontDeskTest {
 protected:
  std::string run(const std::string& args, int& status) {
    // 2>&1 sends the tool's error messages into `out`, so failed assertions can show them.
    const auto command = std::string(TESTKIT_PATH) + " " + args + " --data-dir " + dir_->path().string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[256];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
    // pclose gives the wait status, which is 0 only on a zero exit; -1 marks a failed popen.
    status = pipe ? ::pclose(pipe) : -1;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(TestkitSeeding, BookingsManualAndUnmatchedPaymentsShowThroughTheApi) {
  const auto type = make_type(larkspur_admin_, "garden", 3, 5000);
  int status = -1;
  const auto out = run(std::string("booking --property ") + kLarkspur + " --room-type " + type +
                           " --check-in 2030-03-01 --check-out 2030-03-04 --status checked_in --paid 1000"
                           " --first-name Zawadi --last-name Njeri",
                       status);
  ASSERT_EQ(status, 0) << out;
  // The booking command prints "id code" on one line, split here at the first space.
  const auto id = out.substr(0, out.find(' '));
  const auto code = out.substr(out.find(' ') + 1);
  const auto b = booking(larkspur_admin_, id);
  EXPECT_EQ(b["bookingCode"], code);
  EXPECT_EQ(b["status"], "checked_in");
  EXPECT_EQ(b["checkInDate"], "2030-03-01");
  EXPECT_EQ(b["amountPaid"], 1000);
  EXPECT_EQ(b["guestFirstName"], "Zawadi");

  const auto manual =
      run("manual-payment --booking-code " + code + " --phone 0712345678 --receipt SEEDED0001 --amount 500", status);
  ASSERT_EQ(status, 0) << manual;
  // A seeded manual payment shows as pending, and its printed id is the one the API lists.
  const auto pending = get("/api/v1/admin/payments?isManual=true&status=pending", larkspur_admin_).body["data"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]["id"], manual);

  const auto unmatched = run(std::string("unmatched-payment --receipt SEEDED0002 --amount 750.50 --phone 254711000000"
                                         " --property ") +
                                 kLarkspur,
                             status);
  ASSERT_EQ(status, 0) << unmatched;
  const auto list = get("/api/v1/admin/payments/unmatched", larkspur_admin_).body["data"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0]["amount"].get<double>(), 750.5);
  // The unmatched payment was given Larkspur's property, so the other property's admin sees none.
  EXPECT_TRUE(get("/api/v1/admin/payments/unmatched", willowmere_admin_).body["data"].empty());

  // Seeding honours availability like a desk would.
  run(std::string("booking --property ") + kLarkspur + " --room-type " + type +
          " --check-in 2030-03-01 --check-out 2030-03-02",
      status);
  // Together with the three-night booking above, these bookings take the rooms for the night of
  // 2030-03-01.
  run(std::string("booking --property ") + kLarkspur + " --room-type " + type +
          " --check-in 2030-03-01 --check-out 2030-03-02",
      status);
  EXPECT_EQ(status, 0);
  const auto full = run(std::string("booking --property ") + kLarkspur + " --room-type " + type +
                            " --check-in 2030-03-01 --check-out 2030-03-02",
                        status);
  EXPECT_NE(status, 0);
  // The refusal reaches `full` through the 2>&1 redirect.
  EXPECT_NE(full.find("no rooms free"), std::string::npos) << full;
}

}  // namespace
}  // namespace brimhale::testing
