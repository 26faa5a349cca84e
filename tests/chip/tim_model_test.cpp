// TIM1 and TIM2 driven through their registers as the video set-up leaves
// them: TIM1 counts pixels (PSC 1, ARR 799), its channel 1 makes HSYNC and
// its channel 2 the line event; TIM2 counts TIM1's updates (external clock
// mode 1 from ITR0, ARR 524), its channel 1 makes VSYNC and its channel 2
// the frame event.
#include <gtest/gtest.h>

#include "model_fakes.h"
#include "tim_model.h"
#include "stm32l432_blocks.h"

namespace {

using fakes::rd;
using fakes::wr;
using sim::Cycles;

constexpr uint32_t kTim1 = sim::blocks::kTim1.base, kTim2 = sim::blocks::kTim2.base;
constexpr uint32_t CR1 = 0x00, CR2 = 0x04, SMCR = 0x08, DIER = 0x0C, SR = 0x10, EGR = 0x14, CCMR1 = 0x18, CCER = 0x20,
                   CNT = 0x24, PSC = 0x28, ARR = 0x2C, RCR = 0x30, CCR1 = 0x34, CCR2 = 0x38, BDTR = 0x44;
constexpr uint32_t kCen = 1u << 0, kUrs = 1u << 2, kArpe = 1u << 7;
constexpr uint32_t kUif = 1u << 0, kCc1if = 1u << 1, kCc2if = 1u << 2, kComif = 1u << 5, kTif = 1u << 6, kBif = 1u << 7;
constexpr uint32_t kMmsUpdate = 2u << 4;
constexpr uint32_t kSmsExternal1 = 7u;
constexpr uint32_t kOc1Pwm1 = 6u << 4, kOc1Pwm2 = 7u << 4, kOc1pe = 1u << 3, kOc1Frozen = 0;
constexpr uint32_t kCc1e = 1u << 0, kCc1p = 1u << 1;
constexpr uint32_t kMoe = 1u << 15;
constexpr int kIrqBrk = sim::blocks::kTim1.irq("TIM1_BRK_TIM15"), kIrqUp = sim::blocks::kTim1.irq("TIM1_UP_TIM16"),
              kIrqTrgCom = sim::blocks::kTim1.irq("TIM1_TRG_COM"), kIrqCc = sim::blocks::kTim1.irq("TIM1_CC"),
              kIrqTim2 = sim::blocks::kTim2.irq("TIM2");

constexpr Cycles kLine = 1600;  // 800 counts of 2 cycles
constexpr Cycles kFrame = 525 * kLine;

// A TIM1 of its own for one case of a table, counting up to 799 from its
// kernel clock divided by PSC + 1, not started yet.
struct Tim1Alone {
  sim::Scheduler s;
  fakes::RecordingIrqLines lines{s};
  fakes::FixedClocks k;
  fakes::RecordingVideo v;
  sim::TimModel t{sim::blocks::kTim1, s, lines, k, sim::TimModel::SyncOutput::Hsync, v};

  // The timer takes its kernel clock when it starts counting.
  explicit Tim1Alone(uint32_t psc = 1, uint32_t kernelHz = 50'400'000) {
    k.timApb2 = kernelHz;
    w(PSC, psc);
    w(ARR, 799);
    w(EGR, 1);
  }
  void w(uint32_t reg, uint32_t value) { wr(t, kTim1 + reg, value); }
  uint32_t r(uint32_t reg) { return rd(t, kTim1 + reg); }
};

class TimTest : public ::testing::Test {
 protected:
  sim::Scheduler sched;
  fakes::RecordingIrqLines irq{sched};
  fakes::FixedClocks clocks;
  fakes::RecordingVideo video;
  sim::TimModel tim1{sim::blocks::kTim1, sched, irq, clocks, sim::TimModel::SyncOutput::Hsync, video};
  sim::TimModel tim2{sim::blocks::kTim2, sched, irq, clocks, sim::TimModel::SyncOutput::Vsync, video};
  uint64_t fired = 0;

  TimTest() { tim1.connectSlave(tim2); }

  void w1(uint32_t reg, uint32_t v) { wr(tim1, kTim1 + reg, v); }
  void w2(uint32_t reg, uint32_t v) { wr(tim2, kTim2 + reg, v); }
  uint32_t r1(uint32_t reg) { return rd(tim1, kTim1 + reg); }
  uint32_t r2(uint32_t reg) { return rd(tim2, kTim2 + reg); }

