// Ten minutes of emulated time with the USB serial line busy at 115200 baud
// from the first byte to the last: the firmware image in the emulator hands
// every byte it receives to the terminal, and the framebuffer it ends with is
// what the interpreter draws for the same bytes.
//
// The stream is the catalogue's long random mix, heavy in the codes that
// cost the main loop most: form feeds (2 %, a clear of what the screen
// holds), tabs (8 %, four cells), CR LF, Latin-1 glyphs and the codes the
// terminal ignores. The loop runs only in the vertical blanking, about 1.4 ms
// of each 16.7 ms frame, and about 192 bytes arrive per frame; the ring holds
// 255. So the test shows that the loop keeps up with the line over a long
// run, with its bursts and lulls, and that the report counts what it did.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "firmware_screen.h"
#include "tool_run.h"
#include "worst_cases.h"

namespace {

// 8N1 at 115200 baud: 10 bits, 4375 time-base cycles per byte.
constexpr uint64_t kCyclesPerByte = 50'400'000ull * 10 / 115200;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers slow the emulator to about real time: one minute of the
// line there, ten in the plain build.
constexpr uint64_t kSoakSeconds = 60;
#else
constexpr uint64_t kSoakSeconds = 600;
#endif
constexpr size_t kSoakBytes = kSoakSeconds * 50'400'000ull / kCyclesPerByte;  // 6,912,000 for ten minutes

using fwscreen::firstDifference;
using fwscreen::interpreted;

struct Counts {
  uint64_t received = 0, handed = 0, lost = 0, waiting = 0;
};

bool parseCounts(const std::string& report, Counts& c) {
  std::smatch m;
  static const std::regex line(
      R"(USART2: (\d+) bytes received, (\d+) handed to the terminal, (\d+) lost, (\d+) waiting in the ring)");
  if (!std::regex_search(report, m, line)) return false;
  c.received = std::stoull(m[1]);
  c.handed = std::stoull(m[2]);
  c.lost = std::stoull(m[3]);
  c.waiting = std::stoull(m[4]);
  return true;
}

double emulatedSeconds(const std::string& report) {
  std::smatch m;
  static const std::regex line(R"(emulated time: ([0-9.]+) s)");
  return std::regex_search(report, m, line) ? std::stod(m[1]) : 0.0;
}

TEST(Soak, TenMinutesAtTheFullLineRateLoseNoByteAndEndWithTheInterpretersFramebuffer) {
  const toolrun::Tool emu = toolrun::emulator();
  std::string why;
  if (!toolrun::available(emu, why)) FAIL() << why;

  const std::vector<uint8_t> stream = worst::randomMix(kSoakBytes, 0x5EED5EED2019ull, true);
  size_t formFeeds = 0, tabs = 0;
  for (uint8_t c : stream) {
    formFeeds += c == 0x0C;
    tabs += c == 0x09;
  }
  ASSERT_GT(formFeeds, stream.size() / 100) << "a stream rich in form feeds";
  ASSERT_GT(tabs, stream.size() / 20) << "and in tabs";

  toolrun::Workdir dir;
  {
    std::ofstream f(dir.file("soak.bin"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    ASSERT_TRUE(f.good());
  }
  // Without --seconds the run lasts until the last byte has been received,
  // and one second more: the line is busy for the whole ten minutes.
  const toolrun::Result r = dir.run(emu, "--input soak.bin --report --fb-out fb.bin --png last.png");
  std::printf("%zu bytes, %zu form feeds; the emulator's report:\n%s", stream.size(), formFeeds, r.out.c_str());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  EXPECT_GE(emulatedSeconds(r.out), static_cast<double>(kSoakSeconds));
  Counts c;
  ASSERT_TRUE(parseCounts(r.out, c)) << r.out;
  EXPECT_EQ(c.received, stream.size());
  EXPECT_EQ(c.handed, stream.size());
  EXPECT_EQ(c.lost, 0u);
  EXPECT_EQ(c.waiting, 0u);
  std::smatch load;
  ASSERT_TRUE(std::regex_search(r.out, load, std::regex(R"(thread load .* max ([0-9.]+) %)"))) << r.out;
  EXPECT_LE(std::stod(load[1]), 50.0) << "of a blanking interval at most";

  const std::string fbFile = toolrun::slurp(dir.file("fb.bin"));
  const std::vector<uint8_t> got(fbFile.begin(), fbFile.end());
  const std::vector<uint8_t> want = interpreted(stream);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(firstDifference(got, want), "");
  // And the monitor, ten minutes on, shows that framebuffer.
  const std::vector<uint8_t> pic = toolrun::readPicture(dir.file("last.png"));
  const std::vector<uint8_t> wantPic = expect::pictureOf(want.data());
  EXPECT_TRUE(pic == wantPic) << expect::describeDifference(pic, wantPic, 640);
}

}  // namespace
