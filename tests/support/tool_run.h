// The two runners (vgaterm-sim, vgaterm-emu with the firmware image) run
// from the outside, as a user runs them: in a scratch folder, to the end or
// in the background with their standard output on a pipe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace toolrun {

struct Tool {
  const char* name;     // "sim" or "emu": the test's parameter name
  std::string command;  // the program and, for the emulator, the image
  // Emulated seconds from reset until the video runs: the host simulator
  // draws the start-up test pattern at once, the emulated processor takes
  // its true time on the 4 MHz reset clock.
  double videoStart;
};

// vgaterm-sim, and vgaterm-emu running build/board/firmware.elf.
Tool simulator();
Tool emulator();
inline std::vector<Tool> runners() { return {simulator(), emulator()}; }
// vgaterm-emu with no image (the arguments name one), and with `image`.
Tool bareEmulator();
Tool emulatorWith(const std::string& image);
// False, with the reason, when the tool or its image has not been built.
bool available(const Tool& tool, std::string& why);

// Prints a parameter as its name, for test names and failure messages.
inline std::ostream& operator<<(std::ostream& out, const Tool& t) { return out << t.name; }
std::string toolName(const Tool& t);

struct Result {
  int status = -1;  // exit status, -1 if the program did not exit normally
  std::string out, err;
};

// A scratch folder, removed again at the end.
class Workdir {
 public:
  Workdir();
  ~Workdir();
  Workdir(const Workdir&) = delete;
  Workdir& operator=(const Workdir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Puts `bytes` into the file `name` here.
  void write(const std::string& name, const std::string& bytes) const;

  // Runs `prefix tool args` (shell words) here, standard input from
  // /dev/null, to its end.
  Result run(const Tool& tool, const std::string& args, const std::string& prefix = "") const;
  // The same with `stdinText` on its standard input.
  Result runWithInput(const Tool& tool, const std::string& args, const std::string& stdinText) const;

 private:
  Result runFrom(const std::string& stdinPath, const Tool& tool, const std::string& args,
                 const std::string& prefix) const;

  std::string path_;
};

// A tool started in the background in a folder, its standard output on a
// pipe, its standard error in a file.
class Child {
 public:
  Child(const Workdir& dir, const Tool& tool, const std::vector<std::string>& args);
  ~Child();  // a child still running is killed
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line of its standard output, without the newline; false at
  // its end. Waits at most `guardMs` (a guard against a hang, not a timing).
  bool readLine(std::string& line, int guardMs = 30000);
  void signal(int sig);
  pid_t pid() const { return pid_; }
  // Waits for the exit; the status as in Result.
  int wait();
  std::string err() const;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::string errPath_;
};

std::string slurp(const std::string& path);
bool exists(const std::string& path);
std::string quote(const std::string& word);  // one shell word
// Reads a PNG that must be 640x480 grey; empty on failure (with a test failure).
std::vector<uint8_t> readPicture(const std::string& path);

// The output options a run given something it cannot use is started with:
// a refused run must leave none of their files.
inline const std::string kRefusedRunOutputs = " --png out.png --fb-out fb.bin";
// A refused run: status 2, exactly one line on standard error that says
// `reason`, nothing on standard output, no output file (`what` names the
// case in a failure).
void expectRefused(const Workdir& dir, const Result& r, const std::string& what, const std::string& reason);
// `n` bytes of a fixed pseudo-random sequence chosen by `seed`.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed);

}  // namespace toolrun
