// Build-time generator of the compiled configuration: reads shell/config/,
// fills in the build settings (identifier, update endpoint and key), checks
// every value, resolves the grants and decodes the default window icon.
//
//   brimhale-generate-context <config folder> <32x32 png> <identifier> <endpoint> <pubkey> <output .cpp>
#include "acl/grant_resolution.hpp"
#include "context/app_config.hpp"
#include "emit.hpp"
#include "updater/minisign.hpp"

#include <png.h>

#include <algorithm>
#include <memory>

namespace fs = std::filesystem;
using namespace brimhale;
using namespace brimhale::tools;

namespace {

nlohmann::json read_json(const fs::path& path) {
  try {
    return nlohmann::json::parse(read_text(path));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

std::vector<fs::path> json_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void check_identifier(const std::string& id) {
  // Reverse-domain name: at least two dot-separated parts of letters, digits and "-".
  std::size_t parts = 0;
  for (std::size_t start = 0; start <= id.size();) {
    const auto dot = std::min(id.find('.', start), id.size());
    const auto part = std::string_view(id).substr(start, dot - start);
    if (part.empty() ||
        !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; })) {
      throw std::runtime_error("identifier \"" + id + "\" is not a reverse-domain name");
    }
    ++parts;
    start = dot + 1;
  }
  if (parts < 2) throw std::runtime_error("identifier \"" + id + "\" is not a reverse-domain name");
}

// The key is the base64 of a two-line public-key file, read as the update facility reads it.
void check_pubkey(const std::string& pubkey) {
  if (auto key = updater::read_configured_public_key(pubkey); !key) {
    throw std::runtime_error("update key does not decode to a two-line public-key file: " + key.error());
  }
}

struct PngImageDeleter {
  void operator()(png_image* image) const { png_image_free(image); }
};

std::vector<std::uint8_t> decode_icon(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::unique_ptr<png_image, PngImageDeleter> guard(&image);
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error(path.string() + ": " + image.message);
  }
  if (image.width != 32 || image.height != 32) throw std::runtime_error(path.string() + " is not 32 by 32");
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(path.string() + ": " + image.message);
  }
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != 255) throw std::runtime_error(path.string() + " has a pixel that is not opaque");
  }
  return pixels;
}

std::string raw_literal(const std::string& text) {
  constexpr std::string_view kDelimiter = "brimhale";
  if (text.find(")" + std::string(kDelimiter) + "\"") != std::string::npos) {
    throw std::runtime_error("configuration text holds the literal delimiter");
  }
  return "R\"" + std::string(kDelimiter) + "(" + text + ")" + std::string(kDelimiter) + "\"";
}

struct Inputs {
  fs::path config, icon;
  std::string identifier, endpoint, pubkey;
  fs::path output;
};

void generate(const Inputs& in) {
  auto config = read_json(in.config / "app.json");
  for (const char* key : {"appIdentifier", "pluginSettings"}) {
    if (config.contains(key)) {
      throw std::runtime_error(std::string("app.json must not set \"") + key + "\": it comes from the build settings");
    }
  }
  check_identifier(in.identifier);
  if (!parse_url(in.endpoint)) throw std::runtime_error("update endpoint \"" + in.endpoint + "\" is not a URL");
  check_pubkey(in.pubkey);
  config["appIdentifier"] = in.identifier;
  config["pluginSettings"] = {{"updater", {{"endpoints", {in.endpoint}}, {"pubkey", in.pubkey}}}};

  // Everything the running shell parses is parsed here first, so a bad value fails the build.
  const AppConfig app = parse_app_config(config);
  package_info_from_config(config);
  parse_updater_settings(app.plugin_settings.at("updater"));

  std::map<std::string, PermissionManifest> manifests;
  auto sources = nlohmann::json::array();
  for (const auto& file : json_files(in.config / "permissions")) {
    const auto source = read_json(file);
    auto manifest = manifest_from_source(source);
    if (manifests.contains(manifest.name)) throw std::runtime_error("manifest " + manifest.name + " twice");
    manifests.emplace(manifest.name, std::move(manifest));
    sources.push_back(source);
  }
  std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.at("name") < b.at("name"); });

  std::vector<Capability> capabilities;
  for (const auto& file : json_files(in.config / "capabilities")) {
    capabilities.push_back(capability_from_source(read_json(file)));
  }
  const auto resolved = resolve_capabilities(manifests, capabilities);
  const nlohmann::json tables{{"grantTable", grant_table_to_json(resolved.grants)},
                              {"denyTable", grant_table_to_json(resolved.denies)}};

  std::ostringstream out;
  out << "// Generated by brimhale-generate-context from " << in.config.generic_string() << "; do not edit.\n"
      << "#include \"context/compiled_values.hpp\"\n\n#include <cstdint>\n\n"
      << "namespace brimhale::compiled {\nnamespace {\n\n";
  byte_array(out, "kIconPixels", decode_icon(in.icon));
  out << "\n}  // namespace\n\n"
      << "std::string_view app_config_json() {\n    return " << raw_literal(config.dump()) << ";\n}\n\n"
      << "std::string_view manifest_sources_json() {\n    return " << raw_literal(sources.dump()) << ";\n}\n\n"
      << "std::string_view access_tables_json() {\n    return " << raw_literal(tables.dump()) << ";\n}\n\n"
      << "DefaultWindowIcon default_window_icon() {\n    return {kIconPixels, 32, 32};\n}\n\n"
      << "}  // namespace brimhale::compiled\n";
  write_atomically(in.output, out.str());
}

}  // namespace

int main(int argc, char** argv) {
  return run_tool("brimhale-generate-context", [&] {
    if (argc != 7) {
      throw std::runtime_error(
          "usage: brimhale-generate-context <config folder> <32x32 png> <identifier> <endpoint> <pubkey> "
          "<output .cpp>");
    }
    generate({argv[1], argv[2], argv[3], argv[4], argv[5], argv[6]});
  });
}
