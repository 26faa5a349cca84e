// SysTick against the time base: the period the firmware's reload values
// give at each clock of start-up, exact long-run timing, COUNTFLAG, and
// reprogramming while it runs.
#include <gtest/gtest.h>

#include <vector>

#include "clock_tree.h"
#include "interrupt_controller.h"
#include "scheduler.h"
#include "systick_model.h"

namespace {

using sim::Cycles;
using sim::InterruptController;

constexpr uint32_t kCtrl = 0x0, kLoad = 0x4, kVal = 0x8, kCalib = 0xC;
constexpr uint32_t kEnable = 1, kTickInt = 2, kClkSource = 4, kCountFlag = 1u << 16;

class HclkOnly : public sim::ClockTree {
 public:
  uint32_t hz = 4'000'000;
  uint32_t sysclkHz() const override { return hz; }
  uint32_t hclkHz() const override { return hz; }
  uint32_t pclk1Hz() const override { return hz; }
  uint32_t pclk2Hz() const override { return hz; }
  uint32_t timerApb1Hz() const override { return hz; }
  uint32_t timerApb2Hz() const override { return hz; }
  uint32_t usart1KernelHz() const override { return hz; }
  uint32_t usart2KernelHz() const override { return hz; }
};

class SysTick : public ::testing::Test {
 protected:
  // As the platform's tick set-up does it: reload, counter cleared, start.
  void program(uint32_t reload, uint32_t ctrl = kEnable | kTickInt | kClkSource) {
    tick.write(kLoad, reload, 4);
    tick.write(kVal, 0, 4);
    tick.write(kCtrl, ctrl, 4);
  }
  // Moments at which exception 15 becomes pending, taking it each time.
  std::vector<Cycles> interrupts(size_t count) {
    std::vector<Cycles> at;
    while (at.size() < count && sched.nextDue() != sim::kNever) {
      sched.fireNext(sim::kNever);
      if (irq.isPending(InterruptController::kSysTick)) {
        at.push_back(sched.now());
        irq.enter(InterruptController::kSysTick);
        irq.exit(InterruptController::kSysTick);
      }
    }
    return at;
  }

