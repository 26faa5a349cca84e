// The platform layer against the peripheral models: what the program relies
// on from each operation, read back from the models' own state (or from the
// order of the register writes where the order is the point).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host_system.h"
#include "main.h"
#include "serial_source.h"
#include "stm32l432_blocks.h"
#include "stm32l4xx_hal.h"
#include "video.h"

namespace {

constexpr sim::Cycles kMs = 50400;  // time-base cycles per millisecond

// Device address of a peripheral register (the register windows of the host
// build are laid out like the device's address map).
uint32_t deviceAddr(const void* reg) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reg) - VGATERM_PERIPH_BASE + 0x40000000u);
}

// One simulated board, its register windows bound to the models; the
// firmware is not booted, the test calls the platform layer as thread code.
// The board's main PLL, from MSI: M 5 N 21 P 7 Q 2 R 2.
RCC_PLLInitTypeDef boardPll() {
  RCC_PLLInitTypeDef pll = {};
  pll.PLLState = RCC_PLL_ON;
  pll.PLLSource = RCC_PLLSOURCE_MSI;
  pll.PLLM = 5;
  pll.PLLN = 21;
  pll.PLLP = RCC_PLLP_DIV7;
  pll.PLLQ = RCC_PLLQ_DIV2;
  pll.PLLR = RCC_PLLR_DIV2;
  return pll;
}

class Hal : public ::testing::Test {
 protected:
  // The platform's globals as after reset, also when several tests share a
  // process (the models are new with every board).
  Hal() {
    SystemCoreClock = 4000000u;
    uwTick = 0;
    uwTickPrio = 16;
  }

  vgaterm_host::HostSystem sys;
  sim::Board& board = sys.board();

  struct Write {
    uint32_t addr;
    uint32_t value;
  };
  std::vector<Write> writes;

  void recordWrites() {
    sys.setAccessHook([this](uint32_t addr, uint64_t value, bool write) {
      if (write) writes.push_back({addr, static_cast<uint32_t>(value)});
    });
  }
  // Index of the first recorded write to `addr` whose value satisfies `pred`, or -1.
  template <typename Pred>
  int firstWrite(uint32_t addr, Pred pred) const {
    for (size_t i = 0; i < writes.size(); ++i)
      if (writes[i].addr == addr && pred(writes[i].value)) return static_cast<int>(i);
    return -1;
  }

  int systickPriority() const { return board.irq.priority(sim::InterruptController::kSysTick); }
};

// ---------------------------------------------------------------------------
// Interrupt priorities

struct PriorityCase {
  uint32_t group;
  IRQn_Type irq;
  uint32_t preempt, sub;
  uint8_t field;  // the 8-bit priority field the interrupt controller holds
};

TEST_F(Hal, SetPriorityEncodesUnderTheGroupingInForce) {
  const PriorityCase cases[] = {
      {NVIC_PRIORITYGROUP_4, SysTick_IRQn, 1, 0, 0x10},  // HAL_Init's tick
      {NVIC_PRIORITYGROUP_0, SysTick_IRQn, 1, 0, 0x00},  // the same call after the switch to grouping 0
      {NVIC_PRIORITYGROUP_0, TIM1_CC_IRQn, 0, 0, 0x00},
      {NVIC_PRIORITYGROUP_0, DMA1_Channel3_IRQn, 0, 1, 0x10},
      {NVIC_PRIORITYGROUP_0, TIM2_IRQn, 0, 1, 0x10},
      {NVIC_PRIORITYGROUP_0, DMA1_Channel5_IRQn, 0, 2, 0x20},
      {NVIC_PRIORITYGROUP_0, DMA1_Channel6_IRQn, 0, 2, 0x20},
      {NVIC_PRIORITYGROUP_4, TIM2_IRQn, 3, 2, 0x30},  // no sub-priority bits: 2 is dropped
      {NVIC_PRIORITYGROUP_2, TIM2_IRQn, 1, 1, 0x50},  // two bits each
      {NVIC_PRIORITYGROUP_2, TIM2_IRQn, 5, 6, 0x60},  // each part keeps only its own bits
      {NVIC_PRIORITYGROUP_1, DMA1_Channel3_IRQn, 1, 7, 0xF0},
  };
  for (const PriorityCase& c : cases) {
    HAL_NVIC_SetPriorityGrouping(c.group);
    HAL_NVIC_SetPriority(c.irq, c.preempt, c.sub);
    EXPECT_EQ(board.irq.priority(16 + c.irq), c.field) << "group " << c.group << " irq " << c.irq << " (" << c.preempt << ", " << c.sub << ")";
    EXPECT_EQ(board.irq.priorityGrouping(), c.group);
  }
}

TEST_F(Hal, SetPriorityChangesOnlyItsOwnByteOfTheRegister) {
  HAL_NVIC_SetPriorityGrouping(NVIC_PRIORITYGROUP_0);
  // IRQ 12..15 share one 32-bit priority register.
  HAL_NVIC_SetPriority(DMA1_Channel2_IRQn, 0, 3);
  HAL_NVIC_SetPriority(DMA1_Channel3_IRQn, 0, 1);
  HAL_NVIC_SetPriority(DMA1_Channel5_IRQn, 0, 2);
  EXPECT_EQ(board.irq.priority(16 + DMA1_Channel2_IRQn), 0x30);
  EXPECT_EQ(board.irq.priority(16 + DMA1_Channel3_IRQn), 0x10);
  EXPECT_EQ(board.irq.priority(16 + DMA1_Channel4_IRQn), 0x00);
  EXPECT_EQ(board.irq.priority(16 + DMA1_Channel5_IRQn), 0x20);
  HAL_NVIC_EnableIRQ(DMA1_Channel6_IRQn);
  HAL_NVIC_EnableIRQ(DMA1_Channel3_IRQn);
  EXPECT_TRUE(board.irq.isEnabled(16 + DMA1_Channel3_IRQn));
  EXPECT_TRUE(board.irq.isEnabled(16 + DMA1_Channel6_IRQn));
  EXPECT_FALSE(board.irq.isEnabled(16 + DMA1_Channel5_IRQn));
}

// ---------------------------------------------------------------------------
// Tick and clocks

