// The real program's start-up on the models: the state it leaves
// (booted_state.h, which the emulator's tests hold the image to as well)
// and the order of its first moves (the tick at the main loop's first pass, no byte handed to
// the interpreter before it, the pixel shifter and its DMA channel held off
// until the first line event of the first window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "booted_state.h"
#include "expected_screen.h"
#include "host_run.h"
#include "serial_source.h"
#include "stm32l4xx_hal.h"
#include "terminal.h"
#include "video.h"

namespace {

using hostrun::HostRun;
using hostrun::kMs;

using bootcheck::deviceAddr;

bool fbIsTestPattern() {
  const expect::Framebuffer want = expect::testPattern();
  return std::equal(want.begin(), want.end(), &fb[0][0]);
}

TEST(HostStartup, LeavesThePrioritiesTickPinsAndVideoTimersAsTheBoardNeedsThem) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  r.system.run(100 * kMs);
  bootcheck::expectBootedState(r.board());
}

TEST(HostStartup, TheMainLoopStartsAfterTheVideoAndTheShifterWaitsForTheFirstLineEvent) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  // Bytes on the line all through start-up.
  sim::SerialSource line(r.board().sched, r.board().usart2, std::vector<uint8_t>(100, 'A'), kMs);

  // The main loop's first pass reads the USB ring's count.
  const uint32_t usbCount = deviceAddr(&DMA1_Channel6->CNDTR);
  bool loopStarted = false;
  uint32_t firstPassTick = 0;
  bool screenUntouchedThen = false;
  // The video starts (TIM1 counting), the program waits 10 ms, then the
  // USB ring's channel starts.
  const uint32_t lineTimerCr1 = deviceAddr(&TIM1->CR1), usbChannel = deviceAddr(&DMA1_Channel6->CCR);
  uint32_t videoStartTick = 0, receiveStartTick = 0;
  bool videoStarted = false, receiveStarted = false;
  sys.setAccessHook([&](uint32_t addr, uint64_t value, bool write) {
    if (write && !videoStarted && addr == lineTimerCr1 && (value & TIM_CR1_CEN)) {
      videoStarted = true;
      videoStartTick = hostrun::tick();
    }
    if (write && !receiveStarted && addr == usbChannel && (value & DMA_CCR_EN)) {
      receiveStarted = true;
      receiveStartTick = hostrun::tick();
    }
    if (loopStarted || write || addr != usbCount) return;
    loopStarted = true;
    firstPassTick = hostrun::tick();
    screenUntouchedThen = fbIsTestPattern() && tState.x == 0 && tState.y == 0;
  });
  // After which handler the shifter and its channel were first on.
  int firstOnAfter = 0;
  uint64_t windowsOpenedThen = 0;
  sys.setAfterHandler([&](int e) {
    if (firstOnAfter) return;
    const bool spiOn = sys.peek(&SPI1->CR1) & SPI_CR1_SPE;
    const bool dmaOn = sys.peek(&DMA1_Channel3->CCR) & DMA_CCR_EN;
    if (spiOn || dmaOn) {
      firstOnAfter = e;
      windowsOpenedThen = sys.counters().perException[hostrun::kTim2];
      EXPECT_TRUE(spiOn && dmaOn) << "SPI1 " << spiOn << ", channel 3 " << dmaOn;
    }
  });
  sys.run(100 * kMs);

  ASSERT_TRUE(loopStarted);
  EXPECT_GE(firstPassTick, 11u) << "the main loop starts after the 10 ms wait";
  ASSERT_TRUE(videoStarted && receiveStarted);
  // At least 10 whole milliseconds: the wait ends in the 11th tick after its
  // start, or later when that falls in a visible window, where the thread
  // is held until the window closes.
  EXPECT_GE(receiveStartTick - videoStartTick, 11u);
  EXPECT_TRUE(screenUntouchedThen) << "a byte reached the interpreter before the main loop";
  EXPECT_EQ(firstOnAfter, hostrun::kTim1Cc);
  EXPECT_EQ(windowsOpenedThen, 1u) << "the first line event of the first window";
}

// Bytes that wait in the ring are handed over one after another: the idle
// clock is read once the ring reads empty (the last byte's tick), not
// between them.
TEST(HostStartup, ABacklogIsHandedOverInFullBeforeTheIdleTestRunsAgain) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  constexpr int kBacklog = 40;
  std::unique_ptr<sim::SerialSource> line;
  bool sent = false;
  int x0 = 0;
  uint64_t yieldsAtFirst = 0, yieldsAtLast = 0;
  // When the third window opens: the bytes arrive while the loop cannot run.
  sys.setAfterHandler([&](int e) {
    if (sent || e != hostrun::kTim2 || sys.counters().perException[hostrun::kTim2] < 3) return;
    sent = true;
    x0 = tState.x;
    line = std::make_unique<sim::SerialSource>(r.board().sched, r.board().usart2, std::vector<uint8_t>(kBacklog, 'b'),
                                               sys.now());
  });
  sys.setThreadHook([&] {
    if (!sent) return;
    if (tState.x == x0 + 1 && yieldsAtFirst == 0) yieldsAtFirst = sys.counters().tickYields;
    if (tState.x == x0 + kBacklog && yieldsAtLast == 0) yieldsAtLast = sys.counters().tickYields;
  });
  sys.run(200 * kMs, [&] { return yieldsAtLast != 0; });
  ASSERT_NE(yieldsAtLast, 0u) << "the backlog was not handed over";
  // The loop drains the backlog without reading the tick: once after it.
  EXPECT_EQ(yieldsAtLast - yieldsAtFirst, 0u);
}

}  // namespace
