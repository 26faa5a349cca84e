// The system control block's registers: AIRCR's key and priority grouping,
// ICSR's view of the pending and active exceptions, and SHCSR's fault
// enables, which decide whether a fault escalates to HardFault.
#include <gtest/gtest.h>

#include "core_blocks.h"

namespace {

using namespace coreblocks;
using ScbModelTest = CoreBlocks;

TEST_F(ScbModelTest, FaultsEscalateToHardFaultUnlessEnabledInShcsr) {
  // MemManage, BusFault, UsageFault stay disabled after reset.
  EXPECT_EQ(irq.raiseFault(InterruptController::kUsageFault), InterruptController::kHardFault);
  EXPECT_EQ(irq.takeable(), InterruptController::kHardFault);
  irq.enter(InterruptController::kHardFault);
  irq.exit(InterruptController::kHardFault);

  wr(kShcsr, 1u << 18);     // USGFAULTENA
  wr(kShpr1, 0x00200000u);  // UsageFault priority 0x20
  EXPECT_EQ(irq.raiseFault(InterruptController::kUsageFault), InterruptController::kUsageFault);
  EXPECT_EQ(rd(kShcsr), (1u << 18) | (1u << 12));  // enabled, pended
  irq.enter(InterruptController::kUsageFault);
  EXPECT_EQ(rd(kShcsr), (1u << 18) | (1u << 3));  // enabled, active
  // A fault inside a handler of the same priority cannot pre-empt it: HardFault.
  EXPECT_EQ(irq.raiseFault(InterruptController::kUsageFault), InterruptController::kHardFault);
}

TEST_F(ScbModelTest, AircrNeedsItsKeyAndIcsrReportsState) {
  wr(kAircr, 0x00000300u);  // no key: ignored
  EXPECT_EQ(rd(kAircr), 0xFA050000u);
  wr(kAircr, (sim::blocks::scb::kAircrKey << 16) | 0x0300u);
  EXPECT_EQ(rd(kAircr), 0xFA050300u);
  EXPECT_EQ(irq.priorityGrouping(), 3u);

  enableIrq(5);
  pendIrq(5);
  wr(kIcsr, 1u << 28);  // PENDSVSET
  const uint32_t icsr = rd(kIcsr);
  EXPECT_EQ((icsr >> 12) & 0x1FF, 14u);  // VECTPENDING: PendSV 0 before IRQ 5 0 by number
  EXPECT_TRUE(icsr & (1u << 22));        // ISRPENDING
  EXPECT_TRUE(icsr & (1u << 28));
  EXPECT_EQ(icsr & 0x1FF, 0u);  // thread mode
  irq.enter(14);
  EXPECT_EQ(rd(kIcsr) & ((1u << 11) | 0x1FF), (1u << 11) | 14u);  // RETTOBASE, VECTACTIVE
  wr(kIcsr, 1u << 27);                                            // PENDSVCLR
  EXPECT_FALSE(irq.isPending(14));
}

// As for the device lines: a byte write of SHPR3 sets SysTick's priority
// alone; the reserved byte of SHPR2 keeps nothing.
TEST_F(ScbModelTest, AByteWriteSetsOneSystemHandlersPriority) {
  wr(kShpr3, 0x50500050u);
  ASSERT_TRUE(bus.write(kShpr3 + 3, 0x95, 1));
  EXPECT_EQ(irq.priority(InterruptController::kSysTick), 0x90);
  EXPECT_EQ(irq.priority(InterruptController::kPendSv), 0x50);
  EXPECT_EQ(irq.priority(InterruptController::kDebugMonitor), 0x50);
  EXPECT_EQ(rd(kShpr3), 0x90500050u);
  wr(kShpr1 + 4, 0xFFFFFFFFu);  // SHPR2: SVCall only
  EXPECT_EQ(rd(kShpr1 + 4), 0xF0000000u);
  EXPECT_EQ(irq.priority(InterruptController::kSvCall), 0xF0);
}

}  // namespace