TEST_F(Hal, InitStartsTheTickAtTheResetClockThenTheClockSetUpReprogramsIt) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  // 4 MHz MSI: 4000 processor clocks per ms. The program's HAL_MspInit has
  // switched to grouping 0 since, which leaves the field alone.
  EXPECT_EQ(SysTick->LOAD, 3999u);
  EXPECT_EQ(SysTick->CTRL & 7u, 7u);  // processor clock, interrupt, enabled
  EXPECT_EQ(systickPriority(), 0x10);
  EXPECT_EQ(uwTickPrio, 1u);
  EXPECT_EQ(board.irq.priorityGrouping(), NVIC_PRIORITYGROUP_0);

  SystemClock_Config();
  EXPECT_EQ(SystemCoreClock, 50400000u);
  EXPECT_EQ(SysTick->LOAD, 50399u);
  EXPECT_EQ(systickPriority(), 0x00);
  EXPECT_EQ(uwTickPrio, 1u);
}

TEST_F(Hal, MsiRangeChangeReprogramsTheTickFor24MHz) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  RCC_OscInitTypeDef osc = {};
  osc.OscillatorType = RCC_OSCILLATORTYPE_MSI;
  osc.MSIState = RCC_MSI_ON;
  osc.MSIClockRange = RCC_MSIRANGE_9;
  ASSERT_EQ(HAL_RCC_OscConfig(&osc), HAL_OK);
  EXPECT_EQ(board.rcc.msiHz(), 24000000u);
  EXPECT_EQ(SystemCoreClock, 24000000u);
  EXPECT_EQ(HAL_RCC_GetSysClockFreq(), 24000000u);
  EXPECT_EQ(SysTick->LOAD, 23999u);
  EXPECT_GE(FLASH->ACR & FLASH_ACR_LATENCY, 1u);  // 24 MHz needs one wait state in range 1
}

// The program's clock set-up: MSI range 9, PLL M 5 N 21 P 7 Q 2 R 2,
// SYSCLK = PLLCLK, APB1 / 2, three wait states, USART kernel clocks PCLKx.
TEST_F(Hal, ClockConfigurationReachesTheBoardsOperatingPoint) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  SystemClock_Config();

  // Our arithmetic and the model's agree with the frequencies of the design.
  EXPECT_EQ(HAL_RCC_GetSysClockFreq(), 50400000u);
  EXPECT_EQ(HAL_RCC_GetHCLKFreq(), 50400000u);
  EXPECT_EQ(HAL_RCC_GetPCLK1Freq(), 25200000u);
  EXPECT_EQ(HAL_RCC_GetPCLK2Freq(), 50400000u);
  EXPECT_EQ(HAL_RCCEx_GetPeriphCLKFreq(RCC_PERIPHCLK_USART1), 50400000u);
  EXPECT_EQ(HAL_RCCEx_GetPeriphCLKFreq(RCC_PERIPHCLK_USART2), 25200000u);
  EXPECT_EQ(board.rcc.systemClockSource(), 3u);
  EXPECT_EQ(board.rcc.sysclkHz(), 50400000u);
  EXPECT_EQ(board.rcc.pclk1Hz(), 25200000u);
  EXPECT_EQ(board.rcc.pclk2Hz(), 50400000u);
  EXPECT_EQ(board.rcc.timerApb1Hz(), 50400000u);
  EXPECT_EQ(board.rcc.timerApb2Hz(), 50400000u);
  EXPECT_EQ(board.rcc.usart1KernelHz(), 50400000u);
  EXPECT_EQ(board.rcc.usart2KernelHz(), 25200000u);
  EXPECT_EQ(FLASH->ACR & FLASH_ACR_LATENCY, 3u);

  const uint32_t pll = RCC->PLLCFGR;
  EXPECT_EQ(pll & RCC_PLLCFGR_PLLSRC, RCC_PLLSOURCE_MSI);
  EXPECT_EQ((pll & RCC_PLLCFGR_PLLM) >> RCC_PLLCFGR_PLLM_Pos, 4u);  // M - 1
  EXPECT_EQ((pll & RCC_PLLCFGR_PLLN) >> RCC_PLLCFGR_PLLN_Pos, 21u);
  EXPECT_EQ(pll & (RCC_PLLCFGR_PLLP | RCC_PLLCFGR_PLLPDIV), 0u);  // P = 7
  EXPECT_EQ(pll & (RCC_PLLCFGR_PLLQ | RCC_PLLCFGR_PLLR), 0u);     // Q = R = 2
  EXPECT_EQ(pll & (RCC_PLLCFGR_PLLREN | RCC_PLLCFGR_PLLQEN | RCC_PLLCFGR_PLLPEN), RCC_PLLCFGR_PLLREN);

  // Each bus divider lands in its own field: the board's set-up leaves both
  // APB dividers of a different value, so swap them.
  RCC_ClkInitTypeDef swapped = {};
  swapped.ClockType = RCC_CLOCKTYPE_PCLK1 | RCC_CLOCKTYPE_PCLK2;
  swapped.APB1CLKDivider = RCC_HCLK_DIV1;
  swapped.APB2CLKDivider = RCC_HCLK_DIV2;
  ASSERT_EQ(HAL_RCC_ClockConfig(&swapped, FLASH_LATENCY_3), HAL_OK);
  EXPECT_EQ(board.rcc.pclk1Hz(), 50400000u);
  EXPECT_EQ(board.rcc.pclk2Hz(), 25200000u);
  EXPECT_EQ(HAL_RCC_GetPCLK1Freq(), 50400000u);
  EXPECT_EQ(HAL_RCC_GetPCLK2Freq(), 25200000u);
}

TEST_F(Hal, FlashWaitStatesRiseBeforeTheClockDoes) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  recordWrites();
  SystemClock_Config();
  const uint32_t acr = deviceAddr(&FLASH->ACR), cr = deviceAddr(&RCC->CR), cfgr = deviceAddr(&RCC->CFGR);
  const int latency1 = firstWrite(acr, [](uint32_t v) { return (v & FLASH_ACR_LATENCY) >= 1u; });
  const int msi24 = firstWrite(cr, [](uint32_t v) { return (v & RCC_CR_MSIRANGE) == RCC_MSIRANGE_9; });
  const int latency3 = firstWrite(acr, [](uint32_t v) { return (v & FLASH_ACR_LATENCY) == 3u; });
  const int toPll = firstWrite(cfgr, [](uint32_t v) { return (v & RCC_CFGR_SW) == RCC_CFGR_SW; });
  ASSERT_GE(latency1, 0);
  ASSERT_GE(msi24, 0);
  ASSERT_GE(latency3, 0);
  ASSERT_GE(toPll, 0);
  EXPECT_LT(latency1, msi24);
  EXPECT_LT(latency3, toPll);
  EXPECT_NE(writes[msi24].value & RCC_CR_MSIRGSEL, 0u) << "the range of CR must be the one in use";
}

