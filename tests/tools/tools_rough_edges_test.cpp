// What a new user meets first, from the outside, for both runners: output
// paths refused before the run, a window with no display, a picture asked
// of a run that never completed a frame, a frames folder of another run,
// the screen as text. The image formats the flash tools use:
// tests/emu/image_loading_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "paths.h"
#include "tool_run.h"

namespace {

using toolrun::Tool;

class ToolsRoughEdges : public ::testing::TestWithParam<Tool> {};

TEST_P(ToolsRoughEdges, OutputsAndTheWindowAreCheckedBeforeTheRun) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    std::function<void(const toolrun::Workdir&)> setup;
    std::string args;
    const char* prefix;
    int status;
    const char* message;
    bool ran;  // the run took place (its other outputs are written)
  };
  auto none = [](const toolrun::Workdir&) {};
  auto plainFile = [](const toolrun::Workdir& d) { std::ofstream(d.file("plain-file")) << "x"; };
  auto folder = [](const toolrun::Workdir& d) { mkdir(d.file("sub").c_str(), 0755); };
  auto oldFrames = [](const toolrun::Workdir& d) {
    mkdir(d.file("frames").c_str(), 0755);
    std::ofstream(d.file("frames/frame-000001.png")) << "another run";
  };
  const char* noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  const std::vector<Case> cases = {
      {"--png into a missing folder", none, "--png nodir/out.png", "", 2, "folder 'nodir' does not exist", false},
      {"--png under a plain file", plainFile, "--png plain-file/out.png", "", 2, "'plain-file' is not a folder", false},
      {"--vcd onto a folder", folder, "--vcd sub", "", 2, "'sub': it is a folder", false},
      {"--text-out into a missing folder", none, "--text-out nodir/screen.txt", "", 2, "folder 'nodir'", false},
      {"--screenshot into a missing folder", none, "--window --screenshot nodir/shot.png", "", 2, "folder 'nodir'",
       false},
      {"--frames over another run's frames", oldFrames, "--frames frames", "", 2, "frames of another run", false},
      {"--frames under a missing folder", none, "--frames a/b/frames", "", 0, "", true},
      {"--window with no display", none, "--window", noDisplay, 2, "--window needs a display", false},
      {"--window with a display that does not answer", none, "--window",
       "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9876", 2, "the X display ':9876' does not answer", false},
      {"--window with an empty video driver", none, "--window", "env SDL_VIDEODRIVER=", 2,
       "SDL_VIDEODRIVER is set but empty", false},
      {"--window with a video driver that fails", none, "--window", "env SDL_VIDEODRIVER=nosuchdriver", 2,
       "no window can be shown (nosuchdriver)", false},
      {"--png of a run too short for a frame", none, "--png out.png", "", 7, "before the monitor saw a complete frame",
       true},
      {"--text-out onto the input", plainFile, "--input plain-file --text-out plain-file", "", 2,
       "would overwrite the input of --input", false},
      {"two outputs on one file", none, "--png out.png --vcd ./out.png", "", 2,
       "--png and --vcd name the same file './out.png'", false},
      {"two outputs on standard output", none, "--png - --text-out -", "", 2,
       "--png and --text-out both write to standard output", false},
  };
  for (const Case& c : cases) {
    toolrun::Workdir dir;
    c.setup(dir);
    // A long run that never starts ends at once; a run that does start
    // writes its framebuffer.
    const toolrun::Result r =
        dir.run(GetParam(), c.args + " --seconds " + (c.ran ? "0.01" : "30") + " --fb-out ran.bin", c.prefix);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(toolrun::exists(dir.file("ran.bin")), c.ran) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "") << c.what;
      continue;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.rfind("vgaterm-", 0), 0u) << c.what << ": " << r.err;
    EXPECT_FALSE(toolrun::exists(dir.file("out.png"))) << c.what;
  }
}