  // The register values the timer set-up leaves, timers still stopped.
  // The compare value goes in before the channel's preload is switched on,
  // so it is active at once.
  void configureTim1() {
    w1(PSC, 1);
    w1(ARR, 799);
    w1(EGR, 1);
    w1(SR, 0);
    w1(CR2, kMmsUpdate);
    w1(CCMR1, kOc1Pwm2 | (kOc1Frozen << 8));
    w1(CCR1, 96);
    w1(CCR2, 84);
    w1(CCMR1, r1(CCMR1) | kOc1pe);
  }
  void configureTim2() {
    w2(PSC, 0);
    w2(ARR, 524);
    w2(EGR, 1);
    w2(SR, 0);
    w2(SMCR, kSmsExternal1);  // TS = 000: ITR0
    w2(CCMR1, kOc1Pwm2);
    w2(CCR1, 2);
    w2(CCR2, 35);
    w2(CCMR1, r2(CCMR1) | kOc1pe);
  }
  // The video start sequence; returns the moment TIM1 starts counting.
  Cycles startVideo() {
    configureTim1();
    configureTim2();
    w2(CCER, kCc1e);
    w2(CR1, kCen);
    w1(DIER, kCc2if);  // CC2IE
    w2(DIER, kCc2if);
    w1(CCER, kCc1e);
    w1(BDTR, kMoe);
    w1(CR1, kCen);
    return sched.now();
  }
  // Runs time on, clearing CC2IF as the line and frame handlers do.
  void runHandling(Cycles until) {
    while (sched.fireNext(until)) {
      ++fired;
      if (irq.level[kIrqCc]) w1(SR, ~kCc2if);
      if (irq.level[kIrqTim2]) w2(SR, ~kCc2if);
    }
    sched.runUntil(until);
  }
};

// Pulses as (fall, rise) times from an edge list that starts with a fall.
std::vector<std::pair<Cycles, Cycles>> pulses(const std::vector<fakes::RecordingVideo::Edge>& edges) {
  std::vector<std::pair<Cycles, Cycles>> out;
  for (size_t i = 0; i + 1 < edges.size(); ++i)
    if (!edges[i].level && edges[i + 1].level) out.push_back({edges[i].t, edges[i + 1].t});
  return out;
}

TEST_F(TimTest, HsyncIsLowForCounts0To95OfEvery800) {
  sched.setNow(1000);
  const Cycles t0 = startVideo();
  runHandling(t0 + 200 * kLine + 10);
  tim1.sync();
  const auto& e = video.hsyncEdges;
  ASSERT_FALSE(e.empty());
  // The pin falls when the output is switched on (count 0: PWM 2 inactive),
  // then rises at count 96 and falls at every update.
  EXPECT_FALSE(e.front().level);
  EXPECT_EQ(e.front().t, t0);
  ASSERT_EQ(e.size(), 1u + 2 * 200);
  for (int line = 0; line < 200; ++line) {
    EXPECT_EQ(e[1 + 2 * line].t, t0 + line * kLine + 96 * 2) << line;
    EXPECT_TRUE(e[1 + 2 * line].level);
    EXPECT_EQ(e[2 + 2 * line].t, t0 + (line + 1) * kLine) << line;
    EXPECT_FALSE(e[2 + 2 * line].level);
  }
}

TEST_F(TimTest, VsyncIsLowForLines0And1OfEvery525) {
  const Cycles t0 = startVideo();
  runHandling(t0 + 3 * kFrame + 3 * kLine);
  const auto p = pulses(video.vsyncEdges);
  ASSERT_EQ(p.size(), 4u);
  // The first pulse starts when TIM2's output goes on, before TIM1 runs.
  EXPECT_EQ(p[0].second, t0 + 2 * kLine);
  for (int f = 1; f < 4; ++f) {
    EXPECT_EQ(p[f].first, t0 + f * kFrame) << f;
    EXPECT_EQ(p[f].second, t0 + f * kFrame + 2 * kLine) << f;
  }
}

TEST_F(TimTest, LineEventAtCount84OfEveryLineAndFrameEventAtLine35) {
  const Cycles t0 = startVideo();
  runHandling(t0 + 2 * kFrame);
  const auto line = irq.rises(kIrqCc);
  ASSERT_EQ(line.size(), 2u * 525);
  for (size_t k = 0; k < line.size(); ++k) ASSERT_EQ(line[k], t0 + k * kLine + 84 * 2) << k;
  const auto frame = irq.rises(kIrqTim2);
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(frame[0], t0 + 35 * kLine);
  EXPECT_EQ(frame[1], t0 + kFrame + 35 * kLine);
  // The frame event of line 35 comes before that line's line event.
  EXPECT_LT(frame[0], line[35]);
  // No other timer line moved.
  for (int n : {kIrqBrk, kIrqUp, kIrqTrgCom}) EXPECT_TRUE(irq.rises(n).empty()) << n;
}

TEST_F(TimTest, VideoTimingCostsAtMostTwoEventsPerLine) {
  const Cycles t0 = startVideo();
  runHandling(t0 + kFrame);
  EXPECT_LE(fired, 2u * 525 + 2);
}

TEST_F(TimTest, Tim2HoldsCountZeroWhileTim1IsStopped) {
  configureTim1();
  configureTim2();
  w2(CCER, kCc1e);
  w2(CR1, kCen);
  runHandling(10 * kFrame);
  EXPECT_EQ(r2(CNT), 0u);
  EXPECT_TRUE(video.hsyncEdges.empty());
  ASSERT_EQ(video.vsyncEdges.size(), 1u);  // only the fall when the output went on
  EXPECT_FALSE(video.vsyncEdges[0].level);

  w1(CR1, kCen);
  runHandling(sched.now() + 10 * kLine + kLine / 2);
  EXPECT_EQ(r2(CNT), 10u);
  w1(CR1, 0);  // stopping TIM1 stops TIM2 with it
  runHandling(sched.now() + 5 * kLine);
  EXPECT_EQ(r2(CNT), 10u);
}

TEST_F(TimTest, CounterReadsFollowTheTimeBase) {
  struct Case {
    uint32_t kernelHz, psc;
    Cycles after;
    uint32_t cnt;
  };
  // 50.4 MHz: one kernel clock per cycle; 25.2 MHz: two; 4 MHz (the reset
  // clock): 12.6 cycles, ticks at 12, 25, 37, 50, 63, ... cycles. The first
  // count comes one prescaled period after CEN.
  const Case cases[] = {
      {50'400'000, 1, 0, 0},      {50'400'000, 1, 1, 0},    {50'400'000, 1, 2, 1},     {50'400'000, 1, 1599, 799},
      {50'400'000, 1, 1600, 0},   {50'400'000, 1, 1602, 1}, {50'400'000, 0, 799, 799}, {25'200'000, 1, 4, 1},
      {25'200'000, 1, 3199, 799}, {25'200'000, 1, 3200, 0}, {4'000'000, 0, 11, 0},     {4'000'000, 0, 12, 1},
      {4'000'000, 0, 24, 1},      {4'000'000, 0, 25, 2},    {4'000'000, 0, 63, 5},     {4'000'000, 0, 12600, 200},
  };
  for (const Case& c : cases) {
    Tim1Alone tim(c.psc, c.kernelHz);
    tim.s.setNow(5000);
    tim.w(CR1, kCen);
    tim.s.runUntil(5000 + c.after);
    EXPECT_EQ(tim.r(CNT), c.cnt) << c.kernelHz << " Hz, PSC " << c.psc << ", +" << c.after;
  }
}

TEST_F(TimTest, Tim2CountsFromTheApb1TimerClock) {
  clocks.timApb1 = 25'200'000;
  w2(ARR, 0xFFFFFFFFu);
  w2(CR1, kCen);
  sched.runUntil(1001);
  EXPECT_EQ(r2(CNT), 500u);
}

// A write to CNT, ARR, PSC, CCR or EGR while TIM1 runs moves the following
// line events. Each write lands at count 300 of a line, on an increment.
TEST_F(TimTest, WritesWhileRunningMoveTheFollowingEvents) {
  struct Case {
    const char* what;
    uint32_t reg, value;
    Cycles first, second;  // the next two CC2 rises, after the write
  };
  const Case cases[] = {
      {"CNT 700", CNT, 700, 100 * 2 + 84 * 2, 100 * 2 + 84 * 2 + kLine},
      {"ARR 399", ARR, 399, 100 * 2 + 84 * 2, 100 * 2 + 84 * 2 + 400 * 2},
      {"CCR2 500", CCR2, 500, 200 * 2, 200 * 2 + kLine},
      {"CCR2 200 (passed)", CCR2, 200, 500 * 2 + 200 * 2, 500 * 2 + 200 * 2 + kLine},
      {"PSC 3 (from the next update)", PSC, 3, 500 * 2 + 84 * 4, 500 * 2 + 84 * 4 + 800 * 4},
      {"EGR UG", EGR, 1, 84 * 2, 84 * 2 + kLine},
  };
  for (const Case& c : cases) {
    Tim1Alone tim;
    tim.w(CCR2, 84);
    tim.w(DIER, kCc2if);
    tim.w(CR1, kCen);
    tim.s.runUntil(300 * 2);
    tim.w(SR, 0);
    ASSERT_EQ(tim.r(CNT), 300u);
    const size_t before = tim.lines.rises(kIrqCc).size();
    tim.w(c.reg, c.value);
    const Cycles tw = tim.s.now();
    while (tim.lines.rises(kIrqCc).size() < before + 2 && tim.s.fireNext(tw + 10 * kLine))
      if (tim.lines.level[kIrqCc]) tim.w(SR, ~kCc2if);
    const auto r = tim.lines.rises(kIrqCc);
    ASSERT_EQ(r.size(), before + 2) << c.what;
    EXPECT_EQ(r[before] - tw, c.first) << c.what;
    EXPECT_EQ(r[before + 1] - tw, c.second) << c.what;
  }
}

TEST_F(TimTest, OutputLevelFollowsModePolarityAndEnables) {
  struct Case {
    uint32_t ccmr, ccer, bdtr;
    bool belowCcr, fromCcr;  // pin level at counts < CCR1 and >= CCR1
  };
  const Case cases[] = {
      {kOc1Pwm1, kCc1e, kMoe, true, false},
      {kOc1Pwm2, kCc1e, kMoe, false, true},
      {kOc1Pwm1, kCc1e | kCc1p, kMoe, false, true},
      {kOc1Pwm2, kCc1e | kCc1p, kMoe, true, false},
      {kOc1Pwm2, 0, kMoe, true, true},       // output off: undriven, reads high
      {kOc1Pwm2, kCc1e, 0, true, true},      // TIM1 also needs the main output enable
      {4u << 4, kCc1e, kMoe, false, false},  // forced inactive
      {5u << 4, kCc1e, kMoe, true, true},    // forced active
  };
  for (const Case& c : cases) {
    Tim1Alone tim;
    tim.w(CCMR1, c.ccmr);
    tim.w(CCR1, 96);
    tim.w(CCER, c.ccer);
    tim.w(BDTR, c.bdtr);
    tim.w(CR1, kCen);
    tim.s.runUntil(95 * 2 + 1);
    tim.t.sync();
    EXPECT_EQ(tim.t.pinLevel(), c.belowCcr) << std::hex << c.ccmr << " " << c.ccer << " " << c.bdtr;
    tim.s.runUntil(96 * 2);
    tim.t.sync();
    EXPECT_EQ(tim.t.pinLevel(), c.fromCcr) << std::hex << c.ccmr << " " << c.ccer << " " << c.bdtr;
  }
}

TEST_F(TimTest, PreloadedCompareValueWaitsForTheUpdateEvent) {
  w1(PSC, 1);
  w1(ARR, 799);
  w1(EGR, 1);
  w1(CCMR1, kOc1Pwm2 | kOc1pe);
  w1(CCR1, 96);  // goes to the preload register: the active value stays 0
  w1(CCER, kCc1e);
  w1(BDTR, kMoe);
  w1(CR1, kCen);
  sched.runUntil(3 * kLine);
  tim1.sync();
  // Line 0 with compare value 0: PWM 2 active throughout, no pulse; from the
  // first update on, the 96-count pulse.
  const auto p = pulses(video.hsyncEdges);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], std::make_pair(kLine, kLine + 192));
  EXPECT_EQ(p[1], std::make_pair(2 * kLine, 2 * kLine + 192));
}

