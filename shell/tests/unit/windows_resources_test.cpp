// The compiled resources of the Windows executable, read entry by entry.
#include "context/compiled_values.hpp"
#include "resource_file.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <regex>

namespace {

using brimhale::windows::Resource;
using brimhale::windows::ResourceId;
using brimhale::windows::VersionNode;

// Standard Windows resource type ordinals (3 icon image, 14 icon group, 16 version, 24 manifest)
// and 1033, the English (United States) language id.
constexpr std::uint16_t kIcon = 3, kGroupIcon = 14, kVersion = 16, kManifest = 24;
constexpr std::uint16_t kEnglishUs = 1033;

// Unlike the updater helper of the same name, this one has no open check: a missing file yields an
// empty vector, not an exception.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The function-local static parses the file once per test binary; every test shares the result and
// the reference stays valid for the whole process.
const std::vector<Resource>& resources() {
  static const auto all = brimhale::windows::read_resource_file(read_bytes(BRIMHALE_RESOURCE_FILE));
  return all;
}

// Matches on numeric type and name only and returns the first hit. Language is ignored, and
// entries named by text have no ordinal and never match.
const Resource& find(std::uint16_t type, std::uint16_t name) {
  for (const auto& resource : resources()) {
    if (resource.type.ordinal == type && resource.name.ordinal == name) return resource;
  }
  throw std::runtime_error("no resource " + std::to_string(type) + "/" + std::to_string(name));
}

// Little-endian reads through at(), so a short buffer throws std::out_of_range; bytes 0x34 0x12
// give 0x1234.
std::uint16_t u16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return u16(bytes, at) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

// Big-endian, as PNG stores chunk lengths and dimensions: bytes 00 00 01 00 give 256.
std::uint32_t big_u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at)) << 24 | bytes.at(at + 1) << 16 | bytes.at(at + 2) << 8 |
         bytes.at(at + 3);
}

// Widens each byte to one UTF-16 unit, which gives the right text only for ASCII.
std::u16string utf16(std::string_view ascii) {
  return {ascii.begin(), ascii.end()};
}

// Returns the second dot-separated field, so "org.example.app" gives "example". When there is no
// second dot, find returns npos and substr runs to the end.
std::string company_of(std::string_view identifier) {
  const auto first = identifier.find('.');
  return std::string(identifier.substr(first + 1, identifier.find('.', first + 1) - first - 1));
}

TEST(WindowsResources, ExactlyTheFourKindsInTheirOrderAllInEnglishUs) {
  // windres starts the file with one empty entry.
  ASSERT_FALSE(resources().empty());
  EXPECT_EQ(resources().front().type.ordinal, 0);
  EXPECT_TRUE(resources().front().data.empty());

  std::vector<std::pair<std::uint16_t, std::uint16_t>> listed;
  // Starts after the empty leading entry. Each remaining entry needs ordinals for both type and
  // name. The whole sequence is compared, so an extra, missing or reordered resource fails.
  for (auto it = resources().begin() + 1; it != resources().end(); ++it) {
    ASSERT_TRUE(it->type.ordinal && it->name.ordinal) << "a resource named by text";
    listed.emplace_back(*it->type.ordinal, *it->name.ordinal);
    EXPECT_EQ(it->language, kEnglishUs) << *it->type.ordinal << "/" << *it->name.ordinal;
  }
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {
      {kIcon, 1}, {kIcon, 2},          {kIcon, 3},    {kIcon, 4},    {kIcon, 5},
      {kIcon, 6}, {kGroupIcon, 32512}, {kVersion, 1}, {kManifest, 1}};
  EXPECT_EQ(listed, expected);
}

TEST(WindowsResources, IconGroupListsTheSixImagesInOrder) {
  const auto& group = find(kGroupIcon, 32512).data;
  // A group is a 6-byte header plus one 14-byte entry per image, so six images make 90 bytes.
  ASSERT_EQ(group.size(), 6u + 6 * 14);
  EXPECT_EQ(u16(group, 0), 0);  // reserved
  EXPECT_EQ(u16(group, 2), 1);  // icons
  EXPECT_EQ(u16(group, 4), 6);
  // Sizes in the order they are stored, which starts at 32 rather than ascending.
  const std::array<unsigned, 6> sizes = {32, 16, 24, 48, 64, 256};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const std::size_t at = 6 + 14 * i;
    // A one-byte width or height cannot hold 256, so the format records 0 for it.
    const unsigned recorded = sizes[i] == 256 ? 0 : sizes[i];
    EXPECT_EQ(group[at], recorded);      // width
    EXPECT_EQ(group[at + 1], recorded);  // height
    EXPECT_EQ(group[at + 2], 0);         // colour count
    EXPECT_EQ(group[at + 3], 0);         // reserved
    EXPECT_EQ(u16(group, at + 4), 1);    // planes
    EXPECT_EQ(u16(group, at + 6), 32);   // bits per pixel
    // Bytes 12-13 of an entry name the icon image resource and must run 1 to 6 in order. Bytes
    // 8-11 must equal that image's byte length.
    const auto image_id = u16(group, at + 12);
    EXPECT_EQ(image_id, i + 1);
    EXPECT_EQ(u32(group, at + 8), find(kIcon, image_id).data.size());
  }
}

