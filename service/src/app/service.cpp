/*
 * Builds the whole service from settings. Service::Parts constructs the data folder, storage,
 * secrets, token handling, router, HTTP server, payment client and sweepers in member order, then
 * registers the modules' routes on the router. The Service constructor then ensures a superadmin
 * exists, drops expired refresh tokens, loads revoked token families and clears leftover spool and
 * orphaned media files, all before bind() and run() are called. Secrets come from settings or from
 * files kept in the data folder. bind() records the port so that simulated payment callbacks can
 * reach this same process.
 */
#include "app/service.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/secret.hpp"
#include "applicants/routes.hpp"
#include "auth/account_gate.hpp"
#include "auth/accounts.hpp"
#include "auth/password.hpp"
#include "auth/routes.hpp"
#include "auth/throttle.hpp"
#include "auth/tokens.hpp"
#include "bookings/domain.hpp"
#include "bookings/routes.hpp"
#include "common/crypto.hpp"
#include "common/private_files.hpp"
#include "common/sweeper.hpp"
#include "content/routes.hpp"
#include "http/body_spool.hpp"
#include "http/server.hpp"
#include "invites/routes.hpp"
#include "invites/smtp_outbox.hpp"
#include "media/domain.hpp"
#include "media/routes.hpp"
#include "menu/routes.hpp"
#include "mpesa/factory.hpp"
#include "mpesa/web.hpp"
#include "payments/domain.hpp"
#include "payments/prompt_ending.hpp"
#include "payments/routes.hpp"
#include "pricing/routes.hpp"
#include "property/routes.hpp"
#include "reports/routes.hpp"
#include "room_types/routes.hpp"
#include "rooms/routes.hpp"
#include "staff/routes.hpp"
#include "storage/factory.hpp"

namespace brimhale::app {
namespace {

// A configured secret, else the one kept in the data folder (made on first use).
std::string secret(const std::string& configured, const char* setting, const std::filesystem::path& file) {
  // A configured secret shorter than 32 characters stops startup; it does not fall back to the
  // kept file.
  if (!configured.empty()) {
    if (configured.size() < 32) throw std::runtime_error(std::string(setting) + " must be at least 32 characters");
    return configured;
  }
  std::string error;
  // load_or_create_secret fills error only when it returns nullopt, and that message becomes the
  // exception.
  auto kept = load_or_create_secret(file, error);
  if (!kept) throw std::runtime_error(error);
  return *kept;
}

std::unique_ptr<invites::Outbox> make_outbox(const config::Settings& s, const std::filesystem::path& data_dir) {
  // Without an SMTP URL, invites are written as files under data_dir/outbox rather than sent.
  if (s.smtp.url.empty()) return std::make_unique<invites::FolderOutbox>(data_dir / "outbox");
  return std::make_unique<invites::SmtpOutbox>(s.smtp);
}

mpesa::DarajaAccount daraja_account(const config::MpesaSettings& m) {
  // Once credentials are configured, a short code and a pass key are required as well; without
  // credentials the account is built from whatever is set.
  if (m.configured() && (m.short_code.empty() || m.pass_key.empty())) {
    throw std::runtime_error(
        "BRIMHALE_MPESA_SHORT_CODE and BRIMHALE_MPESA_PASS_KEY are needed with Daraja credentials");
  }
  return {m.effective_base_url(),
          m.consumer_key,
          m.consumer_secret,
          m.short_code,
          m.pass_key,
          m.transaction_type == "till" ? mpesa::kBuyGoods : mpesa::kPayBill,
          m.ca_file};
}

std::string callback_base(const config::Settings& s) {
  const auto base = s.mpesa.callback_url.empty() ? s.public_url : s.mpesa.callback_url;
  if (s.mpesa.configured() && !base.starts_with("https://")) {
    throw std::runtime_error("BRIMHALE_MPESA_CALLBACK_URL must be an https address when Daraja credentials are set");
  }
  return base;
}

// Where upload bodies are received, each in a file of its own.
constexpr const char* kSpoolFolder = "incoming";

// The data folder holds password and token hashes: ours alone, whatever
// the umask, also what an older version left wider (the outbox and the
// media included).
std::filesystem::path prepare_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  // Each step runs only while ec is still clear, so the error reported is the first one that
  // occurred.
  common::make_private_folder(dir / "media", ec);
  if (!ec) common::make_private_folder(dir / kSpoolFolder, ec);
  if (!ec) common::narrow_tree(dir, ec);
  if (ec) throw std::runtime_error("cannot create data folder " + dir.string() + ": " + ec.message());
  return dir;
}

http::ServerLimits server_limits(const config::Settings& s) {
  http::ServerLimits limits;
  limits.header_timeout = std::chrono::seconds(s.header_timeout);
  limits.body_timeout = std::chrono::seconds(s.body_timeout);
  limits.idle_timeout = std::chrono::seconds(s.idle_timeout);
  limits.max_connections = static_cast<size_t>(s.max_connections);
  limits.max_connections_per_address = static_cast<size_t>(s.max_connections_per_address);
  limits.trusted_proxies = s.trusted_proxies;
  // Room for the multipart framing around the largest allowed file.
  limits.max_body = static_cast<size_t>(s.upload_limit) + 64 * 1024;
  limits.upload_threads = static_cast<unsigned>(s.decode_threads);
  // The same folder prepare_data_dir creates and the Service constructor sweeps; all three use
  // kSpoolFolder.
  limits.spool_folder = s.data_dir / kSpoolFolder;
  return limits;
}

// Holds expired in one transaction: a few milliseconds of the writer.
constexpr int kHoldBatch = 500;
// Between two batches, so the writes waiting for the writer go first.
constexpr auto kHoldBreather = std::chrono::milliseconds(5);

// A backlog of lapsed holds goes in small batches, so no request waits
// behind it.
void expire_lapsed_holds(storage::Storage& storage, const common::Clock& clock) {
  // change returns how many holds the batch expired. A full batch of 500 means more may remain, so
  // it pauses and loops; a short batch such as 137 ends the sweep. Each batch is its own
  // transaction.
  while (storage.change([&](storage::Session& s) { return bookings::expire_holds(s, clock.now(), kHoldBatch); }) ==
         kHoldBatch) {
    std::this_thread::sleep_for(kHoldBreather);
  }
}

payments::PromptTimes prompt_times(const config::Settings& s) {
  return {s.prompt_timeout, s.prompt_give_up};
}

}  // namespace

