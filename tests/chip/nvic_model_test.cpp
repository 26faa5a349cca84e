// The NVIC's registers: each device line's enable, pending and priority
// bits, the software trigger, and the lines beyond the 82 that exist.
#include <gtest/gtest.h>

#include "core_blocks.h"

namespace {

using namespace coreblocks;
using NvicModelTest = CoreBlocks;

TEST_F(NvicModelTest, NvicBitsMapToTheirLines) {
  for (int irqn : {0, 13, 27, 31, 32, 63, 64, 81}) {
    SCOPED_TRACE(irqn);
    const uint32_t word = 4 * (irqn / 32), bit = 1u << (irqn % 32);
    wr(kIser0 + word, bit);
    EXPECT_TRUE(irq.isEnabled(16 + irqn));
    EXPECT_EQ(rd(kIcer0 + word), bit);
    wr(kIcer0 + word, bit);
    EXPECT_FALSE(irq.isEnabled(16 + irqn));
    wr(kStir, uint32_t(irqn));
    EXPECT_EQ(rd(kIspr0 + word), bit);
    wr(kIcpr0 + word, bit);
    EXPECT_EQ(rd(kIspr0 + word), 0u);
    setIrqPriority(irqn, 0xA5);
    EXPECT_EQ(irq.priority(16 + irqn), 0xA0);  // four implemented bits
    EXPECT_EQ((rd(kIpr0 + 4 * (irqn / 4)) >> (8 * (irqn % 4))) & 0xFF, 0xA0u);
    setIrqPriority(irqn, 0);
  }
  // Lines beyond the 82 that exist are not there.
  wr(kIser0 + 8, 0xFFFFFFFFu);
  EXPECT_EQ(rd(kIser0 + 8), 0x0003FFFFu);
}

// The platform writes one line's priority byte alone: that line's priority
// changes, its neighbours in the word keep theirs.
TEST_F(NvicModelTest, AByteWriteSetsOneLinesPriority) {
  for (int irqn = 0; irqn < 4; ++irqn) setIrqPriority(irqn, 0x70);
  ASSERT_TRUE(bus.write(kIpr0 + 2, 0xC5, 1));
  for (int irqn = 0; irqn < 4; ++irqn) EXPECT_EQ(irq.priority(16 + irqn), irqn == 2 ? 0xC0 : 0x70) << irqn;
  EXPECT_EQ(rd(kIpr0), 0x70C07070u);
}

}  // namespace
