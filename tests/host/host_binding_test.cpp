// The host binding: how register objects reach the models, when interrupts
// are taken at the thread's yield points, and how wrong uses are stopped.
#include <gtest/gtest.h>

#include <vector>

#include "host_run.h"
#include "host_system.h"
#include "host_windows.h"
#include "program_memory.h"
#include "serial.h"
#include "stm32l432_blocks.h"
#include "stm32l4xx_hal.h"
#include "video.h"

namespace {

using vgaterm_host::HostSystem;

TEST(HostWindows, RegisterObjectsSitAtTheirDeviceAddresses) {
  struct Case {
    const char* name;
    const void* reg;
    uint32_t device;
  } cases[] = {
      {"TIM2 CR1, first block of APB1", &TIM2->CR1, sim::blocks::kTim2.addr("CR1")},
      {"USART2 RDR", &USART2->RDR, sim::blocks::kUsart2.addr("RDR")},
      {"SPI1 DR", &SPI1->DR, sim::blocks::kSpi1.addr("DR")},
      {"DMA1 channel 3 CMAR", &DMA1_Channel3->CMAR, sim::blocks::kDma1.addr("CMAR3")},
      {"GPIOH, the last port", &GPIOH->MODER, sim::blocks::kGpioH.addr("MODER")},
      {"SCB SCR on the private bus", &SCB->SCR, sim::blocks::kScb.base + 0x10u},
      {"NVIC ISER0", &NVIC->ISER[0], sim::blocks::kNvic.base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t addr = 0;
    ASSERT_TRUE(vgaterm_host::deviceAddress(c.reg, addr));
    EXPECT_EQ(addr, c.device);
    EXPECT_EQ(vgaterm_host::hostPointer(c.device), c.reg);
  }
  uint32_t local = 0, addr = 0;
  EXPECT_FALSE(vgaterm_host::deviceAddress(&local, addr)) << "the firmware's own memory is no register";
  EXPECT_EQ(vgaterm_host::hostPointer(0x20000000u), nullptr);
}

// The memory a DMA channel may reach through a host pointer: all of the
// firmware's globals, initialised (the reader state) or zeroed (the rings and
// the framebuffer), and none of the device's own memory addresses.
TEST(HostMemory, TheProgramsStaticMemoryHoldsEveryGlobalOfTheFirmware) {
  const vgaterm_host::MemoryRange m = vgaterm_host::programStaticMemory();
  struct Case {
    const char* name;
    const void* p;
    size_t size;
  } globals[] = {
      {"framebuffer", &fb[0][0], sizeof fb},
      {"USB ring", serialBufferUSB, sizeof serialBufferUSB},
      {"CMOS ring", serialBufferCMOS, sizeof serialBufferCMOS},
      {"USB reader state", &serialdmaUSB, sizeof serialdmaUSB},
      {"the tick", const_cast<const uint32_t*>(&uwTick), sizeof uwTick},
  };
  for (const Case& g : globals)
    EXPECT_TRUE(m.contains(reinterpret_cast<uintptr_t>(g.p), g.size)) << g.name;
  EXPECT_FALSE(m.contains(m.end - 1, 2)) << "a run that crosses the end";
  EXPECT_FALSE(m.contains(m.first - 1, 1)) << "the byte before the start";
  for (uint32_t device : {0x08000000u, 0x20000000u, 0x2000BFFFu, 0x10000000u})
    EXPECT_FALSE(m.contains(device, 1)) << std::hex << "device memory 0x" << device;
}

TEST(HostBinding, AnInterruptThatAWriteMakesPendingIsTakenRightAfterIt) {
  HostSystem sys;  // the firmware is not booted: its handlers are called as they are
  std::vector<int> order;
  bool nested = false;
  sys.setAfterHandler([&](int e) {
    order.push_back(e);
    nested = nested || sys.board().irq.activeCount() != 1;
    // Raised inside the SysTick handler: waits for it, then tail-chains.
    if (e == 15) sys.board().irq.pend(14);
  });
  const uint32_t before = uwTick;
  SCB->ICSR = SCB_ICSR_PENDSTSET_Msk;
  EXPECT_EQ(uwTick, before + 1) << "the tick handler ran before the write returned";
  EXPECT_EQ(order, (std::vector<int>{15, 14}));
  EXPECT_FALSE(nested) << "one handler at a time";
  EXPECT_FALSE(sys.board().irq.anyActive());
}

// An event that pends the tick, due in the middle of a read's cost.
struct PendTick {
  sim::InterruptController* irq;
  sim::Event event{&PendTick::fire, this};
  static void fire(void* ctx, sim::Cycles) { static_cast<PendTick*>(ctx)->irq->pend(15); }
};

TEST(HostBinding, AReadSeesEveryEventDueByThenAndTheInterruptsTheyRaise) {
  HostSystem sys;
  PendTick p{&sys.board().irq};
  sys.board().sched.schedule(p.event, sys.now() + 1);
  const uint32_t before = uwTick;
  const uint32_t icsr = SCB->ICSR;
  EXPECT_EQ(uwTick, before + 1) << "the tick was taken before the read";
  EXPECT_EQ(icsr & SCB_ICSR_PENDSTSET_Msk, 0u) << "the read came after the handler: nothing pending";
  EXPECT_GT(sys.now(), 1u);
}

TEST(HostBindingDeathTest, WrongUsesStopWithAMessage) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  uint32_t unclaimed = 0x40006000u;  // between USART2 and PWR: no model
  {
    HostSystem probe;
    ASSERT_EQ(probe.board().bus.find(unclaimed), nullptr);
  }
  EXPECT_DEATH(
      {
        HostSystem sys;
        vgaterm_host_reg_read(vgaterm_host::hostPointer(unclaimed));
      },
      "0x40006000.*no model answers");
  EXPECT_DEATH(
      {
        HostSystem sys;
        uint32_t local = 0;
        vgaterm_host_reg_write(&local, 1);
      },
      "outside the register windows");
  EXPECT_DEATH(
      {
        HostSystem sys;
        NVIC_EnableIRQ(WWDG_IRQn);
        NVIC_SetPendingIRQ(WWDG_IRQn);
      },
      "WWDG_IRQHandler.*defines no handler");
  EXPECT_DEATH(
      {
        HostSystem sys;
        sys.run(hostrun::kMs);
        sys.run(2 * hostrun::kMs);
      },
      "boots once");
}

}  // namespace