struct Service::Parts {
  // Members are built in declaration order: data_dir is prepared before storage opens, revoked
  // exists before tokens and verifier refer to it, and property_ids() reads from the already open
  // storage when the router is built. The lambdas capture this and use only clock, storage,
  // settings and mpesa, all of which are declared before the sweepers.
  Parts(config::Settings s, const common::Clock& c)
      : settings(std::move(s)),
        clock(c),
        data_dir(prepare_data_dir(settings.data_dir)),
        storage(storage::open_storage(settings)),
        signer(secret(settings.jwt_secret, "BRIMHALE_JWT_SECRET", data_dir / "jwt-secret")),
        passwords(settings.password_hash_cost == "minimal" ? auth::PasswordHasher::Cost::Minimal
                                                           : auth::PasswordHasher::Cost::Interactive),
        tokens(signer, revoked, settings.access_token_ttl, settings.refresh_token_ttl, settings.refresh_grace),
        verifier(signer, clock, &revoked),
        gate(verifier, *storage),
        throttle({settings.login_slow_after, settings.login_delay_ms, settings.login_lock_after,
                  settings.login_address_lock_after, settings.login_lock_seconds}),
        outbox(make_outbox(settings, data_dir)),
        callback_secret(secret(settings.callback_secret, "BRIMHALE_CALLBACK_SECRET", data_dir / "callback-secret")),
        router(gate, property_ids(), callback_secret),
        server(router, http::Cors(settings.allowed_origins), server_limits(settings)),
        mpesa(mpesa::make_client(
            daraja_account(settings.mpesa), [this] { return clock.now(); },
            std::chrono::milliseconds(settings.mpesa.simulator_delay_ms),
            [this](const std::string& url, const nlohmann::json& body) { self_deliver(url, body); })),
        hold_sweeper("payment hold sweep", std::chrono::seconds(60), [this] { expire_lapsed_holds(*storage, clock); }),
        prompt_sweeper("prompt sweep", std::chrono::seconds(30),
                       [this] { payments::settle_overdue_prompts(*storage, *mpesa, clock, prompt_times(settings)); }) {
    // Registration runs after every member is built, so each module receives constructed storage,
    // tokens, outbox and payment client.
    auto& db = *storage;
    auth::add_auth_routes(router, {db, passwords, tokens, throttle, clock});
    invites::add_invite_routes(router, {db, passwords, tokens, clock});
    // One Uploads value, made of the public URL and the media folder, serves the media, room type
    // and content routes.
    const media::Uploads uploads{settings.public_url, data_dir / "media"};
    media::add_media_routes(router, {db, uploads, settings.upload_limit, settings.decode_memory, clock});
    room_types::add_room_type_routes(router, {db, uploads});
    rooms::add_room_routes(router, db);
    pricing::add_rate_plan_routes(router, db);
    pricing::add_cancellation_policy_routes(router, db);
    // Bookings receive payments::record_collected as a callback rather than a payments dependency.
    bookings::add_booking_routes(router, {db, clock, settings.payment_hold, payments::record_collected});
    payments::add_payment_routes(
        router, {db, *mpesa, clock, callback_base(settings), callback_secret, public_calls, prompt_times(settings)});
    // public_calls is the same limiter the payment routes use; keys carry the kind, so the two
    // kinds of call are counted apart.
    applicants::add_applicant_routes(router, {db, clock, public_calls});
    content::add_content_routes(router, {db, uploads});
    menu::add_menu_routes(router, db);
    staff::add_staff_routes(router, {db, *outbox, clock, settings.console_url, settings.invite_ttl});
    reports::add_report_routes(router, db);
    property::add_property_routes(router, db);
  }

