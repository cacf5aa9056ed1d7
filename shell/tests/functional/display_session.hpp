#pragma once
// Helpers shared by the tests that run a shell on the display.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace brimhale::testing {

// Polls until check gives a value or the time is up.
template <class F>
auto wait_until(std::chrono::milliseconds limit, F check) -> decltype(check()) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (auto value = check()) return value;
    if (std::chrono::steady_clock::now() >= deadline) return decltype(check()){};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Writes the whole screen to the screenshot folder and prints the path.
inline std::filesystem::path screenshot(const std::string& name) {
  std::filesystem::path folder = BRIMHALE_SCREENSHOT_DIR;
  std::filesystem::create_directories(folder);
  auto path = folder / name;
  std::string command = "import -window root '" + path.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::printf("screenshot written to %s\n", path.c_str());
  std::fflush(stdout);
  return path;
}

// How many distinct colours the picture has below its top `skip_rows`
// rows: an empty view has a handful, a rendered page with text hundreds.
inline long colours_below(const std::filesystem::path& picture, int skip_rows) {
  std::string command =
      "convert '" + picture.string() + "' -crop +0+" + std::to_string(skip_rows) + " +repage -format %k info:";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return -1;
  long colours = -1;
  if (std::fscanf(pipe.get(), "%ld", &colours) != 1) return -1;
  return colours;
}

}  // namespace brimhale::testing
