// The wired board: a model at the address of every block in the chip's
// table of blocks, on the bus before and after a reset, each gated by the
// clock-enable bit its description names.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>

#include "board.h"
#include "model_fakes.h"
#include "stm32l432_blocks.h"

namespace {

namespace blocks = sim::blocks;

void expectEveryBlockOnTheBus(const sim::Board& board) {
  std::set<const sim::Peripheral*> models;
  for (const sim::PeripheralInfo* b : blocks::kAll) {
    const sim::Peripheral* p = board.bus.find(b->base);
    ASSERT_NE(p, nullptr) << b->name;
    EXPECT_STREQ(p->name(), b->name);
    EXPECT_EQ(p->base(), b->base) << b->name;
    EXPECT_EQ(p->size(), b->size) << b->name;
    models.insert(p);
  }
  EXPECT_EQ(models.size(), std::size(blocks::kAll)) << "one model per block";
}

TEST(Board, EveryBlockOfTheChipHasItsModelOnTheBusBeforeAndAfterAReset) {
  fakes::FakeMemory memory;
  sim::Board board(memory);
  expectEveryBlockOnTheBus(board);
  board.reset("test", 0);
  expectEveryBlockOnTheBus(board);
}

// A block whose clock-enable bit is clear reads as zero; with the bit set
// some register of it reads what it holds (its reset value, or a write).
void expectGatedByItsClockBit(sim::Board& board, const sim::PeripheralInfo& b) {
  SCOPED_TRACE(b.name);
  const uint32_t enable = blocks::kRcc.base + b.clock.enableOffset, bit = 1u << b.clock.bit;
  uint32_t enr = 0;
  ASSERT_TRUE(board.bus.read(enable, 4, enr));
  ASSERT_TRUE(board.bus.write(enable, enr | bit, 4));
  uint32_t proof = b.registerCount, v = 0;
  for (uint32_t i = 0; i < b.registerCount && proof == b.registerCount; ++i)
    if (board.bus.read(b.base + b.registers[i].offset, 4, v) && v) proof = i;
  for (uint32_t i = 0; i < b.registerCount && proof == b.registerCount; ++i) {
    const uint32_t at = b.base + b.registers[i].offset;
    board.bus.write(at, b.registers[i].writable, 4);
    if (board.bus.read(at, 4, v) && v) proof = i;
  }
  ASSERT_LT(proof, b.registerCount) << "no register that reads other than zero";
  ASSERT_TRUE(board.bus.write(enable, enr & ~bit, 4));
  for (uint32_t i = 0; i < b.registerCount; ++i) {
    ASSERT_TRUE(board.bus.read(b.base + b.registers[i].offset, 4, v));
    EXPECT_EQ(v, 0u) << b.registers[i].name << " with the clock off";
  }
}

TEST(Board, EveryBlockWithAClockEnableBitIsDeadWhileItIsClear) {
  fakes::FakeMemory memory;
  sim::Board board(memory);
  for (int pass = 0; pass < 2; ++pass) {
    int gated = 0;
    for (const sim::PeripheralInfo* b : blocks::kAll)
      if (b->clock.enableOffset) {
        expectGatedByItsClockBit(board, *b);
        ++gated;
      }
    EXPECT_EQ(gated, 12);    // GPIOA, B, C, H, PWR, SYSCFG, DMA1, SPI1, TIM1, TIM2, USART1, USART2
    board.reset("test", 0);  // and the same once the models are built anew
  }
}

}  // namespace
