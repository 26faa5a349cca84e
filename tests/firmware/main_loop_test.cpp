// The main loop of the real program on the models, with simulated time:
// input handling, the one-minute idle clock and the demo's gated bursts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "font8x8_basic.h"
#include "host_run.h"
#include "serial.h"
#include "serial_source.h"
#include "stm32l4xx_hal.h"
#include "terminal.h"
#include "video.h"

namespace {

using hostrun::HostRun;
using hostrun::kMs;
using hostrun::kSecond;

const uint8_t* fbBytes() { return &fb[0][0]; }

bool fbEquals(const expect::Framebuffer& want) { return std::equal(want.begin(), want.end(), fbBytes()); }

expect::Framebuffer borderOnly() {
  expect::Framebuffer f = expect::blank();
  expect::drawBorder(f);
  return f;
}

// A grid pixel (x = 16, y = 1) that only the test pattern lights: it goes
// dark when a restart clears the screen.
bool gridShown() { return fb[1][2] & 0x80; }

// The text of one screen row, read back through the program's glyphs
// (blank cells read as spaces; a cell that matches no glyph as '?'). The
// last column, which holds the border's right line, is left out.
std::string textRow(int row) {
  std::string s;
  for (int col = 0; col < expect::kCols - 1; ++col) {
    const expect::Glyph cell = expect::cellAt(fbBytes(), col, row);
    char found = '?';
    for (int c = 0x20; c < 0x7F && found == '?'; ++c) {
      bool same = true;
      for (int k = 0; k < 8; ++k) same = same && cell[k] == static_cast<uint8_t>(font8x8_basic[c][k]);
      if (same) found = static_cast<char>(c);
    }
    s += found;
  }
  return s;
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Watches the demo from the thread's yield points: when the restart came,
// and at which ticks the cursor moved.
struct DemoWatch {
  bool restarted = false;
  uint32_t restartTick = 0;
  bool restartScreenWasBorderOnly = false;
  int cx = 0, cy = 0;
  std::vector<uint32_t> typingTicks;

  void observe() {
    if (!restarted) {
      if (!gridShown()) {
        restarted = true;
        restartTick = hostrun::tick();
        restartScreenWasBorderOnly = fbEquals(borderOnly()) && tState.x == 0 && tState.y == 0;
        cx = tState.x;
        cy = tState.y;
      }
      return;
    }
    if (tState.x != cx || tState.y != cy) {
      typingTicks.push_back(hostrun::tick());
      cx = tState.x;
      cy = tState.y;
    }
  }
};

const char* const kBannerRows[] = {
    "",
    "",
    "        **************************************************",
    "        ********** VARNOSKELD QUORVENTIL 2019 ************",
    "        **************************************************",
};
const char* const kClosingRows[] = {
    "        **************************************************",
    "        ******************* VARNOSKELD *******************",
    "        **************************************************",
};

void expectBanner() {
  for (int row = 2; row < 5; ++row) EXPECT_EQ(trimRight(textRow(row)), kBannerRows[row]) << "row " << row;
  for (int row = 13; row < 16; ++row) EXPECT_EQ(trimRight(textRow(row)), kClosingRows[row - 13]) << "row " << row;
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 16);
}

TEST(MainLoop, WithoutInputTheDemoRestartsAfterAMinuteThenTypesInGatedBursts) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  DemoWatch watch;
  bool patternUntouched = true;
  uint32_t lastChecked = 0;
  r.system.setThreadHook([&] {
    const uint32_t t = hostrun::tick();
    if (!watch.restarted && t > 20 && t % 1000 == 0 && t != lastChecked) {
      lastChecked = t;
      patternUntouched = patternUntouched && fbEquals(expect::testPattern());
    }
    watch.observe();
  });
  r.system.run(63 * kSecond);

  EXPECT_TRUE(patternUntouched) << "the test pattern changed during the idle minute";
  ASSERT_TRUE(watch.restarted);
  // The first call comes on the first gate-open millisecond after the idle
  // minute: 60032 or a later multiple of 128.
  EXPECT_GE(watch.restartTick, 60032u);
  EXPECT_EQ(watch.restartTick % 128, 0u);
  EXPECT_TRUE(watch.restartScreenWasBorderOnly) << "the first call must clear, draw the border and type nothing";
  ASSERT_FALSE(watch.typingTicks.empty());
  for (uint32_t t : watch.typingTicks) EXPECT_EQ(t % 128, 0u) << "typed outside a gate-open millisecond: " << t;
  EXPECT_GT(watch.typingTicks.front(), watch.restartTick - 1);
  expectBanner();
}

