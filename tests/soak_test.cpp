// Ten minutes of emulated time with the USB serial line busy at 115200 baud
// from the first byte to the last: the firmware image in the emulator hands
// every byte it receives to the terminal, and the framebuffer it ends with is
// what the interpreter draws for the same bytes.
//
// The stream is heavy in the codes that cost the main loop most: form feeds
// (a clear of all 37,920 framebuffer bytes), tabs (four cells), line ends and
// Latin-1 glyphs. The loop runs only in the vertical blanking, about 1.4 ms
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

// xorshift64*: the same stream on every machine and every run.
class Random {
 public:
  explicit Random(uint64_t seed) : s_(seed) {}
  uint32_t below(uint32_t n) {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return static_cast<uint32_t>(((s_ * 0x2545F4914F6CDD1Dull) >> 32) % n);
  }

 private:
  uint64_t s_;
};

// Weights in parts per thousand; a code is drawn uniformly from its range.
struct Weight {
  uint32_t perMille;
  uint8_t lo, hi;
};
constexpr Weight kAlphabet[] = {
    {3, 0x0C, 0x0C},     // FF: the whole framebuffer cleared
    {20, 0x09, 0x09},    // HT: four blank cells
    {30, 0x0D, 0x0D},    // CR
    {10, 0x0A, 0x0A},    // LF
    {150, 0xA0, 0xFF},   // Latin-1 glyphs
    {5, 0x80, 0x9F},     // C1 codes: ignored
    {3, 0x00, 0x08},     // NUL to BS: ignored
    {2, 0x0E, 0x1F},     // the other C0 codes, ESC among them: ignored
    {777, 0x20, 0x7F},   // ASCII glyphs and DEL
};

// A form feed is drawn only when a third of a frame's bytes (64) have come
// since the last one. Each clear takes about a fifth of a blanking interval,
// and the loop has one interval per frame's 192 bytes: a long run of form
// feeds much closer asks for more than it has, however fast the clear.
constexpr size_t kFormFeedGap = 64;

std::vector<uint8_t> soakStream(size_t n) {
  uint32_t total = 0;
  for (const Weight& w : kAlphabet) total += w.perMille;
  Random rnd(0x5EED5EED2019ull);
  std::vector<uint8_t> out;
  out.reserve(n);
  size_t lastFormFeed = 0;
  bool anyFormFeed = false;
  while (out.size() < n) {
    uint32_t pick = rnd.below(total);
    const Weight* w = kAlphabet;
    while (pick >= w->perMille) pick -= (w++)->perMille;
    const uint8_t c = static_cast<uint8_t>(w->lo + rnd.below(w->hi - w->lo + 1u));
    if (c == 0x0C) {
      if (anyFormFeed && out.size() - lastFormFeed < kFormFeedGap) continue;
      lastFormFeed = out.size();
      anyFormFeed = true;
    }
    out.push_back(c);
  }
  return out;
}

using fwscreen::interpreted;

std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  size_t differ = 0, first = want.size();
  for (size_t i = 0; i < want.size() && i < got.size(); ++i)
    if (got[i] != want[i]) {
      if (first == want.size()) first = i;
      ++differ;
    }
  if (first == want.size()) return "sizes differ";
  char buf[160];
  std::snprintf(buf, sizeof buf, "%zu bytes differ, the first in row %zu, byte %zu (cell %zu, %zu)", differ,
                first / 79, first % 79, first % 79, first / 79 / 8);
  return buf;
}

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

  const std::vector<uint8_t> stream = soakStream(kSoakBytes);
  size_t formFeeds = 0;
  for (uint8_t c : stream) formFeeds += c == 0x0C;
  ASSERT_GT(formFeeds, stream.size() / 500) << "a stream rich in form feeds";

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

  const std::string fbFile = toolrun::slurp(dir.file("fb.bin"));
  const std::vector<uint8_t> got(fbFile.begin(), fbFile.end());
  const std::vector<uint8_t> want = interpreted(stream);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << firstDifference(got, want);
  // And the monitor, ten minutes on, shows that framebuffer.
  const std::vector<uint8_t> pic = toolrun::readPicture(dir.file("last.png"));
  const std::vector<uint8_t> wantPic = expect::pictureOf(want.data());
  EXPECT_TRUE(pic == wantPic) << expect::describeDifference(pic, wantPic, 640);
}

}  // namespace
