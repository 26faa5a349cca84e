// The state the firmware's start-up leaves on the board, the same whether
// the host simulator booted the firmware's sources or the emulator its
// image: interrupt priorities and their order, SysTick, every pin of the
// package, the DMA channels' priorities, the video timers' interrupts and
// channel-2 outputs. Read through the board's bus at the device addresses;
// the pending order is worked out by pending every line, so the board is not
// run on afterwards.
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

// Every pin of the STM32L432KC's package after start-up, written out from
// the board's wiring and the datasheet's alternate-function table, not read
// from the firmware. Mode: 0 input, 1 output, 2 alternate function, 3 analog;
// speed: 0 low .. 3 very high; pull: 0 none, 1 up, 2 down.
struct PinState {
  const char* name;
  char port;
  int pin;
  unsigned mode, af, openDrain, speed, pull;
};
constexpr unsigned kOut = 1, kAf = 2, kAnalog = 3;
constexpr unsigned kLow = 0, kVeryHigh = 3;
constexpr unsigned kNoPull = 0, kPullUp = 1, kPullDown = 2;
constexpr PinState kBoardPins[] = {
    // The picture: the syncs need no fast edges, the pixels and their clock
    // run at 25.2 MHz and need the fastest output stage.
    {"PA8 HSYNC", 'A', 8, kAf, 1, 0, kLow, kNoPull},
    {"PA0 VSYNC", 'A', 0, kAf, 1, 0, kLow, kNoPull},
    {"PB5 pixels", 'B', 5, kAf, 5, 0, kVeryHigh, kNoPull},
    {"PA5 bit clock", 'A', 5, kAf, 5, 0, kVeryHigh, kNoPull},
    // The serial ports.
    {"PA2 USART2 TX", 'A', 2, kAf, 7, 0, kVeryHigh, kNoPull},
    // The receive pins pulled up: an input with nothing driving it (no
    // cable on the logic-level port, the USB bridge not yet driving) stays
    // an idle line instead of picking up noise.
    {"PA15 USART2 RX", 'A', 15, kAf, 3, 0, kVeryHigh, kPullUp},
    {"PA9 USART1 TX", 'A', 9, kAf, 7, 0, kVeryHigh, kNoPull},
    {"PA10 USART1 RX", 'A', 10, kAf, 7, 0, kVeryHigh, kPullUp},
    // The debug port as reset leaves it: SWDIO pulled up and fast, SWCLK
    // pulled down.
    {"PA13 SWDIO", 'A', 13, kAf, 0, 0, kVeryHigh, kPullUp},
    {"PA14 SWCLK", 'A', 14, kAf, 0, 0, kLow, kPullDown},
    // PB3 a low push-pull output; every other pin analog without pull (PB4
    // loses the pull-up that reset gives it as NJTRST).
    {"PB3", 'B', 3, kOut, 0, 0, kLow, kNoPull},
    {"PA1", 'A', 1, kAnalog, 0, 0, kLow, kNoPull},
    {"PA3", 'A', 3, kAnalog, 0, 0, kLow, kNoPull},
    {"PA4", 'A', 4, kAnalog, 0, 0, kLow, kNoPull},
    {"PA6", 'A', 6, kAnalog, 0, 0, kLow, kNoPull},
    {"PA7", 'A', 7, kAnalog, 0, 0, kLow, kNoPull},
    {"PA11", 'A', 11, kAnalog, 0, 0, kLow, kNoPull},
    {"PA12", 'A', 12, kAnalog, 0, 0, kLow, kNoPull},
    {"PB0", 'B', 0, kAnalog, 0, 0, kLow, kNoPull},
    {"PB1", 'B', 1, kAnalog, 0, 0, kLow, kNoPull},
    {"PB4", 'B', 4, kAnalog, 0, 0, kLow, kNoPull},
    {"PB6", 'B', 6, kAnalog, 0, 0, kLow, kNoPull},
    {"PB7", 'B', 7, kAnalog, 0, 0, kLow, kNoPull},
    {"PC14", 'C', 14, kAnalog, 0, 0, kLow, kNoPull},
    {"PC15", 'C', 15, kAnalog, 0, 0, kLow, kNoPull},
    {"PH3", 'H', 3, kAnalog, 0, 0, kLow, kNoPull},
};
static_assert(sizeof kBoardPins / sizeof kBoardPins[0] == 26, "the package's 26 port pins");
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
  EXPECT_EQ(irq.priorityGrouping(), NVIC_PRIORITYGROUP_0);
  const struct {
    IRQn_Type irqn;
    int priority;
  } lines[] = {{TIM1_CC_IRQn, 0x00},
               {DMA1_Channel3_IRQn, 0x10},
               {TIM2_IRQn, 0x10},
               {DMA1_Channel5_IRQn, 0x20},
               {DMA1_Channel6_IRQn, 0x20}};
  // The receive lines are held from the blanking's first line event until
  // the window closes, and enabled from then to the next line event: both
  // the one way or both the other, whenever the board is looked at.
  int enabledLines = 0;
  for (int n = 0; n < InterruptController::kDeviceIrqs; ++n) enabledLines += irq.isEnabled(16 + n);
  const bool receiveHeld = !irq.isEnabled(16 + DMA1_Channel5_IRQn);
  EXPECT_EQ(irq.isEnabled(16 + DMA1_Channel6_IRQn), !receiveHeld) << "the two receive lines are held together";
  EXPECT_EQ(enabledLines, receiveHeld ? 3 : 5) << "only the video and receive lines are enabled";
  for (const auto& l : lines) {
    const bool receive = l.irqn == DMA1_Channel5_IRQn || l.irqn == DMA1_Channel6_IRQn;
    EXPECT_TRUE(receive || irq.isEnabled(16 + l.irqn)) << l.irqn;
    EXPECT_EQ(irq.priority(16 + l.irqn), l.priority) << l.irqn;
  }
  // As when the window closes.
  for (const IRQn_Type line : {DMA1_Channel5_IRQn, DMA1_Channel6_IRQn})
    board.nvic.write(sim::blocks::kNvic.offsetOf("ISER[0]") + 4 * (line / 32), 1u << (line % 32), 4);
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

  // Every pin of the package as start-up leaves it (table above): what
  // the monitor, the host and a debugger see on each pin.
  for (const PinState& p : kBoardPins) {
    SCOPED_TRACE(p.name);
    const GPIO_TypeDef* port = p.port == 'A' ? GPIOA : p.port == 'B' ? GPIOB : p.port == 'C' ? GPIOC : GPIOH;
    const unsigned n = static_cast<unsigned>(p.pin);
    EXPECT_EQ((reg(&port->MODER) >> (2 * n)) & 3u, p.mode) << "mode";
    EXPECT_EQ((reg(&port->AFR[n / 8]) >> (4 * (n % 8))) & 0xFu, p.af) << "alternate function";
    EXPECT_EQ((reg(&port->OTYPER) >> n) & 1u, p.openDrain) << "output type";
    EXPECT_EQ((reg(&port->OSPEEDR) >> (2 * n)) & 3u, p.speed) << "speed";
    EXPECT_EQ((reg(&port->PUPDR) >> (2 * n)) & 3u, p.pull) << "pull";
  }
  // PB3 drives low.
  EXPECT_EQ(reg(&GPIOB->ODR) & (1u << 3), 0u);

  // The DMA channels: the pixels' channel 3 at the highest priority, so that
  // a received byte never holds up a row; the receive channels at the lowest.
  EXPECT_EQ((reg(&DMA1_Channel3->CCR) & DMA_CCR_PL_Msk) >> DMA_CCR_PL_Pos, 3u) << "channel 3 very high";
  EXPECT_EQ((reg(&DMA1_Channel5->CCR) & DMA_CCR_PL_Msk) >> DMA_CCR_PL_Pos, 0u) << "channel 5 low";
  EXPECT_EQ((reg(&DMA1_Channel6->CCR) & DMA_CCR_PL_Msk) >> DMA_CCR_PL_Pos, 0u) << "channel 6 low";

  // The video timers interrupt on their channel-2 compare alone, and
  // channel 2 (the line event at count 84, the frame event at line 35)
  // drives no pin.
  EXPECT_EQ(reg(&TIM1->DIER), TIM_DIER_CC2IE);
  EXPECT_EQ(reg(&TIM2->DIER), TIM_DIER_CC2IE);
  EXPECT_EQ(reg(&TIM1->CCER) & (TIM_CCER_CC2E | TIM_CCER_CC2NE), 0u);
  EXPECT_EQ(reg(&TIM2->CCER) & TIM_CCER_CC2E, 0u);
  EXPECT_EQ(reg(&TIM1->CCR2), 84u);
  EXPECT_EQ(reg(&TIM2->CCR2), 35u);

  // Both receivers without overrun detection: a byte the DMA missed can
  // never stop reception.
  EXPECT_NE(reg(&USART1->CR3) & USART_CR3_OVRDIS, 0u) << "USART1 OVRDIS";
  EXPECT_NE(reg(&USART2->CR3) & USART_CR3_OVRDIS, 0u) << "USART2 OVRDIS";
  // The watchdog runs, 250 ms from a refresh to the reset at the LSI's
  // 32 kHz (LSI / 32, reload 249), and stands while a debugger halts the core.
  EXPECT_TRUE(board.iwdg.running());
  EXPECT_EQ(board.iwdg.timeoutCycles(), sim::kCyclesPerSecond / 4);
  EXPECT_NE(reg(&DBGMCU->APB1FZR1) & DBGMCU_APB1FZR1_DBG_IWDG_STOP, 0u) << "IWDG frozen while halted";
}

}  // namespace bootcheck
