// The exception model and the NVIC/SCB register views, driven through the
// registers as the firmware and its platform layer program them.
#include <gtest/gtest.h>

#include <vector>

#include "bus.h"
#include "clock_tree.h"
#include "interrupt_controller.h"
#include "nvic_model.h"
#include "scb_model.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"
#include "systick_model.h"

namespace {

using sim::InterruptController;

constexpr uint32_t kIser0 = 0xE000E100, kIcer0 = 0xE000E180, kIspr0 = 0xE000E200, kIcpr0 = 0xE000E280,
                   kIabr0 = 0xE000E300, kIpr0 = 0xE000E400, kStir = 0xE000EF00;
constexpr uint32_t kCpuid = 0xE000ED00, kIcsr = 0xE000ED04, kAircr = 0xE000ED0C, kShpr1 = 0xE000ED18,
                   kShpr3 = 0xE000ED20, kShcsr = 0xE000ED24, kCpacr = 0xE000ED88;
constexpr uint32_t kSysTickCtrl = 0xE000E010;

// Device IRQ numbers of the firmware's enabled lines.
constexpr int kDma1Ch3 = sim::blocks::kDma1.irq("DMA1_Channel3"), kDma1Ch5 = sim::blocks::kDma1.irq("DMA1_Channel5"),
              kDma1Ch6 = sim::blocks::kDma1.irq("DMA1_Channel6"), kTim1Cc = sim::blocks::kTim1.irq("TIM1_CC"),
              kTim2 = sim::blocks::kTim2.irq("TIM2");

class FixedClocks : public sim::ClockTree {
 public:
  uint32_t sysclkHz() const override { return 50'400'000; }
  uint32_t hclkHz() const override { return 50'400'000; }
  uint32_t pclk1Hz() const override { return 25'200'000; }
  uint32_t pclk2Hz() const override { return 50'400'000; }
  uint32_t timerApb1Hz() const override { return 50'400'000; }
  uint32_t timerApb2Hz() const override { return 50'400'000; }
  uint32_t usart1KernelHz() const override { return 50'400'000; }
  uint32_t usart2KernelHz() const override { return 25'200'000; }
};

// The system control space as the board wires it: SysTick, NVIC and SCB
// share address pages, so the bus is part of what is tested.
class CoreBlocks : public ::testing::Test {
 protected:
  CoreBlocks() {
    bus.attach(nvic);
    bus.attach(scb);
    bus.attach(systick);
  }
  uint32_t rd(uint32_t addr) {
    uint32_t v = 0;
    EXPECT_TRUE(bus.read(addr, 4, v)) << std::hex << addr;
    return v;
  }
  void wr(uint32_t addr, uint32_t v) { EXPECT_TRUE(bus.write(addr, v, 4)) << std::hex << addr; }

  void setPriorityGrouping(uint32_t prigroup) { wr(kAircr, 0x05FA0000u | (prigroup << 8)); }
  // As the platform does it: read the IPR word, change the IRQ's byte lane, write it back.
  void setIrqPriority(int irqn, uint8_t field) {
    const uint32_t addr = kIpr0 + 4 * (irqn / 4);
    const unsigned shift = 8 * (irqn % 4);
    wr(addr, (rd(addr) & ~(0xFFu << shift)) | (uint32_t(field) << shift));
  }
  void setSysTickPriority(uint8_t field) { wr(kShpr3, (rd(kShpr3) & 0x00FFFFFFu) | (uint32_t(field) << 24)); }
  void enableIrq(int irqn) { wr(kIser0 + 4 * (irqn / 32), 1u << (irqn % 32)); }
  void pendIrq(int irqn) { wr(kIspr0 + 4 * (irqn / 32), 1u << (irqn % 32)); }

  // Runs handlers the way the processor does with no pre-emption possible:
  // take, check that nothing else is takeable while it runs, return.
  std::vector<int> drain() {
    std::vector<int> order;
    for (int e = irq.takeable(); e != InterruptController::kNone; e = irq.takeable()) {
      irq.enter(e);
      EXPECT_EQ(irq.takeable(), InterruptController::kNone) << "pre-empted handler of exception " << e;
      irq.exit(e);
      order.push_back(e);
    }
    return order;
  }

  sim::Scheduler sched;
  FixedClocks clocks;
  InterruptController irq;
  sim::NvicModel nvic{irq};
  sim::ScbModel scb{irq};
  sim::SysTickModel systick{sched, irq, clocks};
  sim::Bus bus;
};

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

TEST(InterruptController, PreemptionNeedsAStrictlyHigherGroupPriority) {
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
    InterruptController ic;
    ic.aircr = 0xFA050000u | (c.prigroup << 8);
    ic.ipr[1] = c.active;
    ic.ipr[2] = c.pending;
    ic.enabled[1] = ic.enabled[2] = true;
    ic.pend(17);
    ASSERT_EQ(ic.takeable(), 17);
    ic.enter(17);
    ic.pend(18);
    EXPECT_EQ(ic.takeable(), c.preempts ? 18 : InterruptController::kNone)
        << "PRIGROUP " << c.prigroup << " active 0x" << std::hex << int(c.active) << " pending 0x" << int(c.pending);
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

TEST_F(CoreBlocks, FaultsEscalateToHardFaultUnlessEnabledInShcsr) {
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

TEST_F(CoreBlocks, NvicBitsMapToTheirLines) {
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

TEST_F(CoreBlocks, AircrNeedsItsKeyAndIcsrReportsState) {
  wr(kAircr, 0x00000300u);  // no key: ignored
  EXPECT_EQ(rd(kAircr), 0xFA050000u);
  wr(kAircr, 0x05FA0300u);
  EXPECT_EQ(rd(kAircr), 0xFA050300u);
  EXPECT_EQ(irq.priGroup(), 3u);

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

}  // namespace
