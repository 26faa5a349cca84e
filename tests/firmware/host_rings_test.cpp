// The USB receive ring of the real program, filled by the USART and the
// circular DMA models and read by the main loop: what reaches the terminal
// when bytes pile up while the reader stands still, and over long streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "font8x8_basic.h"
#include "host_run.h"
#include "serial_source.h"
#include "terminal.h"
#include "video.h"

namespace {

using hostrun::HostRun;
using hostrun::kMs;

// Printable bytes that differ from each of their 93 neighbours.
uint8_t streamByte(size_t i) { return static_cast<uint8_t>('!' + i % 94); }

std::vector<uint8_t> stream(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = streamByte(i);
  return v;
}

// The framebuffer after the terminal drew `shown` from the top-left cell on
// the test pattern; glyphs as the program holds them after start-up.
expect::Framebuffer screenWith(const std::vector<uint8_t>& shown) {
  expect::Framebuffer fb = expect::testPattern();
  for (size_t i = 0; i < shown.size(); ++i) {
    const size_t cell = i % (expect::kCols * expect::kTextRows);
    const int col = static_cast<int>(cell % expect::kCols), row = static_cast<int>(cell / expect::kCols);
    for (int k = 0; k < 8; ++k)
      fb[static_cast<size_t>(row * 8 + k) * expect::kRowBytes + col] = font8x8_basic[shown[i]][k];
  }
  return fb;
}

std::string firstDifferentCell(const uint8_t* got, const expect::Framebuffer& want) {
  for (int row = 0; row < expect::kTextRows; ++row)
    for (int col = 0; col < expect::kCols; ++col)
      if (expect::cellAt(got, col, row) != expect::cellAt(want.data(), col, row))
        return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")";
  return "none";
}

// u bytes arrive while the main loop does not read: the reader delivers
// the newest u mod 256 of them, in order.
struct PileUp {
  size_t arrive;
  size_t firstDelivered, delivered;
};

class HostRingsPileUp : public testing::TestWithParam<PileUp> {};

TEST_P(HostRingsPileUp, ReaderDeliversTheNewestBytesModulo256) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  const PileUp c = GetParam();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  std::unique_ptr<sim::SerialSource> line;
  const std::vector<uint8_t> bytes = stream(c.arrive);
  sys.setThreadHook([&] {
    // Well into the main loop, with nothing received so far: the thread
    // holds still while the whole burst comes in.
    if (line || hostrun::tick() < 200) return;
    line = std::make_unique<sim::SerialSource>(r.board().sched, r.board().usart2, bytes, sys.now());
    sys.busy((c.arrive + 2) * line->frameCycles());
    sys.requestStopAt(sys.now() + 100 * kMs);
  });
  sys.run(5 * hostrun::kSecond);
  ASSERT_TRUE(line && line->drained()) << "the burst was not sent";
  const std::vector<uint8_t> shown(bytes.begin() + c.firstDelivered, bytes.begin() + c.firstDelivered + c.delivered);
  const expect::Framebuffer want = screenWith(shown);
  EXPECT_TRUE(std::vector<uint8_t>(&fb[0][0], &fb[0][0] + want.size()) == want)
      << "first different " << firstDifferentCell(&fb[0][0], want);
  EXPECT_EQ(tState.x, static_cast<int>(c.delivered % 78));
  EXPECT_EQ(tState.y, static_cast<int>(c.delivered / 78));
}

INSTANTIATE_TEST_SUITE_P(Bursts, HostRingsPileUp,
                         testing::Values(PileUp{1, 0, 1}, PileUp{255, 0, 255}, PileUp{256, 0, 0}, PileUp{257, 256, 1},
                                         PileUp{300, 256, 44}),
                         [](const testing::TestParamInfo<PileUp>& i) {
                           return "Arrive" + std::to_string(i.param.arrive);
                         });

TEST(HostRings, LongStreamArrivesInOrderOverManyLaps) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  const size_t n = 5000;  // more than 19 laps of the ring, more than one screen
  const std::vector<uint8_t> bytes = stream(n);
  sim::SerialSource line(r.board().sched, r.board().usart2, bytes);
  r.system.run(10 * hostrun::kSecond, [&] {
    if (line.drained()) r.system.requestStopAt(line.drainedAt() + 100 * kMs);
    return false;
  });
  ASSERT_TRUE(line.drained());
  const expect::Framebuffer want = screenWith(bytes);
  EXPECT_TRUE(std::vector<uint8_t>(&fb[0][0], &fb[0][0] + want.size()) == want)
      << "first different " << firstDifferentCell(&fb[0][0], want);
  const size_t cell = n % (78 * 60);
  EXPECT_EQ(tState.x, static_cast<int>(cell % 78));
  EXPECT_EQ(tState.y, static_cast<int>(cell / 78));
  // One transfer-complete interrupt per lap of the ring.
  EXPECT_EQ(r.system.counters().perException[hostrun::kDmaChannel6], n / 256);
}

}  // namespace
