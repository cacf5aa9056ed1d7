// The GTK platform layer starts an installer with nothing of ours open in
// it: only descriptors 0 to 2, each on /dev/null.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display_session.hpp"
#include "platform/platform.hpp"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines_in(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(InstallerStart, TheProgramGetsOnlyItsStandardStreamsOnDevNull) {
  auto platform = brimhale::platform::create_platform();
  ASSERT_TRUE(platform.ok()) << platform.error();
  // What the app has open besides its streams, none of it close-on-exec: a
  // pipe, a socket pair and a file.
  int pipe_ends[2];
  int sockets[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const int file = open("/proc/self/status", O_RDONLY);
  ASSERT_GE(file, 0);

  const auto folder = std::filesystem::temp_directory_path() / ("installer-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto out = folder / "descriptors.txt";
  const auto started = platform.value()->start_program(BRIMHALE_DESCRIPTOR_PROBE, {out.string()}, "");
  ASSERT_TRUE(started.ok()) << started.error();
  ASSERT_TRUE(brimhale::testing::wait_until(10s, [&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(lines_in(out), (std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));

  for (int fd : {pipe_ends[0], pipe_ends[1], sockets[0], sockets[1], file}) close(fd);
  std::filesystem::remove_all(folder);
}

}  // namespace
