/*
 * Builds Settings from defaults, an optional JSON file and BRIMHALE_* variables through one table
 * that pairs each environment name and file key with a function turning text into a field. Both
 * sources pass through the same apply functions, so a file value and its variable accept the same
 * text, with non-string file values first rendered as text. The first bad value ends loading with
 * a message naming the variable or key, and no Settings is returned.
 */
#include "config/settings.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace brimhale::config {
namespace {

using Apply = std::function<std::string(Settings&, const std::string&)>;  // returns an error or ""

// One row per setting: the environment variable, the key in the
// configuration file and how its text is applied.
struct Option {
  const char* env;
  const char* file_key;
  Apply apply;
};

// from_chars takes no leading spaces, no plus sign and no trailing text, so "15m", " 15" and "+15"
// are refused, as is anything below min. out is changed only on success.
std::string parse_integer(const std::string& text, std::int64_t& out, std::int64_t min) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < min) {
    return "must be a whole number of at least " + std::to_string(min);
  }
  out = value;
  return "";
}

// A pointer to member lets one helper fill any 64-bit field; the lambda keeps the field and its
// minimum.
Apply integer(std::int64_t Settings::*field, std::int64_t min) {
  return [field, min](Settings& s, const std::string& v) { return parse_integer(v, s.*field, min); };
}

Apply small_integer(int Settings::*field, std::int64_t min) {
  return [field, min](Settings& s, const std::string& v) {
    std::int64_t value = 0;
    auto err = parse_integer(v, value, min);
    if (err.empty()) {
      // The cap keeps the value within int before the cast: "2000000" is refused as too large, and
      // "5" is stored.
      if (value > 1'000'000) return std::string("is too large");
      s.*field = static_cast<int>(value);
    }
    return err;
  };
}

Apply text(std::string Settings::*field) {
  return [field](Settings& s, const std::string& v) {
    s.*field = v;
    return std::string();
  };
}

Apply smtp_text(std::string SmtpSettings::*field) {
  return [field](Settings& s, const std::string& v) {
    s.smtp.*field = v;
    return std::string();
  };
}

std::string apply_listen(Settings& s, const std::string& v) {
  const auto colon = v.rfind(':');
  if (colon == std::string::npos || colon == 0) return "must be host:port";
  std::int64_t port = 0;
  // The port must be all digits and at most 65535, so "host:" and "host:http" both fail here; port
  // 0 passes.
  if (!parse_integer(v.substr(colon + 1), port, 0).empty() || port > 65535) return "has a bad port";
  s.listen_host = v.substr(0, colon);
  s.listen_port = static_cast<int>(port);
  return "";
}

// A comma-separated list.
Apply list(std::vector<std::string> Settings::*field) {
  return [field](Settings& s, const std::string& v) {
    auto& out = s.*field;
    // Each value replaces the whole list, so a later layer never adds to an earlier one.
    out.clear();
    std::stringstream in(v);
    std::string item;
    while (std::getline(in, item, ',')) {
      const auto first = item.find_first_not_of(" \t");
      const auto last = item.find_last_not_of(" \t");
      // Items are trimmed of spaces and tabs and blank ones dropped: " a, ,b " gives a and b, and
      // an empty value gives an empty list.
      if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
    }
    return std::string();
  };
}

std::string apply_cost(Settings& s, const std::string& v) {
  if (v != "interactive" && v != "minimal") return "must be interactive or minimal";
  s.password_hash_cost = v;
  return "";
}

Apply mpesa_text(std::string MpesaSettings::*field) {
  return [field](Settings& s, const std::string& v) {
    s.mpesa.*field = v;
    return std::string();
  };
}

Apply mpesa_choice(std::string MpesaSettings::*field, const char* a, const char* b) {
  return [=](Settings& s, const std::string& v) {
    // Only the two spellings given are accepted, compared exactly, so "Production" is refused.
    if (v != a && v != b) return std::string("must be ") + a + " or " + b;
    s.mpesa.*field = v;
    return std::string();
  };
}

std::string apply_storage(Settings& s, const std::string& v) {
  if (v != "sqlite") return "must be sqlite";
  s.storage = v;
  return "";
}