// What would stop or change the running system clock is refused, and the
// clock stays as it was.
TEST_F(Hal, ClockOperationsRefuseToPullTheSystemClockAway) {
  ASSERT_EQ(HAL_Init(), HAL_OK);

  RCC_OscInitTypeDef msiOff = {};
  msiOff.OscillatorType = RCC_OSCILLATORTYPE_MSI;
  msiOff.MSIState = RCC_MSI_OFF;
  EXPECT_EQ(HAL_RCC_OscConfig(&msiOff), HAL_ERROR);
  EXPECT_TRUE(board.rcc.msiReady());

  RCC_OscInitTypeDef hse = {};
  hse.OscillatorType = RCC_OSCILLATORTYPE_HSE;  // not fitted on this board, not handled here
  EXPECT_EQ(HAL_RCC_OscConfig(&hse), HAL_ERROR);

  RCC_ClkInitTypeDef toHse = {};
  toHse.ClockType = RCC_CLOCKTYPE_SYSCLK;
  toHse.SYSCLKSource = RCC_SYSCLKSOURCE_HSE;
  EXPECT_EQ(HAL_RCC_ClockConfig(&toHse, FLASH_LATENCY_0), HAL_ERROR);
  EXPECT_EQ(board.rcc.systemClockSource(), 0u);
  EXPECT_EQ(SystemCoreClock, 4000000u);

  SystemClock_Config();
  // The running PLL can be confirmed but not reprogrammed or stopped.
  RCC_OscInitTypeDef pll = {};
  pll.PLL = boardPll();
  EXPECT_EQ(HAL_RCC_OscConfig(&pll), HAL_OK);
  pll.PLL.PLLN = 40;
  EXPECT_EQ(HAL_RCC_OscConfig(&pll), HAL_ERROR);
  pll.PLL.PLLState = RCC_PLL_OFF;
  EXPECT_EQ(HAL_RCC_OscConfig(&pll), HAL_ERROR);
  EXPECT_TRUE(board.rcc.pllReady());
  EXPECT_EQ(board.rcc.sysclkHz(), 50400000u);
}

TEST_F(Hal, VoltageScalingToTheRangeInUseWritesNothing) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  recordWrites();
  EXPECT_EQ(HAL_PWREx_ControlVoltageScaling(PWR_REGULATOR_VOLTAGE_SCALE1), HAL_OK);
  EXPECT_EQ(firstWrite(deviceAddr(&PWR->CR1), [](uint32_t) { return true; }), -1);

  // From range 2 back to range 1 the call waits until the regulator is ready.
  ASSERT_EQ(HAL_PWREx_ControlVoltageScaling(PWR_REGULATOR_VOLTAGE_SCALE2), HAL_OK);
  EXPECT_EQ(HAL_PWREx_GetVoltageRange(), PWR_REGULATOR_VOLTAGE_SCALE2);
  ASSERT_EQ(HAL_PWREx_ControlVoltageScaling(PWR_REGULATOR_VOLTAGE_SCALE1), HAL_OK);
  EXPECT_EQ(HAL_PWREx_GetVoltageRange(), PWR_REGULATOR_VOLTAGE_SCALE1);
  EXPECT_EQ(PWR->SR2 & PWR_SR2_VOSF, 0u);
}

// HAL_Delay(d) ends at the (d + 1)th tick after the call: more than d ms and
// at most d + 1 ms later, whatever the phase of the tick at the call and
// across the wrap of the counter.
TEST_F(Hal, DelayWaitsOneTickMoreThanAsked) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  SystemClock_Config();
  struct Case {
    uint32_t delay;
    uint32_t tickAtCall;  // forced into uwTick just before the call
    sim::Cycles phase;    // time spent before the call, shifting it against the tick
  };
  const Case cases[] = {
      {10, 100, 0},      {10, 200, kMs / 2}, {10, 300, kMs - 100},
      {1, 400, kMs / 3}, {0, 500, kMs / 4},  {10, 0xFFFFFFFAu, kMs / 5},  // wraps to 5 during the delay
  };
  for (const Case& c : cases) {
    // Align to a tick, then move to the case's phase.
    const uint32_t t = HAL_GetTick();
    while (HAL_GetTick() == t) {
    }
    sys.busy(c.phase);
    uwTick = c.tickAtCall;
    const sim::Cycles start = sys.now();
    HAL_Delay(c.delay);
    const sim::Cycles elapsed = sys.now() - start;
    EXPECT_EQ(uwTick - c.tickAtCall, c.delay + 1) << "delay " << c.delay << " phase " << c.phase;
    EXPECT_GT(elapsed, c.delay * kMs) << "delay " << c.delay << " phase " << c.phase;
    EXPECT_LE(elapsed, (c.delay + 1) * kMs + 200) << "delay " << c.delay << " phase " << c.phase;
  }
}

TEST_F(Hal, SleepEntryClearsSleepDeepAndReturnsAfterTheNextInterrupt) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  SCB->SCR |= SCB_SCR_SLEEPDEEP_Msk;
  const uint32_t before = uwTick;
  HAL_PWR_EnterSLEEPMode(PWR_MAINREGULATOR_ON, PWR_SLEEPENTRY_WFI);
  EXPECT_EQ(uwTick, before + 1);  // woken by the tick, back in thread code
  EXPECT_FALSE(board.scb.sleepDeep());
  EXPECT_EQ(PWR->CR1 & PWR_CR1_LPR, 0u);

  HAL_PWR_EnableSleepOnExit();
  EXPECT_TRUE(board.scb.sleepOnExit());
  HAL_PWR_DisableSleepOnExit();
  EXPECT_FALSE(board.scb.sleepOnExit());
  EXPECT_FALSE(board.scb.sleepDeep());
}

