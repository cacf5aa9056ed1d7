// The GTK platform layer starts an installer with nothing of ours open in
// it: only descriptors 0 to 2, each on /dev/null.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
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
  // What the app has open besides its streams, none of it close-on-exec: the
  // first descriptor past the streams and the highest one this process may
  // open (where a close that starts one too late, or stops at a fixed
  // number, leaves one behind), then a pipe, a socket pair and a file.
  const int file = open("/proc/self/status", O_RDONLY);
  ASSERT_GE(file, 0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 16)) - 1;
  std::set<int> ours{file};
  for (const int at : {3, highest}) {
    if (at != file) {
      ASSERT_EQ(dup2(file, at), at) << at;
    }
    ours.insert(at);
  }
  auto platform = brimhale::platform::create_platform();
  ASSERT_TRUE(platform.ok()) << platform.error();
  int pipe_ends[2];
  int sockets[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  ours.insert({pipe_ends[0], pipe_ends[1], sockets[0], sockets[1]});

  const auto folder = std::filesystem::temp_directory_path() / ("installer-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto out = folder / "descriptors.txt";
  const auto started = platform.value()->start_program(BRIMHALE_DESCRIPTOR_PROBE, {out.string()}, "");
  ASSERT_TRUE(started.ok()) << started.error();
  ASSERT_TRUE(brimhale::testing::wait_until(10s, [&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(lines_in(out), (std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));

  for (const int fd : ours) close(fd);
  std::filesystem::remove_all(folder);
}

}  // namespace