// Built once on first use. Its order is the order in which environment variables are applied, and
// file keys are looked up in it by name.
const std::vector<Option>& options() {
  static const std::vector<Option> table{
      {"BRIMHALE_LISTEN", "listen", apply_listen},
      {"BRIMHALE_DATA_DIR", "dataDir",
       [](Settings& s, const std::string& v) {
         // The path is stored before the check, but an empty value still fails the whole load.
         s.data_dir = v;
         return std::string(v.empty() ? "must not be empty" : "");
       }},
      {"BRIMHALE_STORAGE", "storage", apply_storage},
      {"BRIMHALE_JWT_SECRET", "jwtSecret", text(&Settings::jwt_secret)},
      {"BRIMHALE_CALLBACK_SECRET", "callbackSecret", text(&Settings::callback_secret)},
      {"BRIMHALE_ACCESS_TOKEN_TTL", "accessTokenTtl", integer(&Settings::access_token_ttl, 1)},
      {"BRIMHALE_REFRESH_TOKEN_TTL", "refreshTokenTtl", integer(&Settings::refresh_token_ttl, 1)},
      {"BRIMHALE_REFRESH_GRACE", "refreshGrace", integer(&Settings::refresh_grace, 0)},
      {"BRIMHALE_ALLOWED_ORIGINS", "allowedOrigins", list(&Settings::allowed_origins)},
      {"BRIMHALE_TRUSTED_PROXIES", "trustedProxies", list(&Settings::trusted_proxies)},
      {"BRIMHALE_HEADER_TIMEOUT", "headerTimeout", integer(&Settings::header_timeout, 1)},
      {"BRIMHALE_BODY_TIMEOUT", "bodyTimeout", integer(&Settings::body_timeout, 1)},
      {"BRIMHALE_IDLE_TIMEOUT", "idleTimeout", integer(&Settings::idle_timeout, 1)},
      {"BRIMHALE_MAX_CONNECTIONS", "maxConnections", integer(&Settings::max_connections, 1)},
      {"BRIMHALE_MAX_CONNECTIONS_PER_ADDRESS", "maxConnectionsPerAddress",
       integer(&Settings::max_connections_per_address, 1)},
      {"BRIMHALE_UPLOAD_LIMIT", "uploadLimit", integer(&Settings::upload_limit, 1)},
      {"BRIMHALE_DECODE_MEMORY", "decodeMemory", integer(&Settings::decode_memory, 1)},
      {"BRIMHALE_DECODE_THREADS", "decodeThreads", integer(&Settings::decode_threads, 1)},
      {"BRIMHALE_INVITE_TTL", "inviteTtl", integer(&Settings::invite_ttl, 1)},
      {"BRIMHALE_ADMIN_EMAIL", "adminEmail", text(&Settings::admin_email)},
      {"BRIMHALE_ADMIN_PASSWORD", "adminPassword", text(&Settings::admin_password)},
      {"BRIMHALE_CONSOLE_URL", "consoleUrl", text(&Settings::console_url)},
      {"BRIMHALE_PUBLIC_URL", "publicUrl", text(&Settings::public_url)},
      {"BRIMHALE_SMTP_URL", "smtpUrl", smtp_text(&SmtpSettings::url)},
      {"BRIMHALE_SMTP_USER", "smtpUser", smtp_text(&SmtpSettings::user)},
      {"BRIMHALE_SMTP_PASSWORD", "smtpPassword", smtp_text(&SmtpSettings::password)},
      {"BRIMHALE_SMTP_FROM", "smtpFrom", smtp_text(&SmtpSettings::from)},
      {"BRIMHALE_PASSWORD_HASH_COST", "passwordHashCost", apply_cost},
      {"BRIMHALE_LOGIN_SLOW_AFTER", "loginSlowAfter", small_integer(&Settings::login_slow_after, 1)},
      {"BRIMHALE_LOGIN_DELAY_MS", "loginDelayMs", integer(&Settings::login_delay_ms, 0)},
      {"BRIMHALE_LOGIN_LOCK_AFTER", "loginLockAfter", small_integer(&Settings::login_lock_after, 1)},
      {"BRIMHALE_LOGIN_ADDRESS_LOCK_AFTER", "loginAddressLockAfter",
       small_integer(&Settings::login_address_lock_after, 1)},
      {"BRIMHALE_LOGIN_LOCK_SECONDS", "loginLockSeconds", integer(&Settings::login_lock_seconds, 1)},
      {"BRIMHALE_PAYMENT_HOLD", "paymentHold", integer(&Settings::payment_hold, 60)},
      {"BRIMHALE_PROMPT_TIMEOUT", "promptTimeout", integer(&Settings::prompt_timeout, 60)},
      {"BRIMHALE_PROMPT_GIVE_UP", "promptGiveUp", integer(&Settings::prompt_give_up, 300)},
      {"BRIMHALE_MPESA_ENVIRONMENT", "mpesaEnvironment",
       mpesa_choice(&MpesaSettings::environment, "sandbox", "production")},
      {"BRIMHALE_MPESA_BASE_URL", "mpesaBaseUrl", mpesa_text(&MpesaSettings::base_url)},
      {"BRIMHALE_MPESA_CONSUMER_KEY", "mpesaConsumerKey", mpesa_text(&MpesaSettings::consumer_key)},
      {"BRIMHALE_MPESA_CONSUMER_SECRET", "mpesaConsumerSecret", mpesa_text(&MpesaSettings::consumer_secret)},
      {"BRIMHALE_MPESA_SHORT_CODE", "mpesaShortCode", mpesa_text(&MpesaSettings::short_code)},
      {"BRIMHALE_MPESA_PASS_KEY", "mpesaPassKey", mpesa_text(&MpesaSettings::pass_key)},
      {"BRIMHALE_MPESA_TRANSACTION_TYPE", "mpesaTransactionType",
       mpesa_choice(&MpesaSettings::transaction_type, "paybill", "till")},
      {"BRIMHALE_MPESA_CA_FILE", "mpesaCaFile", mpesa_text(&MpesaSettings::ca_file)},
      {"BRIMHALE_MPESA_CALLBACK_URL", "mpesaCallbackUrl", mpesa_text(&MpesaSettings::callback_url)},
      {"BRIMHALE_MPESA_SIMULATOR_DELAY_MS", "mpesaSimulatorDelayMs",
       [](Settings& s, const std::string& v) { return parse_integer(v, s.mpesa.simulator_delay_ms, 0); }},
  };
  return table;
}