// ---------------------------------------------------------------------------
// GPIO

TEST_F(Hal, GpioInitSetsEachPinOfTheMaskAndNoOther) {
  __HAL_RCC_GPIOA_CLK_ENABLE();
  __HAL_RCC_GPIOB_CLK_ENABLE();
  const uint32_t moderA = GPIOA->MODER, pupdrA = GPIOA->PUPDR, afrA0 = GPIOA->AFR[0];

  GPIO_InitTypeDef g = {};
  g.Pin = GPIO_PIN_15;  // reset state: debug pin, alternate function 0 with pull-up
  g.Mode = GPIO_MODE_AF_PP;
  g.Pull = GPIO_NOPULL;
  g.Speed = GPIO_SPEED_FREQ_VERY_HIGH;
  g.Alternate = GPIO_AF3_USART2;
  HAL_GPIO_Init(GPIOA, &g);
  g.Pin = GPIO_PIN_9 | GPIO_PIN_10;
  g.Alternate = GPIO_AF7_USART1;
  HAL_GPIO_Init(GPIOA, &g);

  const uint32_t moder = GPIOA->MODER, ospeedr = GPIOA->OSPEEDR, pupdr = GPIOA->PUPDR;
  for (uint32_t pin : {9u, 10u, 15u}) {
    EXPECT_EQ((moder >> (2 * pin)) & 3u, 2u) << "PA" << pin;
    EXPECT_EQ((ospeedr >> (2 * pin)) & 3u, 3u) << "PA" << pin;
    EXPECT_EQ((pupdr >> (2 * pin)) & 3u, 0u) << "PA" << pin;
  }
  EXPECT_EQ((GPIOA->AFR[1] >> 28) & 0xFu, 3u);
  EXPECT_EQ((GPIOA->AFR[1] >> 4) & 0xFu, 7u);
  EXPECT_EQ((GPIOA->AFR[1] >> 8) & 0xFu, 7u);
  EXPECT_EQ(GPIOA->OTYPER & 0x8600u, 0u);
  // Every other pin, PA13/PA14 (the debug port) included, as it was.
  const uint32_t touched = (3u << 18) | (3u << 20) | (3u << 30);
  EXPECT_EQ(moder & ~touched, moderA & ~touched);
  EXPECT_EQ(pupdr & ~touched, pupdrA & ~touched);
  EXPECT_EQ(GPIOA->AFR[0], afrA0);

  g = {};
  g.Pin = GPIO_PIN_0 | GPIO_PIN_1 | GPIO_PIN_4 | GPIO_PIN_6 | GPIO_PIN_7;
  g.Mode = GPIO_MODE_ANALOG;
  HAL_GPIO_Init(GPIOB, &g);
  g.Pin = GPIO_PIN_3;
  g.Mode = GPIO_MODE_OUTPUT_PP;
  HAL_GPIO_Init(GPIOB, &g);
  for (uint32_t pin : {0u, 1u, 4u, 6u, 7u}) EXPECT_EQ((GPIOB->MODER >> (2 * pin)) & 3u, 3u) << "PB" << pin;
  EXPECT_EQ((GPIOB->MODER >> 6) & 3u, 1u);
  EXPECT_EQ((GPIOB->PUPDR >> 8) & 3u, 0u);  // PB4's reset pull-up is gone
}

TEST_F(Hal, GpioAlternateFunctionIsSelectedBeforeThePinIsHandedOver) {
  __HAL_RCC_GPIOA_CLK_ENABLE();
  recordWrites();
  GPIO_InitTypeDef g = {};
  g.Pin = GPIO_PIN_8;
  g.Mode = GPIO_MODE_AF_PP;
  g.Alternate = GPIO_AF1_TIM1;
  HAL_GPIO_Init(GPIOA, &g);
  const int afr = firstWrite(deviceAddr(&GPIOA->AFR[1]), [](uint32_t v) { return (v & 0xFu) == 1u; });
  const int moder = firstWrite(deviceAddr(&GPIOA->MODER), [](uint32_t v) { return ((v >> 16) & 3u) == 2u; });
  ASSERT_GE(afr, 0);
  ASSERT_GE(moder, 0);
  EXPECT_LT(afr, moder);
}

TEST_F(Hal, WritePinDrivesOnlyTheGivenPins) {
  __HAL_RCC_GPIOB_CLK_ENABLE();
  HAL_GPIO_WritePin(GPIOB, GPIO_PIN_3 | GPIO_PIN_5, GPIO_PIN_SET);
  EXPECT_EQ(GPIOB->ODR & 0xFFFFu, 0x0028u);
  HAL_GPIO_WritePin(GPIOB, GPIO_PIN_3, GPIO_PIN_RESET);
  EXPECT_EQ(GPIOB->ODR & 0xFFFFu, 0x0020u);
}

// ---------------------------------------------------------------------------
// DMA

