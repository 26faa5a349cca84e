// The virtual monitor on synthetic VGA wires, and the PNG files it is
// written to.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "output_file.h"
#include "png_writer.h"
#include "vga_monitor.h"

namespace {

using sim::Cycles;
using sim::VgaMonitor;

constexpr Cycles kLine = 1600;  // 800 pixel clocks of two cycles
constexpr int kLines = 525;

// Drives the wires with the 640x480 timing: HSYNC low for the first 96
// pixel clocks of each line, VSYNC low for lines 0 and 1, both edges of
// line 0 at the same moment.
struct Wires {
  VgaMonitor& m;
  bool hsyncFirst = true;  // which of the two coincident edges is reported first
  Cycles t = 10'000;

  // perLine(line, lineStart) may send pixels.
  void frame(const std::function<void(int, Cycles)>& perLine = {}) {
    for (int line = 0; line < kLines; ++line) {
      if (line == 0 && !hsyncFirst) m.vsync(t, false);
      m.hsync(t, false);
      if (line == 0 && hsyncFirst) m.vsync(t, false);
      m.hsync(t + 192, true);
      if (line == 2) m.vsync(t, true);
      if (perLine) perLine(line, t);
      t += kLine;
    }
  }
  // Every visible row r: `bytes` from pixel clock clockOf(r).
  void pictureFrame(const std::function<int(int row)>& clockOf, std::vector<uint8_t> bytes) {
    frame([&](int line, Cycles start) {
      const int row = line - 35;
      if (row >= 0 && row < 480) m.pixels(start + 2 * static_cast<Cycles>(clockOf(row)), bytes.data(), bytes.size(), 2);
    });
  }
};

using Points = std::vector<std::pair<int, int>>;  // (column, row)

Points litPoints(const std::vector<uint8_t>& pic, size_t limit = 20) {
  Points out;
  for (size_t i = 0; i < pic.size() && out.size() < limit; ++i)
    if (pic[i] == 255) out.emplace_back(static_cast<int>(i % 640), static_cast<int>(i / 640));
  return out;
}

TEST(VgaMonitor, RowsAreLines35To514AndColumnsCountFromTheHorizontalPosition) {
  struct Case {
    const char* name;
    int hPosition;
    int line;        // scan line after the VSYNC edge that carries the run
    int pixelClock;  // first bit's pixel clock after the HSYNC edge
    std::vector<uint8_t> bytes;
    Cycles cyclesPerBit;
    Points lit;  // every lit pixel of the picture
  } cases[] = {
      {"first visible line at the standard position", 144, 35, 144, {0x80}, 2, {{0, 0}}},
      {"last visible line, last bit of the byte", 144, 514, 144, {0x01}, 2, {{7, 479}}},
      {"line 34 is blanking", 144, 34, 144, {0xFF}, 2, {}},
      {"line 515 is blanking", 144, 515, 144, {0xFF}, 2, {}},
      {"bits before the position are not shown", 144, 100, 140, {0xF8}, 2, {{0, 65}}},
      {"a later position moves the picture left", 150, 100, 160, {0x80}, 2, {{10, 65}}},
      {"bits past column 639 are not shown",
       144,
       100,
       144 + 636,
       {0xFF},
       2,
       {{636, 65}, {637, 65}, {638, 65}, {639, 65}}},
      {"a slower bit lights every pixel clock it lasts",
       144,
       100,
       144,
       {0xA0},
       4,
       {{0, 65}, {1, 65}, {4, 65}, {5, 65}}},
  };
  for (const Case& c : cases) {
    for (bool hsyncFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (hsyncFirst ? ", HSYNC edge reported first" : ", VSYNC edge reported first"));
      VgaMonitor m(c.hPosition);
      Wires w{m, hsyncFirst};
      w.frame([&](int line, Cycles start) {
        if (line == c.line)
          m.pixels(start + 2 * static_cast<Cycles>(c.pixelClock), c.bytes.data(), c.bytes.size(), c.cyclesPerBit);
      });
      w.frame();
      EXPECT_EQ(m.framesCompleted(), 1u);
      EXPECT_EQ(litPoints(m.picture()), c.lit);
    }
  }
}

TEST(VgaMonitor, AutomaticPositionLocksOnceOnTheFirstFrameWithPixels) {
  VgaMonitor m;
  Wires w{m};
  w.frame();  // no pixels: nothing to lock to
  // The first picture: row 0 starts 10 pixel clocks later than the others,
  // as the first row after reset does.
  w.pictureFrame([](int row) { return row == 0 ? 160 : 150; }, {0x80});
  EXPECT_EQ(m.hStart(), -1) << "a frame without pixels must not lock the position";
  // A later frame starting earlier does not move the locked position.
  w.pictureFrame([](int) { return 146; }, {0xF0});
  ASSERT_EQ(m.hStart(), 150);
  Points want{{10, 0}};
  for (int row = 1; row < 480; ++row) want.emplace_back(0, row);
  EXPECT_EQ(litPoints(m.picture(), 1000), want) << "row 0 shows shifted right, the rest at column 0";
  w.frame();
  EXPECT_EQ(m.hStart(), 150);
  EXPECT_TRUE(litPoints(m.picture()).empty()) << "bits at pixel clocks 146..149 lie left of column 0";
}