TEST(MainLoop, ABytePrintsWhileTheDemoTypesAndStopsItUntilTheNextIdleMinute) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  DemoWatch watch;
  bool sent = false;
  int sentX = 0, sentY = 0;
  bool drawn = false;
  uint32_t drawnTick = 0, lastChecked = 0;
  expect::Framebuffer afterByte;
  bool changedDuringPause = false;
  // The program's glyph, read once start-up has converted the table.
  auto zGlyph = [] {
    expect::Glyph z;
    for (int k = 0; k < 8; ++k) z[k] = static_cast<uint8_t>(font8x8_basic['Z'][k]);
    return z;
  };
  r.system.setThreadHook([&] {
    watch.observe();
    const uint32_t t = hostrun::tick();
    if (!sent) {
      // Mid-text (inside the title row of the banner), a byte arrives on
      // the wire.
      if (watch.restarted && tState.y == 3 && tState.x >= 20) {
        sent = true;
        sentX = tState.x;
        sentY = tState.y;
        r.board().usart2.lineFrame('Z', 115200);
      }
      return;
    }
    if (!drawn) {
      if (tState.x > 0 && expect::cellAt(fbBytes(), tState.x - 1, tState.y) == zGlyph()) {
        drawn = true;
        sentX = tState.x - 1;
        sentY = tState.y;
        drawnTick = t;
        afterByte.assign(fbBytes(), fbBytes() + expect::kRows * expect::kRowBytes);
      }
      return;
    }
    // Until the idle minute is over, nothing more is drawn.
    if (t < drawnTick + 60000 && t % 100 == 0 && t != lastChecked) {
      lastChecked = t;
      changedDuringPause = changedDuringPause || !fbEquals(afterByte);
    }
  });
  r.system.run(130 * kSecond, [&] { return drawn && hostrun::tick() > drawnTick + 62000; });
  ASSERT_TRUE(sent);
  ASSERT_TRUE(drawn) << "the byte was never drawn";
  // Drawn on the title row, where the demo's cursor stood.
  EXPECT_EQ(sentY, 3);
  EXPECT_GE(sentX, 20);
  EXPECT_FALSE(changedDuringPause) << "the demo went on after the byte";
  // A minute later: cleared, bordered and typed again from the first byte.
  expectBanner();
}

// The demo waits for more than 60000 ms: a difference of exactly 60000 at a
// gate-open millisecond does not start it. The tick is moved on by writing
// it, so that the byte is handed over at a tick 32 past a multiple of 128
// and the minute after it falls on a gate-open millisecond of a blanking.
TEST(MainLoop, AnIdleDifferenceOfExactly60000MsDoesNotStartTheDemo) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  constexpr uint32_t kHandOver = 1000 * 128 + 32;
  constexpr uint32_t kMinuteLater = kHandOver + 60000;  // a multiple of 128
  enum class Phase { Booting, Sent, HandedOver, Minute } phase = Phase::Booting;
  std::unique_ptr<sim::SerialSource> line;
  sim::Cycles lastYield = 0;
  uint32_t handOverTick = 0;
  bool loopRanInTheMinute = false, demo = false;
  uint32_t demoTick = 0;
  sys.setThreadHook([&] {
    // The thread runs only in the blankings: a yield after a gap opens one.
    const bool blankingStarts = sys.now() - lastYield > 5 * kMs;
    lastYield = sys.now();
    switch (phase) {
      case Phase::Booting:
        // With the next tick far enough off for the byte to arrive and be
        // handed over before it.
        if (blankingStarts && r.monitor.framesCompleted() >= 2 && sys.peek(&SysTick->VAL) > 20000) {
          uwTick = kHandOver;
          line = std::make_unique<sim::SerialSource>(r.board().sched, r.board().usart2, std::vector<uint8_t>{'Z'},
                                                     sys.now());
          phase = Phase::Sent;
        }
        break;
      case Phase::Sent:
        if (tState.x == 1) {
          handOverTick = hostrun::tick();
          phase = Phase::HandedOver;
        }
        break;
      case Phase::HandedOver:
        // The next millisecond, in this blanking, is the minute's end.
        if (blankingStarts) {
          uwTick = kMinuteLater - 1;
          phase = Phase::Minute;
        }
        break;
      case Phase::Minute:
        if (hostrun::tick() == kMinuteLater) loopRanInTheMinute = true;
        if (!gridShown() && !demo) {
          demo = true;
          demoTick = hostrun::tick();
        }
        break;
    }
  });
  sys.run(5 * kSecond, [&] { return demo; });
  EXPECT_EQ(handOverTick, kHandOver);
  EXPECT_TRUE(loopRanInTheMinute) << "the loop ran in the millisecond 60000 ms after the byte";
  ASSERT_TRUE(demo);
  EXPECT_GT(demoTick, kMinuteLater);
  EXPECT_EQ(demoTick % 128, 0u);
}

TEST(MainLoop, HelloAppearsInTheTopLeftCells) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  const std::string text = "Hello";
  sim::SerialSource line(r.board().sched, r.board().usart2, std::vector<uint8_t>(text.begin(), text.end()));
  r.system.run(2 * kSecond, [&] {
    if (line.drained()) r.system.requestStopAt(line.drainedAt() + 50 * kMs);
    return false;
  });
  expect::Framebuffer want = expect::testPattern();
  for (size_t i = 0; i < text.size(); ++i)
    expect::putGlyph(want, static_cast<int>(i), 0, expect::publishedGlyph(text[i]));
  EXPECT_TRUE(fbEquals(want));
  EXPECT_EQ(trimRight(textRow(0)).substr(0, 5), "Hello");
  EXPECT_EQ(tState.x, 5);
  EXPECT_EQ(tState.y, 0);
}

TEST(MainLoop, BytesOnTheCmosPortNeverReachTheScreen) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  std::vector<uint8_t> bytes(600);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  sim::SerialSource line(r.board().sched, r.board().usart1, bytes);
  r.system.run(3 * kSecond, [&] {
    if (line.drained()) r.system.requestStopAt(line.drainedAt() + 50 * kMs);
    return false;
  });
  ASSERT_TRUE(line.drained());
  EXPECT_TRUE(fbEquals(expect::testPattern()));
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 0);
  // They were received all the same: the CMOS ring holds the last lap.
  for (size_t i = 0; i < 256; ++i) {
    const size_t k = 512 + i < bytes.size() ? 512 + i : 256 + i;
    EXPECT_EQ(serialBufferCMOS[k % 256], bytes[k]) << "ring position " << k % 256;
  }
  EXPECT_EQ(r.system.counters().perException[hostrun::kDmaChannel5], 2u) << "one interrupt per 256 bytes";
}

}  // namespace
