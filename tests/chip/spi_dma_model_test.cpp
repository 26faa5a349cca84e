// SPI1 fed by DMA1 channel 3, and the DMA controller's own registers,
// driven through the register sequences the scan-out engine uses: a full
// start, the row-complete re-arm with TXDMAEN clear, and the line event's
// single TXDMAEN write.
#include <gtest/gtest.h>

#include "dma_model.h"
#include "model_fakes.h"
#include "spi_model.h"
#include "tim_model.h"
#include "stm32l432_blocks.h"

namespace {

using fakes::rd;
using fakes::wr;
using sim::Cycles;

constexpr uint32_t kSpi = sim::blocks::kSpi1.base, kDma = sim::blocks::kDma1.base;
constexpr uint32_t SPI_CR1 = kSpi + 0x0, SPI_CR2 = kSpi + 0x4, SPI_SR = kSpi + 0x8, SPI_DR = kSpi + 0xC;
constexpr uint32_t DMA_ISR = kDma + 0x00, DMA_IFCR = kDma + 0x04, DMA_CSELR = kDma + 0xA8;
constexpr uint32_t ccr(int n) { return kDma + 0x08 + 0x14 * (n - 1); }
constexpr uint32_t cndtr(int n) { return ccr(n) + 4; }
constexpr uint32_t cpar(int n) { return ccr(n) + 8; }
constexpr uint32_t cmar(int n) { return ccr(n) + 12; }

// SPI bits.
constexpr uint32_t kCpha = 1u << 0, kMstr = 1u << 2, kSpe = 1u << 6, kSsi = 1u << 8, kSsm = 1u << 9, kBidioe = 1u << 14;
constexpr uint32_t kTxdmaen = 1u << 1, kErrie = 1u << 5, kDs8 = 7u << 8, kFrxth = 1u << 12, kLdmaTx = 1u << 14;
constexpr uint32_t kRxne = 1u << 0, kTxe = 1u << 1, kModf = 1u << 5, kOvr = 1u << 6, kBsy = 1u << 7;
constexpr uint32_t frlvl(uint32_t v) { return v << 9; }
constexpr uint32_t ftlvl(uint32_t v) { return v << 11; }
// DMA bits.
constexpr uint32_t kEn = 1u << 0, kTcie = 1u << 1, kHtie = 1u << 2, kTeie = 1u << 3, kDir = 1u << 4, kCirc = 1u << 5,
                   kMinc = 1u << 7, kPlVeryHigh = 3u << 12;
constexpr uint32_t flags(int n, uint32_t f) { return f << (4 * (n - 1)); }  // f: 1 GIF, 2 TC, 4 HT, 8 TE
constexpr uint32_t kGif = 1, kTc = 2, kHt = 4, kTe = 8;

constexpr int kIrqCh3 = sim::blocks::kDma1.irq("DMA1_Channel3"), kIrqSpi = sim::blocks::kSpi1.irq("SPI1");
constexpr uint32_t kRowBytes = 79;
constexpr uint64_t kFb = fakes::FakeMemory::kRamBase + 0x1000;

constexpr Cycles kGap = sim::SpiModel::kDmaTransferCycles;
constexpr Cycles kByte = 16;  // 8 bits of 2 cycles at 25.2 Mbit/s

class SpiDmaTest : public ::testing::Test {
 protected:
  sim::Scheduler sched;
  fakes::RecordingIrqLines irq{sched};
  fakes::FixedClocks clocks;
  fakes::FakeMemory memory;
  fakes::RecordingVideo video;
  sim::DmaModel dma{sched, irq, memory};
  sim::SpiModel spi{sched, irq, clocks, dma, video};

  SpiDmaTest() {
    memory.bus.attach(dma);
    memory.bus.attach(spi);
    for (uint32_t i = 0; i < 480 * kRowBytes; ++i) *memory.at(kFb + i) = static_cast<uint8_t>(i * 7 + i / kRowBytes);
  }

