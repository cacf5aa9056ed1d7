#pragma once
// Where the webview keeps its data: a folder named by the application
// identifier under the user's data home (and cache home for its cache).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace brimhale::app {

struct StoragePaths {
  std::filesystem::path data;
  std::filesystem::path cache;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// XDG_DATA_HOME / XDG_CACHE_HOME when absolute, otherwise ~/.local/share and
// ~/.cache; the home folder comes from HOME, then the password database.
StoragePaths storage_paths_for(const std::string& identifier, const EnvironmentLookup& lookup);
StoragePaths storage_paths_for(const std::string& identifier);

}  // namespace brimhale::app
