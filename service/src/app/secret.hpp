#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brimhale::app {

// The token-signing secret kept in the data folder: read when present, else
// generated once and written with mode 0600. nullopt when neither works.
std::optional<std::string> load_or_create_secret(const std::filesystem::path& file, std::string& error);

}  // namespace brimhale::app