  uint32_t r(uint32_t addr) { return addr >= kDma ? rd(dma, addr) : rd(spi, addr); }
  void w(uint32_t addr, uint64_t v) {
    if (addr >= kDma)
      wr(dma, addr, v);
    else
      wr(spi, addr, v);
  }
  void set(uint32_t addr, uint32_t bits) { w(addr, r(addr) | bits); }
  void clear(uint32_t addr, uint32_t bits) { w(addr, r(addr) & ~bits); }
  uint64_t row(int n) const { return kFb + uint64_t(n) * kRowBytes; }

  // What the SPI and DMA set-up leave: master, 8-bit, software NSS high,
  // disabled; channel 3 memory to peripheral, request 1, disabled.
  void configure() {
    w(SPI_CR1, kMstr | kSsi | kSsm | kCpha);
    w(SPI_CR2, kDs8 | kFrxth);
    w(ccr(3), kDir | kMinc | kPlVeryHigh);
    w(DMA_CSELR, 1u << 8);
  }
  // The first row after reset.
  void fullStart(uint64_t src) {
    set(SPI_CR1, kBidioe);
    clear(SPI_CR2, kLdmaTx);
    clear(ccr(3), kEn);
    w(DMA_IFCR, flags(3, kGif));
    w(cndtr(3), kRowBytes);
    w(cpar(3), SPI_DR);
    w(cmar(3), src);
    clear(ccr(3), kHtie);
    set(ccr(3), kTcie | kTeie);
    set(ccr(3), kEn);
    if (!(r(SPI_CR1) & kSpe)) set(SPI_CR1, kSpe);
    set(SPI_CR2, kErrie);
    set(SPI_CR2, kTxdmaen);
  }
  // The row-complete handler: arms the next row with TXDMAEN clear.
  void rowComplete(uint64_t next) {
    clear(ccr(3), kTcie | kTeie);
    w(DMA_IFCR, flags(3, kTc));
    clear(SPI_CR2, kErrie);
    clear(SPI_CR2, kTxdmaen);
    (void)r(SPI_DR);
    (void)r(SPI_SR);
    clear(SPI_CR2, kLdmaTx);
    clear(ccr(3), kEn);
    w(DMA_IFCR, flags(3, kGif));
    w(cndtr(3), kRowBytes);
    w(cmar(3), next);
    set(ccr(3), kTcie | kTeie);
    clear(ccr(3), kHtie);
    if (!(r(SPI_CR1) & kSpe)) set(SPI_CR1, kSpe);
    set(ccr(3), kEn);
    set(SPI_CR2, kErrie);
  }
  std::vector<uint8_t> bytesAt(uint64_t addr, size_t n) { return {memory.at(addr), memory.at(addr) + n}; }
};

TEST_F(SpiDmaTest, ARowLeavesMosiAtTwoCyclesPerBitShortlyAfterTxdmaen) {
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

// The DMA controller has one master port: a row's first transfer waits for
// a receive transfer in progress on another channel, whatever the
// priorities (the SPI's channel is very high).
TEST_F(SpiDmaTest, ARowsFirstTransferWaitsForTheTransferInProgressOnTheDmaPort) {
  struct SixCycles : sim::DmaPortTiming {
    Cycles transferCycles(uint64_t) override { return 6; }
  } port;
  dma.setPortTiming(&port);
  const uint64_t rx = kFb + 480 * kRowBytes;  // a receive ring after the framebuffer
  struct Case {
    Cycles start;   // TXDMAEN to the first bit on an idle port
    Cycles before;  // the receive transfer began this long before TXDMAEN
    Cycles wait;
  };
  // With the board's start of 8 cycles the request asks for the port after
  // its 2 cycles of synchronisation.
  const Case cases[] = {{kGap, 20, 0}, {kGap, 6, 0}, {kGap, 5, 1}, {kGap, 2, 4},
                        {kGap, 0, 6},  {8, 4, 0},    {8, 3, 1},    {8, 0, 4}};
  Cycles at = 10'000;
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", receive transfer " + std::to_string(c.before) +
                 " cycles before");
    spi.setDmaStartCycles(c.start);
    configure();
    // Channel 6, request 2: peripheral (a byte of RAM here) to memory, low priority.
    w(ccr(6), 0);
    w(cndtr(6), 8);
    w(cpar(6), rx);
    w(cmar(6), rx + 16);
    w(DMA_CSELR, (1u << 8) | (2u << 20));
    w(ccr(6), kMinc | kEn);
    sched.setNow(at - c.before);
    ASSERT_TRUE(dma.request(6, 2));
    sched.setNow(at);
    video.runs.clear();
    fullStart(row(0));
    sched.runUntil(at + 3000);
    ASSERT_EQ(video.runs.size(), 1u);
    EXPECT_EQ(video.runs[0].t, at + c.start + c.wait);
    EXPECT_EQ(spi.lastStartPortWait(), c.wait);
    w(ccr(6), 0);
    clear(SPI_CR2, kTxdmaen);
    at += 10'000;
  }
  dma.setPortTiming(nullptr);
  spi.setDmaStartCycles(kGap);
}