TEST_F(Hal, DmaInitLocatesTheChannelAndSelectsItsRequest) {
  __HAL_RCC_DMA1_CLK_ENABLE();
  struct Case {
    DMA_Channel_TypeDef* channel;
    uint32_t index;  // bit position of the channel's flags and of its CSELR field
    uint32_t request;
  };
  const Case cases[] = {{DMA1_Channel1, 0, 4},
                        {DMA1_Channel3, 8, DMA_REQUEST_1},
                        {DMA1_Channel5, 16, DMA_REQUEST_2},
                        {DMA1_Channel6, 20, DMA_REQUEST_2},
                        {DMA1_Channel7, 24, 7}};
  uint32_t cselr = 0;
  for (const Case& c : cases) {
    DMA_HandleTypeDef h = {};
    h.Instance = c.channel;
    h.Init.Request = c.request;
    h.Init.Direction = DMA_PERIPH_TO_MEMORY;
    h.Init.MemInc = DMA_MINC_ENABLE;
    h.Init.Mode = DMA_CIRCULAR;
    h.Init.Priority = DMA_PRIORITY_LOW;
    ASSERT_EQ(HAL_DMA_Init(&h), HAL_OK);
    cselr |= c.request << c.index;
    EXPECT_EQ(h.ChannelIndex, c.index);
    EXPECT_EQ(h.DmaBaseAddress, DMA1);
    EXPECT_EQ(h.State, HAL_DMA_STATE_READY);
    EXPECT_EQ(DMA1_CSELR->CSELR, cselr) << "channel index " << c.index;
    EXPECT_EQ(c.channel->CCR, DMA_CCR_MINC | DMA_CCR_CIRC);
  }

  // The video channel: memory to peripheral, very high priority, normal mode.
  DMA_HandleTypeDef v = {};
  v.Instance = DMA1_Channel3;
  v.Init.Request = DMA_REQUEST_1;
  v.Init.Direction = DMA_MEMORY_TO_PERIPH;
  v.Init.MemInc = DMA_MINC_ENABLE;
  v.Init.Priority = DMA_PRIORITY_VERY_HIGH;
  ASSERT_EQ(HAL_DMA_Init(&v), HAL_OK);
  EXPECT_EQ(DMA1_Channel3->CCR, DMA_CCR_DIR | DMA_CCR_MINC | DMA_CCR_PL);
  EXPECT_EQ(DMA1_CSELR->CSELR, cselr);

  DMA_HandleTypeDef bad = {};
  bad.Instance = reinterpret_cast<DMA_Channel_TypeDef*>(reinterpret_cast<uintptr_t>(DMA1_Channel3) + 4);
  EXPECT_EQ(HAL_DMA_Init(&bad), HAL_ERROR);
  EXPECT_EQ(HAL_DMA_Init(nullptr), HAL_ERROR);
}

struct DmaCalls {
  int complete = 0, half = 0, error = 0;
};
DmaCalls g_dmaCalls;
void onComplete(DMA_HandleTypeDef*) { ++g_dmaCalls.complete; }
void onHalf(DMA_HandleTypeDef*) { ++g_dmaCalls.half; }
void onError(DMA_HandleTypeDef*) { ++g_dmaCalls.error; }

// A normal-mode transfer (memory to memory, which the channel runs at once):
// the handler reports one source per call, half transfer first, and after
// the completion the channel's interrupts are off.
TEST_F(Hal, DmaHandlerReportsHalfThenCompleteAndSilencesANormalChannel) {
  __HAL_RCC_DMA1_CLK_ENABLE();
  static uint8_t src[16], dst[16];
  for (int i = 0; i < 16; ++i) src[i] = static_cast<uint8_t>(0xA0 + i);

  DMA_HandleTypeDef h = {};
  h.Instance = DMA1_Channel2;
  h.Init.Direction = DMA_MEMORY_TO_MEMORY;
  h.Init.PeriphInc = DMA_PINC_ENABLE;
  h.Init.MemInc = DMA_MINC_ENABLE;
  h.Init.Mode = DMA_NORMAL;
  ASSERT_EQ(HAL_DMA_Init(&h), HAL_OK);
  h.XferCpltCallback = onComplete;
  h.XferHalfCpltCallback = onHalf;
  h.XferErrorCallback = onError;
  DMA1_Channel2->CNDTR = 16;
  DMA1_Channel2->CPAR = reinterpret_cast<uintptr_t>(src);
  DMA1_Channel2->CMAR = reinterpret_cast<uintptr_t>(dst);
  DMA1_Channel2->CCR |= DMA_CCR_TCIE | DMA_CCR_HTIE | DMA_CCR_TEIE;
  DMA1_Channel2->CCR |= DMA_CCR_EN;
  ASSERT_EQ(std::memcmp(src, dst, 16), 0);
  ASSERT_NE(DMA1->ISR & DMA_ISR_TCIF2, 0u);
  ASSERT_NE(DMA1->ISR & DMA_ISR_HTIF2, 0u);

  HAL_DMA_IRQHandler(&h);
  EXPECT_EQ(g_dmaCalls.half, 1);
  EXPECT_EQ(g_dmaCalls.complete, 0);
  EXPECT_EQ(DMA1->ISR & DMA_ISR_HTIF2, 0u);
  EXPECT_EQ(DMA1_Channel2->CCR & DMA_CCR_HTIE, 0u);

  HAL_DMA_IRQHandler(&h);
  EXPECT_EQ(g_dmaCalls.complete, 1);
  EXPECT_EQ(DMA1->ISR & DMA_ISR_TCIF2, 0u);
  EXPECT_EQ(DMA1_Channel2->CCR & (DMA_CCR_TCIE | DMA_CCR_TEIE), 0u);
  EXPECT_EQ(h.State, HAL_DMA_STATE_READY);

  HAL_DMA_IRQHandler(&h);  // nothing left to report
  EXPECT_EQ(g_dmaCalls.half, 1);
  EXPECT_EQ(g_dmaCalls.complete, 1);
  EXPECT_EQ(g_dmaCalls.error, 0);
}

// ---------------------------------------------------------------------------
// SPI

// The program's pixel shifter set-up, MX_SPI1_Init.
TEST_F(Hal, SpiInitProgramsTheShifterAndLeavesItDisabled) {
  __HAL_RCC_SPI1_CLK_ENABLE();
  SPI1->CR1 |= SPI_CR1_SPE;  // even a running SPI ends disabled
  MX_SPI1_Init();
  EXPECT_EQ(SPI1->CR1, SPI_CR1_MSTR | SPI_CR1_SSI | SPI_CR1_SSM | SPI_CR1_CPHA);
  EXPECT_EQ(SPI1->CR2, SPI_CR2_FRXTH | (7u << SPI_CR2_DS_Pos));
  EXPECT_EQ(hspi1.State, HAL_SPI_STATE_READY);
}

// ---------------------------------------------------------------------------
// Timers

TIM_HandleTypeDef baseHandle(TIM_TypeDef* tim, uint32_t prescaler, uint32_t period) {
  TIM_HandleTypeDef h = {};
  h.Instance = tim;
  h.State = HAL_TIM_STATE_READY;  // the low-level hook is the program's business
  h.Init.Prescaler = prescaler;
  h.Init.CounterMode = TIM_COUNTERMODE_UP;
  h.Init.Period = period;
  h.Init.ClockDivision = TIM_CLOCKDIVISION_DIV1;
  h.Init.AutoReloadPreload = TIM_AUTORELOAD_PRELOAD_DISABLE;
  return h;
}

