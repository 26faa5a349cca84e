// Registers that the chip holds fixed while their block (or channel) is
// enabled: the wired board's models keep the old value, as the chip does,
// and count each refused write so that the emulator's report shows a
// firmware that forgets the order. Writes the chip allows at that moment
// go through and are not counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board.h"
#include "model_fakes.h"
#include "stm32l432_blocks.h"

namespace {

namespace blocks = sim::blocks;

uint64_t refusedCount(const sim::Peripheral& p, const std::string& reg) {
  for (const sim::RefusedWrites& r : p.refusedWrites())
    if (reg == r.reg) return r.count;
  return 0;
}

struct Write {
  const char* reg;
  uint32_t value;
};

struct Case {
  const char* what;
  const sim::PeripheralInfo* block;
  Write setUp[3];     // in order; a null register ends the list
  Write write;        // the write under test
  uint32_t expected;  // what the register then reads
  uint64_t refused;   // writes of it counted as refused
};

constexpr uint32_t kDmaEn = 1u << 0, kDmaTcie = 1u << 1, kDmaDir = 1u << 4, kDmaMinc = 1u << 7;
constexpr uint32_t kSpiMstr = 1u << 2, kSpiBr = 7u << 3, kSpiSpe = 1u << 6, kSpiSsi = 1u << 8, kSpiSsm = 1u << 9;
constexpr uint32_t kUe = 1u << 0, kTe = 1u << 3, kM0 = 1u << 12, kOver8 = 1u << 15;
constexpr uint32_t kCc1e = 1u << 0;
constexpr uint32_t kSpiMaster = kSpiMstr | kSpiSsm | kSpiSsi | kSpiSpe;

// The address the video channel is aimed at: SPI1 DR.
constexpr uint32_t kSpi1Dr = blocks::kSpi1.addr("DR");

const Case kCases[] = {
    {"DMA CNDTR is read-only while the channel is on",
     &blocks::kDma1,
     {{"CNDTR3", 7}, {"CCR3", kDmaDir | kDmaEn}},
     {"CNDTR3", 5},
     7,
     1},
    {"DMA CPAR keeps its address while the channel is on",
     &blocks::kDma1,
     {{"CPAR3", kSpi1Dr}, {"CCR3", kDmaDir | kDmaEn}},
     {"CPAR3", 0x20000000},
     kSpi1Dr,
     1},
    {"DMA CMAR keeps its address while the channel is on",
     &blocks::kDma1,
     {{"CMAR3", 0x20000100}, {"CCR3", kDmaDir | kDmaEn}},
     {"CMAR3", 0x20000200},
     0x20000100,
     1},
    {"DMA CCR configuration is fixed while the channel is on",
     &blocks::kDma1,
     {{"CCR3", kDmaDir | kDmaEn}},
     {"CCR3", kDmaDir | kDmaMinc | kDmaEn},
     kDmaDir | kDmaEn,
     1},
    {"DMA CCR interrupt enables may change while the channel is on",
     &blocks::kDma1,
     {{"CCR3", kDmaDir | kDmaEn}},
     {"CCR3", kDmaDir | kDmaTcie | kDmaEn},
     kDmaDir | kDmaTcie | kDmaEn,
     0},
    {"DMA CNDTR is written with the channel off",
     &blocks::kDma1,
     {{"CCR3", kDmaDir | kDmaEn}, {"CCR3", kDmaDir}},
     {"CNDTR3", 5},
     5,
     0},
    {"SPI CR1 baud rate is fixed while SPE is set",
     &blocks::kSpi1,
     {{"CR1", kSpiMaster}},
     {"CR1", kSpiMaster | kSpiBr},
     kSpiMaster,
     1},
    {"SPI CR1 clearing SPE alone is allowed",
     &blocks::kSpi1,
     {{"CR1", kSpiMaster}},
     {"CR1", kSpiMaster & ~kSpiSpe},
     kSpiMaster & ~kSpiSpe,
     0},
    {"SPI CR1 configuration and SPE in one write from off",
     &blocks::kSpi1,
     {},
     {"CR1", kSpiMaster | kSpiBr},
     kSpiMaster | kSpiBr,
     0},
    {"USART BRR is fixed while UE is set", &blocks::kUsart2, {{"BRR", 434}, {"CR1", kUe}}, {"BRR", 219}, 434, 1},
    {"USART CR1 frame length is fixed while UE is set", &blocks::kUsart2, {{"CR1", kUe}}, {"CR1", kUe | kM0}, kUe, 1},
    {"USART CR1 oversampling is fixed while UE is set",
     &blocks::kUsart1,
     {{"CR1", kUe}},
     {"CR1", kUe | kOver8},
     kUe,
     1},
    {"USART CR1 transmitter enable may change while UE is set",
     &blocks::kUsart2,
     {{"CR1", kUe}},
     {"CR1", kUe | kTe},
     kUe | kTe,
     0},
    {"USART BRR is written with UE clear", &blocks::kUsart2, {}, {"BRR", 219}, 219, 0},
    {"timer CC1S is fixed while channel 1 is on", &blocks::kTim1, {{"CCER", kCc1e}}, {"CCMR1", 1u}, 0, 1},
    {"timer CC2S may change while only channel 1 is on",
     &blocks::kTim1,
     {{"CCER", kCc1e}},
     {"CCMR1", 1u << 8},
     1u << 8,
     0},
    {"timer OC1M may change while channel 1 is on", &blocks::kTim2, {{"CCER", kCc1e}}, {"CCMR1", 6u << 4}, 6u << 4, 0},
};

class WriteRules : public ::testing::TestWithParam<Case> {};

TEST_P(WriteRules, KeepTheOldValueAndCountTheRefusedWrite) {
  const Case& c = GetParam();
  fakes::FakeMemory memory;
  sim::Board board(memory);
  // Every clock of the blocks in the table on.
  for (const char* enr : {"AHB1ENR", "AHB2ENR", "APB1ENR1", "APB2ENR"})
    ASSERT_TRUE(board.bus.write(blocks::kRcc.addr(enr), ~0u, 4));
  sim::Peripheral* block = board.bus.find(c.block->base);
  ASSERT_NE(block, nullptr);
  for (const Write& w : c.setUp) {
    if (!w.reg) break;
    ASSERT_TRUE(board.bus.write(c.block->addr(w.reg), w.value, 4)) << w.reg;
  }
  ASSERT_TRUE(board.bus.write(c.block->addr(c.write.reg), c.write.value, 4));
  uint32_t v = 0;
  ASSERT_TRUE(board.bus.read(c.block->addr(c.write.reg), 4, v));
  EXPECT_EQ(v, c.expected) << c.what;
  EXPECT_EQ(refusedCount(*block, c.write.reg), c.refused) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Board, WriteRules, ::testing::ValuesIn(kCases));

// A refused write that changes nothing else still counts once per write;
// a byte write to a fixed field is refused as a word write is.
TEST(WriteRules, EachRefusedWriteCountsAndNarrowWritesAreHeldAlike) {
  fakes::FakeMemory memory;
  sim::Board board(memory);
  ASSERT_TRUE(board.bus.write(blocks::kRcc.addr("APB2ENR"), ~0u, 4));
  const uint32_t cr1 = blocks::kSpi1.addr("CR1");
  ASSERT_TRUE(board.bus.write(cr1, kSpiMaster, 4));
  ASSERT_TRUE(board.bus.write(cr1, kSpiMaster | kSpiBr, 4));
  ASSERT_TRUE(board.bus.write(cr1, kSpiMaster | kSpiBr, 1));  // BR is in the low byte
  uint32_t v = 0;
  ASSERT_TRUE(board.bus.read(cr1, 4, v));
  EXPECT_EQ(v, kSpiMaster);
  EXPECT_EQ(refusedCount(board.spi1, "CR1"), 2u);
}

}  // namespace