TEST_F(SpiDmaTest, CountDropsAsBytesAreTakenAndTransferCompleteEndsTheRow) {
  configure();
  fullStart(row(0));
  const Cycles t0 = sched.now();
  const Cycles first = t0 + kGap;
  // Byte k < 4 is taken at t0 + kGap (k + 1): the shift register, then the
  // FIFO up to three bytes (TXE, the DMA request, clears above half of its
  // 32 bits). Byte k >= 4 is taken as byte k - 3 enters the shift register
  // (the FIFO falls to two), plus kGap.
  auto taken = [&](uint32_t k) { return k < 4 ? t0 + kGap * (k + 1) : first + kByte * (k - 3) + kGap; };
  const Cycles tc = taken(kRowBytes - 1);
  struct Probe {
    Cycles t;
    uint32_t count;
  };
  const Probe probes[] = {{t0, 79},           {taken(0) - 1, 79}, {taken(0), 78},  {taken(3), 75},
                          {taken(4) - 1, 75}, {taken(4), 74},     {taken(40), 38}, {tc - 1, 1}};
  for (const Probe& p : probes) {
    sched.runUntil(p.t);
    EXPECT_EQ(r(cndtr(3)), p.count) << "at t0 + " << p.t - t0;
    EXPECT_FALSE(r(DMA_ISR) & flags(3, kTc)) << "at t0 + " << p.t - t0;
  }
  EXPECT_FALSE(irq.level[kIrqCh3]);
  sched.runUntil(tc);
  EXPECT_EQ(r(cndtr(3)), 0u);
  EXPECT_EQ(r(DMA_ISR) & flags(3, kTc | kGif), flags(3, kTc | kGif));
  ASSERT_EQ(irq.rises(kIrqCh3).size(), 1u);
  EXPECT_EQ(irq.rises(kIrqCh3)[0], tc);
  // The channel interrupt comes while the last bytes still leave MOSI.
  EXPECT_LT(tc, first + kRowBytes * kByte);
}

