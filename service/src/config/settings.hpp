#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::config {

struct SmtpSettings {
  std::string url;  // e.g. smtp://mail.example.com:587; empty = write to the outbox folder
  std::string user;
  std::string password;
  std::string from = "Brimhale OS <no-reply@brimhale.local>";
};

// Daraja, the M-Pesa API. Without a consumer key and secret the service
// answers payment prompts with its built-in simulator.
struct MpesaSettings {
  std::string environment = "sandbox";  // or "production"
  std::string base_url;                 // empty = the environment's
  std::string consumer_key;
  std::string consumer_secret;
  std::string short_code;
  std::string pass_key;
  std::string transaction_type = "paybill";  // or "till"
  std::string ca_file;                       // extra trust anchors, for a private test server
  std::string callback_url;                  // public base Daraja calls back under; empty = public_url
  std::int64_t simulator_delay_ms = 2000;

  bool configured() const { return !consumer_key.empty() && !consumer_secret.empty(); }
  std::string effective_base_url() const;
};

struct Settings {
  std::string listen_host = "127.0.0.1";
  int listen_port = 4000;
  std::filesystem::path data_dir = "data";
  std::string storage = "sqlite";  // the storage backend; the only one so far
  std::string jwt_secret;          // empty = generated into <data>/jwt-secret
  // What callers of secret-address routes show; empty = generated into <data>/callback-secret.
  std::string callback_secret;
  std::int64_t access_token_ttl = 15 * 60;
  std::int64_t refresh_token_ttl = 30 * 24 * 3600;
  // How long a rotated refresh token still renews, to the pair it was rotated
  // to (a renewal whose answer was lost); 0 turns it off.
  std::int64_t refresh_grace = 30;
  std::vector<std::string> allowed_origins{"brimhale://localhost", "http://localhost:5173"};
  // Addresses of reverse proxies whose X-Forwarded-For names the client.
  std::vector<std::string> trusted_proxies;
  // Connection limits, in seconds: the whole request header, the whole body
  // (and writing the answer), and waiting for a request at all.
  std::int64_t header_timeout = 10;
  std::int64_t body_timeout = 30;
  std::int64_t idle_timeout = 15;
  std::int64_t max_connections = 10'000;
  std::int64_t max_connections_per_address = 1000;
  std::int64_t upload_limit = 5 * 1024 * 1024;
  // The memory every image decode under way may use together, bytes; and the
  // threads uploads are handled and decoded on.
  std::int64_t decode_memory = 256 * 1024 * 1024;
  std::int64_t decode_threads = 2;
  std::int64_t invite_ttl = 7 * 24 * 3600;
  std::string admin_email = "admin@brimhale.local";
  std::string admin_password;  // empty = generated and printed on first start
  std::string console_url = "brimhale://localhost";
  std::string public_url = "http://localhost:4000";
  SmtpSettings smtp;
  // "interactive" (the default) or "minimal", which exists so test suites
  // can hash quickly; never use it for real accounts.
  std::string password_hash_cost = "interactive";
  // Sign-in throttling: failures within the window slow the next attempts,
  // then refuse them until the window has passed.
  int login_slow_after = 3;
  std::int64_t login_delay_ms = 1000;
  int login_lock_after = 5;
  int login_address_lock_after = 20;
  std::int64_t login_lock_seconds = 15 * 60;
  MpesaSettings mpesa;
  // How long a "pending_payment" booking holds its unit before it expires.
  std::int64_t payment_hold = 24 * 3600;
  // How long a prompt may wait for its result before M-Pesa is asked how it
  // ended; longer than M-Pesa keeps a prompt open on the phone.
  std::int64_t prompt_timeout = 120;
  // How long after it was sent a prompt that M-Pesa says nothing of (still
  // being processed, or not to be asked) is closed "failed".
  std::int64_t prompt_give_up = 15 * 60;
};

// Failure to read settings is reported as text; the service exits with it.
struct SettingsResult {
  std::optional<Settings> settings;
  std::string error;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Defaults, then the configuration file named by BRIMHALE_CONFIG (JSON), then
// BRIMHALE_* environment variables, each layer overriding the one before.
SettingsResult load_settings(const EnvLookup& env);
EnvLookup process_environment();

}  // namespace brimhale::config
