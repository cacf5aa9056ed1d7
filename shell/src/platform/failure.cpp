#include "platform/failure.hpp"

#include <cstdio>
#include <cstdlib>

namespace brimhale::platform {
namespace {

thread_local std::string tLabel = "<unnamed>";

// Paths in reports are given from the shell project's root ("src/lib.cpp").
std::string_view projectRelative(std::string_view file) {
  auto at = file.rfind("/src/");
  return at == std::string_view::npos ? file : file.substr(at + 1);
}

}  // namespace

void setThreadLabel(std::string label) {
  tLabel = std::move(label);
}
std::string threadLabel() {
  return tLabel;
}

void reportFailure(std::string_view message, std::source_location where) {
  auto file = projectRelative(where.file_name());
  std::fprintf(stderr, "thread '%s' failed at %.*s:%u: %.*s\n", tLabel.c_str(), static_cast<int>(file.size()),
               file.data(), static_cast<unsigned>(where.line()), static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

void failAndExit(std::string_view message, std::source_location where) {
  reportFailure(message, where);
  // Other threads (the toolkit's, the command workers) may still run: leave
  // without running destructors under them.
  std::_Exit(kFailureExitStatus);
}

}  // namespace brimhale::platform