TEST_F(SpiDmaTest, StatusFollowsTheShifterFifosAndTheUnreadReceiveSide) {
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

TEST_F(SpiDmaTest, OverrunClearsOnlyByReadingDrThenSr) {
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

TEST_F(SpiDmaTest, SpiInterruptLineOnlyForEnabledSources) {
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

TEST_F(SpiDmaTest, MasterWithSoftwareNssLowFaultsAndSwitchesOff) {
  w(SPI_CR1, kMstr | kSsm | kSpe);  // SSI clear
  EXPECT_EQ(r(SPI_CR1) & (kMstr | kSpe), 0u);
  EXPECT_TRUE(r(SPI_SR) & kModf);
  w(SPI_CR1, kMstr | kSsm | kSsi);  // SR read, then CR1 write
  EXPECT_FALSE(r(SPI_SR) & kModf);
}

// Without software slave management the NSS input is the pin, which
// nothing drives on this board: a master faults unless it drives NSS
// itself (SSOE).
TEST_F(SpiDmaTest, MasterWithoutSoftwareNssFaultsUnlessItDrivesNss) {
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

TEST_F(SpiDmaTest, ChannelAddressAndCountAreReadOnlyWhileEnabled) {
  configure();
  w(cndtr(3), 10);
  w(cmar(3), row(1));
  w(cpar(3), SPI_DR);
  set(ccr(3), kEn);
  w(cndtr(3), 79);
  w(cmar(3), row(2));
  w(cpar(3), 0x1234);
  w(ccr(3), kEn | kTcie);  // only the interrupt enables change now
  EXPECT_EQ(r(cndtr(3)), 10u);
  EXPECT_EQ(r(cmar(3)), static_cast<uint32_t>(row(1)));
  EXPECT_EQ(r(cpar(3)), SPI_DR);
  EXPECT_EQ(r(ccr(3)), kDir | kMinc | kPlVeryHigh | kEn | kTcie);
  // The bytes that go out are the ones programmed before EN.
  w(SPI_CR1, kMstr | kSsi | kSsm | kSpe);
  set(SPI_CR2, kTxdmaen);
  sched.runUntil(sched.now() + 1000);
  ASSERT_EQ(video.runs.size(), 1u);
  EXPECT_EQ(video.runs[0].bytes, bytesAt(row(1), 10));
}

// TXDMAEN or EN cleared in mid-row: no more bytes are taken, the run is cut
// to the bytes that were, CNDTR keeps the rest and no TC comes.
TEST_F(SpiDmaTest, StoppingMidRowCutsTheRun) {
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
TEST_F(SpiDmaTest, RowCompleteReArmWaitsForTheNextTxdmaen) {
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
TEST_F(SpiDmaTest, SyncEdgesComeBeforeThePixelRunsAfterThem) {
  sim::TimModel tim1{sim::blocks::kTim1, sched, irq, clocks, sim::TimModel::Kind::Advanced, video};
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

TEST_F(SpiDmaTest, InterruptFlagsClearWithIfcrAndRaiseTheChannelLine) {
  struct Case {
    uint32_t enable;  // CCR interrupt enable
    uint32_t clear;   // IFCR bits of the channel
    bool lineBefore, lineAfter;
    uint32_t left;  // flags left in ISR
  };
  // A finished 2-transfer circular lap on channel 5 leaves GIF, TC and HT set.
  const Case cases[] = {
      {kTcie, kTc, true, false, kGif | kHt}, {kTcie, kHt, true, true, kGif | kTc},
      {kHtie, kHt, true, false, kGif | kTc}, {kTcie | kHtie, kGif, true, false, 0},
      {0, kTc, false, false, kGif | kHt},    {kTeie, kTc, false, false, kGif | kHt},
  };
  for (const Case& c : cases) {
    sim::Scheduler s;
    fakes::RecordingIrqLines lines{s};
    fakes::FakeMemory mem;
    sim::DmaModel d{s, lines, mem};
    wr(d, DMA_CSELR, 2u << 16);
    wr(d, cndtr(5), 2);
    wr(d, cpar(5), fakes::FakeMemory::kRamBase);
    wr(d, cmar(5), fakes::FakeMemory::kRamBase + 0x100);
    wr(d, ccr(5), kMinc | kCirc | c.enable | kEn);
    ASSERT_TRUE(d.request(5, 2));
    ASSERT_TRUE(d.request(5, 2));
    EXPECT_EQ(lines.level[15], c.lineBefore) << std::hex << c.enable << " " << c.clear;
    wr(d, DMA_IFCR, flags(5, c.clear));
    EXPECT_EQ(lines.level[15], c.lineAfter) << std::hex << c.enable << " " << c.clear;
    EXPECT_EQ(rd(d, DMA_ISR), flags(5, c.left)) << std::hex << c.enable << " " << c.clear;
  }
}

// Peripheral to memory, circular, as the receive rings use it: each byte is
// stored before the count moves; the count runs 256..1 and reloads to 256,
// with one TC per lap.
TEST_F(SpiDmaTest, CircularReceiveStoresBeforeItCounts) {
  const uint64_t src = fakes::FakeMemory::kRamBase;  // stands for RDR
  const uint64_t ring = fakes::FakeMemory::kRamBase + 0x800;
  w(DMA_CSELR, 2u << 20);
  w(cndtr(6), 256);
  w(cpar(6), src);
  w(cmar(6), ring);
  w(ccr(6), kMinc | kCirc | kTcie | kEn);
  std::vector<uint32_t> countAtStore;
  memory.onStore = [&](uint64_t addr, uint8_t) {
    if (addr - ring < 256) countAtStore.push_back(r(cndtr(6)));
  };
  for (int n = 0; n < 600; ++n) {
    *memory.at(src) = static_cast<uint8_t>(n);
    ASSERT_TRUE(dma.request(6, 2));
    const uint32_t count = r(cndtr(6));
    ASSERT_EQ(count, 256 - (n + 1) % 256) << n;
    ASSERT_EQ(*memory.at(ring + n % 256), static_cast<uint8_t>(n)) << n;
    ASSERT_EQ(countAtStore.back(), 256 - n % 256) << "the count moved before byte " << n << " was stored";
    if (irq.level[16]) w(DMA_IFCR, flags(6, kTc));
  }
  EXPECT_EQ(irq.rises(16).size(), 2u);  // laps completed at bytes 256 and 512
  EXPECT_FALSE(dma.request(6, 1)) << "another request line is not served";
}

TEST_F(SpiDmaTest, AddressRegistersKeepHostPointers) {
  const uint64_t hostRing = memory.hostAlias + 0x300;
  w(DMA_CSELR, 2u << 16);
  w(cndtr(5), 4);
  w(cpar(5), fakes::FakeMemory::kRamBase);
  w(cmar(5), hostRing);
  w(ccr(5), kMinc | kEn);
  *memory.at(fakes::FakeMemory::kRamBase) = 0xA5;
  ASSERT_TRUE(dma.request(5, 2));
  EXPECT_EQ(*memory.at(fakes::FakeMemory::kRamBase + 0x300), 0xA5);
  EXPECT_EQ(r(cmar(5)), static_cast<uint32_t>(hostRing));  // reads give the low half
}

TEST_F(SpiDmaTest, BusErrorSetsTeAndDisablesTheChannel) {
  w(DMA_CSELR, 2u << 16);
  w(cndtr(5), 4);
  w(cpar(5), 0x50000000u);  // nothing answers there
  w(cmar(5), fakes::FakeMemory::kRamBase);
  w(ccr(5), kMinc | kTeie | kEn);
  EXPECT_FALSE(dma.request(5, 2));
  EXPECT_EQ(r(DMA_ISR), flags(5, kTe | kGif));
  EXPECT_FALSE(r(ccr(5)) & kEn);
  EXPECT_EQ(r(cndtr(5)), 4u);
  EXPECT_TRUE(irq.level[15]);
}

TEST_F(SpiDmaTest, HalfTransferFlagAtHalfTheRow) {
  configure();
  fullStart(row(0));
  set(ccr(3), kHtie);
  const Cycles t0 = sched.now();
  sched.runUntil(t0 + 3000);
  const auto ht = irq.rises(kIrqCh3);
  ASSERT_EQ(ht.size(), 1u);
  // 39 of 79 taken: byte 38, taken as byte 35 enters the shift register.
  EXPECT_EQ(ht[0], t0 + kGap + kByte * (38 - 3) + kGap);
  EXPECT_TRUE(r(DMA_ISR) & flags(3, kHt));
}

}  // namespace
