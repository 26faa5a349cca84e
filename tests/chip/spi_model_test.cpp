// SPI1 fed by DMA1 channel 3, driven through the register sequences the
// scan-out engine uses: a full start, the row-complete re-arm with TXDMAEN
// clear, and the line event's single TXDMAEN write; its status, overrun,
// mode fault and interrupt line.
#include <gtest/gtest.h>

#include "spi_dma_bench.h"
#include "tim_model.h"

namespace {

using namespace spidma;
using SpiModelTest = SpiDmaTest;

TEST_F(SpiModelTest, ARowLeavesMosiAtTwoCyclesPerBitShortlyAfterTxdmaen) {
  configure();
  sched.setNow(10'000);
  fullStart(row(0));
  const Cycles t0 = sched.now();
  sched.runUntil(t0 + 3000);
  ASSERT_EQ(video.runs.size(), 1u);
  const auto& run = video.runs[0];
  EXPECT_EQ(run.t, t0 + kGap);
  EXPECT_EQ(run.cyclesPerBit, 2u);
  EXPECT_EQ(run.bytes, bytesAt(row(0), kRowBytes));
  EXPECT_EQ(spi.bytesSent(), kRowBytes);
}

TEST_F(SpiModelTest, StatusFollowsTheShifterFifosAndTheUnreadReceiveSide) {
  configure();
  EXPECT_EQ(r(SPI_SR), kTxe);
  fullStart(row(0));
  const Cycles t0 = sched.now();
  const Cycles f = t0 + kGap;  // first bit
  struct Probe {
    Cycles t;
    uint32_t sr;
  };
  const Probe probes[] = {
      {t0 + 1, kTxe | kBsy},                                               // nothing taken yet
      {f + 8, kBsy | ftlvl(3)},                                            // 3 in the FIFO, one shifting
      {f + kByte, kBsy | kTxe | ftlvl(2) | kRxne | frlvl(1)},              // first byte in, FIFO down to two
      {f + kByte + kGap, kBsy | ftlvl(3) | kRxne | frlvl(1)},              // and refilled
      {f + 4 * kByte + kGap, kBsy | ftlvl(3) | kRxne | frlvl(3)},          // RX FIFO full
      {f + 5 * kByte + kGap, kBsy | ftlvl(3) | kRxne | frlvl(3) | kOvr},   // the fifth is lost
      {f + kRowBytes * kByte - 1, kBsy | kTxe | kRxne | frlvl(3) | kOvr},  // last bit
      {f + kRowBytes * kByte, kTxe | kRxne | frlvl(3) | kOvr},             // idle
  };
  for (const Probe& p : probes) {
    sched.runUntil(p.t);
    EXPECT_EQ(r(SPI_SR), p.sr) << "at first bit + " << static_cast<int64_t>(p.t - f);
  }
}

TEST_F(SpiModelTest, OverrunClearsOnlyByReadingDrThenSr) {
  configure();
  fullStart(row(0));
  sched.runUntil(sched.now() + 3000);
  ASSERT_TRUE(r(SPI_SR) & kOvr);
  (void)r(SPI_SR);
  EXPECT_TRUE(r(SPI_SR) & kOvr) << "SR alone does not clear it";
  (void)r(SPI_DR);
  EXPECT_TRUE(r(SPI_SR) & kOvr) << "the SR read that clears it still shows it";
  EXPECT_FALSE(r(SPI_SR) & kOvr);
}

TEST_F(SpiModelTest, SpiInterruptLineOnlyForEnabledSources) {
  configure();
  w(SPI_CR2, kDs8 | kFrxth);  // no ERRIE
  fullStart(row(0));
  clear(SPI_CR2, kErrie);
  sched.runUntil(sched.now() + 3000);
  ASSERT_TRUE(r(SPI_SR) & kOvr);
  EXPECT_FALSE(irq.level[kIrqSpi]);
  set(SPI_CR2, kErrie);
  EXPECT_TRUE(irq.level[kIrqSpi]);
  (void)r(SPI_DR);
  (void)r(SPI_SR);
  EXPECT_FALSE(irq.level[kIrqSpi]);
}

TEST_F(SpiModelTest, MasterWithSoftwareNssLowFaultsAndSwitchesOff) {
  w(SPI_CR1, kMstr | kSsm | kSpe);  // SSI clear
  EXPECT_EQ(r(SPI_CR1) & (kMstr | kSpe), 0u);
  EXPECT_TRUE(r(SPI_SR) & kModf);
  w(SPI_CR1, kMstr | kSsm | kSsi);  // SR read, then CR1 write
  EXPECT_FALSE(r(SPI_SR) & kModf);
}

// Without software slave management the NSS input is the pin, which
// nothing drives on this board: a master faults unless it drives NSS
// itself (SSOE).
TEST_F(SpiModelTest, MasterWithoutSoftwareNssFaultsUnlessItDrivesNss) {
  constexpr uint32_t kSsoe = 1u << 2;  // CR2
  for (const bool ssoe : {false, true}) {
    SCOPED_TRACE(ssoe ? "SSOE set" : "SSOE clear");
    w(SPI_CR1, 0);
    (void)r(SPI_SR);
    w(SPI_CR1, 0);  // SR read, then CR1 write: any earlier fault cleared
    w(SPI_CR2, (r(SPI_CR2) & ~kSsoe) | (ssoe ? kSsoe : 0));
    w(SPI_CR1, kMstr | kSpe);
    EXPECT_EQ(r(SPI_CR1) & (kMstr | kSpe), ssoe ? kMstr | kSpe : 0u);
    EXPECT_EQ((r(SPI_SR) & kModf) != 0, !ssoe);
  }
}

// TXDMAEN or EN cleared in mid-row: no more bytes are taken, the run is cut
// to the bytes that were, CNDTR keeps the rest and no TC comes.
TEST_F(SpiModelTest, StoppingMidRowCutsTheRun) {
  struct Case {
    const char* what;
    uint32_t reg, bits;
  };
  const Case cases[] = {{"TXDMAEN", SPI_CR2, kTxdmaen}, {"SPE", SPI_CR1, kSpe}, {"EN", ccr(3), kEn}};
  for (const Case& c : cases) {
    sim::Scheduler s;
    fakes::RecordingIrqLines lines{s};
    fakes::FakeMemory mem;
    mem.ram = memory.ram;
    fakes::RecordingVideo v;
    sim::DmaModel d{s, lines, mem};
    sim::SpiModel p{s, lines, clocks, d, v};
    wr(p, SPI_CR1, kMstr | kSsi | kSsm | kSpe);
    wr(d, ccr(3), kDir | kMinc);
    wr(d, DMA_CSELR, 1u << 8);
    wr(d, cndtr(3), kRowBytes);
    wr(d, cmar(3), row(3));
    wr(d, ccr(3), kDir | kMinc | kTcie | kEn);
    wr(p, SPI_CR2, kDs8 | kFrxth | kTxdmaen);
    const Cycles t0 = s.now();
    const Cycles first = t0 + kGap;
    s.runUntil(first + 21 * kByte + 5);  // byte 24 was taken at first + 21 bytes + kGap
    if (c.reg >= kDma)
      wr(d, c.reg, rd(d, c.reg) & ~c.bits);
    else
      wr(p, c.reg, rd(p, c.reg) & ~c.bits);
    s.runUntil(t0 + 5000);
    ASSERT_EQ(v.runs.size(), 1u) << c.what;
    EXPECT_EQ(v.runs[0].t, first) << c.what;
    EXPECT_EQ(v.runs[0].bytes, bytesAt(row(3), 25)) << c.what;
    EXPECT_EQ(rd(d, cndtr(3)), kRowBytes - 25) << c.what;
    EXPECT_FALSE(rd(d, DMA_ISR) & flags(3, kTc)) << c.what;
    EXPECT_TRUE(lines.rises(kIrqCh3).empty()) << c.what;
    // The shifter drains what it holds and goes idle.
    EXPECT_FALSE(rd(p, SPI_SR) & kBsy) << c.what;
  }
}

// Three rows the way the engine sends them: the full start, then per row
// the re-arm in the channel interrupt and TXDMAEN set at the next line event.
TEST_F(SpiModelTest, RowCompleteReArmWaitsForTheNextTxdmaen) {
  configure();
  fullStart(row(0));
  std::vector<Cycles> lineEvents;
  int rowsDone = 0;
  Cycles nextLine = sched.now() + 1600;
  while (rowsDone < 3) {
    if (sched.nextDue() <= nextLine) {
      sched.fireNext(nextLine);
      if (irq.level[kIrqCh3]) {
        ++rowsDone;
        const size_t runsBefore = video.runs.size();
        rowComplete(row(rowsDone));
        // Armed, not moving: nothing is taken before the line event.
        sched.runUntil(sched.now() + 200);
        EXPECT_EQ(r(cndtr(3)), kRowBytes);
        EXPECT_EQ(video.runs.size(), runsBefore);
        EXPECT_EQ(r(cmar(3)), static_cast<uint32_t>(row(rowsDone)));
      }
    } else {
      sched.runUntil(nextLine);
      lineEvents.push_back(nextLine);
      set(SPI_CR2, kTxdmaen);
      nextLine += 1600;
    }
  }
  ASSERT_EQ(video.runs.size(), 3u);
  ASSERT_EQ(lineEvents.size(), 2u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(video.runs[k].bytes, bytesAt(row(k), kRowBytes)) << k;
    if (k > 0) {
      EXPECT_EQ(video.runs[k].t, lineEvents[k - 1] + kGap) << k;
    }
  }
  EXPECT_EQ(irq.rises(kIrqCh3).size(), 3u);
}

// With TIM1 making HSYNC, every sync edge before a run's first bit reaches
// the monitor before the run does.
TEST_F(SpiModelTest, SyncEdgesComeBeforeThePixelRunsAfterThem) {
  sim::TimModel tim1{sim::blocks::kTim1, sched, irq, clocks, sim::TimModel::SyncOutput::Hsync, video};
  spi.addSyncTimer(tim1);
  const uint32_t t = sim::blocks::kTim1.base;
  wr(tim1, t + 0x28, 1);         // PSC
  wr(tim1, t + 0x2C, 799);       // ARR
  wr(tim1, t + 0x14, 1);         // EGR UG
  wr(tim1, t + 0x18, 7u << 4);   // CCMR1: channel 1 PWM 2, channel 2 frozen
  wr(tim1, t + 0x34, 96);        // CCR1
  wr(tim1, t + 0x38, 84);        // CCR2
  wr(tim1, t + 0x20, 1);         // CCER CC1E
  wr(tim1, t + 0x44, 1u << 15);  // BDTR MOE
  wr(tim1, t + 0x10, 0);         // SR
  wr(tim1, t + 0x0C, 1u << 2);   // DIER CC2IE
  wr(tim1, t + 0x00, 1);         // CR1 CEN
  configure();
  bool first = true;
  int row = 0;
  while (sched.fireNext(40 * 1600)) {
    if (irq.level[27]) {
      wr(tim1, t + 0x10, ~(1u << 2));
      // A handler's worth of cycles after the compare, then the row goes.
      sched.setNow(sched.now() + 40);
      if (first) {
        fullStart(this->row(0));
        first = false;
      } else {
        set(SPI_CR2, kTxdmaen);
      }
    }
    if (irq.level[kIrqCh3]) rowComplete(this->row(++row % 480));
  }
  ASSERT_GE(video.runs.size(), 30u);
  for (size_t i = 0; i < video.order.size(); ++i) {
    if (video.order[i].kind != fakes::RecordingVideo::Kind::Pixels) continue;
    for (size_t j = i + 1; j < video.order.size(); ++j)
      if (video.order[j].kind == fakes::RecordingVideo::Kind::Hsync) {
        ASSERT_GE(video.order[j].t, video.order[i].t) << "an edge before a run came after it";
      }
  }
  // 40 cycles of handler plus the DMA start put the first bit at count 105,
  // after the HSYNC rise at count 96, which the run must not overtake.
  EXPECT_EQ((video.runs[1].t % 1600) / 2, (84 * 2 + 40 + kGap) / 2);
}

}  // namespace
