// --vcd from the outside: the waveform of two frames, read back as a viewer
// reads it, holds the VGA timing on the wires.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

using toolrun::Tool;

// The edges of each wire of a dump, in ns. Only what the checks need: the
// time scale, the wire names and scalar changes.
struct Waveform {
  std::string timescale;
  std::map<char, std::string> names;  // code -> wire name
  struct Wire {
    std::vector<uint64_t> rises, falls;
  };
  std::map<std::string, Wire> wires;
  uint64_t first = 0, last = 0;
  bool ok = false;
};

Waveform readWaveform(const std::string& path) {
  Waveform w;
  std::ifstream in(path);
  std::string line;
  uint64_t now = 0;
  bool haveTime = false, inHeader = true;
  std::map<char, char> level;
  while (std::getline(in, line)) {
    if (inHeader) {
      if (line.rfind("$timescale", 0) == 0) w.timescale = line.substr(11, line.find(" $end") - 11);
      if (line.rfind("$var wire 1 ", 0) == 0 && line.size() > 14) {
        const size_t nameEnd = line.find(' ', 14);
        w.names[line[12]] = line.substr(14, nameEnd - 14);
      }
      if (line.rfind("$enddefinitions", 0) == 0) inHeader = false;
      continue;
    }
    if (line.empty() || line[0] == '$') continue;
    if (line[0] == '#') {
      now = std::stoull(line.substr(1));
      if (!haveTime) w.first = now;
      haveTime = true;
      w.last = now;
      continue;
    }
    if (line.size() != 2 || (line[0] != '0' && line[0] != '1') || !w.names.count(line[1])) return w;
    const auto old = level.find(line[1]);
    if (old != level.end() && old->second != line[0]) {
      auto& wire = w.wires[w.names[line[1]]];
      (line[0] == '1' ? wire.rises : wire.falls).push_back(now);
    }
    level[line[1]] = line[0];
  }
  w.ok = haveTime;
  return w;
}

// Differences of two time stamps rounded each from cycles to ns: the true
// length and the one next to it.
bool nearNs(uint64_t got, double exactNs) {
  return static_cast<double>(got) > exactNs - 1.0 && static_cast<double>(got) < exactNs + 1.0;
}

constexpr double kNsPerCycle = 1e9 / 50.4e6;
constexpr double kLineNs = 1600 * kNsPerCycle;  // 800 pixel clocks

class ToolsVcd : public ::testing::TestWithParam<Tool> {};

