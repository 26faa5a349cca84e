// --window from the outside: the live window shows the monitor's picture,
// and --screenshot saves what it shows. Runs on the display there is, or on
// a virtual X server (xvfb-run) when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "live_window.h"
#include "png_writer.h"
#include "tool_run.h"

namespace {

using toolrun::Tool;

// The command that gives the tool a display, or false with the reason.
bool displayPrefix(std::string& prefix, std::string& why) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    prefix.clear();
    return true;
  }
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    why = "no display (DISPLAY unset) and no xvfb-run to make one";
    return false;
  }
  prefix = "xvfb-run -a";
  return true;
}

class ToolsWindow : public ::testing::TestWithParam<Tool> {};

TEST_P(ToolsWindow, TheWindowShowsTheTestPatternAsTheMonitorDoes) {
  std::string why, prefix;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  if (!displayPrefix(prefix, why)) GTEST_SKIP() << why;
  // In a sanitizer build, the leak check at exit would report what the
  // D-Bus and X client libraries under SDL keep until the process ends
  // (some from libraries SDL has already unloaded, so no suppression can
  // name them). The other tool tests check the same program for leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  prefix = "env ASAN_OPTIONS=" + toolrun::quote(std::string(asan ? asan : "") + ":detect_leaks=0") + " " + prefix;
  toolrun::Workdir dir;
  toolrun::Result r;
  // Two virtual servers starting at once may pick the same display number;
  // the loser's xvfb-run gives up: start it again, a bounded number of times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    r = dir.run(GetParam(), "--window --seconds 2 --screenshot shot.png --png out.png", prefix);
    if (r.err.find("Xvfb failed to start") == std::string::npos) break;
  }
  if (r.status != 0 && r.err.find("cannot start SDL video") != std::string::npos)
    GTEST_SKIP() << "no usable display: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;

  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(sim::readGreyPng(dir.file("shot.png"), shot, w, h, error)) << error;
  ASSERT_GE(w, 1);
  ASSERT_GE(h, 1);
  // The picture sits where the window puts it; every picture pixel is a
  // square block of the screenshot (sample its middle).
  const LiveWindow::Placement p = LiveWindow::fit(w, h, 640, 480);
  ASSERT_GE(p.w, 640) << "a window smaller than the picture cannot be compared pixel for pixel";
  std::vector<uint8_t> seen(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int sx = p.x + (2 * x + 1) * p.w / 1280, sy = p.y + (2 * y + 1) * p.h / 960;
      seen[static_cast<size_t>(y) * 640 + x] = shot[static_cast<size_t>(sy) * w + sx];
    }
  const expect::Framebuffer pattern = expect::testPattern();
  const std::vector<uint8_t> want = expect::pictureOf(pattern.data());
  EXPECT_TRUE(seen == want) << expect::describeDifference(seen, want, 640);
  // The window shows the monitor's last frame, which --png writes.
  EXPECT_TRUE(seen == toolrun::readPicture(dir.file("out.png")));
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsWindow, ::testing::ValuesIn(toolrun::runners()),
                         [](const auto& info) { return toolrun::toolName(info.param); });

}  // namespace
