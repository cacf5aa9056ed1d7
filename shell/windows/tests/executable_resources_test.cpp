// The resources linked into this test executable, read back through the
// system's own calls, as Explorer and the file's properties read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only entries stored under English (US) are found, so an entry filed under any other language
// makes its lookup come back empty.
const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A null module means this executable itself. A missing entry gives an empty vector, which the
// tests treat as not found.
std::vector<BYTE> resource_bytes(LPCWSTR type, WORD id) {
  HRSRC found = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), kEnglishUs);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  return {data, data + SizeofResource(nullptr, found)};
}

TEST(ExecutableResources, EveryEntryIsFoundInEnglishUs) {
  for (WORD id = 1; id <= 6; ++id) EXPECT_FALSE(resource_bytes(RT_ICON, id).empty()) << "icon image " << id;
  EXPECT_FALSE(resource_bytes(RT_GROUP_ICON, 32512).empty());
  EXPECT_FALSE(resource_bytes(RT_MANIFEST, 1).empty());
  EXPECT_FALSE(resource_bytes(RT_VERSION, 1).empty());
}

// The expected ids say image 1 is the group's 32-pixel image, image 2 the 16-pixel one and image 6
// the 256-pixel one.
TEST(ExecutableResources, TheSystemPicksTheIconGroupsImageForEachSize) {
  const auto group = resource_bytes(RT_GROUP_ICON, 32512);
  ASSERT_FALSE(group.empty());
  // The image the system would show at 32 and at 16 pixels.
  EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 32, 32, LR_DEFAULTCOLOR), 1);
  EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 16, 16, LR_DEFAULTCOLOR), 2);
  EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 256, 256, LR_DEFAULTCOLOR), 6);
}

class FileVersion : public ::testing::Test {
 protected:
  // Loads the running executable's whole version block into block_, which the tests then query
  // through VerQueryValueW.
  void SetUp() override {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block_.data()));
  }

  // Reads the string table for language 0000 and code page 04b0. A missing key returns a marker,
  // so a failed comparison shows readable text instead of dereferencing null.
  std::wstring string_value(const std::wstring& key) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = L"\\StringFileInfo\\000004b0\\" + key;
    if (!VerQueryValueW(block_.data(), query.c_str(), &value, &length)) return L"<missing>";
    return static_cast<const wchar_t*>(value);
  }

  std::vector<BYTE> block_;
};

TEST_F(FileVersion, NumbersAndKindAsTheFilePropertiesShowThem) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 1));  // 1.0
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 0));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlags, 0u);
}

TEST_F(FileVersion, StringsOfTheNeutralUnicodeTable) {
  EXPECT_EQ(string_value(L"FileDescription"), L"Brimhale OS");
  EXPECT_EQ(string_value(L"ProductName"), L"Brimhale OS");
  EXPECT_EQ(string_value(L"FileVersion"), L"0.1.1");
  EXPECT_EQ(string_value(L"ProductVersion"), L"0.1.1");
  // The company is the identifier's second dot-separated part: "com.example.app" gives "example".
  const std::string identifier = BRIMHALE_IDENTIFIER;
  const auto first = identifier.find('.');
  const auto company = identifier.substr(first + 1, identifier.find('.', first + 1) - first - 1);
  EXPECT_EQ(string_value(L"CompanyName"), std::wstring(company.begin(), company.end()));

  void* value = nullptr;
  UINT length = 0;
  // The translation pair must name the same language and code page as the string table that
  // string_value queries.
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04B0);
}

}  // namespace
