#pragma once
// What an update server can make the facility hold: the defaults are build
// settings (cmake/updater.cmake), a test may lower them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brimhale::updater {

struct TransferLimits {
  // A manifest body larger than this is refused while it arrives.
  std::uint64_t manifest_bytes = BRIMHALE_UPDATER_MANIFEST_LIMIT;
  // A package without an announced length is refused once it passes this;
  // one that announces more is refused before its first byte.
  std::uint64_t package_bytes = BRIMHALE_UPDATER_PACKAGE_CEILING;
  // A manifest transfer ends once it has taken this long in all, however
  // fast its bytes come.
  std::chrono::milliseconds manifest_time{std::chrono::seconds(BRIMHALE_UPDATER_MANIFEST_TIME)};
  // A package transfer may take as long as its announced length (or the
  // ceiling) needs at this many bytes a second, and never less than the floor.
  std::uint64_t package_rate = BRIMHALE_UPDATER_PACKAGE_RATE;
  std::chrono::milliseconds package_time_floor{std::chrono::seconds(BRIMHALE_UPDATER_PACKAGE_TIME_FLOOR)};
};

// The time a package of `announced` bytes (or, without a length, of the
// ceiling) may take in all.
std::chrono::milliseconds package_time(const TransferLimits& limits, std::optional<std::uint64_t> announced);

// The whole time one transfer may take, from its start; the package's is
// set again once its length is known.
class TransferDeadline {
 public:
  TransferDeadline(std::chrono::milliseconds allowed, std::string what);
  void allow(std::chrono::milliseconds allowed, std::string what);
  // The failure's text once the time is up.
  [[nodiscard]] std::optional<std::string> passed() const;

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::milliseconds allowed_;
  std::string what_;
};

// A manifest nests three levels; one nested deeper than this is refused
// before any document is built, so that nothing that walks the document
// (copying, writing it out for the page) recurses without end.
inline constexpr std::size_t kManifestDepth = 64;

}  // namespace brimhale::updater
