// --help and --version from the outside: both answer on standard output with
// status 0, and run nothing.
#include <gtest/gtest.h>

#include <string>

#include "elf_loader.h"
#include "paths.h"
#include "tool_run.h"

namespace {

using toolrun::Tool;

// Runs each runner with its help and version flags and checks exit status, error output and
// printed text. SetUp skips a case whose tool is unavailable before its body starts, so the bodies
// need no check of their own. Both tests build their expectations from program(), which also
// selects what is asked of the emulator alone.
class ToolsHelp : public ::testing::TestWithParam<Tool> {
 protected:
  void SetUp() override {
    std::string why;
    if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  }
  std::string program() const { return std::string("vgaterm-") + GetParam().name; }
};

TEST_P(ToolsHelp, HelpListsEveryOption) {
  toolrun::Workdir dir;
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const toolrun::Result r = dir.run(GetParam(), flag);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: " + program() + " ", 0), 0u) << r.out;
    // The search below puts a space after each name, so "--vcd" is not satisfied by the entry for
    // "--vcd-frames". Options printed beyond this list go unnoticed; a new one is covered only
    // once added here.
    std::vector<std::string> options = {"--input",  "--seconds",    "--png",  "--fb-out",     "--h-position",
                                        "--pty",    "--window",     "--vcd",  "--vcd-frames", "--screenshot",
                                        "--frames", "--tick-start", "--host-start", "--help", "--version"};
    if (program() == "vgaterm-emu") options.insert(options.end(), {"--cmos-input", "--report", "--inject-fault-at"});
    // Each at the start of a line of the list ("  --png OUT.png", "  -h,--help").
    for (const std::string& o : options)
      EXPECT_TRUE(r.out.find("\n  " + o + " ") != std::string::npos || r.out.find("," + o + " ") != std::string::npos)
          << o << "\n"
          << r.out;
    EXPECT_NE(r.out.find("exit status: "), std::string::npos) << r.out;
  }
}

TEST_P(ToolsHelp, VersionNamesTheProgramAndForTheEmulatorTheImagesBuild) {
  toolrun::Workdir dir;
  const toolrun::Result r = dir.run(GetParam(), "--version");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string expected = program() + " " + VGATERM_VERSION + "\n";
  if (program() == "vgaterm-emu") {
    emu::ElfImage image;
    std::string error;
    // Fatal on failure, because the expected text below is built from this image's build id.
    ASSERT_TRUE(emu::loadElf(testpaths::firmwareElf(), image, error)) << error;
    // The board link writes the note: 20 bytes of SHA-1.
    EXPECT_EQ(image.buildId.size(), 40u) << image.buildId;
    expected += "firmware build-id: " + image.buildId + "\n";
  }
  // Compares the whole output, so an extra line fails too: two lines for the emulator, one
  // otherwise.
  EXPECT_EQ(r.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsHelp, ::testing::ValuesIn(toolrun::runners()),
                         [](const ::testing::TestParamInfo<Tool>& i) { return toolrun::toolName(i.param); });

}  // namespace