TIM_OC_InitTypeDef outputCompare(uint32_t mode, uint32_t pulse) {
  TIM_OC_InitTypeDef oc = {};
  oc.OCMode = mode;
  oc.Pulse = pulse;
  oc.OCPolarity = TIM_OCPOLARITY_HIGH;
  oc.OCFastMode = TIM_OCFAST_DISABLE;
  return oc;
}

// The program's line timer set-up, MX_TIM1_Init.
TEST_F(Hal, LineTimerSetUpLeavesItConfiguredButStopped) {
  MX_TIM1_Init();

  EXPECT_EQ(TIM1->ARR, 799u);
  EXPECT_EQ(TIM1->PSC, 1u);
  EXPECT_EQ(TIM1->CNT, 0u);
  EXPECT_EQ(TIM1->CR1 & TIM_CR1_CEN, 0u);
  EXPECT_EQ(TIM1->CCMR1 & 0xFFFFu, TIM_OCMODE_PWM2 | TIM_CCMR1_OC1PE);  // channel 2 frozen, no preload
  EXPECT_EQ(TIM1->CCR1, 96u);
  EXPECT_EQ(TIM1->CCR2, 84u);
  EXPECT_EQ(TIM1->CCER, 0u);  // no output enabled yet
  EXPECT_EQ(TIM1->CR2 & (TIM_CR2_MMS | TIM_CR2_MMS2), TIM_TRGO_UPDATE);
  EXPECT_EQ(TIM1->SMCR, TIM_SMCR_MSM);
  EXPECT_EQ(TIM1->BDTR, TIM_BDTR_BKP | TIM_BDTR_BK2P);
  EXPECT_EQ(TIM1->DIER, 0u);
  EXPECT_EQ(TIM1->SR & TIM_SR_UIF, 0u) << "the forced update must not leave a pending update flag";

  ASSERT_EQ(HAL_TIM_OC_Start(&htim1, TIM_CHANNEL_1), HAL_OK);
  EXPECT_EQ(TIM1->CCER, TIM_CCER_CC1E);
  EXPECT_NE(TIM1->BDTR & TIM_BDTR_MOE, 0u);
  EXPECT_NE(TIM1->CR1 & TIM_CR1_CEN, 0u);
}

TEST_F(Hal, OutputStartRunsTheCounterUnlessATriggerIsToStartIt) {
  __HAL_RCC_TIM2_CLK_ENABLE();
  struct Case {
    uint32_t slaveMode;
    bool counting;
  };
  const Case cases[] = {{TIM_SLAVEMODE_EXTERNAL1, true}, {TIM_SLAVEMODE_DISABLE, true}, {TIM_SLAVEMODE_TRIGGER, false}};
  for (const Case& c : cases) {
    TIM2->CR1 = 0;
    TIM2->CCER = 0;
    TIM_HandleTypeDef h = baseHandle(TIM2, 0, 524);
    ASSERT_EQ(HAL_TIM_Base_Init(&h), HAL_OK);
    TIM_SlaveConfigTypeDef slave = {};
    slave.SlaveMode = c.slaveMode;
    slave.InputTrigger = TIM_TS_ITR0;
    ASSERT_EQ(HAL_TIM_SlaveConfigSynchro(&h, &slave), HAL_OK);
    EXPECT_EQ(TIM2->SMCR & (TIM_SMCR_SMS | TIM_SMCR_TS), c.slaveMode);
    TIM_OC_InitTypeDef oc = outputCompare(TIM_OCMODE_PWM2, 2);
    ASSERT_EQ(HAL_TIM_PWM_ConfigChannel(&h, &oc, TIM_CHANNEL_1), HAL_OK);
    ASSERT_EQ(HAL_TIM_OC_Start(&h, TIM_CHANNEL_1), HAL_OK);
    EXPECT_EQ(TIM2->CCER & TIM_CCER_CC1E, TIM_CCER_CC1E);
    EXPECT_EQ((TIM2->CR1 & TIM_CR1_CEN) != 0, c.counting) << "slave mode " << c.slaveMode;
  }
}

// The reduced dispatch: channel 2 compare, update and trigger, in this order,
// each only with flag and enable both set; nothing else is looked at.
struct Call {
  std::string name;
  TIM_HandleTypeDef* htim;
  HAL_TIM_ActiveChannel channel;
};
std::vector<Call> g_timCalls;

}  // namespace

extern "C" {
// The program keeps the platform's empty defaults of these; the test's own
// definitions record the calls. (HAL_TIM_OC_DelayElapsedCallback is the
// program's: with a handle of neither video timer it does nothing.)
void HAL_TIM_PWM_PulseFinishedCallback(TIM_HandleTypeDef* htim) {
  g_timCalls.push_back({"pulse", htim, htim->Channel});
}
void HAL_TIM_IC_CaptureCallback(TIM_HandleTypeDef* htim) { g_timCalls.push_back({"capture", htim, htim->Channel}); }
void HAL_TIM_PeriodElapsedCallback(TIM_HandleTypeDef* htim) { g_timCalls.push_back({"update", htim, htim->Channel}); }
void HAL_TIM_TriggerCallback(TIM_HandleTypeDef* htim) { g_timCalls.push_back({"trigger", htim, htim->Channel}); }
// Counts laps of a circular reception.
int g_rxComplete = 0;
void HAL_UART_RxCpltCallback(UART_HandleTypeDef*) { ++g_rxComplete; }
}

