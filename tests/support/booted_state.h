// The state the firmware's start-up leaves on the board, the same whether
// the host simulator booted the firmware's sources or the emulator its
// image: interrupt priorities and their order, SysTick, the pins it must and
// must not touch, the video timers' interrupts and channel-2 outputs. Read
// through the board's bus at the device addresses; the pending order is
// worked out by pending every line, so the board is not run on afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board.h"
#include "stm32l4xx_hal.h"

namespace bootcheck {

// A register's device address from its place in the host build's windows.
inline uint32_t deviceAddr(const void* reg) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(reg);
  if (a >= VGATERM_PPB_BASE && a < VGATERM_PPB_BASE + 0x100000u)
    return static_cast<uint32_t>(a - VGATERM_PPB_BASE + 0xE0000000u);
  return static_cast<uint32_t>(a - VGATERM_PERIPH_BASE + 0x40000000u);
}

inline void expectBootedState(sim::Board& board) {
  using sim::InterruptController;
  auto reg = [&board](const void* r) {
    uint32_t v = 0;
    EXPECT_TRUE(board.bus.read(deviceAddr(r), 4, v)) << std::hex << deviceAddr(r);
    return v;
  };
  InterruptController& irq = board.irq;

  // Grouping 0: no handler pre-empts another. The line event first, then the
  // row complete and the frame event, then the receive channels; SysTick
  // (a system exception) at 0 ahead of all of them.
  EXPECT_EQ(irq.priGroup(), NVIC_PRIORITYGROUP_0);
  const struct {
    IRQn_Type irqn;
    int priority;
  } lines[] = {{TIM1_CC_IRQn, 0x00},
               {DMA1_Channel3_IRQn, 0x10},
               {TIM2_IRQn, 0x10},
               {DMA1_Channel5_IRQn, 0x20},
               {DMA1_Channel6_IRQn, 0x20}};
  int enabledLines = 0;
  for (int n = 0; n < InterruptController::kDeviceIrqs; ++n) enabledLines += irq.enabled[n];
  EXPECT_EQ(enabledLines, 5) << "only the video and receive lines are enabled";
  for (const auto& l : lines) {
    EXPECT_TRUE(irq.enabled[l.irqn]) << l.irqn;
    EXPECT_EQ(irq.priority(16 + l.irqn), l.priority) << l.irqn;
  }
  EXPECT_EQ(irq.priority(InterruptController::kSysTick), 0x00);
  // The order they are taken in when all are pending, pended in reverse.
  while (irq.takeable() != InterruptController::kNone) {
    const int e = irq.takeable();
    irq.enter(e);
    irq.exit(e);
  }
  for (int i = 4; i >= 0; --i) irq.pend(16 + lines[i].irqn);
  irq.pend(InterruptController::kSysTick);
  std::vector<int> order;
  for (int e; (e = irq.takeable()) != InterruptController::kNone;) {
    order.push_back(e);
    irq.enter(e);
    // A pending one never pre-empts the running handler.
    EXPECT_EQ(irq.takeable(), InterruptController::kNone);
    irq.exit(e);
  }
  EXPECT_EQ(order, (std::vector<int>{15, 16 + TIM1_CC_IRQn, 16 + DMA1_Channel3_IRQn, 16 + TIM2_IRQn,
                                     16 + DMA1_Channel5_IRQn, 16 + DMA1_Channel6_IRQn}));

  // SysTick: 1 ms at 50.4 MHz from the processor clock, with its interrupt.
  EXPECT_EQ(reg(&SysTick->LOAD), 50399u);
  EXPECT_EQ(reg(&SysTick->CTRL) & 7u, 7u);

  // PB3 a low push-pull output; PA13/PA14 still the debug port as at reset
  // (alternate function 0, SWDIO pulled up, SWCLK pulled down, SWDIO fast).
  EXPECT_EQ((reg(&GPIOB->MODER) >> 6) & 3u, 1u);
  EXPECT_EQ(reg(&GPIOB->OTYPER) & (1u << 3), 0u);
  EXPECT_EQ(reg(&GPIOB->ODR) & (1u << 3), 0u);
  EXPECT_EQ((reg(&GPIOA->MODER) >> 26) & 0xFu, 0xAu);
  EXPECT_EQ((reg(&GPIOA->PUPDR) >> 26) & 0xFu, 0x9u);
  EXPECT_EQ((reg(&GPIOA->OSPEEDR) >> 26) & 0xFu, 0x3u);
  EXPECT_EQ((reg(&GPIOA->AFR[1]) >> 20) & 0xFFu, 0u);

  // The video timers interrupt on their channel-2 compare alone, and
  // channel 2 (the line event at count 84, the frame event at line 35)
  // drives no pin.
  EXPECT_EQ(reg(&TIM1->DIER), TIM_DIER_CC2IE);
  EXPECT_EQ(reg(&TIM2->DIER), TIM_DIER_CC2IE);
  EXPECT_EQ(reg(&TIM1->CCER) & (TIM_CCER_CC2E | TIM_CCER_CC2NE), 0u);
  EXPECT_EQ(reg(&TIM2->CCER) & TIM_CCER_CC2E, 0u);
  EXPECT_EQ(reg(&TIM1->CCR2), 84u);
  EXPECT_EQ(reg(&TIM2->CCR2), 35u);
}

}  // namespace bootcheck