TEST_F(TimTest, AutoReloadPreloadDelaysANewPeriod) {
  w1(ARR, 99);
  w1(CR1, kCen | kArpe);
  w1(EGR, 1);   // loads ARR 99
  w1(ARR, 49);  // buffered
  sched.runUntil(99);
  EXPECT_EQ(r1(CNT), 99u);  // this period still runs to 99
  sched.runUntil(100 + 49);
  EXPECT_EQ(r1(CNT), 49u);
  sched.runUntil(100 + 50);
  EXPECT_EQ(r1(CNT), 0u);
}

TEST_F(TimTest, ANullAutoReloadBlocksTheCounter) {
  // In effect at once: nothing counts, no update event.
  w1(ARR, 0);
  w1(CR1, kCen);
  sched.runUntil(1000);
  EXPECT_EQ(r1(CNT), 0u);
  EXPECT_EQ(r1(SR) & kUif, 0u);
  // A value that is not null starts it again.
  w1(ARR, 9);
  sched.runUntil(1005);
  EXPECT_EQ(r1(CNT), 5u);
  // Preloaded, a null value blocks the counter from the next update event on.
  w1(CR1, kCen | kArpe);
  w1(ARR, 0);
  sched.runUntil(1010);
  w1(SR, 0);
  sched.runUntil(2000);
  EXPECT_EQ(r1(CNT), 0u);
  EXPECT_EQ(r1(SR) & kUif, 0u);
}

