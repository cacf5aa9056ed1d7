// Seeds a data folder through the storage layer, for the end-to-end suite:
//   brimhale-testkit invite --data-dir D --email E --first-name F --last-name L --role admin|staff --property UUID
//   brimhale-testkit user   --data-dir D --email E --password P --role R [--property UUID]
// Safe while the service runs on the same folder.
#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include "auth/accounts.hpp"
#include "common/clock.hpp"
#include "common/crypto.hpp"
#include "config/settings.hpp"
#include "invites/invitations.hpp"
#include "storage/errors.hpp"
#include "storage/factory.hpp"

namespace {

using namespace brimhale;

int usage() {
  std::fprintf(stderr,
               "usage: brimhale-testkit invite --data-dir D --email E --first-name F --last-name L "
               "--role admin|staff --property UUID\n"
               "       brimhale-testkit user --data-dir D --email E --password P --role R [--property UUID]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::map<std::string, std::string> opt;
  for (int i = 2; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
  if ((argc - 2) % 2 != 0) return usage();
  const auto need = [&](const char* name) { return opt.count(name) && !opt[name].empty(); };
  if (!need("--data-dir") || !need("--email") || !need("--role")) return usage();

  auth::NewUser user{opt["--email"], opt["--first-name"], opt["--last-name"], opt["--role"], std::nullopt};
  if (need("--property")) user.property_id = opt["--property"];

  try {
    common::init_crypto();
    const auto settings = config::load_settings(config::process_environment());
    auto backend = settings.settings ? *settings.settings : config::Settings{};
    backend.data_dir = opt["--data-dir"];
    const auto opened = storage::open_storage(backend);
    auto& storage = *opened;
    if (command == "invite") {
      if (!need("--first-name") || !need("--last-name") || !user.property_id ||
          (user.role != "admin" && user.role != "staff")) {
        return usage();
      }
      const auto ttl = settings.settings ? settings.settings->invite_ttl : config::Settings{}.invite_ttl;
      const auto created = invites::create_invitation(storage, user, ttl, common::system_clock().now());
      std::printf("%s\n", created.token.c_str());
      return 0;
    }
    if (command == "user") {
      if (!need("--password")) return usage();
      if (user.first_name.empty()) user.first_name = "Test";
      if (user.last_name.empty()) user.last_name = "User";
      const bool minimal = settings.settings && settings.settings->password_hash_cost == "minimal";
      const auth::PasswordHasher hasher(minimal ? auth::PasswordHasher::Cost::Minimal
                                                : auth::PasswordHasher::Cost::Interactive);
      const auto created = auth::create_active_user(storage, hasher, user, opt["--password"]);
      std::printf("%s\n", created.id.c_str());
      return 0;
    }
    return usage();
  } catch (const storage::Error& e) {
    std::fprintf(stderr, "brimhale-testkit: %s\n",
                 e.kind() == storage::Error::Kind::Conflict ? "that e-mail (or property) is not accepted" : e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimhale-testkit: %s\n", e.what());
    return 1;
  }
}
