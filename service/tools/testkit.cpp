// Seeds a data folder through the storage layer, for the end-to-end suite:
//   brimhale-testkit invite --data-dir D --email E --first-name F --last-name L --role admin|staff --property UUID
//   brimhale-testkit user   --data-dir D --email E --password P --role R [--property UUID]
//   brimhale-testkit booking --data-dir D --property UUID --room-type UUID --check-in DATE --check-out DATE
//                    [--status S] [--paid AMOUNT] [--first-name F] [--last-name L] [--email E] [--phone P]
//   brimhale-testkit manual-payment --data-dir D --booking-code C --phone P --receipt R --amount A
//   brimhale-testkit unmatched-payment --data-dir D --receipt R --amount A --phone P [--property UUID]
//                    [--bill-ref X]
//   brimhale-testkit bench-bookings --data-dir D --count N
// Safe while the service runs on the same folder.
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "auth/accounts.hpp"
#include "bookings/domain.hpp"
#include "bookings/status.hpp"
#include "common/calendar_days.hpp"
#include "common/clock.hpp"
#include "common/crypto.hpp"
#include "config/settings.hpp"
#include "invites/invitations.hpp"
#include "mpesa/messages.hpp"
#include "mpesa/phone.hpp"
#include "payments/domain.hpp"
#include "storage/errors.hpp"
#include "storage/factory.hpp"