TEST(VgaMonitor, KeepsTheLastCompleteFrameWhileTheNextIsDrawn) {
  VgaMonitor m(VgaMonitor::kStandardHStart);
  Wires w{m};
  w.pictureFrame([](int) { return 144; }, {0x80});
  w.frame([&](int line, Cycles) {
    if (line == 300) {
      const Points partial = litPoints(m.pictureInProgress());
      EXPECT_TRUE(partial.empty());
      EXPECT_EQ(litPoints(m.picture(), 1000).size(), 480u);
    }
  });
  EXPECT_EQ(m.framesCompleted(), 1u);
}

TEST(VgaMonitor, MeasuresTheSyncTiming) {
  for (bool hsyncFirst : {true, false}) {
    SCOPED_TRACE(hsyncFirst ? "HSYNC edge reported first" : "VSYNC edge reported first");
    VgaMonitor m;
    Wires w{m, hsyncFirst};
    for (int i = 0; i < 4; ++i) w.frame();
    const VgaMonitor::SyncStats& s = m.stats();
    EXPECT_EQ(s.linePeriodCycles.min, 1600u);
    EXPECT_EQ(s.linePeriodCycles.max, 1600u);
    EXPECT_EQ(s.hsyncLowCycles.min, 192u);
    EXPECT_EQ(s.hsyncLowCycles.max, 192u);
    EXPECT_EQ(s.linesPerFrame.min, 525u);
    EXPECT_EQ(s.linesPerFrame.max, 525u);
    EXPECT_EQ(s.linesPerFrame.count, 2u) << "the first frame and the unfinished last one are not counted";
    EXPECT_EQ(s.framePeriodCycles.last, 525u * 1600u);
    EXPECT_EQ(s.vsyncLowCycles.last, 2u * 1600u);
  }
}

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/vgaterm-png-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') out.emplace_back(e->d_name);
      closedir(d);
    }
    return out;
  }
};

TEST(PngWriter, WritesAGreyPictureThatReadsBackEqualAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::vector<uint8_t> pic(640 * 480);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = (i * 7 + i / 640) % 3 ? 0 : 255;
  std::string error;
  const std::string file = dir.path + "/out.png";
  ASSERT_TRUE(sim::writeGreyPng(file, pic.data(), 640, 480, error)) << error;
  // Overwriting goes through a new file too.
  ASSERT_TRUE(sim::writeGreyPng(file, pic.data(), 640, 480, error)) << error;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(sim::readGreyPng(file, back, w, h, error)) << error;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(back == pic);
}

TEST(PngWriter, AFailedWriteLeavesNoFileAndSaysWhy) {
  TempDir dir;
  std::vector<uint8_t> pic(16, 0);
  std::string error;
  EXPECT_FALSE(sim::writeGreyPng(dir.path + "/missing/out.png", pic.data(), 4, 4, error));
  EXPECT_NE(error.find("missing/out.png"), std::string::npos) << error;
  EXPECT_FALSE(sim::writeOutputFile(dir.path + "/missing/fb.bin", pic.data(), pic.size(), error));
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace

namespace {

// The monitor samples each column once: a row that starts half a pixel clock
// (one cycle) late still shows each pixel in one column, not smeared over two;
// a whole pixel clock late moves it one column right.
TEST(VgaMonitorSampling, OnePixelStaysOneColumnWhateverTheRowsPhase) {
  VgaMonitor m;  // automatic position, locks to the earliest row
  Wires w{m};
  const std::vector<uint8_t> onePixel = {0x80};
  for (int f = 0; f < 2; ++f)
    w.frame([&](int line, Cycles start) {
      const int row = line - 35;
      if (row < 0 || row >= 480) return;
      const Cycles late = row == 1 ? 1 : row == 2 ? 2 : 0;  // cycles
      m.pixels(start + 300 + late, onePixel.data(), onePixel.size(), 2);
    });
  const std::vector<uint8_t> pic = m.picture();
  auto litColumns = [&](int row) {
    std::vector<int> cols;
    for (int c = 0; c < 640; ++c)
      if (pic[static_cast<size_t>(row) * 640 + c] == 255) cols.push_back(c);
    return cols;
  };
  EXPECT_EQ(litColumns(0), std::vector<int>{0});
  EXPECT_EQ(litColumns(1), std::vector<int>{0}) << "half a pixel clock late";
  EXPECT_EQ(litColumns(2), std::vector<int>{1}) << "a whole pixel clock late";
}

}  // namespace
