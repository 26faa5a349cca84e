// The clock controller: the firmware's clock set-up programmed register by
// register as the platform layer does it, ready flags, the system clock
// switch, and the divider, PLL and kernel-clock encodings.
#include <gtest/gtest.h>

#include <vector>

#include "rcc_model.h"
#include "scheduler.h"

namespace {

using sim::RccModel;

constexpr uint32_t kCr = 0x00, kCfgr = 0x08, kPllcfgr = 0x0C, kAhb1enr = 0x48, kAhb2enr = 0x4C, kApb1enr1 = 0x58,
                   kApb2enr = 0x60, kCcipr = 0x88, kBdcr = 0x90, kCsr = 0x94, kCrrcr = 0x98;

class Rcc : public ::testing::Test {
 protected:
  uint32_t rd(uint32_t off) { return rcc.read(off, 4); }
  void wr(uint32_t off, uint32_t v) { rcc.write(off, v, 4); }
  void set(uint32_t off, uint32_t bits) { wr(off, rd(off) | bits); }
  void clear(uint32_t off, uint32_t bits) { wr(off, rd(off) & ~bits); }
  void wait(sim::Cycles c) { sched.runUntil(sched.now() + c); }
  // Polls a flag as the platform does, within a time-out; false if it never came.
  bool waitFor(uint32_t off, uint32_t bit, bool level, sim::Cycles timeout = 50'400) {
    for (sim::Cycles t = 0; t <= timeout; t += 10, wait(10))
      if (((rd(off) & bit) != 0) == level) return true;
    return false;
  }

  // MSI 24 MHz -> PLL (M 5, N 21, R 2) -> SYSCLK 50.4 MHz, APB1 /2, APB2 /1,
  // USART1 on PCLK2 and USART2 on PCLK1.
  void firmwareClockSetUp() {
    set(kCr, 1u << 3);                         // MSIRGSEL: the range comes from CR
    wr(kCr, (rd(kCr) & ~0xF0u) | (9u << 4));   // MSIRANGE 9
    ASSERT_TRUE(waitFor(kCr, 1u << 1, true));  // MSIRDY
    clear(kCr, 1u << 24);                      // PLL off
    ASSERT_TRUE(waitFor(kCr, 1u << 25, false));
    wr(kPllcfgr, 1u | (4u << 4) | (21u << 8));        // MSI, PLLM 5, PLLN 21, P 7, Q 2, R 2
    set(kCr, 1u << 24);                               // PLL on
    ASSERT_TRUE(waitFor(kCr, 1u << 25, true));        // PLLRDY
    set(kPllcfgr, 1u << 24);                          // PLLREN
    wr(kCfgr, (rd(kCfgr) & ~0xF0u));                  // HPRE /1
    wr(kCfgr, (rd(kCfgr) & ~3u) | 3u);                // SW = PLL
    ASSERT_TRUE(waitFor(kCfgr, 3u << 2, true));       // SWS = PLL
    wr(kCfgr, (rd(kCfgr) & ~(7u << 8)) | (4u << 8));  // PPRE1 /2
    wr(kCfgr, (rd(kCfgr) & ~(7u << 11)));             // PPRE2 /1
    wr(kCcipr, rd(kCcipr) & ~0xFu);                   // USART1SEL PCLK2, USART2SEL PCLK1
  }

