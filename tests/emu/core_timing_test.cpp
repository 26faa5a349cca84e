// The processor's time base: processor cycles scaled to time-base cycles at
// the reset clock, thread time, and the rest of a block taken apart by an
// exception paid back in full when the interrupted code resumes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board.h"
#include "core_timing.h"
#include "memory_map.h"
#include "model_fakes.h"

namespace {

struct Bench {
  fakes::FakeMemory dmaView;
  sim::Board board{dmaView};
  // Eight NOPs at the start of flash: one block the cost model decodes.
  emu::Memory mem{std::vector<uint8_t>{0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF,
                                       0x00, 0xBF, 0x00, 0xBF},
                  {}};
  emu::CoreTiming timing{board, mem, emu::CycleModel::Ideal};
};

TEST(CoreTiming, AtTheFourMegahertzResetClockNoTimeIsLostToRounding) {
  Bench b;
  ASSERT_EQ(b.board.rcc.hclkHz(), 4'000'000u) << "the chip starts on its 4 MHz clock";
  // 12.6 time-base cycles per processor cycle: five single cycles make 63.
  for (int i = 0; i < 5; ++i) b.timing.charge(1);
  EXPECT_EQ(b.timing.now(), 63u);
  EXPECT_EQ(b.timing.cpuCycles(), 5u);
  // Charged one by one or at once, a thousand cycles are the same time.
  b.timing.charge(1000);
  EXPECT_EQ(b.timing.now(), 63u + 12'600u);
  EXPECT_EQ(b.timing.threadTime(), b.timing.now()) << "all of it ran as thread code";
}

TEST(CoreTiming, ThreadTimeStopsWhileAHandlerRunsOrTheCoreSleeps) {
  Bench b;
  b.timing.charge(10);
  const sim::Cycles thread = b.timing.threadTime();
  b.timing.setThreadRunning(false);
  b.timing.charge(10);
  b.timing.passTo(b.timing.now() + 500);
  EXPECT_EQ(b.timing.threadTime(), thread);
  EXPECT_EQ(b.timing.now(), 2 * thread + 500);
  b.timing.setThreadRunning(true);
  b.timing.charge(10);
  EXPECT_EQ(b.timing.threadTime(), 2 * thread);
}

TEST(CoreTiming, TheRestOfABlockTakenApartByAnExceptionIsPaidInFullOnReturn) {
  Bench b;
  b.timing.beginBlock(emu::kFlashBase, 16, true);
  const sim::Cycles end = b.timing.now();
  const uint64_t cycles = b.timing.cpuCycles();
  ASSERT_GT(end, 30u);
  // An event due inside the block: taken at the instruction boundary at or
  // after it, before the block's end.
  sim::Event due{[](void*, sim::Cycles) {}, nullptr};
  b.board.sched.schedule(due, 30);
  sim::Cycles at = 0;
  uint32_t cpuOffset = 0;
  ASSERT_TRUE(b.timing.eventInsideLastBlock(at, cpuOffset));
  EXPECT_GE(at, 30u);
  EXPECT_LT(at, end);
  const emu::CoreTiming::Owed owed = b.timing.deferRestOfBlock(at, cpuOffset);
  EXPECT_EQ(b.timing.now(), at);
  EXPECT_EQ(b.timing.threadTime(), at);
  // The handler's time is not the thread's; the rest of the block is, when it resumes.
  b.timing.setThreadRunning(false);
  b.timing.charge(40);
  const sim::Cycles handler = b.timing.now() - at;
  b.timing.setThreadRunning(true);
  b.timing.repay(owed);
  EXPECT_EQ(b.timing.cpuCycles(), cycles + 40);
  EXPECT_EQ(b.timing.threadTime(), end);
  EXPECT_EQ(b.timing.now(), end + handler);
  b.board.sched.cancel(due);
}

}  // namespace
