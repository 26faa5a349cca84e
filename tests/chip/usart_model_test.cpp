// USART1 and USART2 as the serial set-up leaves them (115200 8N1, 16x
// oversampling, reception by circular DMA into a 256-byte ring), fed frame
// by frame from the line side.
#include <gtest/gtest.h>

#include "dma_model.h"
#include "model_fakes.h"
#include "usart_model.h"
#include "stm32l432_blocks.h"

namespace {

using fakes::rd;
using fakes::wr;

constexpr uint32_t kUsart1 = sim::blocks::kUsart1.base, kUsart2 = sim::blocks::kUsart2.base,
                   kDma = sim::blocks::kDma1.base;
constexpr uint32_t CR1 = 0x00, CR3 = 0x08, BRR = 0x0C, ISR = 0x1C, ICR = 0x20, RDR = 0x24, TDR = 0x28;
constexpr uint32_t kUe = 1u << 0, kRe = 1u << 2, kTe = 1u << 3, kRxneie = 1u << 5, kPeie = 1u << 8, kOver8 = 1u << 15;
constexpr uint32_t kEie = 1u << 0, kDmar = 1u << 6, kOvrdis = 1u << 12, kDdre = 1u << 13;
constexpr uint32_t kFe = 1u << 1, kOre = 1u << 3, kRxne = 1u << 5, kTc = 1u << 6, kTxe = 1u << 7, kTeack = 1u << 21,
                   kReack = 1u << 22;
constexpr uint32_t ccr(int n) { return kDma + 0x08 + 0x14 * (n - 1); }
constexpr uint32_t cndtr(int n) { return ccr(n) + 4; }
constexpr uint32_t cpar(int n) { return ccr(n) + 8; }
constexpr uint32_t cmar(int n) { return ccr(n) + 12; }
constexpr uint32_t kDmaIfcr = kDma + 0x04, kDmaCselr = kDma + 0xA8;
constexpr uint32_t kEn = 1u << 0, kTcie = 1u << 1, kCirc = 1u << 5, kMinc = 1u << 7;

constexpr uint64_t kRingUsb = fakes::FakeMemory::kRamBase + 0x100;
constexpr uint64_t kRingCmos = fakes::FakeMemory::kRamBase + 0x200;

struct Port {
  const char* name;
  uint32_t base;
  uint32_t brr;  // kernel clock / 115200, rounded
  int channel;
  int channelIrq;
  int usartIrq;
  uint64_t ring;
};
namespace blocks = sim::blocks;
const Port kUsb{"USART2",
                kUsart2,
                219,
                blocks::kUsart2.dmaChannel("RX"),
                blocks::kDma1.irq("DMA1_Channel6"),
                blocks::kUsart2.irq("USART2"),
                kRingUsb};
const Port kCmos{"USART1",
                 kUsart1,
                 438,
                 blocks::kUsart1.dmaChannel("RX"),
                 blocks::kDma1.irq("DMA1_Channel5"),
                 blocks::kUsart1.irq("USART1"),
                 kRingCmos};

// USART2 and its DMA channel filling the USB ring at 115200 baud, of their
// own for one case of a table; `cr3` holds the DMA request and whatever
// else the case switches on.
struct UsbRingAlone {
  sim::Scheduler s;
  fakes::RecordingIrqLines lines{s};
  fakes::FixedClocks clocks;
  fakes::FakeMemory mem;
  sim::DmaModel d{s, lines, mem};
  sim::UsartModel u{sim::blocks::kUsart2, s, lines, clocks, d};

  explicit UsbRingAlone(uint32_t cr3) {
    mem.bus.attach(d);
    mem.bus.attach(u);
    wr(u, kUsart2 + BRR, 219);
    // CR3 first: its ONEBIT, OVRDIS and DDRE take writes only with UE clear.
    wr(u, kUsart2 + CR3, cr3);
    wr(u, kUsart2 + CR1, kTe | kRe | kUe);
    wr(d, kDmaCselr, 2u << 20);
    wr(d, cndtr(6), 256);
    wr(d, cpar(6), kUsart2 + RDR);
    wr(d, cmar(6), kRingUsb);
    wr(d, ccr(6), kMinc | kCirc | kEn);
  }
};

class UsartTest : public ::testing::Test {
 protected:
  sim::Scheduler sched;
  fakes::RecordingIrqLines irq{sched};
  fakes::FixedClocks clocks;
  fakes::FakeMemory memory;
  sim::DmaModel dma{sched, irq, memory};
  sim::UsartModel usart1{sim::blocks::kUsart1, sched, irq, clocks, dma};
  sim::UsartModel usart2{sim::blocks::kUsart2, sched, irq, clocks, dma};