// Renders a JSON value as the text a variable would hold: strings as they are, arrays joined with
// commas, anything else in its JSON form. So 900 becomes "900", true becomes "true" and null
// becomes "null", which the integer fields refuse.
std::string value_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_array()) {  // allowedOrigins may be written as a list
    std::string joined;
    for (const auto& item : v) {
      if (!joined.empty()) joined += ',';
      joined += value_text(item);
    }
    return joined;
  }
  return v.dump();
}

std::string apply_file(Settings& s, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return "cannot read configuration file " + file.string();
  // Parsing with exceptions turned off yields a discarded value on bad JSON instead of throwing.
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "configuration file " + file.string() + " is not a JSON object";
  for (const auto& [key, value] : doc.items()) {
    const Option* found = nullptr;
    for (const auto& o : options()) {
      if (key == o.file_key) found = &o;
    }
    // A key that matches no row is an error rather than ignored, so a misspelt setting stops the
    // load.
    if (!found) return "configuration file: unknown setting \"" + key + "\"";
    // The message carries the key, as in "configuration file: listen has a bad port".
    if (auto err = found->apply(s, value_text(value)); !err.empty()) return "configuration file: " + key + " " + err;
  }
  return "";
}

}  // namespace

std::string MpesaSettings::effective_base_url() const {
  if (!base_url.empty()) return base_url;
  // environment has passed mpesa_choice, so anything other than production here is sandbox.
  return environment == "production" ? "https://api.safaricom.co.ke" : "https://sandbox.safaricom.co.ke";
}

SettingsResult load_settings(const EnvLookup& env) {
  Settings s;
  // An unset or empty BRIMHALE_CONFIG means no file. The file is read before the variables so that
  // they override it.
  if (auto file = env("BRIMHALE_CONFIG"); file && !file->empty()) {
    if (auto err = apply_file(s, *file); !err.empty()) return {std::nullopt, err};
  }
  for (const auto& o : options()) {
    // A variable that is set is applied even when its value is empty, so an empty
    // BRIMHALE_DATA_DIR fails the load.
    if (auto v = env(o.env)) {
      // Errors name the variable, as in "BRIMHALE_LISTEN has a bad port".
      if (auto err = o.apply(s, *v); !err.empty()) return {std::nullopt, std::string(o.env) + " " + err};
    }
  }
  return {s, ""};
}

// load_settings takes any lookup. This one reads the process environment through getenv and
// reports an unset name as nullopt.
EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

}  // namespace brimhale::config
