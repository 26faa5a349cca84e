// The DMA controller: the channels' counts, addresses and flags, circular
// reception as the receive rings use it, bus errors and the one master port,
// with SPI1 as the requester of channel 3 where the scan-out's timing is the
// point.
#include <gtest/gtest.h>

#include "spi_dma_bench.h"

namespace {

using namespace spidma;
using DmaModelTest = SpiDmaTest;

// The DMA controller has one master port: a row's first transfer waits for
// a receive transfer in progress on another channel, whatever the
// priorities (the SPI's channel is very high).
TEST_F(DmaModelTest, ARowsFirstTransferWaitsForTheTransferInProgressOnTheDmaPort) {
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

TEST_F(DmaModelTest, CountDropsAsBytesAreTakenAndTransferCompleteEndsTheRow) {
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

TEST_F(DmaModelTest, ChannelAddressAndCountAreReadOnlyWhileEnabled) {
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

TEST_F(DmaModelTest, InterruptFlagsClearWithIfcrAndRaiseTheChannelLine) {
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
TEST_F(DmaModelTest, CircularReceiveStoresBeforeItCounts) {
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

TEST_F(DmaModelTest, AddressRegistersKeepHostPointers) {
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

TEST_F(DmaModelTest, BusErrorSetsTeAndDisablesTheChannel) {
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

TEST_F(DmaModelTest, HalfTransferFlagAtHalfTheRow) {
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