  UsartTest() {
    memory.bus.attach(dma);
    memory.bus.attach(usart1);
    memory.bus.attach(usart2);
  }
  sim::UsartModel& usart(const Port& p) { return p.base == kUsart1 ? usart1 : usart2; }
  uint32_t ur(const Port& p, uint32_t reg) { return rd(usart(p), p.base + reg); }
  void uw(const Port& p, uint32_t reg, uint32_t v) { wr(usart(p), p.base + reg, v); }

  // UART set-up: 115200 8N1, transmitter and receiver on.
  void configure(const Port& p) {
    uw(p, CR1, 0);
    uw(p, BRR, p.brr);
    uw(p, CR1, kTe | kRe | kUe);
  }
  // Circular reception of 256 bytes, transfer-complete interrupt only.
  void startDma(const Port& p) {
    wr(dma, kDmaCselr, rd(dma, kDmaCselr) | (2u << (4 * (p.channel - 1))));
    wr(dma, ccr(p.channel), kMinc | kCirc);
    wr(dma, cndtr(p.channel), 256);
    wr(dma, cpar(p.channel), p.base + RDR);
    wr(dma, cmar(p.channel), p.ring);
    wr(dma, ccr(p.channel), kMinc | kCirc | kTcie | kEn);
    uw(p, CR1, ur(p, CR1) | kPeie);
    uw(p, CR3, ur(p, CR3) | kEie);
    uw(p, CR3, ur(p, CR3) | kDmar);
  }
  std::vector<uint8_t> ring(const Port& p) { return {memory.at(p.ring), memory.at(p.ring) + 256}; }
};

TEST_F(UsartTest, BaudFollowsKernelClockDivisorAndOversampling) {
  struct Case {
    uint32_t usart2Hz, brr, cr1;
    uint32_t baud;
  };
  const Case cases[] = {
      {25'200'000, 219, 0, 115068}, {25'200'000, 0x1B3, kOver8, 115068},  // 2 x 25.2 MHz / 438
      {50'400'000, 219, 0, 230137}, {25'200'000, 15, 0, 0},               // below 16: no rate
      {4'000'000, 35, 0, 114286},
  };
  for (const Case& c : cases) {
    clocks.usart2 = c.usart2Hz;
    uw(kUsb, CR1, 0);
    uw(kUsb, BRR, c.brr);
    uw(kUsb, CR1, c.cr1 | kUe);
    EXPECT_EQ(usart2.baud(), c.baud) << c.usart2Hz << " Hz, BRR " << c.brr;
  }
  configure(kCmos);
  EXPECT_EQ(usart1.baud(), 115068u);  // from the USART1 kernel clock, 50.4 MHz
}

TEST_F(UsartTest, ReceiverIsReadyOnlyWithUeReAndDmar) {
  EXPECT_FALSE(usart2.receiverReady());
  uw(kUsb, BRR, 219);
  uw(kUsb, CR3, kDmar);
  uw(kUsb, CR1, kRe);
  EXPECT_FALSE(usart2.receiverReady());
  uw(kUsb, CR1, kRe | kUe);
  EXPECT_TRUE(usart2.receiverReady());
  uw(kUsb, CR3, 0);
  EXPECT_FALSE(usart2.receiverReady());
}

TEST_F(UsartTest, AcknowledgeFlagsFollowTeAndReWhileEnabled) {
  EXPECT_EQ(ur(kUsb, ISR), kTc | kTxe);  // reset value
  uw(kUsb, CR1, kTe | kRe);
  EXPECT_EQ(ur(kUsb, ISR) & (kTeack | kReack), 0u);
  uw(kUsb, CR1, kTe | kRe | kUe);
  EXPECT_EQ(ur(kUsb, ISR) & (kTeack | kReack), kTeack | kReack);
  uw(kUsb, CR1, kRe | kUe);
  EXPECT_EQ(ur(kUsb, ISR) & (kTeack | kReack), kReack);
}

TEST_F(UsartTest, DivisorIsWritableOnlyWhileDisabled) {
  configure(kUsb);
  uw(kUsb, BRR, 100);
  EXPECT_EQ(ur(kUsb, BRR), 219u);
  uw(kUsb, CR1, 0);
  uw(kUsb, BRR, 100);
  EXPECT_EQ(ur(kUsb, BRR), 100u);
}

// Each port fills its own ring through its own channel, one transfer-
// complete interrupt per lap, and the count reads 256 again after each lap.
TEST_F(UsartTest, EachPortFillsItsRingByCircularDma) {
  for (const Port* p : {&kUsb, &kCmos}) {
    configure(*p);
    startDma(*p);
    ASSERT_TRUE(usart(*p).receiverReady()) << p->name;
    for (int n = 0; n < 600; ++n) {
      usart(*p).lineFrame(static_cast<uint8_t>(n * 3 + p->channel), 115200);
      ASSERT_EQ(rd(dma, cndtr(p->channel)), 256u - (n + 1) % 256) << p->name << " byte " << n;
      ASSERT_FALSE(ur(*p, ISR) & kRxne) << "the DMA read of RDR takes the byte";
      if (irq.level[p->channelIrq]) wr(dma, kDmaIfcr, 2u << (4 * (p->channel - 1)));  // CTCIF
    }
    const auto r = ring(*p);
    for (int k = 0; k < 256; ++k) {
      const int n = k < 600 - 512 ? 512 + k : 256 + k;  // the newest byte at each position
      ASSERT_EQ(r[k], static_cast<uint8_t>(n * 3 + p->channel)) << p->name << " position " << k;
    }
    EXPECT_EQ(irq.rises(p->channelIrq).size(), 2u) << p->name;
    EXPECT_TRUE(irq.rises(p->usartIrq).empty()) << p->name;
    EXPECT_EQ(ur(*p, ISR) & (kFe | kOre), 0u) << p->name;
    EXPECT_EQ(usart(*p).bytesTransmitted(), 0u) << p->name;
  }
  // Neither ring saw the other port's bytes.
  EXPECT_NE(ring(kUsb), ring(kCmos));
}

TEST_F(UsartTest, UnreadDataIsKeptAndTheNextFrameIsLostWithOverrun) {
  configure(kUsb);
  uw(kUsb, CR3, kEie);
  usart2.lineFrame('A', 115200);
  EXPECT_EQ(ur(kUsb, ISR) & (kRxne | kOre), kRxne);
  EXPECT_FALSE(irq.level[38]);
  usart2.lineFrame('B', 115200);
  EXPECT_EQ(ur(kUsb, ISR) & (kRxne | kOre), kRxne | kOre);
  EXPECT_TRUE(irq.level[38]) << "EIE raises the line on an overrun";
  EXPECT_EQ(ur(kUsb, RDR), uint32_t('A'));
  EXPECT_FALSE(ur(kUsb, ISR) & kRxne);
  uw(kUsb, ICR, kOre);
  EXPECT_FALSE(ur(kUsb, ISR) & kOre);
  EXPECT_FALSE(irq.level[38]);
  usart2.lineFrame('C', 115200);
  EXPECT_EQ(ur(kUsb, RDR), uint32_t('C'));
}

// A host that sends while nobody reads RDR (the receiver on, the DMA not
// yet asked for): on this USART a set ORE keeps every later frame out of RDR
// until ORECF, so the DMA, once enabled, takes the one byte in RDR and then
// hears nothing. With OVRDIS the newest byte overwrites RDR and reception
// goes on. The counts say what became of each frame.
TEST_F(UsartTest, AnOverrunHoldsTheReceiverUntilOrecfUnlessOverrunDetectionIsOff) {
  struct Case {
    bool ovrdis;
    const char* ring;  // what the DMA stored, in order
    uint32_t cndtrBeforeClear;
  } cases[] = {
      {false, "AE", 255},  // B, C lost to the overrun, D lost while ORE was set
      {true, "CDE", 254},  // B overwritten by C, which the DMA takes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ovrdis ? "OVRDIS" : "overrun detection on");
    sim::Scheduler s;
    fakes::RecordingIrqLines lines{s};
    fakes::FakeMemory mem;
    sim::DmaModel d{s, lines, mem};
    sim::UsartModel u{sim::blocks::kUsart2, s, lines, clocks, d};
    mem.bus.attach(d);
    mem.bus.attach(u);
    wr(u, kUsart2 + BRR, 219);
    wr(u, kUsart2 + CR3, c.ovrdis ? kOvrdis : 0);
    wr(u, kUsart2 + CR1, kTe | kRe | kUe);
    for (char b : {'A', 'B', 'C'}) u.lineFrame(static_cast<uint8_t>(b), 115200);
    EXPECT_EQ((rd(u, kUsart2 + ISR) & kOre) != 0, !c.ovrdis);
    wr(d, kDmaCselr, 2u << 20);
    wr(d, cndtr(6), 256);
    wr(d, cpar(6), kUsart2 + RDR);
    wr(d, cmar(6), kRingUsb);
    wr(d, ccr(6), kMinc | kCirc | kEn);
    wr(u, kUsart2 + CR3, rd(u, kUsart2 + CR3) | kDmar);
    u.lineFrame('D', 115200);
    EXPECT_EQ(rd(d, cndtr(6)), c.cndtrBeforeClear);
    wr(u, kUsart2 + ICR, kOre);
    u.lineFrame('E', 115200);
    const std::string ring(c.ring);
    EXPECT_EQ(std::string(mem.at(kRingUsb), mem.at(kRingUsb) + ring.size()), ring);
    EXPECT_EQ(rd(d, cndtr(6)), 256 - ring.size());
    const sim::UsartModel::LineCounts& n = u.lineCounts();
    EXPECT_EQ(n.frames, 5u);
    EXPECT_EQ(n.overruns, 5u - ring.size());
    EXPECT_EQ(n.receiverOff, 0u);
    EXPECT_EQ(n.framing + n.noise, 0u);
  }
}

// The chip refuses a change of ONEBIT, OVRDIS or DDRE with UE set.
TEST_F(UsartTest, OverrunDetectionIsSetOnlyWhileTheUsartIsDisabled) {
  configure(kUsb);
  uw(kUsb, CR3, kOvrdis | kDmar);
  EXPECT_EQ(ur(kUsb, CR3), kDmar);
  uw(kUsb, CR1, 0);
  uw(kUsb, CR3, kOvrdis | kDmar);
  EXPECT_EQ(ur(kUsb, CR3), kOvrdis | kDmar);
}

TEST_F(UsartTest, RxneInterruptFollowsUnreadData) {
  configure(kUsb);
  uw(kUsb, CR1, ur(kUsb, CR1) | kRxneie);
  usart2.lineFrame(0x55, 115200);
  EXPECT_TRUE(irq.level[38]);
  (void)ur(kUsb, RDR);
  EXPECT_FALSE(irq.level[38]);
}

TEST_F(UsartTest, ReceiverOffIgnoresTheLine) {
  uw(kUsb, BRR, 219);
  uw(kUsb, CR1, kUe | kTe);  // RE clear
  usart2.lineFrame(0x41, 115200);
  uw(kUsb, CR1, kRe);  // UE clear
  usart2.lineFrame(0x42, 115200);
  EXPECT_FALSE(ur(kUsb, ISR) & kRxne);
}

// A request still held when the channel is switched on is served then.
TEST_F(UsartTest, DataWaitingWhenTheChannelStartsIsTakenAtOnce) {
  configure(kUsb);
  uw(kUsb, CR3, kDmar);
  usart2.lineFrame(0x7E, 115200);
  EXPECT_TRUE(ur(kUsb, ISR) & kRxne);
  startDma(kUsb);
  EXPECT_FALSE(ur(kUsb, ISR) & kRxne);
  EXPECT_EQ(*memory.at(kRingUsb), 0x7E);
  EXPECT_EQ(rd(dma, cndtr(6)), 255u);
}

// Frames sent at another rate are sampled in the wrong places: a couple of
// percent off they still come through; 6 % and more off they do not.
TEST_F(UsartTest, OnlyFramesNearTheReceiversRateArriveIntact) {
  struct Case {
    uint32_t lineBaud;
    bool intact;
  };
  const Case cases[] = {
      {115200, true}, {112400, true},  {118000, true}, {108000, false}, {122000, false},
      {57600, false}, {230400, false}, {9600, false},  {38400, false},
  };
  std::vector<uint8_t> sent(256);
  for (int k = 0; k < 256; ++k) sent[k] = static_cast<uint8_t>(k);
  for (const Case& c : cases) {
    UsbRingAlone rig(kDmar);
    sim::UsartModel& u = rig.u;
    sim::DmaModel& d = rig.d;
    fakes::FakeMemory& mem = rig.mem;
    for (uint8_t b : sent) u.lineFrame(b, c.lineBaud);
    const uint32_t got = 256 - rd(d, cndtr(6)) % 256;
    const std::vector<uint8_t> received(mem.at(kRingUsb), mem.at(kRingUsb) + (got == 256 ? 0 : got));
    if (c.intact) {
      EXPECT_EQ(rd(d, cndtr(6)), 256u) << c.lineBaud << ": all 256 arrived, one full lap";
      EXPECT_EQ(std::vector<uint8_t>(mem.at(kRingUsb), mem.at(kRingUsb) + 256), sent) << c.lineBaud;
      EXPECT_EQ(rd(u, kUsart2 + ISR) & kFe, 0u) << c.lineBaud;
    } else {
      const bool same =
          rd(d, cndtr(6)) == 256 && std::vector<uint8_t>(mem.at(kRingUsb), mem.at(kRingUsb) + 256) == sent;
      EXPECT_FALSE(same) << c.lineBaud << " came through intact";
    }
  }
}

TEST_F(UsartTest, FramingErrorKeepsTheSampledByteUnlessDdreMasksTheDma) {
  for (bool ddre : {false, true}) {
    UsbRingAlone rig(kDmar | kEie | (ddre ? kDdre : 0));
    sim::UsartModel& u = rig.u;
    sim::DmaModel& d = rig.d;
    fakes::FakeMemory& mem = rig.mem;
    fakes::RecordingIrqLines& lines = rig.lines;
    *mem.at(kRingUsb) = 0xEE;  // no byte has come yet: the ring is as the test leaves it
    // At 9600 baud the receiver at 115200 reads the start bit all through
    // the frame: 0x00 with its stop bit low.
    u.lineFrame(0xFF - 0x01, 9600);
    EXPECT_TRUE(rd(u, kUsart2 + ISR) & kFe) << ddre;
    EXPECT_TRUE(lines.level[38]) << "EIE with FE, DDRE " << ddre;
    if (!ddre) {
      EXPECT_EQ(*mem.at(kRingUsb), 0x00);
      EXPECT_EQ(rd(d, cndtr(6)), 255u);
    } else {
      EXPECT_EQ(*mem.at(kRingUsb), 0xEE);
      EXPECT_EQ(rd(d, cndtr(6)), 256u);
      wr(u, kUsart2 + ICR, kFe);  // clearing the error lets the request through
      EXPECT_EQ(*mem.at(kRingUsb), 0x00);
      EXPECT_EQ(rd(d, cndtr(6)), 255u);
    }
  }
}

TEST_F(UsartTest, OnlyTdrWritesWithTheTransmitterOnCountAsSent) {
  uw(kUsb, TDR, 'x');
  EXPECT_EQ(usart2.bytesTransmitted(), 0u);
  configure(kUsb);
  uw(kUsb, TDR, 'x');
  uw(kUsb, TDR, 'y');
  EXPECT_EQ(usart2.bytesTransmitted(), 2u);
  EXPECT_EQ(ur(kUsb, ISR) & (kTxe | kTc), kTxe | kTc);
  EXPECT_EQ(usart1.bytesTransmitted(), 0u);
}

}  // namespace
