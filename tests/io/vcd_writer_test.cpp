// The waveform dump: read back as a viewer would and check the edges in ns.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vcd_writer.h"

namespace {

// A small reader of the subset of VCD that viewers need: the declarations,
// the time stamps and scalar value changes. Structural faults a viewer would
// reject (time going backwards, a change before any time stamp, a value
// "changing" to what it already was) are recorded in `faults`.
struct Vcd {
  std::string timescale;
  std::vector<std::string> scopes;
  std::map<std::string, std::string> nameOf;  // code -> wire name
  bool hasDumpvars = false;
  struct Change {
    uint64_t ns;
    std::string wire;
    char value;
  };
  std::vector<Change> changes;  // $dumpvars first
  std::vector<std::string> faults;

  // Level of `wire` at time ns (after the changes at ns).
  char at(const std::string& wire, uint64_t ns) const {
    char v = '?';
    for (const auto& c : changes)
      if (c.wire == wire && c.ns <= ns) v = c.value;
    return v;
  }
  std::vector<uint64_t> edges(const std::string& wire, char to) const {
    std::vector<uint64_t> out;
    bool first = true;
    for (const auto& c : changes) {
      if (c.wire != wire) continue;
      if (!first && c.value == to) out.push_back(c.ns);
      first = false;
    }
    return out;
  }
  uint64_t firstTime() const { return changes.empty() ? 0 : changes.front().ns; }
  uint64_t lastTime() const { return changes.empty() ? 0 : changes.back().ns; }
};

Vcd readVcd(const std::string& path) {
  Vcd v;
  std::ifstream in(path);
  std::string tok;
  bool haveTime = false, inDumpvars = false;
  uint64_t now = 0;
  std::map<std::string, char> last;
  auto readUntilEnd = [&in]() {
    std::vector<std::string> words;
    std::string w;
    while (in >> w && w != "$end") words.push_back(w);
    return words;
  };
  while (in >> tok) {
    if (tok == "$timescale") {
      auto w = readUntilEnd();
      for (auto& s : w) v.timescale += (v.timescale.empty() ? "" : " ") + s;
    } else if (tok == "$scope") {
      auto w = readUntilEnd();
      v.scopes.push_back(w.size() > 1 ? w[1] : "?");
    } else if (tok == "$var") {
      auto w = readUntilEnd();  // type width code name
      if (w.size() >= 4) v.nameOf[w[2]] = w[3];
    } else if (tok == "$dumpvars") {
      v.hasDumpvars = inDumpvars = true;
      if (!haveTime) v.faults.push_back("$dumpvars before a time stamp");
    } else if (tok == "$end") {
      inDumpvars = false;
    } else if (tok[0] == '$') {
      readUntilEnd();  // $version, $comment, $upscope, $enddefinitions
    } else if (tok[0] == '#') {
      uint64_t t = std::stoull(tok.substr(1));
      if (haveTime && t <= now) v.faults.push_back("time " + tok + " does not move forward");
      now = t;
      haveTime = true;
    } else if (tok.size() >= 2 && std::string("01xz").find(tok[0]) != std::string::npos) {
      const std::string code = tok.substr(1);
      if (!v.nameOf.count(code)) v.faults.push_back("undeclared code " + code);
      if (!haveTime) v.faults.push_back("change before a time stamp");
      const std::string wire = v.nameOf[code];
      if (!inDumpvars && last.count(wire) && last[wire] == tok[0])
        v.faults.push_back(wire + " repeated at " + std::to_string(now));
      last[wire] = tok[0];
      v.changes.push_back({now, wire, tok[0]});
    } else {
      v.faults.push_back("unexpected token " + tok);
    }
  }
  return v;
}

// The files in `dir` (a capture in progress keeps its bytes in one).
size_t filesIn(const std::string& dir) {
  size_t n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

class VcdWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vcd_writer_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/out.vcd";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    std::remove((path_ + ".part").c_str());
    ::rmdir(dir_.c_str());
  }
  std::string dir_, path_;
};

