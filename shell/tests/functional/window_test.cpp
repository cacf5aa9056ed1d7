// The real executable, embedding the console's build: its window, and how
// the process ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "display_session.hpp"
#include "shell_process.hpp"
#include "x11_probe.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;

// Linear search that stops at the first equal element; an empty list gives false.
bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(RealShell, OpensOneMaximizedWindowAndExitsZeroWhenItCloses) {
  TestHome home("real-window");
  X11Probe x;
  ShellProcess shell(BRIMHALE_SHELL, home, "brimhale-os");

  // The lambda turns an empty search into nullopt, so finding no window counts as not yet. The
  // list it does find is what comes back in windows once the window is up.
  auto windows = wait_until(30s, [&] {
    auto found = x.windows_titled("Brimhale OS");
    return found.empty() ? std::nullopt : std::optional(found);
  });
  ASSERT_TRUE(windows) << "no window titled \"Brimhale OS\"; stderr:\n" << shell.standard_error();
  // Exactly one match is required; a second viewable window with the same title fails here.
  ASSERT_EQ(windows->size(), 1U);
  const auto window = windows->front();

  // Both maximized atoms must be present; a window maximized in only one direction does not count.
  auto maximized = wait_until(10s, [&] {
    auto state = x.wm_state(window);
    return has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && has(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  });
  EXPECT_TRUE(maximized) << "window state is not maximized";
  // Maximized under a window manager: the client fills the screen's width
  // and all of its height but the title bar.
  const auto screen = x.screen();
  // Polled rather than read once, because the geometry can lag behind the state change. The test
  // waits until the width equals the screen's.
  const auto area = wait_until(10s, [&] {
    auto g = x.geometry(window);
    return g.width == screen.width ? std::optional(g) : std::nullopt;
  });
  ASSERT_TRUE(area) << "window never became as wide as the screen";
  // Worked bounds: on a 1080-row screen the height must exceed 972 (1080*9/10 in integer
  // arithmetic) and be below 1081, that is, at most the full height.
  EXPECT_GT(area->height, screen.height * 9 / 10);
  EXPECT_LT(area->height, screen.height + 1);

  // icon_size gives nullopt when the window has no icon, and nullopt compares unequal to the pair,
  // so a missing icon fails here too.
  EXPECT_EQ(x.icon_size(window), (std::pair<unsigned long, unsigned long>{32, 32}));

  // The console's own page, served from the embedded files, paints text and
  // shapes; an empty view would be one flat colour.
  const auto title_bar = static_cast<int>(screen.height - area->height);
  std::filesystem::path picture;
  auto rendered = wait_until(20s, [&] {
    picture = screenshot("brimhale-os.png");
    // An empty path short-circuits, so colours_below is never called on a screenshot that was not
    // taken. The picture is retaken on each poll until enough colours appear.
    return !picture.empty() && colours_below(picture, title_bar) > 100;
  });
  EXPECT_TRUE(rendered) << "the page painted nothing: " << picture;
  // Painting the page must not have opened a second window with this title.
  EXPECT_EQ(x.windows_titled("Brimhale OS").size(), 1U);

  // Restored, the window has its configured size.
  x.request_restore(window);
  auto restored = wait_until(10s, [&] {
    auto g = x.geometry(window);
    return g.width == 1440 && g.height == 900;
  });
  EXPECT_TRUE(restored) << "restored to " << x.geometry(window).width << "x" << x.geometry(window).height;

  // WM_DELETE_WINDOW goes to the shell itself; wait_for_exit gives an empty status if the process
  // is still alive after 15s.
  x.request_close(window);
  auto status = shell.wait_for_exit(15s);
  ASSERT_TRUE(status) << "still running after its window was closed";
  EXPECT_EQ(*status, 0);
  // The shell must write nothing to stderr over the whole run, from start-up through closing.
  EXPECT_EQ(shell.standard_error(), "");
}

// The insecure build refuses its update endpoint before any window opens. It exits with 101 and
// writes a single stderr line naming the URL.
TEST(StartUpFailure, UpdateEndpointOverPlainHttpEndsStartUpWith101) {
  TestHome home("insecure");
  X11Probe x;
  ShellProcess shell(BRIMHALE_SHELL_INSECURE, home, "brimhale-os-insecure");
  auto status = shell.wait_for_exit(30s);
  ASSERT_TRUE(status) << "start-up did not end";
  EXPECT_EQ(*status, 101);
  auto lines = lines_of(shell.standard_error());
  ASSERT_EQ(lines.size(), 1U) << shell.standard_error();
  EXPECT_NE(lines[0].find("error while running Brimhale shell application: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"http://updates.brimhale.com/app/latest.json\" does not use HTTPS"), std::string::npos)
      << lines[0];
  EXPECT_TRUE(x.windows_titled("Brimhale OS").empty());
}

TEST(StartUpFailure, NoDisplayEndsStartUpWith101) {
  TestHome home("no-display");
  // Copied into a string before unsetenv, because the pointer getenv returns may not survive a
  // later change to the environment.
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  // DISPLAY is removed only while ShellProcess is constructed, so the child starts without it. It
  // is put back straight away so that later tests in this process can still open the display. If
  // it was unset or empty to begin with, it stays unset.
  unsetenv("DISPLAY");
  ShellProcess shell(BRIMHALE_SHELL, home, "brimhale-os-no-display");
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  auto status = shell.wait_for_exit(30s);
  ASSERT_TRUE(status) << "start-up did not end";
  EXPECT_EQ(*status, 101);
  auto lines = lines_of(shell.standard_error());
  ASSERT_EQ(lines.size(), 1U) << shell.standard_error();
  EXPECT_NE(lines[0].find("error while running Brimhale shell application: cannot open a display"), std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace brimhale::testing
