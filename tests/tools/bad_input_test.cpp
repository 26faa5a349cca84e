// What the two runners do with input they cannot use, or can use only as
// bytes: files for --input that are empty, cut short or random (all valid
// serial bytes: the run goes on), and arguments that are no options or no
// numbers. An argument that cannot be used ends the run before it starts:
// one line on standard error, status 2, nothing on standard output and no
// output file. Images that are no firmware: tests/emu/image_loading_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "firmware_screen.h"
#include "paths.h"
#include "tool_run.h"

namespace {

using toolrun::Result;
using toolrun::Tool;
using toolrun::Workdir;

// Writes by length, so zero bytes within the data are kept and an empty vector leaves an empty
// file.
void writeFile(const Workdir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream f(dir.file(name), std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
  const std::string s = toolrun::slurp(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

using fwscreen::interpreted;
using toolrun::expectRefused;
using toolrun::randomBytes;
// Every run asks for both output files; a refused run must leave neither.
const std::string& kOutputs = toolrun::kRefusedRunOutputs;

// Each test below runs once per runner, with the Tool as its parameter.
class BadInput : public ::testing::TestWithParam<Tool> {
 protected:
  void SetUp() override {
    std::string why;
    // A skip in SetUp also keeps the test body from running, so a tool that has not been built
    // shows up as skipped and not as a row of failures.
    if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  }
  // Compared as a string because name is a char pointer, and == on two pointers would compare
  // addresses.
  bool isEmu() const { return std::string(GetParam().name) == "emu"; }
};

// Each case is written to in.bin and given to the runner, whose framebuffer dump must equal what
// interpreted() makes of the same bytes. The expectation is computed and not stored, so a new case
// needs only a name and its bytes.
TEST_P(BadInput, AnyInputFileIsBytesToType) {
  // A file of serial bytes has no format: whatever it holds is typed, and
  // the screen shows what the interpreter makes of it.
  std::vector<uint8_t> cut(reinterpret_cast<const uint8_t*>("Line one\r\nline tw"),
                           reinterpret_cast<const uint8_t*>("Line one\r\nline tw") + 17);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty: nothing is typed", {}},
      {"a text cut in the middle of a line", cut},
      {"a text cut after the CR of a CR LF pair", {'a', 'b', '\r'}},
      {"random binary bytes", randomBytes(2000, 7)},
      {"every byte value once",
       [] {
         std::vector<uint8_t> all(256);
         // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
         for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
         return all;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that an fb.bin or out.png left by an earlier one cannot
    // satisfy the checks.
    Workdir dir;
    writeFile(dir, "in.bin", c.bytes);
    const Result r = dir.run(GetParam(), "--input in.bin" + kOutputs);
    // After a failed run the output files say nothing, so the test ends here, leaving out the
    // cases that follow.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<uint8_t> got = readFile(dir.file("fb.bin"));
    // Compared inside EXPECT_TRUE so that a mismatch prints this one sentence and not the contents
    // of two framebuffers.
    EXPECT_TRUE(got == interpreted(c.bytes)) << "the framebuffer is not the interpreter's";
    EXPECT_TRUE(toolrun::exists(dir.file("out.png")));
  }
}

// Both runs can share the folder because neither may leave an output file; one left by the first
// would make the second check fail as well. The folder case names the scratch folder itself: it
// exists, so the message has to be about reading and not about a missing name.
TEST_P(BadInput, AnInputFileThatCannotBeReadIsRefused) {
  Workdir dir;
  const Result missing = dir.run(GetParam(), "--input no-such-file" + kOutputs);
  expectRefused(dir, missing, "a missing file", "no-such-file");
  const Result folder = dir.run(GetParam(), "--input ." + kOutputs);
  expectRefused(dir, folder, "a folder", "cannot read");
}

// Each row is a piece of command line and a part of the message it must cause. The arguments pass
// through the shell, so '' arrives as an empty argument. expectRefused also looks for out.vcd,
// which is the file the --vcd rows would leave.
TEST_P(BadInput, ArgumentsThatAreNoOptionOrNoNumberAreRefused) {
  struct Case {
    std::string args;
    const char* reason;  // part of the message
  };
  // Several values sit just past a limit or a type's range: 1e400 overflows a double, 4294967296
  // is one more than a uint32_t holds, and 99999999999999999999 does not fit in 64 bits. An option
  // with no value and one with an empty value, as in --input and --input=, have different
  // messages.
  std::vector<Case> cases = {
      {"--bogus", "unknown option '--bogus'"},
      {"-x", "unknown option '-x'"},
      {"--seconds", "needs a value"},
      {"--input", "needs a value"},
      {"--png", "needs a value"},
      {"--input=", "empty input file name"},
      {"--seconds -1", "negative"},
      {"--seconds=-0.5", "negative"},
      {"--seconds 1e400", "bad number of seconds"},
      {"--seconds 1e9", "too large: '1e9' (at most 10000000)"},
      {"--seconds nan", "bad number of seconds"},
      {"--seconds inf", "bad number of seconds"},
      {"--seconds two", "bad number of seconds"},
      {"--seconds 1.5s", "bad number of seconds"},
      {"--seconds ''", "bad number of seconds"},
      {"--h-position -1", "bad horizontal position"},
      {"--h-position 800", "bad horizontal position"},
      {"--h-position 99999999999999999999", "bad horizontal position"},
      {"--h-position nan", "bad horizontal position"},
      {"--h-position 1.5", "bad horizontal position"},
      {"--h-position left", "bad horizontal position"},
      {"--tick-start -1", "bad tick start"},
      {"--tick-start 4294967296", "bad tick start"},
      {"--tick-start 99999999999999999999", "bad tick start"},
      {"--tick-start nan", "bad tick start"},
      {"--tick-start 1e3", "bad tick start"},
      {"--tick-start +5", "bad tick start"},
      {"--tick-start 0x10", "bad tick start"},
      {"--tick-start ''", "bad tick start"},
      {"--vcd out.vcd --vcd-frames 0", "bad number of waveform frames"},
      {"--vcd out.vcd --vcd-frames -1", "bad number of waveform frames"},
      {"--vcd out.vcd --vcd-frames 100001", "bad number of waveform frames"},
      {"--vcd out.vcd --vcd-frames 99999999999999999999", "bad number of waveform frames"},
      {"--vcd out.vcd --vcd-frames nan", "bad number of waveform frames"},
      {"--vcd out.vcd --vcd-frames many", "bad number of waveform frames"},
      {"--seconds 1 --seconds=2", "option --seconds given more than once"},
  };
  // The emulator's command already ends with the firmware image, so second.elf is one file too
  // many for it, while for the simulator a bare word is unexpected in itself.
  if (isEmu()) {
    cases.push_back({"--inject-fault-at -1", "negative"});
    cases.push_back({"--inject-fault-at nan", "bad number of seconds"});
    cases.push_back({"--inject-fault-at soon", "bad number of seconds"});
    cases.push_back({"--inject-fault-at", "needs a value"});
    cases.push_back({"--cmos-input", "needs a value"});
    cases.push_back({"--report-json", "needs a value"});
    cases.push_back({"--report-json=", "empty file name for --report-json"});
    cases.push_back({"second.elf", "more than one firmware file"});
    cases.push_back({"--cycle-model fast", "takes board or ideal"});
    cases.push_back({"--host-baud 0", "--host-baud takes a whole number"});
    cases.push_back({"--host-baud 115200.5", "--host-baud takes a whole number"});
    cases.push_back({"--board-clock-ppm 1e9", "--board-clock-ppm takes a whole number"});
    cases.push_back({"--boot-jitter-cycles -1", "--boot-jitter-cycles takes a whole number"});
    cases.push_back({"--seed x", "--seed takes a whole number"});
    // Here the combination is refused, not a value. No in.txt exists in the folder, so the
    // complaint about --seed has to win over one about the missing file.
    cases.push_back({"--seed 5 --cmos-input in.txt", "--seed needs --boot-jitter-cycles or USART1's input left open"});
    // One past the upper end, since the range includes 1599.
    cases.push_back({"--tick-phase 1600", "--tick-phase takes a whole number from 0 to 1599"});
    cases.push_back({"--tick-phase -1", "--tick-phase takes a whole number from 0 to 1599"});
    cases.push_back({"--tick-phase half", "--tick-phase takes a whole number from 0 to 1599"});
    cases.push_back({"--cost-spread -1", "--cost-spread takes worst or a seed, a whole number from 0 to"});
    cases.push_back({"--cost-spread best", "--cost-spread takes worst or a seed, a whole number from 0 to"});
    // The seed 3 is a usable value in itself; it is the ideal cycle model beside it that causes
    // the refusal.
    cases.push_back({"--cost-spread 3 --cycle-model ideal", "--cost-spread needs the board's cycle model"});
  } else {
    cases.push_back({"stray", "unexpected argument 'stray'"});
  }
  // The ASSERT in expectRefused returns only from that helper, so a failing row does not stop the
  // ones after it; its args, passed as `what`, identify it in the failure.
  for (const Case& c : cases) {
    Workdir dir;
    // The outputs first: an option without its value is the last argument.
    expectRefused(dir, dir.run(GetParam(), kOutputs + " " + c.args), c.args, c.reason);
  }
}

// The last argument names each instance after its tool, so the tests end in /sim and /emu and not
// in /0 and /1. These names must stay unique and free of punctuation, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Runners, BadInput, ::testing::ValuesIn(toolrun::runners()),
                         [](const ::testing::TestParamInfo<Tool>& i) { return toolrun::toolName(i.param); });

}  // namespace
