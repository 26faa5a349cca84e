// The receive ring's reader against the circular DMA model: bytes stored by
// DMA1 channel 6 in its circular mode come out of getOneC in order of
// arrival, and a writer that laps the reader loses whole laps.
#include <gtest/gtest.h>

#include <vector>

#include "host_system.h"
#include "main.h"
#include "serial.h"
#include "stm32l432_blocks.h"

namespace {

// Byte number k of a stream; any 256 consecutive ones differ.
uint8_t streamByte(size_t k) { return static_cast<uint8_t>(k * 7 + 3); }

class Ring : public ::testing::Test {
 protected:
  vgaterm_host::HostSystem sys;  // binds the registers; the program is not booted
  uint8_t wire = 0;              // stands for the USART's receive data register
  size_t sent = 0;

  void SetUp() override {
    // The channel as reception leaves it: request 2, peripheral to memory,
    // memory increment, circular over the ring, with the reader set up first.
    __HAL_RCC_DMA1_CLK_ENABLE();
    hdma_usart2_rx.Instance = DMA1_Channel6;
    initSerialDmasStructs(&serialdmaUSB, &hdma_usart2_rx, serialBufferUSB, SERIAL_BUFFER_RX_SIZE);
    DMA1_CSELR->CSELR = 2u << DMA_CSELR_C6S_Pos;
    DMA1_Channel6->CPAR = reinterpret_cast<uintptr_t>(&wire);
    DMA1_Channel6->CMAR = reinterpret_cast<uintptr_t>(serialBufferUSB);
    DMA1_Channel6->CNDTR = SERIAL_BUFFER_RX_SIZE;
    DMA1_Channel6->CCR = DMA_CCR_MINC | DMA_CCR_CIRC | DMA_CCR_EN;
  }

  // n more bytes of the stream arrive: stored, then the count lowered.
  void receive(size_t n) {
    for (size_t i = 0; i < n; i++) {
      wire = streamByte(sent++);
      ASSERT_TRUE(sys.board().dma1.request(6, 2));
    }
  }

  std::vector<uint8_t> drain() {
    std::vector<uint8_t> got;
    uint8_t c;
    while (getOneCfromUSB(&c)) {
      got.push_back(c);
      if (got.size() > 1000) break;  // a reader that never reports empty
    }
    return got;
  }

  // The reader's state between calls, and the fill test on an empty ring.
  void expectReaderAt(size_t offset) {
    const dmasinfos& r = serialdmaUSB;
    EXPECT_EQ(r.start, reinterpret_cast<uintptr_t>(serialBufferUSB));
    EXPECT_EQ(r.end, r.start + SERIAL_BUFFER_RX_SIZE);
    EXPECT_EQ(r.rd_pointer, r.start + offset);
    EXPECT_EQ(r.decr, static_cast<int>(SERIAL_BUFFER_RX_SIZE - offset));
  }
};

TEST_F(Ring, NothingReceivedReadsEmptyAndLeavesTheByteAlone) {
  uint8_t c = 0xA5;
  EXPECT_FALSE(getOneCfromUSB(&c));
  EXPECT_EQ(c, 0xA5);
  expectReaderAt(0);
}

// u bytes arrive while the reader stands still at the start: it delivers the
// newest u mod 256 of them, in order, and then reads empty.
struct PileUp {
  size_t arrive;
  size_t firstDelivered;
  size_t delivered;
};

class RingPileUp : public Ring, public ::testing::WithParamInterface<PileUp> {};

TEST_P(RingPileUp, DeliversTheNewestBytesModulo256) {
  const PileUp p = GetParam();
  receive(p.arrive);
  std::vector<uint8_t> want;
  for (size_t k = p.firstDelivered; k < p.firstDelivered + p.delivered; k++) want.push_back(streamByte(k));
  EXPECT_EQ(drain(), want);
  expectReaderAt(p.delivered % SERIAL_BUFFER_RX_SIZE);
  EXPECT_EQ(DMA1_Channel6->CNDTR, static_cast<uint32_t>(serialdmaUSB.decr));
}

INSTANTIATE_TEST_SUITE_P(Laps, RingPileUp,
                         ::testing::Values(PileUp{1, 0, 1}, PileUp{255, 0, 255}, PileUp{256, 0, 0}, PileUp{257, 256, 1},
                                           PileUp{300, 256, 44}, PileUp{511, 256, 255}, PileUp{512, 0, 0},
                                           PileUp{513, 512, 1}),
                         [](const ::testing::TestParamInfo<PileUp>& i) {
                           return "Arrive" + std::to_string(i.param.arrive);
                         });

TEST_F(Ring, TheLastSlotWrapsTheReaderToTheStart) {
  receive(255);
  EXPECT_EQ(drain().size(), 255u);
  expectReaderAt(255);
  receive(1);  // stored at index 255; the count goes from 1 back to 256
  EXPECT_EQ(DMA1_Channel6->CNDTR, 256u);
  uint8_t c = 0;
  ASSERT_TRUE(getOneCfromUSB(&c));
  EXPECT_EQ(c, streamByte(255));
  expectReaderAt(0);
  EXPECT_FALSE(getOneCfromUSB(&c));
}

TEST_F(Ring, LongStreamComesOutInOrderAndWrapsEvery256Deliveries) {
  const size_t bursts[] = {1, 17, 255, 100, 3, 254, 128, 64, 200};
  std::vector<uint8_t> got;
  for (int round = 0; got.size() < 5000; round++) {
    receive(bursts[round % 9]);
    std::vector<uint8_t> part = drain();
    got.insert(got.end(), part.begin(), part.end());
    ASSERT_EQ(got.size(), sent);
    expectReaderAt(got.size() % SERIAL_BUFFER_RX_SIZE);
  }
  for (size_t k = 0; k < got.size(); k++) ASSERT_EQ(got[k], streamByte(k)) << "byte " << k;
}

TEST_F(Ring, EachCallReadsTheChannelCountOnceAndNothingElse) {
  std::vector<uint32_t> reads;
  int writes = 0;
  sys.setAccessHook([&](uint32_t addr, uint64_t, bool write) {
    if (write)
      writes++;
    else
      reads.push_back(addr);
  });
  const uint32_t cndtr6 = sim::blocks::kDma1.addr("CNDTR6");
  uint8_t c;
  receive(2);
  for (bool expected : {true, true, false, false}) {
    reads.clear();
    EXPECT_EQ(getOneCfromUSB(&c), expected);
    EXPECT_EQ(reads, std::vector<uint32_t>{cndtr6});
  }
  EXPECT_EQ(writes, 0);
}

}  // namespace