TEST(WindowsResources, EachImageIsAnRgbaPngOfItsSizeNotInterlaced) {
  const std::array<unsigned, 6> sizes = {32, 16, 24, 48, 64, 256};
  for (std::uint16_t id = 1; id <= 6; ++id) {
    SCOPED_TRACE("image " + std::to_string(id));
    const auto& png = find(kIcon, id).data;
    // 33 bytes is the 8-byte signature plus the IHDR chunk's length, type, 13 data bytes and CRC,
    // so every fixed offset below is in range.
    ASSERT_GE(png.size(), 33u);
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    // The first chunk must be IHDR with 13 data bytes; width and height follow at offsets 16 and
    // 20.
    EXPECT_EQ(big_u32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(big_u32(png, 16), sizes[id - 1]);
    EXPECT_EQ(big_u32(png, 20), sizes[id - 1]);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 6);  // RGBA
    EXPECT_EQ(png[26], 0);  // compression
    EXPECT_EQ(png[27], 0);  // filter
    EXPECT_EQ(png[28], 0);  // not interlaced
  }
}

TEST(WindowsResources, FirstImageDecodesToTheDefaultWindowIcon) {
  const auto& png = find(kIcon, 1).data;
  // libpng's simplified API: a zeroed struct with its version set, then a header read that fills
  // width and height before the output buffer is sized.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // With RGBA output at four bytes per pixel, the 32 by 32 image decodes to 4096 bytes, which must
  // match the compiled icon's pixel buffer in size and content.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
  // A row stride of 0 tells libpng to use the natural stride, and no colormap is needed for RGBA.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;

  const auto icon = brimhale::compiled::default_window_icon();
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  ASSERT_EQ(decoded.size(), icon.pixels.size());
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), icon.pixels.begin()));
}

TEST(WindowsResources, ManifestAsksForTheCommonControlsAndNothingElse) {
  const auto& data = find(kManifest, 1).data;
  const std::string xml(data.begin(), data.end());
  // The elements in document order: nothing besides the one dependency.
  std::vector<std::string> elements;
  // Captures each opening tag's name. Closing tags (</) and the XML declaration (<?) are skipped
  // because a letter must follow the <.
  const std::regex element(R"(<([A-Za-z][A-Za-z0-9:.]*))");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
    elements.push_back((*it)[1]);
  }
  EXPECT_EQ(elements, (std::vector<std::string>{"assembly", "dependency", "dependentAssembly", "assemblyIdentity"}));

  // Reads attributes from the first tag written as the name plus a space, up to the next >. The
  // space keeps "assembly" from matching "assemblyIdentity".
  auto attributes_of = [&](const std::string& name) {
    std::map<std::string, std::string> out;
    const auto start = xml.find("<" + name + " ");
    const auto end = xml.find('>', start);
    const std::string tag = xml.substr(start, end - start);
    // Takes double-quoted values only. A map makes the comparison ignore attribute order but still
    // fail on any extra or missing attribute.
    const std::regex attribute(R"re(([A-Za-z:]+)="([^"]*)")re");
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator(); ++it) {
      out[(*it)[1]] = (*it)[2];
    }
    return out;
  };
  EXPECT_EQ(attributes_of("assembly"), (std::map<std::string, std::string>{
                                           {"xmlns", "urn:schemas-microsoft-com:asm.v1"}, {"manifestVersion", "1.0"}}));
  EXPECT_EQ(attributes_of("assemblyIdentity"), (std::map<std::string, std::string>{
                                                   {"type", "win32"},
                                                   {"name", "Microsoft.Windows.Common-Controls"},
                                                   {"version", "6.0.0.0"},
                                                   {"processorArchitecture", "*"},
                                                   {"publicKeyToken", "6595b64144ccf1df"},
                                                   {"language", "*"},
                                               }));
}

