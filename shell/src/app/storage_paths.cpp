/*
 * Works out the webview's data and cache folders from the environment. An absolute XDG variable is
 * used as the base; otherwise a fixed folder below home is used. For example, with identifier
 * "app", HOME=/home/u and no XDG variables set, the result is /home/u/.local/share/app and
 * /home/u/.cache/app.
 */
#include "app/storage_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace brimhale::app {
namespace {

std::filesystem::path home_folder(const EnvironmentLookup& lookup) {
  // An empty HOME counts as unset, so the password database is consulted next; "/" is the last
  // resort when that has no entry either.
  if (auto home = lookup("HOME"); home && !home->empty()) return *home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return "/";
}

std::filesystem::path base_folder(const EnvironmentLookup& lookup, const char* variable,
                                  const std::filesystem::path& fallback_below_home) {
  // A relative value such as "share" is ignored rather than resolved against the working folder,
  // so the fallback below home is used instead.
  if (auto value = lookup(variable); value && std::filesystem::path(*value).is_absolute()) return *value;
  return home_folder(lookup) / fallback_below_home;
}

}  // namespace

StoragePaths storage_paths_for(const std::string& identifier, const EnvironmentLookup& lookup) {
  return {base_folder(lookup, "XDG_DATA_HOME", ".local/share") / identifier,
          base_folder(lookup, "XDG_CACHE_HOME", ".cache") / identifier};
}

StoragePaths storage_paths_for(const std::string& identifier) {
  // The real lookup turns an unset variable into nullopt; an empty value stays present and is
  // judged by the caller.
  return storage_paths_for(identifier, [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  });
}

}  // namespace brimhale::app
