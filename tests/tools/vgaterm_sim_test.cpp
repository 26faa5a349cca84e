// vgaterm-sim from the outside: the built program run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "expected_screen.h"
#include "tool_run.h"

namespace {

using toolrun::exists;
using toolrun::readPicture;
using toolrun::Result;
using toolrun::slurp;
using toolrun::Workdir;

const toolrun::Tool kSim = toolrun::simulator();

TEST(VgatermSim, HelloFromStandardInputLandsInTheFramebufferAndOnTheMonitor) {
  Workdir dir;
  const Result r = dir.runWithInput(kSim, "--input - --png out.png --fb-out fb.bin", "Hello\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Start-up's test pattern with the five glyphs over its top-left cells;
  // the line feed moves the cursor and draws nothing.
  expect::Framebuffer want = expect::testPattern();
  const std::string text = "Hello";
  for (size_t i = 0; i < text.size(); ++i)
    expect::putGlyph(want, static_cast<int>(i), 0, expect::publishedGlyph(text[i]));
  const std::string fbFile = slurp(dir.file("fb.bin"));
  ASSERT_EQ(fbFile.size(), 37920u);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const uint8_t*>(fbFile.data())));
  // The monitor, locked to the steady rows, shows the framebuffer from column 0.
  const std::vector<uint8_t> pic = readPicture(dir.file("out.png"));
  const std::vector<uint8_t> wantPic = expect::pictureOf(want.data());
  EXPECT_TRUE(pic == wantPic) << expect::describeDifference(pic, wantPic, 640);
}

TEST(VgatermSim, AfterSeventyFiveIdleSecondsTheMonitorShowsTheBorderAndTheBanner) {
  Workdir dir;
  const Result r = dir.run(kSim, "--seconds 75 --png out.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> pic = readPicture(dir.file("out.png"));
  auto lit = [&](int x, int y) { return pic[static_cast<size_t>(y) * 640 + x] == 255; };
  // The border along the edges of the drawable area; the grid is gone.
  for (int x = 0; x < 624; ++x) {
    EXPECT_TRUE(lit(x, 0)) << x;
    EXPECT_TRUE(lit(x, 479)) << x;
  }
  for (int y = 0; y < 480; ++y) EXPECT_TRUE(lit(623, y)) << y;
  EXPECT_TRUE(lit(0, 200));  // a row without text: the left border is whole
  EXPECT_FALSE(lit(16, 200)) << "the grid must have been cleared";
  for (int x = 624; x < 640; ++x) EXPECT_FALSE(lit(x, 100));
  // The banner's rows of asterisks: text rows 2, 4, 13 and 15, columns 8 to 57.
  const expect::Glyph star = expect::publishedGlyph('*');
  for (int row : {2, 4, 13, 15})
    for (int col = 8; col < 58; ++col)
      for (int k = 0; k < 8; ++k)
        for (int bit = 0; bit < 8; ++bit) {
          const bool want = star[k] & (1u << bit);  // published order: bit 0 leftmost
          ASSERT_EQ(lit(col * 8 + bit, row * 8 + k), want) << "text row " << row << ", column " << col;
        }
}

TEST(VgatermSim, AFixedHorizontalPositionMovesThePicture) {
  Workdir dir;
  ASSERT_EQ(dir.run(kSim, "--seconds 0.2 --png auto.png").status, 0);
  const Result r = dir.run(kSim, "--seconds 0.2 --h-position 0 --png zero.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> locked = readPicture(dir.file("auto.png"));
  const std::vector<uint8_t> zero = readPicture(dir.file("zero.png"));
  // Column 0 now shows the pixel clock of the HSYNC edge: the picture moves
  // right by the first pixel's delay, the border's left line at its column.
  int d = 0;
  while (d < 640 && zero[5 * 640 + d] != 255) ++d;
  ASSERT_GT(d, 84) << "the first pixel comes after the line event at count 84";
  ASSERT_LT(d, 144);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t want = x < d ? 0 : locked[static_cast<size_t>(y) * 640 + x - d];
      ASSERT_EQ(zero[static_cast<size_t>(y) * 640 + x], want) << "(" << x << ", " << y << ")";
    }
}

TEST(VgatermSim, BadCommandLinesFailWithOneLineAndWriteNothing) {
  struct Case {
    const char* name;
    std::string args;
  } cases[] = {
      {"missing input file", "--input no-such-file.txt"},
      {"unknown flag", "--colour green"},
      {"bad number", "--seconds ten"},
      {"negative number", "--seconds -1"},
      {"number with trailing text", "--seconds 5s"},
      {"missing value", "--seconds"},
      {"bad horizontal position", "--h-position left"},
      {"stray argument", "extra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workdir dir;
    const Result r = dir.run(kSim, c.args + " --png out.png --fb-out fb.bin");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("vgaterm-sim: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(exists(dir.file("out.png")));
    EXPECT_FALSE(exists(dir.file("fb.bin")));
  }
}

// The options both programs take: the second port's input, the host's bit
// rate and the report with the figures the simulator has.
TEST(VgatermSim, ReportsTheBytesOfBothPortsAsTheLineAndThePortCountThem) {
  Workdir dir;
  dir.write("usb.txt", "Hello");
  dir.write("cmos.txt", "abc");
  const Result r = dir.run(kSim, "--input usb.txt --cmos-input cmos.txt --report --report-json run.json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("USART2: 5 bytes received, 5 taken by the port\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("USART1: 3 bytes received, 3 taken by the port\n"), std::string::npos) << r.out;
  const nlohmann::json j = nlohmann::json::parse(slurp(dir.file("run.json")));
  EXPECT_EQ(j["bytes_received"], 5);
  EXPECT_EQ(j["bytes_taken"], 5);
  EXPECT_EQ(j["cmos_bytes_received"], 3);
  EXPECT_EQ(j["cmos_bytes_taken"], 3);
  // A host at twice the rate: the receiver, at 115200 baud, finds fewer frames than were sent.
  const Result fast = dir.run(kSim, "--input usb.txt --host-baud 230400 --report-json fast.json");
  ASSERT_EQ(fast.status, 0) << fast.err;
  const nlohmann::json f = nlohmann::json::parse(slurp(dir.file("fast.json")));
  EXPECT_EQ(f["bytes_received"], 5);
  EXPECT_LT(f["bytes_taken"], 5);
}

TEST(VgatermSim, HelpPrintsTheUsage) {
  Workdir dir;
  const Result r = dir.run(kSim, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: vgaterm-sim", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("--h-position"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