// The exit status of `command` run by the shell with its standard output on
// a pipe whose reader has already gone.
int statusIntoAClosedPipe(const std::string& command) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  close(fds[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Outputs go where a Unix tool sends them: "-" to standard output, through
// a symbolic link to its target, into a FIFO for its reader; a device that
// is full or a pipe nobody reads is one line and status 1.
TEST_P(ToolsRoughEdges, OutputsGoWhereTheirNamesLead) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  const std::string text = "--input in.txt --text-out ";
  {  // standard output
    toolrun::Workdir dir;
    dir.write("in.txt", "\fto stdout");
    const toolrun::Result r = dir.run(GetParam(), text + "-");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), 60) << r.out;
    EXPECT_EQ(r.out.rfind("to stdout ", 0), 0u) << r.out;
    EXPECT_FALSE(toolrun::exists(dir.file("-")));
  }
  {  // a symbolic link: the link stays, its target (new, in another folder) is written
    toolrun::Workdir dir;
    dir.write("in.txt", "\flinked");
    mkdir(dir.file("real").c_str(), 0755);
    ASSERT_EQ(symlink("real/screen.txt", dir.file("link.txt").c_str()), 0);
    const toolrun::Result r = dir.run(GetParam(), text + "link.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    EXPECT_EQ(toolrun::slurp(dir.file("real/screen.txt")).rfind("linked ", 0), 0u);
  }
  {  // a FIFO: its reader gets the text, the FIFO stays one
    toolrun::Workdir dir;
    dir.write("in.txt", "\fpiped");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const std::string reader = "cd " + toolrun::quote(dir.path()) + " && (timeout 20 cat fifo >got.txt; echo >done.txt) &";
    ASSERT_EQ(std::system(reader.c_str()), 0);
    const toolrun::Result r = dir.run(GetParam(), text + "fifo");
    EXPECT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 2100 && !toolrun::exists(dir.file("done.txt")); ++i) usleep(10000);  // the reader ends
    const std::string got = toolrun::slurp(dir.file("got.txt"));
    EXPECT_EQ(lines(got), 60);
    EXPECT_EQ(got.rfind("piped ", 0), 0u) << got;
    struct stat st;
    ASSERT_EQ(stat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  {  // write errors
    toolrun::Workdir dir;
    dir.write("in.txt", "x");
    // A full device of the test's own where it may make one (as root): a
    // fault that replaced the device would replace this one, not the system's.
    const std::string device = mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0
                                   ? dir.file("full")
                                   : std::string("/dev/full");
    const toolrun::Result full = dir.run(GetParam(), text + toolrun::quote(device));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(lines(full.err), 1) << full.err;
    EXPECT_NE(full.err.find(": cannot write " + device + ": No space left on device"), std::string::npos) << full.err;
    EXPECT_EQ(statusIntoAClosedPipe("cd " + toolrun::quote(dir.path()) + " && " + GetParam().command + " " + text +
                                    "- 2>err.txt"),
              1);
    EXPECT_NE(toolrun::slurp(dir.file("err.txt")).find("cannot write standard output: Broken pipe"),
              std::string::npos)
        << toolrun::slurp(dir.file("err.txt"));
  }
}

// A run ended by a signal writes its files and exits as a shell reports a
// process the signal ended: 128 + its number.
TEST_P(ToolsRoughEdges, ASignalEndsTheRunWithItsStatus) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  for (const auto& [sig, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(sig);
    toolrun::Workdir dir;
    toolrun::Child child(dir, GetParam(), {"--pty", "--fb-out", "out.bin"});
    std::string path;
    ASSERT_TRUE(child.readLine(path)) << child.err();
    child.signal(sig);
    EXPECT_EQ(child.wait(), status) << child.err();
    EXPECT_EQ(child.err(), "");
    EXPECT_TRUE(toolrun::exists(dir.file("out.bin")));
  }
}

// A run shorter than its input says how much of it was never sent.
TEST_P(ToolsRoughEdges, ARunShorterThanItsInputSaysWhatWasNotSent) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  toolrun::Workdir dir;
  dir.write("in.txt", std::string(2030, 'x'));
  // 0.1 s after the video starts: at 115200 baud, some 1,150 bytes are on the line by then.
  const double seconds = GetParam().videoStart + 0.1;
  const toolrun::Result r = dir.run(GetParam(), "--input in.txt --seconds " + std::to_string(seconds));
  EXPECT_EQ(r.status, 0);
  unsigned unsent = 0;
  ASSERT_EQ(std::sscanf(r.err.c_str(), "%*s the run ended after --seconds with %u of the 2030 input bytes not sent\n",
                        &unsent),
            1)
      << r.err;
  EXPECT_GT(unsent, 0u);
  EXPECT_LT(unsent, 2030u);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Code points of a UTF-8 line (the decoder of the test, not the tool's).
std::vector<uint32_t> codePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    uint32_t cp = n == 1 ? b : b & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

TEST_P(ToolsRoughEdges, TheScreenAsText) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  toolrun::Workdir dir;
  std::ofstream(dir.file("in.txt"), std::ios::binary) << "Hello, w\xF6rld";
  const toolrun::Result r = dir.run(GetParam(), "--input in.txt --text-out screen.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = toolrun::slurp(dir.file("screen.txt"));
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 60u);
  ASSERT_EQ(text.back(), '\n');
  for (const std::string& l : lines) EXPECT_EQ(codePoints(l).size(), 78u) << l;
  // The text where it was typed, Latin-1 decoded to its character; the
  // start-up grid around it is no glyph.
  EXPECT_EQ(lines[0].rfind("Hello, w\xC3\xB6rld", 0), 0u) << lines[0];
  const std::vector<uint32_t> first = codePoints(lines[0]);
  EXPECT_EQ(first[12], 0xFFFDu);
  EXPECT_NE(std::find(first.begin(), first.end(), uint32_t{' '}), first.end()) << "empty cells are spaces";
}

// On a terminal a run shows its progress on one line, written over in place
// and taken away at the end; on a file or pipe it shows nothing.
TEST_P(ToolsRoughEdges, ProgressOnATerminalOnly) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to give the run a terminal";
  toolrun::Workdir dir;
  const toolrun::Result piped = dir.run(GetParam(), "--seconds 1");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "") << "nothing on a file";
  // script(1) runs the command on a new terminal and copies what it shows.
  const std::string cmd = "cd " + toolrun::quote(dir.path()) + " && script -qec " +
                          toolrun::quote(GetParam().command + " --seconds 3") + " /dev/null </dev/null >tty.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string shown = toolrun::slurp(dir.file("tty.txt"));
  // With the run's end known: the total too, and once the speed is known
  // the time left.
  EXPECT_EQ(shown.rfind("\r0.000 of 3.000 s emulated", 0), 0u) << shown;
  if (std::count(shown.begin(), shown.end(), '\r') > 2) {  // more than the first line and its removal
    EXPECT_NE(shown.find(" s left, "), std::string::npos) << shown;
  }
  EXPECT_NE(shown.find("bytes received\033[K"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "one line, written over: " << shown;
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << "taken away at the end";
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsRoughEdges, ::testing::ValuesIn(toolrun::runners()),
                         [](const auto& info) { return toolrun::toolName(info.param); });

}  // namespace
