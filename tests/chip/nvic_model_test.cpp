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
    EXPECT_TRUE(irq.enabled[irqn]);
    EXPECT_EQ(rd(kIcer0 + word), bit);
    wr(kIcer0 + word, bit);
    EXPECT_FALSE(irq.enabled[irqn]);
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

}  // namespace