namespace {

TEST_F(Hal, TimerDispatchExaminesOnlyChannel2UpdateAndTrigger) {
  __HAL_RCC_TIM1_CLK_ENABLE();
  struct Case {
    const char* what;
    uint32_t egr;   // events generated by software: their flags
    uint32_t dier;  // interrupt enables
    bool ch2Input;
    std::vector<std::string> calls;
    uint32_t flagsLeft;  // of CC1IF, CC2IF, UIF, TIF
  };
  const Case cases[] = {
      {"compare 2", TIM_EGR_CC2G, TIM_DIER_CC2IE, false, {"pulse"}, 0},
      {"compare 2 not enabled", TIM_EGR_CC2G, 0, false, {}, TIM_SR_CC2IF},
      {"capture 2", TIM_EGR_CC2G, TIM_DIER_CC2IE, true, {"capture"}, 0},
      {"update", TIM_EGR_UG, TIM_DIER_UIE, false, {"update"}, 0},
      {"trigger", TIM_EGR_TG, TIM_DIER_TIE, false, {"trigger"}, 0},
      {"all three",
       TIM_EGR_CC2G | TIM_EGR_UG | TIM_EGR_TG,
       TIM_DIER_CC2IE | TIM_DIER_UIE | TIM_DIER_TIE,
       false,
       {"pulse", "update", "trigger"},
       0},
      {"update flag, only compare 2 enabled", TIM_EGR_UG, TIM_DIER_CC2IE, false, {}, TIM_SR_UIF},
      {"channel 1 is not examined", TIM_EGR_CC1G, TIM_DIER_CC1IE, false, {}, TIM_SR_CC1IF},
  };
  const uint32_t watched = TIM_SR_CC1IF | TIM_SR_CC2IF | TIM_SR_UIF | TIM_SR_TIF;
  for (const Case& c : cases) {
    TIM1->DIER = 0;
    TIM1->SR = 0;
    TIM1->CCMR1 = c.ch2Input ? TIM_CCMR1_CC2S_0 : 0u;
    TIM1->EGR = c.egr;
    ASSERT_EQ(TIM1->SR & watched, c.egr & (TIM_EGR_CC1G | TIM_EGR_CC2G | TIM_EGR_UG | TIM_EGR_TG)) << c.what;
    TIM1->DIER = c.dier;

    TIM_HandleTypeDef h = {};
    h.Instance = TIM1;
    g_timCalls.clear();
    HAL_TIM_IRQHandler(&h);

    std::vector<std::string> names;
    for (const Call& call : g_timCalls) {
      names.push_back(call.name);
      EXPECT_EQ(call.htim, &h) << c.what;
      const bool channel2 = call.name == "pulse" || call.name == "capture";
      EXPECT_EQ(call.channel, channel2 ? HAL_TIM_ACTIVE_CHANNEL_2 : HAL_TIM_ACTIVE_CHANNEL_CLEARED) << c.what;
    }
    EXPECT_EQ(names, c.calls) << c.what;
    EXPECT_EQ(TIM1->SR & watched, c.flagsLeft) << c.what;
    EXPECT_EQ(h.Channel, HAL_TIM_ACTIVE_CHANNEL_CLEARED) << c.what;
  }
}

// The program's timer callback: only the two video timers' handles count,
// and a line event while the window is closed (the vertical blanking, and
// every line before the first frame event) leaves the shifter alone: it
// only holds the two receive channels' interrupt lines, so that none of
// their handlers can still be running when the frame event comes.
TEST_F(Hal, VideoCallbackTouchesNoRegisterForAnotherTimerOrWithTheWindowClosed) {
  MX_DMA_Init();
  MX_SPI1_Init();
  vidInit();  // the window closed, as after reset
  std::vector<uint32_t> touched;
  sys.setAccessHook([&](uint32_t addr, uint64_t, bool) { touched.push_back(addr); });
  TIM_HandleTypeDef other = {};
  other.Instance = TIM2;  // the handle, not the instance, tells the timers apart
  HAL_TIM_OC_DelayElapsedCallback(&other);
  EXPECT_TRUE(touched.empty()) << touched.size() << " accesses, the first at 0x" << std::hex
                               << (touched.empty() ? 0u : touched[0]);
  ASSERT_TRUE(board.irq.isEnabled(16 + DMA1_Channel5_IRQn) && board.irq.isEnabled(16 + DMA1_Channel6_IRQn));
  HAL_TIM_OC_DelayElapsedCallback(&htim1);
  const uint32_t icer0 = sim::blocks::kNvic.base + 0x080u;  // ICER0: write 1 to disable a line
  for (uint32_t a : touched) EXPECT_EQ(a, icer0) << "accessed 0x" << std::hex << a;
  EXPECT_FALSE(board.irq.isEnabled(16 + DMA1_Channel5_IRQn) || board.irq.isEnabled(16 + DMA1_Channel6_IRQn));
  EXPECT_TRUE(board.irq.isEnabled(16 + DMA1_Channel3_IRQn)) << "the row complete's line is left alone";
  EXPECT_FALSE(board.scb.sleepOnExit());
}

// The low-level hooks act for the program's own instances only.
TEST_F(Hal, LowLevelHooksLeaveOtherInstancesAlone) {
  recordWrites();
  // Register blocks outside the windows: any access to them stops the test.
  SPI_TypeDef otherSpi;
  TIM_TypeDef otherTim;
  SPI_HandleTypeDef spi = {};
  spi.Instance = &otherSpi;
  TIM_HandleTypeDef tim = {};
  tim.Instance = &otherTim;
  HAL_SPI_MspInit(&spi);
  HAL_TIM_Base_MspInit(&tim);
  HAL_TIM_MspPostInit(&tim);
  EXPECT_TRUE(writes.empty()) << writes.size() << " writes, the first at 0x" << std::hex
                              << (writes.empty() ? 0u : writes[0].addr);
  EXPECT_EQ(spi.hdmatx, nullptr);
  EXPECT_EQ(board.irq.isEnabled(16 + TIM1_CC_IRQn) || board.irq.isEnabled(16 + TIM2_IRQn), false);
}

// ---------------------------------------------------------------------------
// UART

TEST(UartDivisor, IsTheKernelClockOverTheBaudRateRounded) {
  struct Case {
    uint32_t kernelHz, baud, overSampling, brr;
  };
  const Case cases[] = {
      {50400000, 115200, UART_OVERSAMPLING_16, 438},   // USART1 on PCLK2 (437.5 rounds up)
      {25200000, 115200, UART_OVERSAMPLING_16, 219},   // USART2 on PCLK1 (218.75)
      {4000000, 9600, UART_OVERSAMPLING_16, 417},      // 416.67
      {50400000, 115200, UART_OVERSAMPLING_8, 0x365},  // 875: mantissa 0x36x, fraction 0xB >> 1
      {4000000, 921600, UART_OVERSAMPLING_16, 0},      // divisor 4: below the minimum of 16
      {80000000, 1200, UART_OVERSAMPLING_16, 0},       // 66667: above 16 bits
      {25200000, 0, UART_OVERSAMPLING_16, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UART_BrrValue(c.kernelHz, c.baud, c.overSampling), c.brr) << c.kernelHz << " Hz, " << c.baud << " baud";
}

UART_HandleTypeDef uartHandle(USART_TypeDef* usart) {
  UART_HandleTypeDef h = {};
  h.Instance = usart;
  h.Init.BaudRate = 115200;
  h.Init.WordLength = UART_WORDLENGTH_8B;
  h.Init.StopBits = UART_STOPBITS_1;
  h.Init.Parity = UART_PARITY_NONE;
  h.Init.Mode = UART_MODE_TX_RX;
  h.Init.HwFlowCtl = UART_HWCONTROL_NONE;
  h.Init.OverSampling = UART_OVERSAMPLING_16;
  h.Init.OneBitSampling = UART_ONE_BIT_SAMPLE_DISABLE;
  h.AdvancedInit.AdvFeatureInit = UART_ADVFEATURE_NO_INIT;
  return h;
}

TEST_F(Hal, UartInitAtTheFinalClocksGivesBothPortsTheirDivisors) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  SystemClock_Config();
  __HAL_RCC_DMA1_CLK_ENABLE();
  struct Case {
    USART_TypeDef* usart;
    uint32_t brr;
  };
  for (const Case& c : {Case{USART1, 438}, Case{USART2, 219}}) {
    // Modes a port may have been left in: the set-up leaves plain asynchronous mode.
    __HAL_RCC_USART1_CLK_ENABLE();
    __HAL_RCC_USART2_CLK_ENABLE();
    c.usart->CR2 = USART_CR2_LINEN | USART_CR2_CLKEN;
    c.usart->CR3 = USART_CR3_SCEN | USART_CR3_HDSEL | USART_CR3_IREN;
    UART_HandleTypeDef h = uartHandle(c.usart);
    ASSERT_EQ(HAL_UART_Init(&h), HAL_OK);  // the program's low-level hook clocks the port
    EXPECT_EQ(c.usart->BRR, c.brr);
    EXPECT_EQ(c.usart->CR1, USART_CR1_UE | USART_CR1_TE | USART_CR1_RE);
    EXPECT_EQ(c.usart->CR2 & (USART_CR2_STOP | USART_CR2_LINEN | USART_CR2_CLKEN), 0u);
    EXPECT_EQ(c.usart->CR3, 0u);
    EXPECT_EQ(h.gState, HAL_UART_STATE_READY);
    EXPECT_EQ(h.RxState, HAL_UART_STATE_READY);
  }
}

// Circular reception: only transfer complete is enabled on the channel, the
// USART requests DMA for every byte, the ring wraps without a gap and each
// lap raises one interrupt that clears its flag and leaves the channel running.
TEST_F(Hal, CircularReceptionRaisesOneInterruptPerLapAndKeepsRunning) {
  ASSERT_EQ(HAL_Init(), HAL_OK);
  SystemClock_Config();
  __HAL_RCC_DMA1_CLK_ENABLE();
  HAL_NVIC_SetPriority(DMA1_Channel6_IRQn, 0, 2);
  HAL_NVIC_EnableIRQ(DMA1_Channel6_IRQn);

  UART_HandleTypeDef& h = huart2;  // the program's channel handler serves hdma_usart2_rx
  h = uartHandle(USART2);
  ASSERT_EQ(HAL_UART_Init(&h), HAL_OK);
  ASSERT_EQ(h.hdmarx, &hdma_usart2_rx);
  static uint8_t ring[256];
  ASSERT_EQ(HAL_UART_Receive_DMA(&h, ring, sizeof ring), HAL_OK);
  EXPECT_EQ(HAL_UART_Receive_DMA(&h, ring, sizeof ring), HAL_BUSY);

  const uint32_t ccr = DMA1_Channel6->CCR;
  EXPECT_EQ(ccr & (DMA_CCR_EN | DMA_CCR_TCIE | DMA_CCR_HTIE | DMA_CCR_TEIE), DMA_CCR_EN | DMA_CCR_TCIE);
  EXPECT_NE(ccr & DMA_CCR_CIRC, 0u);
  EXPECT_EQ(DMA1_Channel6->CNDTR, 256u);
  EXPECT_EQ(DMA1_Channel6->CMAR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ring)));
  EXPECT_EQ(DMA1_Channel6->CPAR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&USART2->RDR)));
  EXPECT_EQ(USART2->CR3 & (USART_CR3_EIE | USART_CR3_DMAR), USART_CR3_EIE | USART_CR3_DMAR);
  EXPECT_NE(USART2->CR1 & USART_CR1_PEIE, 0u);
  EXPECT_EQ(h.RxState, HAL_UART_STATE_BUSY_RX);

  // Two full laps and 44 bytes of a third.
  std::vector<uint8_t> bytes(2 * 256 + 44);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  sim::SerialSource line(board.sched, board.usart2, bytes, sys.now());
  for (int lap = 1; lap <= 2; ++lap) {
    while (line.bytesSent() < 256u * lap) HAL_GetTick();
    sys.busy(kMs / 50);  // the lap's last transfer and its interrupt, well before the next frame ends
    EXPECT_EQ(g_rxComplete, lap);
    EXPECT_EQ(DMA1_Channel6->CNDTR, 256u) << "lap " << lap;
    EXPECT_EQ(DMA1->ISR & DMA_ISR_TCIF6, 0u) << "lap " << lap;
    EXPECT_EQ(DMA1_Channel6->CCR & (DMA_CCR_EN | DMA_CCR_TCIE), DMA_CCR_EN | DMA_CCR_TCIE) << "lap " << lap;
  }

  while (!line.drained()) HAL_GetTick();
  sys.busy(kMs / 10);
  EXPECT_EQ(g_rxComplete, 2);
  EXPECT_EQ(DMA1_Channel6->CNDTR, 256u - 44u);
  for (size_t i = 0; i < 256; ++i) {
    const size_t k = i < 44 ? 512 + i : 256 + i;  // the latest byte stored at each position
    ASSERT_EQ(ring[i], bytes[k]) << "ring position " << i;
  }
  EXPECT_EQ(h.RxState, HAL_UART_STATE_BUSY_RX);
}

}  // namespace