  sim::Scheduler sched;
  RccModel rcc{sched};
};

TEST_F(Rcc, ResetStateRunsEverythingFromMsiAt4MHz) {
  const struct {
    uint32_t offset, value;
  } resets[] = {
      {kCr, 0x00000063}, {kCfgr, 0}, {kPllcfgr, 0x00001000}, {kAhb1enr, 0x00000100}, {kApb1enr1, 0}, {kCsr, 0x0C000600},
      {kBdcr, 0},        {kCrrcr, 0}};
  for (const auto& r : resets) EXPECT_EQ(rd(r.offset), r.value) << std::hex << r.offset;
  EXPECT_EQ(rcc.systemClockSource(), 0u);
  for (uint32_t hz : {rcc.sysclkHz(), rcc.hclkHz(), rcc.pclk1Hz(), rcc.pclk2Hz(), rcc.timerApb1Hz(), rcc.timerApb2Hz(),
                      rcc.usart1KernelHz(), rcc.usart2KernelHz()})
    EXPECT_EQ(hz, 4'000'000u);
}

TEST_F(Rcc, FirmwareClockSettingsGiveTheBoardsFrequencies) {
  firmwareClockSetUp();
  EXPECT_EQ(rcc.sysclkHz(), 50'400'000u);
  EXPECT_EQ(rcc.systemCoreClockHz(), 50'400'000u);
  EXPECT_EQ(rcc.pclk1Hz(), 25'200'000u);
  EXPECT_EQ(rcc.pclk2Hz(), 50'400'000u);
  EXPECT_EQ(rcc.timerApb1Hz(), 50'400'000u);  // TIM2: twice PCLK1
  EXPECT_EQ(rcc.timerApb2Hz(), 50'400'000u);  // TIM1
  EXPECT_EQ(rcc.usart1KernelHz(), 50'400'000u);
  EXPECT_EQ(rcc.usart2KernelHz(), 25'200'000u);
  EXPECT_EQ(rd(kCfgr) & 0xF, 0xFu);  // SW and SWS both PLL
}

TEST_F(Rcc, MsiRangeFollowsCrOnlyOnceMsirgselIsSet) {
  wr(kCr, (rd(kCr) & ~0xF0u) | (9u << 4));  // range 9 without MSIRGSEL: CSR's range 6 stays in use
  EXPECT_EQ(rcc.sysclkHz(), 4'000'000u);
  set(kCr, 1u << 3);
  EXPECT_EQ(rcc.sysclkHz(), 24'000'000u);
  clear(kCr, 1u << 3);  // set-only
  EXPECT_EQ(rcc.sysclkHz(), 24'000'000u);
  const uint32_t table[] = {100'000,   200'000,   400'000,    800'000,    1'000'000,  2'000'000,
                            4'000'000, 8'000'000, 16'000'000, 24'000'000, 32'000'000, 48'000'000};
  for (uint32_t range = 0; range < 12; ++range) {
    wr(kCr, (rd(kCr) & ~0xF0u) | (range << 4));
    EXPECT_EQ(rcc.msiHz(), table[range]) << range;
  }
}

TEST_F(Rcc, ReadyFlagsRiseAfterStartUpAndFallWithTheEnable) {
  struct Case {
    const char* osc;
    uint32_t offset, on, ready;
    sim::Cycles startup;  // kNever: never ready
  };
  const Case cases[] = {
      {"HSI16", kCr, 1u << 8, 1u << 10, RccModel::kHsiStartup},
      {"HSE (no crystal)", kCr, 1u << 16, 1u << 17, sim::kNever},
      {"PLL without a source", kCr, 1u << 24, 1u << 25, sim::kNever},
      {"LSI", kCsr, 1u << 0, 1u << 1, RccModel::kLsiStartup},
      {"LSE", kBdcr, 1u << 0, 1u << 1, RccModel::kLseStartup},
      {"HSI48", kCrrcr, 1u << 0, 1u << 1, RccModel::kHsi48Startup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.osc);
    set(c.offset, c.on);
    EXPECT_EQ(rd(c.offset) & c.ready, 0u);
    if (c.startup == sim::kNever) {
      wait(10 * sim::kCyclesPerSecond);
      EXPECT_EQ(rd(c.offset) & c.ready, 0u);
    } else {
      wait(c.startup - 1);
      EXPECT_EQ(rd(c.offset) & c.ready, 0u);
      wait(1);
      EXPECT_EQ(rd(c.offset) & c.ready, c.ready);
    }
    clear(c.offset, c.on);
    EXPECT_EQ(rd(c.offset) & c.ready, 0u);
  }
}

TEST_F(Rcc, SystemClockSwitchWaitsForItsSourceAndProtectsIt) {
  // Asking for HSI16 while it is off: SWS stays on the MSI until HSI16 is ready.
  wr(kCfgr, 1u);
  EXPECT_EQ((rd(kCfgr) >> 2) & 3, 0u);
  EXPECT_EQ(rcc.sysclkHz(), 4'000'000u);
  set(kCr, 1u << 8);
  ASSERT_TRUE(waitFor(kCfgr, 1u << 2, true));
  EXPECT_EQ(rcc.sysclkHz(), 16'000'000u);
  // The clock in use cannot be stopped; the MSI, no longer in use, can.
  clear(kCr, (1u << 8) | (1u << 0));
  EXPECT_EQ(rd(kCr) & ((1u << 8) | (1u << 10)), (1u << 8) | (1u << 10));
  EXPECT_EQ(rd(kCr) & 3u, 0u);
  // The PLL as SYSCLK needs its R output enabled as well as the lock.
  set(kCr, 1u << 0);
  ASSERT_TRUE(waitFor(kCr, 1u << 1, true));
  wr(kPllcfgr, 1u | (0u << 4) | (24u << 8));  // MSI 4 MHz * 24 / 2 = 48 MHz
  set(kCr, 1u << 24);
  ASSERT_TRUE(waitFor(kCr, 1u << 25, true));
  wr(kCfgr, 3u);
  wait(1000);
  EXPECT_EQ((rd(kCfgr) >> 2) & 3, 1u);
  set(kPllcfgr, 1u << 24);
  EXPECT_EQ((rd(kCfgr) >> 2) & 3, 3u);
  EXPECT_EQ(rcc.sysclkHz(), 48'000'000u);
  // A running PLL keeps its configuration; only its output enables change.
  wr(kPllcfgr, rd(kPllcfgr) | (40u << 8));
  EXPECT_EQ(rcc.sysclkHz(), 48'000'000u);
}

TEST_F(Rcc, PllOutputFromItsFieldEncodings) {
  set(kCr, 1u << 8);  // HSI16 on for the HSI cases
  set(kCr, 1u << 3);
  wr(kCr, (rd(kCr) & ~0xF0u) | (9u << 4));  // MSI 24 MHz
  struct Case {
    uint32_t src, mField, n, rField, hz;
  };
  const Case cases[] = {
      {1, 4, 21, 0, 50'400'000},  // the firmware's: 24 / 5 * 21 / 2
      {2, 0, 10, 1, 40'000'000},  // 16 / 1 * 10 / 4
      {2, 1, 20, 3, 20'000'000},  // 16 / 2 * 20 / 8
      {1, 2, 20, 2, 26'666'666},  // 24 / 3 * 20 / 6
      {0, 0, 16, 0, 0},           // no source
  };
  for (const Case& c : cases) {
    wr(kPllcfgr, c.src | (c.mField << 4) | (c.n << 8) | (c.rField << 25));
    EXPECT_EQ(rcc.pllClkHz(), c.hz) << c.src << " " << c.mField << " " << c.n << " " << c.rField;
  }
}

TEST_F(Rcc, BusDividersAndTimerClockDoubling) {
  firmwareClockSetUp();
  struct Case {
    uint32_t hpre, ppre1, ppre2;
    uint32_t hclk, pclk1, pclk2, tim1, tim2;
  };
  const Case cases[] = {
      {0, 0, 0, 50'400'000, 50'400'000, 50'400'000, 50'400'000, 50'400'000},
      {0, 4, 0, 50'400'000, 25'200'000, 50'400'000, 50'400'000, 50'400'000},
      {0, 5, 6, 50'400'000, 12'600'000, 6'300'000, 12'600'000, 25'200'000},
      {0, 7, 4, 50'400'000, 3'150'000, 25'200'000, 50'400'000, 6'300'000},
      {8, 0, 0, 25'200'000, 25'200'000, 25'200'000, 25'200'000, 25'200'000},
      {0xB, 4, 0, 3'150'000, 1'575'000, 3'150'000, 3'150'000, 3'150'000},
      {0xC, 0, 0, 787'500, 787'500, 787'500, 787'500, 787'500},
      {0xF, 0, 0, 98'437, 98'437, 98'437, 98'437, 98'437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hpre << " " << c.ppre1 << " " << c.ppre2);
    wr(kCfgr, 3u | (c.hpre << 4) | (c.ppre1 << 8) | (c.ppre2 << 11));
    EXPECT_EQ(rcc.hclkHz(), c.hclk);
    EXPECT_EQ(rcc.pclk1Hz(), c.pclk1);
    EXPECT_EQ(rcc.pclk2Hz(), c.pclk2);
    EXPECT_EQ(rcc.timerApb2Hz(), c.tim1);
    EXPECT_EQ(rcc.timerApb1Hz(), c.tim2);
  }
}

TEST_F(Rcc, UsartKernelClockSelection) {
  firmwareClockSetUp();
  set(kCr, 1u << 8);  // HSI16 on
  struct Case {
    uint32_t sel;  // same selection for both ports
    uint32_t usart1, usart2;
  };
  const Case cases[] = {
      {0, 50'400'000, 25'200'000},  // PCLK2 / PCLK1
      {1, 50'400'000, 50'400'000},  // SYSCLK
      {2, 16'000'000, 16'000'000},  // HSI16
      {3, 0, 0},                    // LSE, not running
  };
  for (const Case& c : cases) {
    wr(kCcipr, c.sel | (c.sel << 2));
    EXPECT_EQ(rcc.usart1KernelHz(), c.usart1) << c.sel;
    EXPECT_EQ(rcc.usart2KernelHz(), c.usart2) << c.sel;
  }
  set(kBdcr, 1u);
  wait(RccModel::kLseStartup);
  EXPECT_EQ(rcc.usart2KernelHz(), 32'768u);
  // Each port reads its own field.
  wr(kCcipr, 1u);
  EXPECT_EQ(rcc.usart1KernelHz(), 50'400'000u);
  EXPECT_EQ(rcc.usart2KernelHz(), 25'200'000u);
}

// A subscriber of every output on its own, counting what it is told.
struct ClockLog {
  struct Told {
    sim::Cycles at;
    uint32_t hz;
  };
  std::vector<Told> told[sim::kClockCount];
  void listen(const sim::ClockTree& tree, const sim::Scheduler& sched) {
    for (unsigned i = 0; i < sim::kClockCount; ++i) {
      const auto c = static_cast<sim::Clock>(i);
      tree.subscribe(this, c, [this, &tree, &sched, c, i] { told[i].push_back({sched.now(), tree.hz(c)}); });
    }
  }
  // The outputs told of a change since the last call, as a bit set.
  uint32_t changedSinceLast() {
    uint32_t bits = 0;
    for (unsigned i = 0; i < sim::kClockCount; ++i) {
      if (!told[i].empty()) bits |= 1u << i;
      told[i].clear();
    }
    return bits;
  }
};

TEST_F(Rcc, SubscribersLearnOfEachWriteThatChangesTheirClockAndOfNoOther) {
  firmwareClockSetUp();
  set(kCr, 1u << 8);  // HSI16 on
  ClockLog log;
  log.listen(rcc, sched);
  using sim::Clock;
  auto bits = [](sim::ClockSet s) { return s.bits; };
  const struct Case {
    const char* what;
    uint32_t offset, value;
    uint32_t told;
  } cases[] = {
      {"PPRE1 /4", kCfgr, 3u | (5u << 8), bits(Clock::Pclk1 | Clock::TimerApb1 | Clock::Usart2Kernel)},
      // With APB2 at /2 its timers run at twice PCLK2: 50.4 MHz still.
      {"PPRE2 /2", kCfgr, 3u | (4u << 8) | (4u << 11), bits(Clock::Pclk2 | Clock::Usart1Kernel)},
      {"HPRE /2", kCfgr, 3u | (8u << 4) | (4u << 8),
       bits(Clock::Hclk | Clock::Pclk1 | Clock::Pclk2 | Clock::TimerApb1 | Clock::TimerApb2 | Clock::Usart1Kernel |
            Clock::Usart2Kernel)},
      {"USART1 on HSI16", kCcipr, 2u, bits(Clock::Usart1Kernel)},
      {"USART2 on SYSCLK", kCcipr, 1u << 2, bits(Clock::Usart2Kernel)},
      {"a clock enable", kApb2enr, 1u << 12, 0},
      {"the same dividers again", kCfgr, 3u | (4u << 8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t before = rd(c.offset);
    log.changedSinceLast();
    wr(c.offset, c.value);
    EXPECT_EQ(log.changedSinceLast(), c.told);
    wr(c.offset, before);  // and back: the same outputs again
    EXPECT_EQ(log.changedSinceLast(), c.told);
  }
}

TEST_F(Rcc, ASwitchThatWaitsForItsSourceIsToldWhenTheSourceBecomesReady) {
  ClockLog log;
  log.listen(rcc, sched);
  wr(kCfgr, 1u);  // SW = HSI16, which is off: nothing changes yet
  EXPECT_EQ(log.changedSinceLast(), 0u);
  const sim::Cycles on = sched.now();
  set(kCr, 1u << 8);
  EXPECT_TRUE(log.told[static_cast<unsigned>(sim::Clock::Sysclk)].empty());
  // No register access until long after: the tree tells on its own, once.
  wait(10 * RccModel::kHsiStartup);
  const auto& sysclk = log.told[static_cast<unsigned>(sim::Clock::Sysclk)];
  ASSERT_EQ(sysclk.size(), 1u);
  EXPECT_EQ(sysclk[0].at, on + RccModel::kHsiStartup);
  EXPECT_EQ(sysclk[0].hz, 16'000'000u);
  EXPECT_EQ(log.told[static_cast<unsigned>(sim::Clock::Hclk)].size(), 1u);
  // The PLL with its output off is not a source the switch completes on:
  // the switch to it waits for PLLREN, a write.
  set(kCr, 1u << 0);
  wr(kPllcfgr, 1u | (24u << 8));  // MSI 4 MHz * 24 / 2 = 48 MHz
  set(kCr, 1u << 24);
  wr(kCfgr, 3u);
  log.changedSinceLast();
  wait(10 * RccModel::kPllLock);
  EXPECT_EQ(log.changedSinceLast(), 0u);
  set(kPllcfgr, 1u << 24);
  ASSERT_EQ(sysclk.size(), 1u);
  EXPECT_EQ(sysclk[0].hz, 48'000'000u);
  EXPECT_EQ(sysclk[0].at, sched.now());
}

TEST_F(Rcc, AUsartOnTheLseIsToldWhenTheCrystalHasStarted) {
  ClockLog log;
  log.listen(rcc, sched);
  wr(kCcipr, 3u << 2);  // USART2 on the LSE, not running: no clock
  EXPECT_EQ(log.changedSinceLast(), sim::ClockSet(sim::Clock::Usart2Kernel).bits);
  set(kBdcr, 1u);
  const sim::Cycles on = sched.now();
  wait(2 * RccModel::kLseStartup);
  const auto& usart2 = log.told[static_cast<unsigned>(sim::Clock::Usart2Kernel)];
  ASSERT_EQ(usart2.size(), 1u);
  EXPECT_EQ(usart2[0].at, on + RccModel::kLseStartup);
  EXPECT_EQ(usart2[0].hz, 32'768u);
}

TEST_F(Rcc, ClockEnableBitsOfTheBoardsPeripherals) {
  struct Case {
    const char* name;
    uint32_t offset;
    unsigned bit;
  };
  const Case cases[] = {
      {"DMA1", kAhb1enr, 0},   {"GPIOA", kAhb2enr, 0}, {"GPIOB", kAhb2enr, 1},    {"GPIOC", kAhb2enr, 2},
      {"GPIOH", kAhb2enr, 7},  {"TIM2", kApb1enr1, 0}, {"USART2", kApb1enr1, 17}, {"PWR", kApb1enr1, 28},
      {"SYSCFG", kApb2enr, 0}, {"TIM1", kApb2enr, 11}, {"SPI1", kApb2enr, 12},    {"USART1", kApb2enr, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(rcc.clockEnabled(c.name));
    set(c.offset, 1u << c.bit);
    EXPECT_TRUE(rcc.clockEnabled(c.name));
    // Only that bit: every other peripheral of the table is still off.
    for (const Case& other : cases)
      if (&other != &c) {
        EXPECT_FALSE(rcc.clockEnabled(other.name)) << other.name;
      }
    clear(c.offset, 1u << c.bit);
  }
  // The SVD calls APB1ENR1 bits 14 and 18 SPI1EN and USART1EN: they are not.
  set(kApb1enr1, (1u << 14) | (1u << 18));
  EXPECT_FALSE(rcc.clockEnabled("SPI1"));
  EXPECT_FALSE(rcc.clockEnabled("USART1"));
  EXPECT_FALSE(rcc.clockEnabled("USART2"));
}

}  // namespace
