// Prints the arguments Windows gives this program, split from its command
// line by CommandLineToArgvW, as one JSON array of UTF-8 strings a run.
#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 2;
  auto list = nlohmann::json::array();
  for (int i = 0; i < count; ++i) list.push_back(utf8(arguments[i]));
  LocalFree(arguments);
  const std::string line = list.dump() + "\n";
  DWORD written = 0;
  return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)
             ? 0
             : 3;
}
