// Per-frame PNG files from the virtual monitor.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_dumper.h"
#include "output_file.h"
#include "png_writer.h"
#include "vga_monitor.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = sim::VgaMonitor::kWidth, kH = sim::VgaMonitor::kHeight;

class FrameDumperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/frame_dumper_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> filesIn(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

// A picture no two frames share by accident: a diagonal, a frame number in
// the first row, and the corners lit.
std::vector<uint8_t> syntheticPicture(uint8_t mark) {
  std::vector<uint8_t> p(static_cast<size_t>(kW) * kH, 0);
  for (int y = 0; y < kH; ++y) p[static_cast<size_t>(y) * kW + y] = 255;
  p[0] = mark;
  p[kW - 1] = p[static_cast<size_t>(kH - 1) * kW] = p[p.size() - 1] = 255;
  return p;
}

TEST_F(FrameDumperTest, WritesNumberedFilesThatReadBackExactly) {
  const std::string dir = root_ + "/out/frames";  // made on the way
  sim::FrameDumper dumper(dir);
  ASSERT_FALSE(dumper.failed()) << dumper.error();
  const auto a = syntheticPicture(10), b = syntheticPicture(20);
  ASSERT_TRUE(dumper.write(a, 1));
  ASSERT_TRUE(dumper.write(b, 2));
  ASSERT_TRUE(dumper.write(a, 1234567));  // the number outgrows six digits
  EXPECT_EQ(dumper.written(), 3u);
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-1234567.png"}));

  std::vector<uint8_t> back;
  int w = 0, h = 0;
  std::string err;
  ASSERT_TRUE(sim::readGreyPng(dir + "/frame-000002.png", back, w, h, err)) << err;
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_EQ(back, b);
}

TEST_F(FrameDumperTest, StopsAtTheLimitAndReportsFailures) {
  sim::FrameDumper limited(root_, 2);
  const auto p = syntheticPicture(1);
  for (uint64_t i = 1; i <= 4; ++i) EXPECT_TRUE(limited.write(p, i));
  EXPECT_TRUE(limited.full());
  EXPECT_EQ(filesIn(root_), (std::vector<std::string>{"frame-000001.png", "frame-000002.png"}));

  // A folder that cannot be made: a file stands in its way.
  const std::string blocker = root_ + "/file";
  std::string err;
  ASSERT_TRUE(sim::writeOutputFile(blocker, "x", 1, err)) << err;
  sim::FrameDumper blocked(blocker + "/frames");
  EXPECT_TRUE(blocked.failed());
  EXPECT_FALSE(blocked.write(p, 1));

  // A picture of the wrong size is refused, and the dumper stays failed.
  sim::FrameDumper wrong(root_ + "/wrong");
  EXPECT_FALSE(wrong.write(std::vector<uint8_t>(100), 1));
  EXPECT_TRUE(wrong.failed());
  EXPECT_FALSE(wrong.write(p, 2));
  EXPECT_TRUE(filesIn(root_ + "/wrong").empty());
}

// Drives the monitor through whole frames on its wires: the dumper gets each
// frame as it completes, with the pixels of visible row 0 where they went out.
TEST_F(FrameDumperTest, AttachedToTheMonitorWritesEachCompletedFrame) {
  sim::VgaMonitor monitor(0);  // column 0 = the pixel clock of the HSYNC fall
  sim::FrameDumper dumper(root_);
  monitor.onFrame([&dumper](const std::vector<uint8_t>& picture, uint64_t index) { dumper.write(picture, index); });
  const uint8_t run[] = {0xF0, 0x01};
  sim::Cycles t = 1000;
  for (int frame = 0; frame < 3; ++frame) {
    for (int line = 0; line < 525; ++line, t += 1600) {
      monitor.hsync(t, false);
      if (line == 0) monitor.vsync(t, false);
      if (line == 2) monitor.vsync(t, true);
      monitor.hsync(t + 192, true);
      if (line == 35 && frame == 1) monitor.pixels(t + 200, run, 2, 2);  // pixel clock 100
    }
  }
  monitor.hsync(t, false);
  monitor.vsync(t, false);
  ASSERT_FALSE(dumper.failed()) << dumper.error();
  EXPECT_EQ(filesIn(root_), (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));

  std::vector<uint8_t> back;
  int w = 0, h = 0;
  std::string err;
  ASSERT_TRUE(sim::readGreyPng(root_ + "/frame-000002.png", back, w, h, err)) << err;
  std::string row0;
  for (int x = 98; x < 118; ++x) row0 += back[x] ? '#' : '.';
  EXPECT_EQ(row0, "..####...........#..");
  size_t lit = 0;
  for (uint8_t v : back) lit += v != 0;
  EXPECT_EQ(lit, 5u);
  ASSERT_TRUE(sim::readGreyPng(root_ + "/frame-000003.png", back, w, h, err)) << err;
  EXPECT_EQ(std::count(back.begin(), back.end(), 0), kW * kH);
}

}  // namespace