namespace {

using namespace brimhale;

// Exit code 2 marks misuse; main returns 1 for failures during seeding.
int usage() {
  std::fprintf(stderr,
               "usage: brimhale-testkit invite --data-dir D --email E --first-name F --last-name L "
               "--role admin|staff --property UUID\n"
               "       brimhale-testkit user --data-dir D --email E --password P --role R [--property UUID]\n"
               "       brimhale-testkit booking --data-dir D --property UUID --room-type UUID --check-in DATE "
               "--check-out DATE [--status S] [--paid AMOUNT] [--first-name F] [--last-name L] [--email E] "
               "[--phone P]\n"
               "       brimhale-testkit manual-payment --data-dir D --booking-code C --phone P --receipt R --amount A\n"
               "       brimhale-testkit unmatched-payment --data-dir D --receipt R --amount A --phone P "
               "[--property UUID] [--bill-ref X]\n"
               "       brimhale-testkit bench-bookings --data-dir D --count N\n");
  return 2;
}

using Options = std::map<std::string, std::string>;

// An empty value counts as missing. count is checked first, so a missing key is never inserted by
// operator[].
std::string or_default(Options& opt, const char* name, const char* fallback) {
  return opt.count(name) && !opt[name].empty() ? opt[name] : fallback;
}

std::int64_t amount_of(const std::string& text) {
  // The text is wrapped as a JSON string for the payment-message parser; when that yields no
  // value, the error names the text.
  const auto v = mpesa::amount_in_hundredths(nlohmann::json(text));
  if (!v) throw std::runtime_error("not an amount: " + text);
  return *v;
}

// Refusals become exceptions, which leave the storage callback and are reported by main with exit
// code 1.
void fail_on(const domain::Refusal& r) {
  throw std::runtime_error(r.message);
}

// A walk-in on the given dates, then moved to the wanted status as it stands
// (seeding may skip the table's steps); prints its id and code.
int seed_booking(storage::Storage& storage, Options& opt, std::int64_t hold) {
  // `hold` comes from the settings' payment_hold and is handed to create_walk_in.
  const auto& clock = common::system_clock();
  bookings::WalkIn in;
  in.property_id = opt["--property"];
  in.room_type_id = opt["--room-type"];
  in.check_in_date = opt["--check-in"];
  in.check_out_date = opt["--check-out"];
  in.guest_first_name = or_default(opt, "--first-name", "Test");
  in.guest_last_name = or_default(opt, "--last-name", "Guest");
  in.guest_email = or_default(opt, "--email", "guest@brimhale.test");
  in.guest_phone = or_default(opt, "--phone", "0712345678");
  // The walk-in itself records no payment; --paid is recorded separately as a cash deposit.
  in.payment_collected = "none";
  const auto status = or_default(opt, "--status", "pending_payment");
  // The status is checked before any write, so a bad value leaves storage untouched.
  if (!bookings::is_status(status)) throw std::runtime_error("not a status: " + status);
  // Creation, the optional payment and the status change all run in one change call on one
  // session.
  const auto booking = storage.change([&](storage::Session& s) {
    // A refusal here, such as no free rooms, is thrown by fail_on and ends the command with exit
    // code 1.
    auto created = bookings::create_walk_in(s, in, clock.now(), hold);
    if (!created) fail_on(created.refusal());
    if (opt.count("--paid")) {
      auto paid =
          payments::record_cash(s, in.property_id, created->id, amount_of(opt["--paid"]), "deposit", clock.now());
      if (!paid) fail_on(paid.refusal());
    }
    // Runs after record_cash, so the payment is recorded against the booking in its created
    // status.
    s.bookings().set_status(in.property_id, created->id, status);
    return *created;
  });
  // Prints "id code", the format the front-desk test splits.
  std::printf("%s %s\n", booking.id.c_str(), booking.booking_code.c_str());
  return 0;
}

int seed_manual_payment(storage::Storage& storage, Options& opt) {
  // An invalid phone throws the refusal text before storage is opened for writing.
  const auto phone = mpesa::normalise_phone(opt["--phone"]);
  if (!phone) throw std::runtime_error(mpesa::phone_refusal("--phone"));
  const auto payment = storage.change([&](storage::Session& s) {
    // The fields are booking code, normalised phone, receipt and amount, in that order.
    auto p = payments::report_manual(s, {opt["--booking-code"], *phone, opt["--receipt"], amount_of(opt["--amount"])},
                                     common::system_clock().now());
    if (!p) fail_on(p.refusal());
    return *p;
  });
  std::printf("%s\n", payment.id.c_str());
  return 0;
}

int seed_unmatched_payment(storage::Storage& storage, Options& opt) {
  storage::UnmatchedPayment u;
  u.id = common::random_uuid();
  // With no --property, or an empty one, the property is left at its default.
  if (opt.count("--property") && !opt["--property"].empty()) u.property_id = opt["--property"];
  u.amount = amount_of(opt["--amount"]);
  // Stored as given, unlike the manual payment's phone, which is normalised.
  u.phone_number = opt["--phone"];
  u.mpesa_receipt_number = opt["--receipt"];
  u.bill_reference = or_default(opt, "--bill-ref", "");
  u.created_at = common::system_clock().now();
  // Written directly; only the amount is checked.
  storage.change([&](storage::Session& s) { s.unmatched_payments().create(u); });
  std::printf("%s\n", u.id.c_str());
  return 0;
}

// For the benchmarks: N bookings on each property over two years, written
// straight to storage (no availability check), spread over five room types,
// the seven statuses and a few hundred guest names; each of the 20 rooms of
// a type ("101".."120" for the first) is given to the checked-in bookings of
// its type in turn. Prints a guest's name, then each property's id with the
// code of one of its bookings.
int seed_bench_bookings(storage::Storage& storage, Options& opt) {
  // stoll throws on text that is not a number, and main reports it. With a count of 0 or less, no
  // bookings are made and no codes are printed.
  const auto count = std::stoll(opt["--count"]);
  static constexpr const char* kFirst[] = {"Amina",  "Brian",  "Chebet", "David", "Esther", "Faith",  "George",
                                           "Halima", "Ian",    "Joy",    "Kamau", "Lilian", "Moses",  "Njeri",
                                           "Omondi", "Purity", "Rashid", "Sarah", "Tom",    "Wanjiru"};
  static constexpr const char* kLast[] = {"Otieno",  "Mwangi",   "Kariuki", "Achieng", "Kiprop", "Wambui",   "Mutua",
                                          "Njoroge", "Odhiambo", "Chege",   "Kamau",   "Wekesa", "Nyambura", "Onyango",
                                          "Barasa",  "Maina",    "Rotich",  "Atieno",  "Ndungu", "Kilonzo"};
  static constexpr const char* kStatuses[] = {"confirmed", "checked_out",     "checked_out", "checked_in",
                                              "cancelled", "pending_payment", "no_show",     "expired"};
  // 31 symbols, used as the digits of booking codes.
  static constexpr std::string_view kCodeLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  const auto start_day = *common::day_number("2029-01-01");
  const auto now = common::system_clock().now();
  // `serial` keeps counting across properties, so codes, e-mails and phones do not repeat between
  // them.
  std::int64_t serial = 0;
  std::vector<std::pair<std::string, std::string>> codes;
  storage.change([&](storage::Session& s) {
    // Each property gets five new room types of 20 rooms each.
    for (const auto& property : s.properties().list()) {
      std::vector<std::string> types;
      std::vector<std::vector<std::string>> rooms;
      for (int t = 0; t < 5; ++t) {
        storage::RoomType type;
        type.id = common::random_uuid();
        type.property_id = property.id;
        type.slug = "bench-" + std::to_string(t);
        type.name = "Bench Room " + std::to_string(t);
        type.total_units = 20;
        type.base_price = 8500'00;
        s.room_types().create(type);
        types.push_back(type.id);
        auto& of_type = rooms.emplace_back();
        for (int r = 1; r <= 20; ++r) {
          storage::Room room;
          room.id = common::random_uuid();
          room.property_id = property.id;
          room.room_type_id = type.id;
          // Example: type 0 gets rooms 101–120, and type 4 gets 501–520.
          room.room_number = std::to_string((t + 1) * 100 + r);
          room.status = "active";
          s.rooms().create(room);
          of_type.push_back(room.id);
        }
      }
      for (std::int64_t i = 0; i < count; ++i, ++serial) {
        storage::Booking b;
        b.id = common::random_uuid();
        b.property_id = property.id;
        auto n = serial;
        // Eight base-31 digits of `serial`, least significant first. Serial 0 → "AAAAAAAA"; serial
        // 32 = 1*31 + 1 → "BBAAAAAA".
        for (int c = 0; c < 8; ++c, n /= kCodeLetters.size()) b.booking_code += kCodeLetters[n % kCodeLetters.size()];
        // Eight entries with checked_out twice, so checked_out gets a quarter of the bookings.
        b.status = kStatuses[serial % std::size(kStatuses)];
        b.guest_first_name = kFirst[serial % std::size(kFirst)];
        // The last name changes every 20 serials, giving 400 distinct name pairs.
        b.guest_last_name = kLast[(serial / std::size(kFirst)) % std::size(kLast)];
        b.guest_email = "guest" + std::to_string(serial) + "@example.com";
        // 10000000 + serial % 90000000 always has eight digits, so every phone has ten.
        b.guest_phone = "07" + std::to_string(10000000 + serial % 90000000);
        // Check-ins spread evenly over 730 days from 2029-01-01; i = count/2 lands near day 365.
        const auto in = start_day + (i * 730) / count;
        // Stays run from 1 to 6 nights.
        const auto nights = 1 + serial % 6;
        b.check_in_date = common::date_of(in);
        b.check_out_date = common::date_of(in + nights);
        b.room_type_id = types[serial % types.size()];
        b.num_rooms = 1 + serial % 2;
        // 8500'00 per room-night. Example: 3 nights × 2 rooms gives 5100000.
        b.subtotal = nights * b.num_rooms * 8500'00;
        b.deposit = b.subtotal / 2;
        // Every third booking is paid in full; the rest have paid the deposit.
        b.amount_paid = serial % 3 == 0 ? b.subtotal : b.deposit;
        // created_at values are a minute apart, the last one a minute before now.
        b.created_at = now - (count - i) * 60;
        b.hold_until = b.created_at + 86400;
        s.bookings().create(b);
        if (b.status == "checked_in") {
          // Uses the same serial % 5 as the room type above. serial / 5 moves the room on, so
          // successive checked-in bookings of a type take rooms in turn.
          const auto& of_type = rooms[serial % types.size()];
          s.bookings().assign_room(b.id, of_type[(serial / types.size()) % of_type.size()]);
        }
        // One code per property, taken from its middle booking.
        if (i == count / 2) codes.emplace_back(property.id, b.booking_code);
      }
    }
  });
  // A first name the seeded guests carry, for the benchmarks to search by.
  std::printf("%s\n", kFirst[7]);
  for (const auto& [property, code] : codes) std::printf("%s %s\n", property.c_str(), code.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::map<std::string, std::string> opt;
  // Options are read in flag/value pairs; a repeated flag keeps its last value.
  for (int i = 2; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
  // An odd number of option words means a flag without a value; the loop above has already skipped
  // it.
  if ((argc - 2) % 2 != 0) return usage();
  // An empty value counts as missing, as in or_default.
  const auto need = [&](const char* name) { return opt.count(name) && !opt[name].empty(); };
  const auto needs = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (!need(n)) return false;
    }
    return true;
  };
  // Only invite and user require --email and --role; the seeding commands do not.
  const bool seeds_money = command == "booking" || command == "manual-payment" || command == "unmatched-payment" ||
                           command == "bench-bookings";
  if (!need("--data-dir") || (!seeds_money && (!need("--email") || !need("--role")))) return usage();

  // Built for every command, though only invite and user read it.
  auth::NewUser user{opt["--email"], opt["--first-name"], opt["--last-name"], opt["--role"], std::nullopt};
  if (need("--property")) user.property_id = opt["--property"];

  try {
    common::init_crypto();
    // When the environment yields no settings, the defaults are used; the data folder always comes
    // from --data-dir.
    const auto settings = config::load_settings(config::process_environment());
    auto backend = settings.settings ? *settings.settings : config::Settings{};
    backend.data_dir = opt["--data-dir"];
    const auto opened = storage::open_storage(backend);
    auto& storage = *opened;
    if (command == "booking") {
      if (!needs({"--property", "--room-type", "--check-in", "--check-out"})) return usage();
      return seed_booking(storage, opt, backend.payment_hold);
    }
    if (command == "bench-bookings") {
      if (!need("--count")) return usage();
      return seed_bench_bookings(storage, opt);
    }
    if (command == "manual-payment") {
      if (!needs({"--booking-code", "--phone", "--receipt", "--amount"})) return usage();
      return seed_manual_payment(storage, opt);
    }
    if (command == "unmatched-payment") {
      if (!needs({"--receipt", "--amount", "--phone"})) return usage();
      return seed_unmatched_payment(storage, opt);
    }
    if (command == "invite") {
      // An invitation needs names, a property, and the role admin or staff.
      if (!need("--first-name") || !need("--last-name") || !user.property_id ||
          (user.role != "admin" && user.role != "staff")) {
        return usage();
      }
      // The lifetime falls back to the default settings, as the backend does.
      const auto ttl = settings.settings ? settings.settings->invite_ttl : config::Settings{}.invite_ttl;
      const auto created = invites::create_invitation(storage, user, ttl, common::system_clock().now());
      std::printf("%s\n", created.token.c_str());
      return 0;
    }
    if (command == "user") {
      if (!need("--password")) return usage();
      if (user.first_name.empty()) user.first_name = "Test";
      if (user.last_name.empty()) user.last_name = "User";
      // Minimal hashing is used only when the settings ask for "minimal"; without settings, the
      // cost is interactive.
      const bool minimal = settings.settings && settings.settings->password_hash_cost == "minimal";
      const auth::PasswordHasher hasher(minimal ? auth::PasswordHasher::Cost::Minimal
                                                : auth::PasswordHasher::Cost::Interactive);
      const auto created = auth::create_active_user(storage, hasher, user, opt["--password"]);
      std::printf("%s\n", created.id.c_str());
      return 0;
    }
    return usage();
  } catch (const storage::Error& e) {
    // Conflicts print a fixed message instead of the storage text.
    std::fprintf(stderr, "brimhale-testkit: %s\n",
                 e.kind() == storage::Error::Kind::Conflict ? "that e-mail (or property) is not accepted" : e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimhale-testkit: %s\n", e.what());
    return 1;
  }
}
