// The real program's start-up on the models: the state it leaves (interrupt
// priorities and their order, SysTick, the pins it must and must not
// touch, the video timers' interrupts and outputs) and the order of its
// first moves (the tick at the main loop's first pass, no byte handed to
// the interpreter before it, the pixel shifter and its DMA channel held off
// until the first line event of the first window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "expected_screen.h"
#include "host_run.h"
#include "serial_source.h"
#include "stm32l4xx_hal.h"
#include "terminal.h"
#include "video.h"

namespace {

using hostrun::HostRun;
using hostrun::kMs;
using sim::InterruptController;

uint32_t deviceAddr(const void* reg) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reg) - VGATERM_PERIPH_BASE + 0x40000000u);
}

bool fbIsTestPattern() {
  const expect::Framebuffer want = expect::testPattern();
  return std::equal(want.begin(), want.end(), &fb[0][0]);
}

TEST(HostStartup, LeavesThePrioritiesTickPinsAndVideoTimersAsTheBoardNeedsThem) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  sim::Board& board = r.board();
  sys.run(100 * kMs);
  InterruptController& irq = board.irq;

  // Grouping 0: no handler pre-empts another. The line event first, then the
  // row complete and the frame event, then the receive channels; SysTick
  // (a system exception) at 0 ahead of all of them.
  EXPECT_EQ(irq.priGroup(), NVIC_PRIORITYGROUP_0);
  const struct {
    IRQn_Type irqn;
    int priority;
  } lines[] = {{TIM1_CC_IRQn, 0x00}, {DMA1_Channel3_IRQn, 0x10}, {TIM2_IRQn, 0x10},
               {DMA1_Channel5_IRQn, 0x20}, {DMA1_Channel6_IRQn, 0x20}};
  int enabledLines = 0;
  for (int n = 0; n < InterruptController::kDeviceIrqs; ++n) enabledLines += irq.enabled[n];
  EXPECT_EQ(enabledLines, 5) << "only the video and receive lines are enabled";
  for (const auto& l : lines) {
    EXPECT_TRUE(irq.enabled[l.irqn]) << l.irqn;
    EXPECT_EQ(irq.priority(16 + l.irqn), l.priority) << l.irqn;
  }
  EXPECT_EQ(irq.priority(InterruptController::kSysTick), 0x00);
  // The order they are taken in when all are pending, pended in reverse.
  while (irq.takeable() != InterruptController::kNone) {
    const int e = irq.takeable();
    irq.enter(e);
    irq.exit(e);
  }
  for (int i = 4; i >= 0; --i) irq.pend(16 + lines[i].irqn);
  irq.pend(InterruptController::kSysTick);
  std::vector<int> order;
  for (int e; (e = irq.takeable()) != InterruptController::kNone;) {
    order.push_back(e);
    irq.enter(e);
    // A pending one never pre-empts the running handler.
    EXPECT_EQ(irq.takeable(), InterruptController::kNone);
    irq.exit(e);
  }
  EXPECT_EQ(order, (std::vector<int>{15, 16 + TIM1_CC_IRQn, 16 + DMA1_Channel3_IRQn, 16 + TIM2_IRQn,
                                     16 + DMA1_Channel5_IRQn, 16 + DMA1_Channel6_IRQn}));

  // SysTick: 1 ms at 50.4 MHz from the processor clock, with its interrupt.
  EXPECT_EQ(sys.peek(&SysTick->LOAD), 50399u);
  EXPECT_EQ(sys.peek(&SysTick->CTRL) & 7u, 7u);

  // PB3 a low push-pull output; PA13/PA14 still the debug port as at reset
  // (alternate function 0, SWDIO pulled up, SWCLK pulled down, SWDIO fast).
  EXPECT_EQ((sys.peek(&GPIOB->MODER) >> 6) & 3u, 1u);
  EXPECT_EQ(sys.peek(&GPIOB->OTYPER) & (1u << 3), 0u);
  EXPECT_EQ(sys.peek(&GPIOB->ODR) & (1u << 3), 0u);
  EXPECT_EQ((sys.peek(&GPIOA->MODER) >> 26) & 0xFu, 0xAu);
  EXPECT_EQ((sys.peek(&GPIOA->PUPDR) >> 26) & 0xFu, 0x9u);
  EXPECT_EQ((sys.peek(&GPIOA->OSPEEDR) >> 26) & 0xFu, 0x3u);
  EXPECT_EQ((sys.peek(&GPIOA->AFR[1]) >> 20) & 0xFFu, 0u);

  // The video timers interrupt on their channel-2 compare alone, and
  // channel 2 (the line event at count 84, the frame event at line 35)
  // drives no pin.
  EXPECT_EQ(sys.peek(&TIM1->DIER), TIM_DIER_CC2IE);
  EXPECT_EQ(sys.peek(&TIM2->DIER), TIM_DIER_CC2IE);
  EXPECT_EQ(sys.peek(&TIM1->CCER) & (TIM_CCER_CC2E | TIM_CCER_CC2NE), 0u);
  EXPECT_EQ(sys.peek(&TIM2->CCER) & TIM_CCER_CC2E, 0u);
  EXPECT_EQ(sys.peek(&TIM1->CCR2), 84u);
  EXPECT_EQ(sys.peek(&TIM2->CCR2), 35u);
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
// clock is read once per byte (the byte's tick) and not again until the
// ring reads empty.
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
    line = std::make_unique<sim::SerialSource>(r.board().sched, r.board().usart2,
                                               std::vector<uint8_t>(kBacklog, 'b'), sys.now());
  });
  sys.setThreadHook([&] {
    if (!sent) return;
    if (tState.x == x0 + 1 && yieldsAtFirst == 0) yieldsAtFirst = sys.counters().tickYields;
    if (tState.x == x0 + kBacklog && yieldsAtLast == 0) yieldsAtLast = sys.counters().tickYields;
  });
  sys.run(200 * kMs, [&] { return yieldsAtLast != 0; });
  ASSERT_NE(yieldsAtLast, 0u) << "the backlog was not handed over";
  EXPECT_EQ(yieldsAtLast - yieldsAtFirst, static_cast<uint64_t>(kBacklog - 1));
}

}  // namespace