// Cycle counts of the synthetic frames: three-line frames, lines of 1600
// cycles, first VSYNC falling edge at cycle 1000.
constexpr sim::Cycles kLine = 1600, kStart = 1000;

// Drives `count` short frames of three lines: VSYNC low for the first two,
// HSYNC low for 96 pixel clocks (192 cycles) at the start of each line, and
// one run of `run` bytes per line starting 180 cycles into the line (before
// HSYNC rises: the run is reported ahead of that edge).
void driveFrames(sim::VideoSignals& s, int count, const std::vector<uint8_t>& run) {
  s.vsync(100, true);
  s.hsync(100, true);
  for (int f = 0; f < count; ++f) {
    for (int l = 0; l < 3; ++l) {
      const sim::Cycles line = kStart + (3 * f + l) * kLine;
      s.hsync(line, false);
      if (l == 0) s.vsync(line, false);
      if (l == 2) s.vsync(line, true);
      if (!run.empty()) s.pixels(line + 180, run.data(), run.size(), 2);
      s.hsync(line + 192, true);
    }
  }
  s.hsync(kStart + 3 * count * kLine, false);
  s.vsync(kStart + 3 * count * kLine, false);
}

TEST_F(VcdWriterTest, SyntheticLineReadsBackWithExactEdgesAndBits) {
  const std::vector<uint8_t> run = {0xA5, 0xFF, 0x01};
  {
    sim::VcdWriter vcd(path_, 1);
    ASSERT_FALSE(vcd.failed()) << vcd.error();
    driveFrames(vcd, 2, run);
    ASSERT_TRUE(vcd.finish()) << vcd.error();
    EXPECT_EQ(vcd.framesCaptured(), 1u);
    EXPECT_EQ(vcd.lateChanges(), 0u);
  }
  const Vcd v = readVcd(path_);
  EXPECT_TRUE(v.faults.empty()) << v.faults.front();
  EXPECT_EQ(v.timescale, "1 ns");
  EXPECT_EQ(v.scopes, std::vector<std::string>{"vga"});
  std::vector<std::string> names;
  for (auto& [code, name] : v.nameOf) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"HSYNC", "MOSI", "SCK", "VSYNC"}));
  ASSERT_TRUE(v.hasDumpvars);

  // Starts at the first VSYNC falling edge (cycle 1000 = 19841.27 ns) with
  // both syncs low and the SPI wires idle.
  EXPECT_EQ(v.firstTime(), 19841u);
  for (const char* w : {"HSYNC", "VSYNC", "MOSI", "SCK"}) EXPECT_EQ(v.at(w, 19841), '0') << w;

  // The run of the first line starts at cycle 1180 = 23412.70 ns: each bit
  // lasts 2 cycles; SCK rises at the bit start and falls one cycle later,
  // where MOSI must hold the bit.
  const auto rises = v.edges("SCK", '1'), falls = v.edges("SCK", '0');
  ASSERT_EQ(rises.size(), 3u * 24);  // three lines of 24 bits
  ASSERT_EQ(falls.size(), 3u * 24);
  std::string sampled;
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(rises[i], sim::VcdWriter::cyclesToNs(1180 + 2 * i)) << i;
    EXPECT_EQ(falls[i], sim::VcdWriter::cyclesToNs(1181 + 2 * i)) << i;
    sampled += v.at("MOSI", falls[i]);
  }
  EXPECT_EQ(rises[0], 23413u);
  EXPECT_EQ(falls[23], 24345u);  // cycle 1227
  EXPECT_EQ(sampled, "101001011111111100000001");
  // MOSI: one change per level change (0xFF does not repeat), dark after the run.
  EXPECT_EQ(v.edges("MOSI", '1').size(), 3u * 5);
  EXPECT_EQ(v.at("MOSI", sim::VcdWriter::cyclesToNs(1228)), '0');
  EXPECT_EQ(v.at("MOSI", sim::VcdWriter::cyclesToNs(1227)), '1');
}

