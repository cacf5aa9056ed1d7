#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/service.hpp"
#include "auth/accounts.hpp"
#include "config/settings.hpp"
#include "test_clock.hpp"

namespace brimhale::testing {

using Json = nlohmann::json;

inline constexpr const char* kLarkspur = "b3ac1eab-5b2d-4e2a-9c1a-111111111111";
inline constexpr const char* kWillowmere = "d7f2c9a4-8e31-4b7a-9f2e-222222222222";
inline constexpr const char* kAdminEmail = "root@brimhale.test";
inline constexpr const char* kAdminPassword = "superadmin-password";

// A fresh temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Settings for a test service: loopback, a free port, fast hashing.
config::Settings test_settings(const std::filesystem::path& data_dir);

// The environment of the built service run as a child process on loopback:
// its port, its data folder, the first superadmin, fast hashing.
std::vector<std::string> process_env(int port, const std::filesystem::path& data_dir);

// The real service, running on a thread against its own data folder.
class RunningService {
 public:
  RunningService(config::Settings settings, const common::Clock& clock);
  ~RunningService();

  httplib::Client client() const;
  app::Service& service() { return *service_; }
  int port() const { return port_; }

 private:
  std::unique_ptr<app::Service> service_;
  std::thread thread_;
  int port_ = 0;
};

struct Answer {
  int status = 0;
  Json body;  // null when the body is not JSON
  httplib::Headers headers;
};

Answer to_answer(const httplib::Result& result);

// Base fixture: a running service and helpers to call it.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Subclasses adjust the settings before the service starts.
  virtual void configure(config::Settings&) {}

  Answer get(const std::string& path, const std::string& token = "");
  Answer post(const std::string& path, const Json& body, const std::string& token = "");
  Answer post_text(const std::string& path, const std::string& body, const std::string& token = "");
  Answer send(const std::string& method, const std::string& path, const std::string& token = "");

  // Signs in and returns the pair, failing the test when that is refused.
  Json login(const std::string& email, const std::string& password);
  std::string access_token(const std::string& email, const std::string& password);
  // An active account created through the storage layer; returns its access token.
  std::string make_user(const std::string& email, const std::string& role, const std::optional<std::string>& property);

  // Starts (again) on the fixture's data folder and clock.
  void restart(const config::Settings& settings);

  // The service's time: set by the test, never slept for.
  ManualClock clock_{std::time(nullptr)};
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<RunningService> running_;
};

}  // namespace brimhale::testing
