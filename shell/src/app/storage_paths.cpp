#include "app/storage_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace brimhale::app {
namespace {

std::filesystem::path homeFolder(const EnvironmentLookup& lookup) {
  if (auto home = lookup("HOME"); home && !home->empty()) return *home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return "/";
}

std::filesystem::path baseFolder(const EnvironmentLookup& lookup, const char* variable,
                                 const std::filesystem::path& fallbackBelowHome) {
  if (auto value = lookup(variable); value && std::filesystem::path(*value).is_absolute()) return *value;
  return homeFolder(lookup) / fallbackBelowHome;
}

}  // namespace

StoragePaths storagePathsFor(const std::string& identifier, const EnvironmentLookup& lookup) {
  return {baseFolder(lookup, "XDG_DATA_HOME", ".local/share") / identifier,
          baseFolder(lookup, "XDG_CACHE_HOME", ".cache") / identifier};
}

StoragePaths storagePathsFor(const std::string& identifier) {
  return storagePathsFor(identifier, [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  });
}

}  // namespace brimhale::app