  // The simulator calls back this very service on its listening port,
  // whatever public address the callback names.
  void self_deliver(const std::string& url, const nlohmann::json& body) {
    const auto path = url.find(http::kApiPrefix);
    if (path == std::string::npos) return;
    const auto& host = settings.listen_host;
    // A wildcard or empty listen host cannot be connected to, so loopback is used in its place.
    const auto target = host == "0.0.0.0" || host.empty() ? std::string("127.0.0.1") : host;
    mpesa::WebCall call;
    call.method = "POST";
    // bound_port is set by bind(); until then it reads 0.
    call.url = "http://" + target + ":" + std::to_string(bound_port.load()) + url.substr(path);
    call.headers = {{"Content-Type", "application/json"}};
    call.body = body.dump();
    // The call stays on the local listener in plain HTTP, so TLS is not demanded.
    call.require_tls = false;
    call.timeout_seconds = 10;
    (void)mpesa::perform(call);
  }

  std::set<std::string> property_ids() {
    std::set<std::string> ids;
    // The property IDs are read once, at construction; the router keeps this snapshot.
    for (const auto& p : storage->query([](storage::Session& s) { return s.properties().list(); })) ids.insert(p.id);
    return ids;
  }

  config::Settings settings;
  const common::Clock& clock;
  std::filesystem::path data_dir;
  std::unique_ptr<storage::Storage> storage;
  auth::JwtSigner signer;
  auth::PasswordHasher passwords;
  auth::RevokedFamilies revoked;
  auth::TokenIssuer tokens;
  auth::AccessTokenVerifier verifier;
  auth::AccountGate gate;  // what the router checks tokens with
  auth::LoginThrottle throttle;
  std::unique_ptr<invites::Outbox> outbox;
  std::string callback_secret;
  http::Router router;
  http::Server server;
  // Atomic because bind() writes it while self_deliver reads it.
  std::atomic<int> bound_port{0};
  // Public calls, per kind and client address: enough for a desk polling a
  // prompt every 3 s, far too few for guessing booking codes.
  http::RateLimit public_calls{120, 60};
  std::unique_ptr<mpesa::Client> mpesa;
  // Last, so they stop before what they use goes.
  common::Sweeper hold_sweeper;    // lapsed holds expire without waiting for the next change
  common::Sweeper prompt_sweeper;  // prompts end, also those left waiting across a restart
};

Service::Service(config::Settings settings, const common::Clock& clock) {
  // Crypto is initialised before Parts, whose construction generates secrets with
  // common::random_token.
  common::init_crypto();
  parts_ = std::make_unique<Parts>(std::move(settings), clock);
  const auto& s = parts_->settings;
  // A password comes back only when ensure_superadmin generated one; it is kept for
  // generated_admin_password().
  if (auto generated = auth::ensure_superadmin(*parts_->storage, parts_->passwords, s.admin_email, s.admin_password)) {
    generated_password_ = *generated;
  }
  // The startup housekeeping below runs once, before bind(), so no request sees stale refresh
  // tokens or leftover files.
  parts_->storage->change([&](storage::Session& session) { session.refresh_tokens().delete_expired(clock.now()); });
  parts_->tokens.load_revoked(*parts_->storage, clock.now());
  // Spool files left in the upload folder by an earlier run are removed.
  http::sweep_spool_folder(parts_->data_dir / kSpoolFolder);
  if (const int swept = media::sweep_orphaned_uploads(*parts_->storage, parts_->data_dir / "media", clock.now());
      swept > 0) {
    std::fprintf(stderr, "removed %d uploaded files that no record shows\n", swept);
  }
}

Service::~Service() = default;

int Service::bind() {
  const int port = parts_->server.bind(parts_->settings.listen_host, parts_->settings.listen_port);
  // The port is stored before the check, so a failed bind leaves a negative value in bound_port.
  parts_->bound_port = port;
  if (port < 0) {
    throw std::runtime_error("cannot listen on " + parts_->settings.listen_host + ":" +
                             std::to_string(parts_->settings.listen_port));
  }
  return port;
}

bool Service::run() {
  return parts_->server.run();
}
void Service::stop() {
  parts_->server.stop();
}
void Service::wait_until_ready() const {
  parts_->server.wait_until_ready();
}
storage::Storage& Service::storage() {
  return *parts_->storage;
}
const config::Settings& Service::settings() const {
  return parts_->settings;
}
const http::Router& Service::router() const {
  return parts_->router;
}
// Forwards to the prompt sweeper, so tests can wait for rounds instead of sleeping.
bool Service::wait_for_prompt_sweeps(int rounds, std::chrono::milliseconds at_most) {
  return parts_->prompt_sweeper.wait_for_rounds(rounds, at_most);
}

}  // namespace brimhale::app
