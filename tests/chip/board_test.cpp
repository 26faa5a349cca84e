// The wired board: a model at the address of every block in the chip's
// table of blocks, on the bus before and after a reset, each gated by the
// clock-enable bit its description names; and what a reset keeps of what
// the runner set up on the models.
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

TEST(BoardReset, KeepsTheRunnersClockSubscriptionsAndDropsTheModels) {
  fakes::FakeMemory memory;
  sim::Board board(memory);
  int runnerTold = 0, modelTold = 0;
  uint32_t runnerHz = 0;
  const int runner = 0;
  board.rcc.subscribe(&runner, sim::Clock::Hclk, [&] {
    ++runnerTold;
    runnerHz = board.rcc.hclkHz();
  });
  // A subscription owned by something inside the board is a model's: the
  // model makes it again when it is rebuilt.
  board.rcc.subscribe(&board.tim1, sim::Clock::Hclk, [&] { ++modelTold; });
  board.rcc.write(0x08, 8u << 4, 4);  // HPRE /2: 2 MHz
  EXPECT_EQ(runnerTold, 1);
  EXPECT_EQ(modelTold, 1);
  EXPECT_EQ(runnerHz, 2'000'000u);
  board.reset("test", 0);
  EXPECT_EQ(runnerTold, 2);  // told of the reset clock
  EXPECT_EQ(runnerHz, 4'000'000u);
  board.rcc.write(0x08, 8u << 4, 4);
  EXPECT_EQ(runnerTold, 3);
  EXPECT_EQ(runnerHz, 2'000'000u);
  EXPECT_EQ(modelTold, 1);
}

// The processor's timing of the buses and its view of the flash settings
// are the runner's: the same chip after its reset.
TEST(BoardReset, KeepsTheRunnersBusTimingAndTellsItsFlashUserOfTheResetSettings) {
  fakes::FakeMemory memory;
  sim::Board board(memory);
  struct Port : sim::DmaPortTiming {
    sim::Cycles transferCycles(uint64_t) override { return 5; }
  } port;
  board.dma1.setPortTiming(&port);
  board.spi1.setDmaStartCycles(9);
  int told = 0;
  unsigned latency = 99;
  board.flash.onAcrWritten([&] {
    ++told;
    latency = board.flash.latency();
  });
  board.flash.write(0x00, 3u | (1u << 8), 4);  // ACR: three wait states, prefetch
  EXPECT_EQ(told, 1);
  EXPECT_EQ(latency, 3u);
  board.flash.write(sim::blocks::kFlash.offsetOf("KEYR"), sim::blocks::flash::kKey1, 4);  // no timing in it
  EXPECT_EQ(told, 1);
  board.reset("test", 0);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(latency, 0u);
  EXPECT_EQ(board.dma1.portTiming(), &port);
  EXPECT_EQ(board.spi1.dmaStartCycles(), 9u);
  board.flash.write(0x00, 2u, 4);
  EXPECT_EQ(told, 3);
  EXPECT_EQ(latency, 2u);
}

}  // namespace