TEST_F(VcdWriterTest, SyncEdgesLandAtTheirNanosecond) {
  {
    sim::VcdWriter vcd(path_, 1);
    driveFrames(vcd, 1, {});
    ASSERT_TRUE(vcd.finish()) << vcd.error();
  }
  const Vcd v = readVcd(path_);
  ASSERT_TRUE(v.faults.empty()) << v.faults.front();
  struct Case {
    const char* wire;
    char to;
    size_t index;  // n-th such edge after the initial values
    uint64_t ns;
  } cases[] = {
      {"HSYNC", '1', 0, 23651},   // cycle 1192: 96 pixel clocks after the line start
      {"HSYNC", '0', 0, 51587},   // cycle 2600: one line (31.746 us) later
      {"HSYNC", '1', 1, 55397},   // cycle 2792
      {"HSYNC", '0', 1, 83333},   // cycle 4200
      {"VSYNC", '1', 0, 83333},   // cycle 4200: after two lines, with HSYNC falling
      {"HSYNC", '0', 2, 115079},  // cycle 5800: the next frame's line 0
      {"VSYNC", '0', 0, 115079},  // the end of the capture
  };
  for (const auto& c : cases) {
    const auto e = v.edges(c.wire, c.to);
    ASSERT_GT(e.size(), c.index) << c.wire << " " << c.to;
    EXPECT_EQ(e[c.index], c.ns) << c.wire << " " << c.to << " #" << c.index;
  }
  EXPECT_EQ(v.edges("HSYNC", '0').size(), 3u);
  EXPECT_EQ(v.lastTime(), 115079u);
}

