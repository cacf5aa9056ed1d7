/*
 * Reads and interprets an update server's manifest. read_manifest_body first runs a SAX pass that
 * only measures nesting and records syntax errors, and builds the JSON document only when that
 * pass succeeds. parse_manifest turns the document into a ReleaseManifest, taking either the
 * per-platform form under "platforms" or a single top-level url and signature. platform_keys and
 * select_package then pick this build's package from it. A JSON null counts the same as a missing
 * field throughout.
 */
#include "updater/manifest.hpp"

namespace brimhale::updater {
namespace {

Failure not_set(const char* field) {
  return Failure{std::string("the `") + field + "` field was not set on the updater response"};
}

// A member that is present but null is treated as absent, so {"notes": null} reads the same as
// having no notes.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Absent or null gives an empty optional. Any other non-string type is a failure, so "version": 3
// is refused rather than converted.
Result<std::optional<std::string>> optional_text(const nlohmann::json& object, const char* key) {
  const auto* value = member(object, key);
  if (!value) return std::optional<std::string>{};
  if (!value->is_string()) return Failure{std::string("invalid type for `") + key + "`: expected a string"};
  return std::optional<std::string>(value->get<std::string>());
}

std::string quoted_list(const std::vector<std::string>& keys) {
  std::string out = "[";
  // {"a", "b"} gives ["a", "b"], and an empty list gives [].
  for (std::size_t i = 0; i < keys.size(); ++i) out += (i ? ", \"" : "\"") + keys[i] + "\"";
  return out + "]";
}

// Only counts how deep the text nests and takes the first syntax error; it
// builds nothing.
class NestingCheck final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool too_deep = false;
  std::optional<std::string> syntax_error;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  // The parser's message is kept, and returning false stops the parse at the first error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override {
    syntax_error = error.what();
    return false;
  }

 private:
  bool enter() {
    // depth_ counts the objects and arrays currently open. Opening the 65th level sets too_deep,
    // and returning false stops the parse there, so 64 nested arrays pass and 65 fail.
    too_deep = ++depth_ > kManifestDepth;
    return !too_deep;
  }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

// The parser's text ends with what it read last, which for an unterminated
// string is the rest of the body.
constexpr std::size_t kLongestSyntaxError = 200;

}  // namespace

Result<nlohmann::json> read_manifest_body(std::string_view body) {
  const std::string prefix = "error decoding response body: ";
  NestingCheck check;
  // sax_parse returns false both when the depth check stops it and on a syntax error; too_deep
  // tells the two apart.
  if (!nlohmann::json::sax_parse(body, &check)) {
    if (check.too_deep) {
      return Failure{prefix + "the manifest nests deeper than " + std::to_string(kManifestDepth) + " levels"};
    }
    // "not JSON" is used when parsing stopped without a recorded error.
    std::string text = check.syntax_error.value_or("not JSON");
    // A longer message keeps its first 200 characters followed by "...".
    if (text.size() > kLongestSyntaxError) text = text.substr(0, kLongestSyntaxError) + "...";
    return Failure{prefix + text};
  }
  // Reached only after the SAX pass accepted the whole body, so the document is built from input
  // already known to be well-formed and shallow enough.
  return nlohmann::json::parse(body);
}

Result<ReleaseManifest> parse_manifest(const nlohmann::json& document) {
  if (!document.is_object()) return Failure{"invalid type: the updater response is not a JSON object"};
  ReleaseManifest manifest;

  auto version = optional_text(document, "version");
  if (!version) return Failure{version.error()};
  // A missing or null version is reported as not set; a version that is not a string reports the
  // type error from optional_text instead.
  if (!version.value()) return not_set("version");
  auto parsed = parse_version(*version.value());
  if (!parsed) return Failure{"invalid value for `version`: " + parsed.error()};
  manifest.version = parsed.take();

  auto notes = optional_text(document, "notes");
  if (!notes) return Failure{notes.error()};
  manifest.notes = notes.take();

  auto date = optional_text(document, "pub_date");
  if (!date) return Failure{date.error()};
  // pub_date may be absent, but when it is given it must parse as RFC 3339.
  if (date.value()) {
    auto when = parse_rfc3339(*date.value());
    if (!when) return Failure{"invalid value for `pub_date`: " + when.error()};
    manifest.pub_date = when.take();
  }

  // When "platforms" is present, the top-level url and signature are not read at all.
  if (const auto* platforms = member(document, "platforms")) {
    if (!platforms->is_object()) return Failure{"invalid type for `platforms`: expected an object"};
    manifest.has_platforms = true;
    for (const auto& [key, entry] : platforms->items()) {
      // Entries that are not objects, or that lack a string url or signature, are dropped without
      // failing. A platforms object holding only such entries still sets has_platforms, leaves
      // packages empty, and select_package later reports that no key was found.
      if (!entry.is_object()) continue;
      const auto* url = member(entry, "url");
      const auto* signature = member(entry, "signature");
      if (url && url->is_string() && signature && signature->is_string()) {
        manifest.packages.emplace(key, ReleasePackage{url->get<std::string>(), signature->get<std::string>()});
      }
    }
    return manifest;
  }

  auto url = optional_text(document, "url");
  if (!url) return Failure{url.error()};
  if (!url.value()) return not_set("url");
  auto signature = optional_text(document, "signature");
  if (!signature) return Failure{signature.error()};
  if (!signature.value()) return not_set("signature");
  // The single-package form is stored under the empty key, which select_package reads when
  // has_platforms is false.
  manifest.packages.emplace("", ReleasePackage{*url.value(), *signature.value()});
  return manifest;
}

std::vector<std::string> platform_keys(const BuildTarget& build, const std::optional<std::string>& target) {
  // An explicit target replaces both default keys.
  if (target) return {*target};
  std::vector<std::string> keys;
  // For windows, x86_64 and nsis the keys are "windows-x86_64-nsis" then "windows-x86_64"; without
  // an installer kind only the second is listed.
  if (build.installer_kind) keys.push_back(build.os + "-" + build.arch + "-" + *build.installer_kind);
  keys.push_back(build.os + "-" + build.arch);
  return keys;
}

Result<ReleasePackage> select_package(const ReleaseManifest& manifest, const std::vector<std::string>& keys,
                                      bool explicit_target) {
  // Without platforms the "" entry is returned whatever keys hold. A manifest from parse_manifest
  // always has that entry in this form, so at() finds it.
  if (!manifest.has_platforms) return manifest.packages.at("");
  // Keys are tried in order, so the kind-specific key wins over the plain one when both exist.
  for (const auto& key : keys) {
    if (auto it = manifest.packages.find(key); it != manifest.packages.end()) return it->second;
  }
  if (explicit_target) {
    // With an explicit target, keys holds just that name, which the message quotes; keys must not
    // be empty here.
    return Failure{"the platform `" + keys.front() + "` was not found in the response `platforms` object"};
  }
  return Failure{"None of the fallback platforms `" + quoted_list(keys) +
                 "` were found in the response `platforms` object"};
}

}  // namespace brimhale::updater