  sim::Scheduler sched;
  HclkOnly clocks;
  InterruptController irq;
  sim::SysTickModel tick{sched, irq, clocks};
};

TEST_F(SysTick, FirmwareReloadsGiveOneMillisecondAtEveryClock) {
  struct Case {
    uint32_t hclk, reload, ctrl;
  };
  const Case cases[] = {
      {4'000'000, 3999, kEnable | kTickInt | kClkSource},    // after reset (12.6 cycles per HCLK)
      {24'000'000, 23999, kEnable | kTickInt | kClkSource},  // MSI at 24 MHz
      {50'400'000, 50399, kEnable | kTickInt | kClkSource},  // the final clock
      {4'000'000, 499, kEnable | kTickInt},                  // the HCLK/8 reference
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hclk);
    sim::Scheduler s;
    InterruptController ic;
    HclkOnly clk;
    clk.hz = c.hclk;
    sim::SysTickModel t(s, ic, clk);
    s.runUntil(1000);  // start at an arbitrary moment
    t.write(kLoad, c.reload, 4);
    t.write(kVal, 0, 4);
    t.write(kCtrl, c.ctrl, 4);
    for (int k = 1; k <= 5; ++k) {
      ASSERT_TRUE(s.fireNext(sim::kNever));
      EXPECT_EQ(s.now(), 1000u + 50'400u * k);
      EXPECT_TRUE(ic.isPending(InterruptController::kSysTick));
      ic.enter(InterruptController::kSysTick);
      ic.exit(InterruptController::kSysTick);
    }
  }
}

TEST_F(SysTick, LongRunsKeepExactTime) {
  // At 4 MHz a reload of 1 is two HCLK periods, 25.2 cycles: each wrap is
  // rounded to a whole cycle, but the k-th wrap stays at k * 25.2.
  program(1);
  const std::vector<Cycles> at = interrupts(100'000);
  ASSERT_EQ(at.size(), 100'000u);
  EXPECT_EQ(at[0], 25u);
  EXPECT_EQ(at[1], 50u);
  EXPECT_EQ(at[4], 126u);
  EXPECT_EQ(at.back(), 2'520'000u);
  EXPECT_EQ(tick.wrapCount(), 100'000u);

  // Ten hours of the final 1 ms tick: no drift and no overflow of the
  // arithmetic (counted without TICKINT, so no event fires on the way).
  clocks.hz = 50'400'000;
  program(50399, kEnable | kClkSource);
  const Cycles start = sched.now();
  const uint64_t before = tick.wrapCount();
  const Cycles tenHours = 10ull * 3600 * sim::kCyclesPerSecond;
  sched.runUntil(start + tenHours - 1);
  EXPECT_EQ(tick.read(kVal, 4), 1u);
  EXPECT_EQ(tick.wrapCount() - before, 36'000'000u - 1);
  sched.runUntil(start + tenHours);
  EXPECT_EQ(tick.read(kVal, 4), 0u);
  EXPECT_EQ(tick.wrapCount() - before, 36'000'000u);
}

TEST_F(SysTick, CounterRunsDownAndCountFlagClearsOnReadOrValWrite) {
  clocks.hz = 50'400'000;
  program(50399, kEnable | kClkSource);  // no interrupt: COUNTFLAG alone tells of the wrap
  sched.runUntil(100);
  EXPECT_EQ(tick.read(kVal, 4), 50300u);  // the first clock loaded 50399
  EXPECT_EQ(tick.read(kCtrl, 4) & kCountFlag, 0u);
  EXPECT_EQ(sched.nextDue(), sim::kNever);  // no event without TICKINT

  sched.runUntil(50'400);
  EXPECT_EQ(tick.read(kVal, 4), 0u);
  EXPECT_EQ(tick.read(kCtrl, 4), kEnable | kClkSource | kCountFlag);
  EXPECT_EQ(tick.read(kCtrl, 4), kEnable | kClkSource);  // cleared by the read
  EXPECT_FALSE(irq.isPending(InterruptController::kSysTick));

  sched.runUntil(3 * 50'400 + 7);
  tick.write(kVal, 12345, 4);  // any value clears the counter and the flag
  EXPECT_EQ(tick.read(kVal, 4), 0u);
  EXPECT_EQ(tick.read(kCtrl, 4) & kCountFlag, 0u);
  sched.runUntil(3 * 50'400 + 8);
  EXPECT_EQ(tick.read(kVal, 4), 50399u);
  EXPECT_NE(tick.read(kCalib, 4), 0u);
}

TEST_F(SysTick, ReprogrammingWhileRunning) {
  clocks.hz = 50'400'000;
  program(50399);
  sched.runUntil(10'000);
  // A new reload is used from the next reload on: this period still ends at 50 400.
  tick.write(kLoad, 999, 4);
  EXPECT_EQ(interrupts(3), (std::vector<Cycles>{50'400, 51'400, 52'400}));

  // Stopped, the counter holds its value and nothing pends.
  sched.runUntil(52'900);
  tick.write(kCtrl, kTickInt | kClkSource, 4);
  EXPECT_EQ(tick.read(kVal, 4), 500u);  // 500 clocks after the reload of 999
  sched.runUntil(200'000);
  EXPECT_EQ(tick.read(kVal, 4), 500u);
  EXPECT_FALSE(irq.isPending(InterruptController::kSysTick));
  // Restarted, it counts on from the held value.
  tick.write(kCtrl, kEnable | kTickInt | kClkSource, 4);
  EXPECT_EQ(interrupts(2), (std::vector<Cycles>{200'500, 201'500}));

  // A reload of 0 stops the interrupts once the count reaches 0.
  sched.runUntil(201'700);
  tick.write(kLoad, 0, 4);
  EXPECT_EQ(interrupts(1), (std::vector<Cycles>{202'500}));
  EXPECT_EQ(sched.nextDue(), sim::kNever);
  sched.runUntil(300'000);
  EXPECT_EQ(tick.read(kVal, 4), 0u);
}

TEST_F(SysTick, HclkChangeTakesEffectFromThatMoment) {
  clocks.hz = 4'000'000;
  program(3999);
  EXPECT_EQ(interrupts(1), (std::vector<Cycles>{50'400}));
  // The clock switches to 50.4 MHz half way through the next period before
  // the tick is reprogrammed: the remaining 2000 counts go 12.6 times faster.
  sched.runUntil(75'600);
  clocks.hz = 50'400'000;
  tick.read(kVal, 4);
  EXPECT_EQ(interrupts(2), (std::vector<Cycles>{77'600, 81'600}));
}

TEST_F(SysTick, WithoutAClockTheCounterStands) {
  clocks.hz = 0;
  program(99);
  sched.runUntil(1'000'000);
  EXPECT_EQ(sched.nextDue(), sim::kNever);
  EXPECT_FALSE(irq.isPending(InterruptController::kSysTick));
  EXPECT_EQ(tick.read(kVal, 4), 0u);
}

TEST_F(SysTick, SourceSwitchBetweenTwoClocksGoesOnFromTheSwitch) {
  clocks.hz = 50'400'000;
  program(3, kEnable | kTickInt);  // HCLK/8: 8 cycles per clock, a wrap every 32
  EXPECT_EQ(interrupts(1), (std::vector<Cycles>{32}));
  // 7 cycles into the fifth clock the source becomes HCLK (1 cycle per
  // clock): the four clocks to the next wrap are counted from the switch,
  // not from the last clock of the old source, which would put the wrap
  // before the switch.
  sched.runUntil(39);
  tick.write(kCtrl, kEnable | kTickInt | kClkSource, 4);
  EXPECT_EQ(interrupts(2), (std::vector<Cycles>{43, 47}));
  EXPECT_EQ(sched.pastRequests(), 0u);
}

}  // namespace