// Finds a direct child by key, comparing against the ASCII key widened to UTF-16; the first match
// wins.
const VersionNode& child(const VersionNode& node, std::string_view key) {
  for (const auto& c : node.children) {
    if (c.key == utf16(key)) return c;
  }
  throw std::runtime_error("no version node " + std::string(key));
}

TEST(WindowsResources, VersionBlockFixedPart) {
  // The version resource is read into a tree of nodes with a key, a type, raw value bytes and
  // children.
  const auto root = brimhale::windows::read_version_block(find(kVersion, 1).data);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  EXPECT_EQ(root.type, 0);
  const auto& fixed = root.value;
  // The fixed part is 52 bytes, thirteen little-endian 32-bit fields, checked here at offsets 0
  // through 48.
  ASSERT_EQ(fixed.size(), 52u);
  EXPECT_EQ(u32(fixed, 0), 0xFEEF04BDu);  // signature
  EXPECT_EQ(u32(fixed, 4), 0x00010000u);  // structure version 1.0
  // 0.1.1.0: most significant part first, two 16-bit parts per word.
  EXPECT_EQ(u32(fixed, 8), 0x00000001u);   // file version 0.1
  EXPECT_EQ(u32(fixed, 12), 0x00010000u);  // file version 1.0
  EXPECT_EQ(u32(fixed, 16), 0x00000001u);  // product version 0.1
  EXPECT_EQ(u32(fixed, 20), 0x00010000u);  // product version 1.0
  EXPECT_EQ(u32(fixed, 24), 0x3Fu);        // flags mask
  EXPECT_EQ(u32(fixed, 28), 0u);           // flags
  EXPECT_EQ(u32(fixed, 32), 0x40004u);     // Windows NT, 32-bit interface
  EXPECT_EQ(u32(fixed, 36), 1u);           // application
  EXPECT_EQ(u32(fixed, 40), 0u);           // subtype
  EXPECT_EQ(u32(fixed, 44), 0u);           // date
  // The second half of the date, also zero.
  EXPECT_EQ(u32(fixed, 48), 0u);

  // Exactly these two blocks in this order; anything else under the root fails.
  std::vector<std::u16string> blocks;
  for (const auto& c : root.children) blocks.push_back(c.key);
  EXPECT_EQ(blocks, (std::vector<std::u16string>{u"StringFileInfo", u"VarFileInfo"}));
}

TEST(WindowsResources, VersionStringsInOrderAndTranslation) {
  const auto root = brimhale::windows::read_version_block(find(kVersion, 1).data);
  const auto& strings = child(root, "StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  const auto& table = strings.children.front();
  // The table key is the language then the code page in hex: neutral language, code page 0x04b0,
  // matching the Translation value checked below.
  EXPECT_EQ(table.key, u"000004b0");

  // Pairs keep their order, so a missing, extra or reordered string fails the comparison.
  std::vector<std::pair<std::u16string, std::u16string>> values;
  for (const auto& entry : table.children) {
    EXPECT_EQ(entry.type, 1) << "a binary string value";
    values.emplace_back(entry.key, brimhale::windows::text_value(entry));
  }
  // CompanyName comes from the build's identifier through company_of. The version strings have
  // three parts, while the fixed part records four.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"CompanyName", utf16(company_of(BRIMHALE_IDENTIFIER))},
      {u"FileDescription", u"Brimhale OS"},
      {u"FileVersion", u"0.1.1"},
      {u"ProductName", u"Brimhale OS"},
      {u"ProductVersion", u"0.1.1"},
  };
  EXPECT_EQ(values, expected);

  const auto& vars = child(root, "VarFileInfo");
  ASSERT_EQ(vars.children.size(), 1u);
  const auto& translation = vars.children.front();
  EXPECT_EQ(translation.key, u"Translation");
  ASSERT_EQ(translation.value.size(), 4u);
  EXPECT_EQ(u16(translation.value, 0), 0x0000);  // language neutral
  EXPECT_EQ(u16(translation.value, 2), 0x04B0);  // Unicode
}

// Cutting seven bytes, more than alignment padding alone, shortens the last entry's data. The
// reader must then throw std::runtime_error.
TEST(ResourceFileReader, RefusesATruncatedFile) {
  auto bytes = read_bytes(BRIMHALE_RESOURCE_FILE);
  bytes.resize(bytes.size() - 7);
  EXPECT_THROW(brimhale::windows::read_resource_file(bytes), std::runtime_error);
}

}  // namespace
