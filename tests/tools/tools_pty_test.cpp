// --pty from the outside: a program types into the pseudo-terminal that the
// runner opens, the monitor shows the bytes, Ctrl-C ends the run cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "expected_screen.h"
#include "png_writer.h"
#include "tool_run.h"

namespace {

using toolrun::Tool;

// font8x8_basic 'i' (U+0069), published order, bit 0 leftmost.
constexpr expect::Glyph kGlyphI = {0x0C, 0x00, 0x0E, 0x0C, 0x0C, 0x0C, 0x1E, 0x00};

#define SKIP_UNLESS_AVAILABLE(tool)                            \
  do {                                                         \
    std::string why_;                                          \
    if (!toolrun::available(tool, why_)) GTEST_SKIP() << why_; \
  } while (0)

// Types `bytes` into the terminal at `path` from a process of its own, as
// picocom or a shell redirection would.
bool typeInto(const std::string& path, const std::string& bytes) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) _exit(1);
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    _exit(n == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
  }
  int w = 0;
  return pid > 0 && waitpid(pid, &w, 0) == pid && WIFEXITED(w) && WEXITSTATUS(w) == 0;
}

// The newest frame in `dir`, or empty while there is none.
std::vector<uint8_t> newestFrame(const std::string& dir) {
  std::string newest;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("frame-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
      newest = std::max(newest, name);
  }
  if (newest.empty()) return {};
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  std::string error;
  // Frames appear by rename, complete: a failed read means none yet.
  if (!sim::readGreyPng(dir + "/" + newest, pixels, w, h, error)) return {};
  return pixels;
}

class ToolsPty : public ::testing::TestWithParam<std::tuple<Tool, int>> {};

TEST_P(ToolsPty, TypedBytesReachTheMonitorAndASignalEndsTheRunWithThePicture) {
  const Tool tool = std::get<0>(GetParam());
  const int stopSignal = std::get<1>(GetParam());
  SKIP_UNLESS_AVAILABLE(tool);
  toolrun::Workdir dir;
  toolrun::Child child(dir, tool, {"--pty", "--png", "out.png", "--frames", "frames"});
  ASSERT_TRUE(child.started());
  std::string path;
  ASSERT_TRUE(child.readLine(path)) << "no pseudo-terminal path on standard output\n" << child.err();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  ASSERT_TRUE(typeInto(path, "Hi\r"));

  // The test pattern with H and i over its first two cells; the carriage
  // return draws nothing.
  expect::Framebuffer want = expect::testPattern();
  expect::putGlyph(want, 0, 0, expect::publishedGlyph('H'));
  expect::putGlyph(want, 1, 0, kGlyphI);
  const std::vector<uint8_t> wantPic = expect::pictureOf(want.data());

  // The run keeps pace with the wall clock: look at the frames it writes
  // until one shows the text (a bounded number of looks).
  bool shown = false;
  for (int look = 0; look < 400 && !shown; ++look) {
    shown = newestFrame(dir.file("frames")) == wantPic;
    if (!shown) usleep(50 * 1000);
  }
  ASSERT_TRUE(shown) << "no frame showed the typed text\n" << child.err();

  child.signal(stopSignal);
  EXPECT_EQ(child.wait(), 128 + stopSignal) << child.err();  // as a shell reports the signal's end
  EXPECT_EQ(child.err(), "");
  std::string extra;
  EXPECT_FALSE(child.readLine(extra, 1000)) << "only the path goes to standard output, not '" << extra << "'";
  const std::vector<uint8_t> pic = toolrun::readPicture(dir.file("out.png"));
  EXPECT_TRUE(pic == wantPic) << expect::describeDifference(pic, wantPic, 640);
}

std::string ptyCaseName(const ::testing::TestParamInfo<std::tuple<Tool, int>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == SIGINT ? "_SIGINT" : "_SIGTERM");
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsPty,
                         ::testing::Combine(::testing::ValuesIn(toolrun::runners()),
                                            ::testing::Values(SIGINT, SIGTERM)),
                         ptyCaseName);

class ToolsPtyOptions : public ::testing::TestWithParam<Tool> {};

TEST_P(ToolsPtyOptions, SecondsStillBoundAnInteractiveRun) {
  SKIP_UNLESS_AVAILABLE(GetParam());
  toolrun::Workdir dir;
  const toolrun::Result r =
      dir.run(GetParam(), "--pty --seconds " + std::to_string(GetParam().videoStart + 0.3) + " --png out.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("/dev/pts/", 0), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  const std::vector<uint8_t> pic = toolrun::readPicture(dir.file("out.png"));
  const expect::Framebuffer pattern = expect::testPattern();
  EXPECT_TRUE(pic == expect::pictureOf(pattern.data()));
}

TEST_P(ToolsPtyOptions, CombinationsThatCannotWorkFailWithOneLine) {
  SKIP_UNLESS_AVAILABLE(GetParam());
  const struct {
    const char* name;
    const char* args;
  } cases[] = {
      {"pty and input", "--pty --input in.txt"},
      {"pty with a value", "--pty=/dev/pts/9"},
      {"screenshot without window", "--screenshot shot.png --seconds 0.1"},
      {"vcd frames without vcd", "--vcd-frames 2 --seconds 0.1"},
      {"no vcd frames", "--vcd out.vcd --vcd-frames 0"},
      {"vcd frames not a number", "--vcd out.vcd --vcd-frames two"},
      {"empty frames folder", "--frames="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toolrun::Workdir dir;
    std::ofstream(dir.file("in.txt")) << "x";
    const toolrun::Result r = dir.run(GetParam(), std::string(c.args) + " --png out.png");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << "nothing opened, no path printed";
    EXPECT_FALSE(toolrun::exists(dir.file("out.png")));
    EXPECT_FALSE(toolrun::exists(dir.file("out.vcd")));
  }
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsPtyOptions, ::testing::ValuesIn(toolrun::runners()),
                         [](const auto& info) { return toolrun::toolName(info.param); });

}  // namespace