TEST_P(ToolsVcd, TwoFramesHoldTheSyncTimingAndSixHundredThirtyTwoPixelClocksPerVisibleLine) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  toolrun::Workdir dir;
  // 0.01 s is before the video has even started: the run goes on until the
  // frames have been captured.
  const toolrun::Result r = dir.run(GetParam(), "--vcd out.vcd --vcd-frames 2 --seconds 0.01");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(toolrun::exists(dir.file("out.vcd.part")));
  const Waveform w = readWaveform(dir.file("out.vcd"));
  ASSERT_TRUE(w.ok) << "not a readable waveform";
  EXPECT_EQ(w.timescale, "1 ns");
  for (const char* wire : {"HSYNC", "VSYNC", "MOSI", "SCK"}) ASSERT_TRUE(w.wires.count(wire)) << wire;

  // The capture runs from a VSYNC fall (the dump's first value) to the
  // third, its last change.
  const auto& vsync = w.wires.at("VSYNC");
  ASSERT_EQ(vsync.falls.size(), 2u);
  ASSERT_EQ(vsync.rises.size(), 2u);
  const uint64_t frameStart[] = {w.first, vsync.falls[0]};
  const uint64_t frameEnd[] = {vsync.falls[0], vsync.falls[1]};
  EXPECT_EQ(w.last, frameEnd[1]);

  // Lines start at the HSYNC falls; the capture's last change is also the
  // start of the next frame's first line. The very first line begins when
  // the line timer's output is switched on, a few cycles before it counts:
  // its length and pulse are left out.
  const auto& hsync = w.wires.at("HSYNC");
  ASSERT_EQ(hsync.falls.size(), 2 * 525u + 1);
  EXPECT_EQ(hsync.falls.back(), frameEnd[1]);
  ASSERT_EQ(hsync.rises.size(), 2 * 525u);
  for (size_t i = 1; i < 2 * 525; ++i) {
    if (i > 1) {
      ASSERT_TRUE(nearNs(hsync.falls[i] - hsync.falls[i - 1], kLineNs)) << "line " << i;
    }
    ASSERT_TRUE(nearNs(hsync.rises[i] - hsync.falls[i], 192 * kNsPerCycle))
        << "HSYNC low on line " << i << ": " << hsync.rises[i] - hsync.falls[i] << " ns";
  }

  // 525 lines per frame, 60 frames a second. VSYNC is low for lines 0 and
  // 1: it rises with the HSYNC fall of line 2 and stays high for 523 lines.
  EXPECT_NEAR(static_cast<double>(frameEnd[0] - frameStart[0]) / 1e6, 16.667, 0.01) << "ms";
  EXPECT_TRUE(nearNs(frameEnd[1] - frameStart[1], 525 * kLineNs)) << frameEnd[1] - frameStart[1];
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_EQ(hsync.falls[f * 525], f == 0 ? hsync.falls[0] : frameStart[f]);
    EXPECT_EQ(vsync.rises[f], hsync.falls[f * 525 + 2]);
    EXPECT_TRUE(nearNs(frameEnd[f] - vsync.rises[f], 523 * kLineNs)) << frameEnd[f] - vsync.rises[f];
  }

  // SPI clock: 632 pulses (79 bytes), one per pixel clock, on each of the
  // lines 35..514 and none on the others. The first row of the first
  // window may start later (the shifter's first start happens in its line
  // event), so the first frame is held to its total only.
  const auto& sck = w.wires.at("SCK");
  size_t next = 0;
  for (int f = 0; f < 2; ++f) {
    size_t framePulses = 0;
    for (int line = 0; line < 525; ++line) {
      const uint64_t end = hsync.falls[f * 525 + line + 1];
      const size_t begin = next;
      while (next < sck.rises.size() && sck.rises[next] < end) ++next;
      const size_t pulses = next - begin;
      framePulses += pulses;
      const bool shown = line >= 35 && line <= 514;
      if (f == 0 && shown) continue;
      ASSERT_EQ(pulses, shown ? 632u : 0u) << "frame " << f << ", line " << line;
      if (shown) {
        ASSERT_TRUE(nearNs(sck.rises[next - 1] - sck.rises[begin], 631 * 2 * kNsPerCycle)) << "line " << line;
      }
    }
    EXPECT_EQ(framePulses, 480u * 632u) << "frame " << f;
  }

  // The pixels of the second frame's first visible line: the test
  // pattern's top border, 624 lit pixels from the first pulse on, then the
  // dark last byte.
  const uint64_t row0 = hsync.falls[525 + 35];
  const auto& mosi = w.wires.at("MOSI");
  const size_t firstPulse = std::lower_bound(sck.rises.begin(), sck.rises.end(), row0) - sck.rises.begin();
  const auto rise = std::lower_bound(mosi.rises.begin(), mosi.rises.end(), row0);
  ASSERT_NE(rise, mosi.rises.end());
  ASSERT_LT(firstPulse + 624, sck.rises.size());
  EXPECT_EQ(*rise, sck.rises[firstPulse]);
  const auto fall = std::upper_bound(mosi.falls.begin(), mosi.falls.end(), *rise);
  ASSERT_NE(fall, mosi.falls.end());
  EXPECT_EQ(*fall, sck.rises[firstPulse + 624]);
}

TEST_P(ToolsVcd, AnInterruptedCaptureIsAnErrorAndLeavesNoFile) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  toolrun::Workdir dir;
  // A thousand frames take over 16 s at the wall clock's pace; the signal
  // comes as soon as the run has started.
  toolrun::Child child(dir, GetParam(), {"--pty", "--vcd", "out.vcd", "--vcd-frames", "1000", "--fb-out", "out.bin"});
  ASSERT_TRUE(child.started());
  std::string path;
  ASSERT_TRUE(child.readLine(path)) << child.err();
  child.signal(SIGINT);
  EXPECT_EQ(child.wait(), 1);
  const std::string err = child.err();
  EXPECT_EQ(err.rfind("vgaterm-", 0), 0u) << err;
  EXPECT_NE(err.find("out.vcd"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(toolrun::exists(dir.file("out.vcd")));
  EXPECT_FALSE(toolrun::exists(dir.file("out.vcd.part")));
  EXPECT_TRUE(toolrun::exists(dir.file("out.bin"))) << "the other outputs are still written";
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsVcd, ::testing::ValuesIn(toolrun::runners()),
                         [](const auto& info) { return toolrun::toolName(info.param); });

}  // namespace
