/*
 * Runs the two programs through /bin/sh and hands back their exit status and what they printed.
 * Workdir's run and runWithInput meet in runFrom, which blocks until the tool ends and then reads
 * its output back from files in the scratch folder. Child instead forks and returns at once, so a
 * test can read lines from the pipe, send signals and then wait. Both start with a cd into the
 * folder, which is why tools can be given bare file names.
 */
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "paths.h"
#include "png_writer.h"

namespace toolrun {

namespace {
std::string binary(const char* name) { return std::string(testpaths::binaryDir()) + "/" + name; }
int exitStatus(int w) { return WIFEXITED(w) ? WEXITSTATUS(w) : -1; }
}  // namespace

Tool simulator() { return {"sim", quote(binary("vgaterm-sim")), 0.0}; }

// The emulated start-up reaches the video start about 0.39 s after reset on
// the board's timing (0.43 s on the ideal cycle costs).
Tool bareEmulator() { return {"emu", quote(binary("vgaterm-emu")), 0.40}; }

Tool emulatorWith(const std::string& image) {
  Tool t = bareEmulator();
  t.command += " " + quote(image);
  return t;
}

Tool emulator() { return emulatorWith(testpaths::firmwareElf()); }

// The paths are built again from the name because tool.command is already quoted for the shell and
// may hold an image too. For "emu" the board firmware must exist even when the tool names another
// image or none.
bool available(const Tool& tool, std::string& why) {
  const bool emu = std::string(tool.name) == "emu";
  const std::string program = binary(emu ? "vgaterm-emu" : "vgaterm-sim");
  if (!exists(program)) {
    why = program + " has not been built";
    return false;
  }
  if (emu && !exists(testpaths::firmwareElf())) {
    why = std::string(testpaths::firmwareElf()) + " is missing: build the board preset first";
    return false;
  }
  return true;
}

std::string toolName(const Tool& t) { return t.name; }

// Inside single quotes only the quote itself is special to the shell, so it closes the quoting,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '',
// still one argument.
std::string quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that cannot be opened gives an empty string, just like an empty file; call exists() where
// the difference matters.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> readPicture(const std::string& path) {
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  std::string error;
  if (!sim::readGreyPng(path, pixels, w, h, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  if (w != 640 || h != 480) {
    ADD_FAILURE() << path << " is " << w << "x" << h << ", not 640x480";
    return {};
  }
  return pixels;
}

Workdir::Workdir() {
  // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char tmpl[] = "/tmp/vgaterm-tools-test-XXXXXX";
  const char* p = mkdtemp(tmpl);
  path_ = p ? p : "/tmp";
}

Workdir::~Workdir() {
  // When mkdtemp failed, path_ is the shared /tmp itself, which must not be deleted.
  if (path_ != "/tmp") std::system(("rm -rf " + quote(path_)).c_str());
}

void Workdir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(file(name), std::ios::binary) << bytes;
}

Result Workdir::run(const Tool& tool, const std::string& args, const std::string& prefix) const {
  return runFrom("/dev/null", tool, args, prefix);
}

Result Workdir::runWithInput(const Tool& tool, const std::string& args, const std::string& stdinText) const {
  write("stdin.txt", stdinText);
  return runFrom("stdin.txt", tool, args, "");
}

Result Workdir::runFrom(const std::string& stdinPath, const Tool& tool, const std::string& args,
                        const std::string& prefix) const {
  // args goes in unquoted, so the shell splits it into words and a test can write '' for an empty
  // argument. The redirections come after the cd and so name files in the folder; the next run
  // there overwrites them.
  const std::string cmd = "cd " + quote(path_) + " && " + prefix + (prefix.empty() ? "" : " ") + tool.command + " " +
                          args + " <" + stdinPath + " >stdout.txt 2>stderr.txt";
  Result r;
  r.status = exitStatus(std::system(cmd.c_str()));
  r.out = slurp(file("stdout.txt"));
  r.err = slurp(file("stderr.txt"));
  return r;
}

Child::Child(const Workdir& dir, const Tool& tool, const std::vector<std::string>& args) {
  errPath_ = dir.file("child-stderr.txt");
  // exec replaces the shell with the tool, so pid_ is the tool's own and signals reach it
  // directly.
  std::string cmd = "cd " + quote(dir.path()) + " && exec " + tool.command;
  for (const std::string& a : args) cmd += " " + quote(a);
  cmd += " </dev/null 2>" + quote(errPath_);
  int fds[2];
  // pid_ and out_ keep their -1, so started() is false and the destructor has nothing to do.
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    // Reached only if the shell could not be started; _exit leaves without running the test
    // process's exit handlers or flushing its copied buffers.
    _exit(127);
  }
  // While the parent held this write end open, read would never report the end of the output.
  close(fds[1]);
  out_ = fds[0];
  if (pid_ < 0) {
    close(out_);
    out_ = -1;
  }
}

Child::~Child() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

// Bytes after the newline stay in pending_ for the next call: from "a\nb" it returns "a" and keeps
// "b". A last piece without a newline is not returned as a line.
bool Child::readLine(std::string& line, int guardMs) {
  for (;;) {
    const size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    const int ready = poll(&p, 1, guardMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buf[512];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
  }
}

void Child::signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

int Child::wait() {
  if (pid_ <= 0) return -1;
  int w = 0;
  while (waitpid(pid_, &w, 0) < 0 && errno == EINTR) {
  }
  // The process is reaped and its number may be used again, so signal() and the destructor must no
  // longer act on it.
  pid_ = -1;
  return exitStatus(w);
}

std::string Child::err() const { return slurp(errPath_); }

void expectRefused(const Workdir& dir, const Result& r, const std::string& what, const std::string& reason) {
  SCOPED_TRACE(what);
  EXPECT_EQ(r.status, 2) << r.err;
  // Must come before the next check: with empty text find gives npos and size() - 1 wraps to the
  // same value, so the comparison would hold.
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(exists(dir.file("out.png")));
  EXPECT_FALSE(exists(dir.file("fb.bin")));
  EXPECT_FALSE(exists(dir.file("out.vcd")));
}

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) {
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on each machine. The
    // top byte is taken because the low bits of such a generator repeat after short periods. With
    // seed 7 the first state is 1025555898 and the first byte 61.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

}  // namespace toolrun
