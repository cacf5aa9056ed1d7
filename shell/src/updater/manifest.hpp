#pragma once
// The release manifest an update server answers, and the choice of this
// build's package in it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "updater/limits.hpp"
#include "updater/release_date.hpp"
#include "updater/version.hpp"

namespace brimhale::updater {

struct ReleasePackage {
  std::string url;
  std::string signature;  // base64 of the signature file
};

struct ReleaseManifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<ReleaseDate> pub_date;
  // With "platforms": one entry per key that holds both a url and a
  // signature. Without: the one package under the key "".
  bool has_platforms = false;
  std::map<std::string, ReleasePackage> packages;
};

// The body of an answer read as JSON. Nesting deeper than kManifestDepth is
// refused before any document is built; a syntax error's text holds at most
// a short excerpt of what was read.
Result<nlohmann::json> read_manifest_body(std::string_view body);

// Decodes a manifest; the failure texts are the ones the check reports.
Result<ReleaseManifest> parse_manifest(const nlohmann::json& document);

// What this build looks for: its system, architecture and installer kind.
struct BuildTarget {
  std::string os = "windows";
  std::string arch = "x86_64";
  std::optional<std::string> installer_kind = "nsis";  // none when the executable carries no mark
};

// "<os>-<arch>-<kind>" then "<os>-<arch>"; an explicit target alone.
std::vector<std::string> platform_keys(const BuildTarget& build, const std::optional<std::string>& target);

// The package of the first key that names one; the form without
// "platforms" serves every key.
Result<ReleasePackage> select_package(const ReleaseManifest& manifest, const std::vector<std::string>& keys,
                                      bool explicit_target);

}  // namespace brimhale::updater
