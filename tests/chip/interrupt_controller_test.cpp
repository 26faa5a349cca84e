// The exception model: priorities, grouping, pre-emption and the order in
// which pending exceptions are taken, driven through the registers of the
// system control space as the firmware and its platform layer program them.
#include <gtest/gtest.h>

#include <vector>

#include "core_blocks.h"

namespace {

using namespace coreblocks;

TEST_F(CoreBlocks, SystemControlSpaceRoutesEachAddressToItsBlock) {
  struct Case {
    uint32_t addr;
    const sim::Peripheral* block;
  };
  const Case cases[] = {
      {kSysTickCtrl, &systick}, {0xE000E01C, &systick}, {kIser0, &nvic}, {kIpr0 + 0x50, &nvic},
      {kStir, &nvic},           {kCpuid, &scb},         {kCpacr, &scb},  {0xE000E000, nullptr},
      {0xE000E020, nullptr},    {0xE000EF04, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(bus.find(c.addr), c.block) << std::hex << c.addr;
  EXPECT_EQ(rd(kCpuid), 0x410FC241u);
}

// The firmware's start-up: grouping 4 and SysTick at 0x10, then grouping 0,
// SysTick re-encoded to 0x00 and the device lines at their priorities.
TEST_F(CoreBlocks, FirmwarePriorityTableSetsThePendingOrderAndNeverPreempts) {
  setPriorityGrouping(3);
  setSysTickPriority(0x10);
  setPriorityGrouping(7);
  setSysTickPriority(0x00);
  const struct {
    int irqn;
    uint8_t field;
  } table[] = {{kTim1Cc, 0x00}, {kDma1Ch3, 0x10}, {kTim2, 0x10}, {kDma1Ch5, 0x20}, {kDma1Ch6, 0x20}};
  for (const auto& t : table) {
    setIrqPriority(t.irqn, t.field);
    enableIrq(t.irqn);
  }
  EXPECT_EQ(rd(kAircr), 0xFA050700u);
  EXPECT_EQ(rd(kIpr0 + 4 * (kTim1Cc / 4)) >> 24, 0x00u);
  EXPECT_EQ((rd(kIpr0 + 4 * (kDma1Ch3 / 4)) >> 8) & 0xFF, 0x10u);

  // Pended in the reverse of the expected order, so that pending order cannot explain the result.
  for (int irqn : {kDma1Ch6, kDma1Ch5, kTim2, kDma1Ch3, kTim1Cc}) pendIrq(irqn);
  wr(kIcsr, 1u << 26);  // PENDSTSET
  EXPECT_EQ(drain(), (std::vector<int>{15, 16 + kTim1Cc, 16 + kDma1Ch3, 16 + kTim2, 16 + kDma1Ch5, 16 + kDma1Ch6}));

  // An exception that becomes pending while a handler runs waits for its end.
  pendIrq(kDma1Ch6);
  const int first = irq.takeable();
  irq.enter(first);
  wr(kIcsr, 1u << 26);
  pendIrq(kTim1Cc);
  EXPECT_EQ(irq.takeable(), InterruptController::kNone);
  irq.exit(first);
  EXPECT_EQ(drain(), (std::vector<int>{15, 16 + kTim1Cc}));
}

TEST_F(CoreBlocks, PreemptionNeedsAStrictlyHigherGroupPriority) {
  struct Case {
    uint32_t prigroup;
    uint8_t active, pending;
    bool preempts;
  };
  const Case cases[] = {
      {7, 0x00, 0x00, false}, {7, 0xF0, 0x00, false},                          // grouping 0: one group
      {3, 0x10, 0x00, true},  {3, 0x10, 0x10, false}, {3, 0x00, 0x10, false},  // grouping 4: 4 group bits
      {4, 0x20, 0x10, true},  {4, 0x30, 0x20, false},                          // 3 group bits: [7:5]
      {5, 0x40, 0x30, true},  {5, 0x70, 0x40, false},                          // 2 group bits: [7:6]
      {6, 0x80, 0x70, true},  {6, 0xF0, 0x80, false},                          // 1 group bit
      {0, 0x20, 0x10, true},  {2, 0x20, 0x10, true},                           // PRIGROUP 0..2 behave as 3 with 4 bits
  };
  for (const Case& c : cases) {
    setPriorityGrouping(c.prigroup);
    setIrqPriority(1, c.active);
    setIrqPriority(2, c.pending);
    enableIrq(1);
    enableIrq(2);
    pendIrq(1);
    ASSERT_EQ(irq.takeable(), 17);
    irq.enter(17);
    pendIrq(2);
    EXPECT_EQ(irq.takeable(), c.preempts ? 18 : InterruptController::kNone)
        << "PRIGROUP " << c.prigroup << " active 0x" << std::hex << int(c.active) << " pending 0x" << int(c.pending);
    irq.exit(17);
    wr(kIcpr0, (1u << 1) | (1u << 2));  // the next case starts with nothing pending
  }
}

TEST_F(CoreBlocks, EqualPrioritiesGoByExceptionNumberAndDisabledLinesWait) {
  for (int irqn : {40, 3, 20}) {
    setIrqPriority(irqn, 0x30);
    pendIrq(irqn);
  }
  EXPECT_EQ(irq.takeable(), InterruptController::kNone);  // pending but not enabled
  EXPECT_EQ(rd(kIspr0) & (1u << 3), 1u << 3);
  for (int irqn : {40, 20, 3}) enableIrq(irqn);
  EXPECT_EQ(drain(), (std::vector<int>{16 + 3, 16 + 20, 16 + 40}));
}

TEST_F(CoreBlocks, LevelLineRepends) {
  const int e = 16 + kTim1Cc;
  enableIrq(kTim1Cc);
  irq.setLevel(kTim1Cc, true);
  ASSERT_EQ(irq.takeable(), e);
  irq.enter(e);
  EXPECT_FALSE(irq.isPending(e));
  EXPECT_EQ(rd(kIabr0), 1u << kTim1Cc);
  irq.exit(e);  // the handler did not clear the flag: the line is still high
  EXPECT_TRUE(irq.isPending(e));

  // Clearing the pending bit while the line is high does not stand.
  wr(kIcpr0, 1u << kTim1Cc);
  EXPECT_TRUE(irq.isPending(e));

  irq.enter(e);
  irq.setLevel(kTim1Cc, false);  // the handler clears the flag
  irq.exit(e);
  EXPECT_FALSE(irq.isPending(e));
  EXPECT_EQ(irq.takeable(), InterruptController::kNone);

  // A pulse latches: the bit stays pending after the line drops, until taken or cleared.
  irq.setLevel(kTim1Cc, true);
  irq.setLevel(kTim1Cc, false);
  EXPECT_TRUE(irq.isPending(e));
  wr(kIcpr0, 1u << kTim1Cc);
  EXPECT_FALSE(irq.isPending(e));

  // A rising edge while the handler runs pends it again for after the return.
  irq.setLevel(kTim1Cc, true);
  irq.enter(e);
  irq.setLevel(kTim1Cc, false);
  irq.setLevel(kTim1Cc, true);
  EXPECT_TRUE(irq.isPending(e));
  EXPECT_EQ(irq.takeable(), InterruptController::kNone);
}

TEST_F(CoreBlocks, NmiAndHardFaultPreemptEverything) {
  setPriorityGrouping(7);
  enableIrq(kTim1Cc);
  pendIrq(kTim1Cc);
  irq.enter(irq.takeable());
  irq.pend(InterruptController::kHardFault);
  ASSERT_EQ(irq.takeable(), InterruptController::kHardFault);
  irq.enter(InterruptController::kHardFault);
  wr(kIcsr, 1u << 31);  // NMIPENDSET
  ASSERT_EQ(irq.takeable(), InterruptController::kNmi);
  irq.enter(InterruptController::kNmi);
  EXPECT_EQ(rd(kIcsr) & 0x1FF, uint32_t(InterruptController::kNmi));  // VECTACTIVE
  irq.pend(InterruptController::kHardFault);
  EXPECT_EQ(irq.takeable(), InterruptController::kNone);  // nothing pre-empts NMI
  irq.exit(InterruptController::kNmi);
  EXPECT_EQ(rd(kIcsr) & 0x1FF, uint32_t(InterruptController::kHardFault));
}

}  // namespace
