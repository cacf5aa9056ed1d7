// Starts a program once for every command line in a file (a JSON array of
// UTF-8 strings), through CreateProcessW as the update facility starts an
// installer, with the program's quoted path in front; the program writes to
// this one's standard output. One run at a time, in order.
//
//   launch-probe.exe <program.exe> <command lines .json>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::wstring wide(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: launch-probe <program.exe> <command lines .json>\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const auto lines = nlohmann::json::parse(in);
  const std::wstring program = wide(argv[1]);
  for (const auto& line : lines) {
    std::wstring command_line = L"\"" + program + L"\" " + wide(line.get<std::string>());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
      std::fprintf(stderr, "launch-probe: CreateProcessW failed (%lu)\n", GetLastError());
      return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 0) {
      std::fprintf(stderr, "launch-probe: the program ended with status %lu\n", status);
      return 1;
    }
  }
  return 0;
}
