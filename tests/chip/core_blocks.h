// The system control space as the board wires it (SysTick, NVIC and SCB on
// one bus, sharing address pages) around the exception model, driven
// through the registers as the firmware and its platform layer program them.
// The exception model's tests and the NVIC's and SCB's share it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "bus.h"
#include "interrupt_controller.h"
#include "model_fakes.h"
#include "nvic_model.h"
#include "scb_model.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"
#include "systick_model.h"

namespace coreblocks {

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

  void setPriorityGrouping(uint32_t prigroup) {
    wr(kAircr, (sim::blocks::scb::kAircrKey << 16) | (prigroup << 8));
  }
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
  fakes::FixedClocks clocks;
  InterruptController irq;
  sim::NvicModel nvic{irq};
  sim::ScbModel scb{irq};
  sim::SysTickModel systick{sched, irq, clocks};
  sim::Bus bus;
};

}  // namespace coreblocks