TEST(VcdTime, CyclesToNanosecondsRoundsToNearestAndNeverGoesBack) {
  struct Case {
    sim::Cycles cycles;
    uint64_t ns;
  } cases[] = {
      {0, 0},
      {1, 20},                                                                // 19.84
      {5, 99},                                                                // 99.21
      {63, 1250},                                                             // exact
      {1600, 31746},                                                          // one scan line, 31746.03
      {840000, 16666667},                                                     // one frame, 16666666.67
      {50'400'000, 1'000'000'000},                                            // one second
      {50'400'000ull * 3600 * 24 * 365 * 100, 3'153'600'000'000'000'000ull},  // a century
  };
  for (const auto& c : cases) EXPECT_EQ(sim::VcdWriter::cyclesToNs(c.cycles), c.ns) << c.cycles;
  for (sim::Cycles t = 0; t < 2000; ++t)
    ASSERT_LT(sim::VcdWriter::cyclesToNs(t), sim::VcdWriter::cyclesToNs(t + 1)) << t;
}

TEST_F(VcdWriterTest, CapturesExactlyTheRequestedFramesBetweenFallingEdges) {
  {
    sim::VcdWriter vcd(path_, 2);
    driveFrames(vcd, 1, {});
    EXPECT_FALSE(vcd.done());
    vcd.vsync(kStart + 3 * kLine + 1, true);  // more frames follow
    for (int f = 1; f < 4; ++f) {
      const sim::Cycles frame = kStart + 3 * f * kLine;
      vcd.vsync(frame + 2 * kLine, true);
      vcd.vsync(frame + 3 * kLine, false);
      vcd.hsync(frame + 3 * kLine + 10, true);
    }
    // Complete once time has moved the reorder window past the third edge.
    EXPECT_TRUE(vcd.done());
    EXPECT_TRUE(exists(path_));
    EXPECT_EQ(filesIn(dir_), 1u);
    EXPECT_EQ(vcd.framesCaptured(), 2u);
  }
  const Vcd v = readVcd(path_);
  ASSERT_TRUE(v.faults.empty()) << v.faults.front();
  EXPECT_EQ(v.firstTime(), sim::VcdWriter::cyclesToNs(kStart));
  EXPECT_EQ(v.lastTime(), sim::VcdWriter::cyclesToNs(kStart + 6 * kLine));
  EXPECT_EQ(v.edges("VSYNC", '0').size(), 2u);
}

// The sync wires count as idle high before the first report, as on the
// monitor: the VSYNC low made when the frame timer's output is switched on is
// the first falling edge.
TEST_F(VcdWriterTest, FirstVsyncLowAtSwitchOnStartsTheCapture) {
  {
    sim::VcdWriter vcd(path_, 1);
    vcd.vsync(50, false);
    vcd.hsync(60, false);
    vcd.vsync(3250, true);
    vcd.vsync(4850, false);
    ASSERT_TRUE(vcd.finish()) << vcd.error();
  }
  const Vcd v = readVcd(path_);
  ASSERT_TRUE(v.faults.empty()) << v.faults.front();
  EXPECT_EQ(v.firstTime(), sim::VcdWriter::cyclesToNs(50));
  EXPECT_EQ(v.at("HSYNC", sim::VcdWriter::cyclesToNs(50)), '1');
  EXPECT_EQ(v.edges("HSYNC", '0'), std::vector<uint64_t>{sim::VcdWriter::cyclesToNs(60)});
  EXPECT_EQ(v.lastTime(), sim::VcdWriter::cyclesToNs(4850));
}

TEST_F(VcdWriterTest, UnfinishedOrFailedCaptureLeavesNoFile) {
  {
    sim::VcdWriter vcd(path_, 2);
    driveFrames(vcd, 1, {0xFF});
    EXPECT_FALSE(exists(path_));
    EXPECT_EQ(filesIn(dir_), 1u);
  }  // destroyed mid-capture
  EXPECT_EQ(filesIn(dir_), 0u);

  {
    sim::VcdWriter vcd(path_, 2);
    driveFrames(vcd, 1, {0xFF});
    EXPECT_FALSE(vcd.finish());
    EXPECT_TRUE(vcd.failed());
    EXPECT_NE(vcd.error().find("1 of 2"), std::string::npos) << vcd.error();
  }
  EXPECT_EQ(filesIn(dir_), 0u);

  sim::VcdWriter nowhere(dir_ + "/missing/out.vcd", 1);
  EXPECT_TRUE(nowhere.failed());
  EXPECT_NE(nowhere.error().find("missing/out.vcd"), std::string::npos) << nowhere.error();
}

TEST_F(VcdWriterTest, BackToBackRunsKeepTheLineLitAcrossTheJoin) {
  const uint8_t a = 0x01, b = 0x80;  // last bit of a and first bit of b lit
  {
    sim::VcdWriter vcd(path_, 1);
    vcd.vsync(0, true);
    vcd.vsync(100, false);
    vcd.pixels(200, &a, 1, 2);
    vcd.pixels(216, &b, 1, 2);  // starts where the first run ends
    vcd.vsync(400, true);
    vcd.vsync(500, false);
    ASSERT_TRUE(vcd.finish()) << vcd.error();
  }
  const Vcd v = readVcd(path_);
  ASSERT_TRUE(v.faults.empty()) << v.faults.front();
  EXPECT_EQ(v.edges("MOSI", '1'), std::vector<uint64_t>{sim::VcdWriter::cyclesToNs(214)});
  EXPECT_EQ(v.edges("MOSI", '0'), std::vector<uint64_t>{sim::VcdWriter::cyclesToNs(218)});
  EXPECT_EQ(v.edges("SCK", '1').size(), 16u);
}

TEST_F(VcdWriterTest, ReportLaterThanTheWindowIsCountedAndTimeNeverGoesBack) {
  {
    sim::VcdWriter vcd(path_, 1, 0);
    vcd.vsync(0, true);
    vcd.vsync(100, false);
    vcd.hsync(300, true);
    vcd.hsync(200, false);  // reported after time has passed 300
    vcd.vsync(400, true);
    vcd.vsync(500, false);
    ASSERT_TRUE(vcd.finish()) << vcd.error();
    EXPECT_EQ(vcd.lateChanges(), 1u);
  }
  const Vcd v = readVcd(path_);
  EXPECT_TRUE(v.faults.empty()) << v.faults.front();
}

}  // namespace