TEST_F(TimTest, StatusFlagsClearOnlyWhereZeroIsWritten) {
  w1(EGR, 1 | (1u << 1));  // UG and CC1G
  EXPECT_EQ(r1(SR) & (kUif | kCc1if), kUif | kCc1if);
  w1(SR, ~kUif);
  EXPECT_EQ(r1(SR) & (kUif | kCc1if), kCc1if);
  w1(SR, 0xFFFFFFFFu);
  EXPECT_EQ(r1(SR) & kCc1if, kCc1if);
  w1(SR, 0);
  EXPECT_EQ(r1(SR), 0u);
}

TEST_F(TimTest, UpdateGenerationSetsUifUnlessUrs) {
  w1(EGR, 1);
  EXPECT_TRUE(r1(SR) & kUif);
  w1(SR, 0);
  w1(CR1, kUrs);
  w1(EGR, 1);
  EXPECT_FALSE(r1(SR) & kUif);
}

TEST_F(TimTest, EachInterruptLineFollowsItsFlagsAndEnables) {
  struct Case {
    sim::TimModel* tim;
    uint32_t base;
    uint32_t flag;  // raised through EGR (the xG bit at the flag's position)
    int irqn;
  };
  const Case cases[] = {
      {&tim1, kTim1, kCc1if, kIrqCc},   {&tim1, kTim1, kCc2if, kIrqCc},     {&tim1, kTim1, kUif, kIrqUp},
      {&tim1, kTim1, kTif, kIrqTrgCom}, {&tim1, kTim1, kComif, kIrqTrgCom}, {&tim1, kTim1, kBif, kIrqBrk},
      {&tim2, kTim2, kUif, kIrqTim2},   {&tim2, kTim2, kCc2if, kIrqTim2},   {&tim2, kTim2, kTif, kIrqTim2},
  };
  for (const Case& c : cases) {
    wr(*c.tim, c.base + EGR, c.flag);
    EXPECT_FALSE(irq.level[c.irqn]) << c.irqn << " flag " << c.flag << ": not enabled yet";
    wr(*c.tim, c.base + DIER, c.flag);
    EXPECT_TRUE(irq.level[c.irqn]) << c.irqn << " flag " << c.flag;
    for (int other : {kIrqBrk, kIrqUp, kIrqTrgCom, kIrqCc, kIrqTim2}) {
      if (other == c.irqn) continue;
      EXPECT_FALSE(irq.level[other]) << other << " with flag " << c.flag;
    }
    wr(*c.tim, c.base + SR, ~c.flag);
    EXPECT_FALSE(irq.level[c.irqn]) << c.irqn << " flag " << c.flag << ": cleared";
    wr(*c.tim, c.base + DIER, 0);
  }
}

TEST_F(TimTest, RepetitionCounterSpacesTim1Updates) {
  w1(ARR, 9);
  w1(RCR, 2);
  w1(EGR, 1);  // loads the repetition counter
  w1(SR, 0);
  w1(DIER, kUif);
  w1(CR1, kCen);
  while (irq.rises(kIrqUp).size() < 3 && sched.fireNext(1000))
    if (irq.level[kIrqUp]) w1(SR, 0);
  const auto r = irq.rises(kIrqUp);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], 30u);
  EXPECT_EQ(r[1], 60u);
  EXPECT_EQ(r[2], 90u);
}

TEST_F(TimTest, WritesAreIgnoredWhileTheClockIsOff) {
  uint32_t enableRegister = 0;  // TIM1's clock-enable bit clear
  tim1.setClockGate({&enableRegister, 1u << tim1.info().clock.bit});
  w1(ARR, 123);
  enableRegister = ~0u;
  EXPECT_EQ(r1(ARR), 0xFFFFu);  // the reset value
  w1(ARR, 123);
  EXPECT_EQ(r1(ARR), 123u);
}

}  // namespace
