// Start of the platform layer and the millisecond tick.
#include "stm32l4xx_hal.h"

extern "C" {

// HCLK in Hz. The board's start-up code defines it; a build without that
// code (the host) uses this definition, with the same reset value.
__weak uint32_t SystemCoreClock = 4000000U;

volatile uint32_t uwTick = 0U;
uint32_t uwTickFreq = HAL_TICK_FREQ_DEFAULT;
uint32_t uwTickPrio = (1UL << __NVIC_PRIO_BITS);

HAL_StatusTypeDef HAL_Init(void) {
  // The flash accelerator is left as reset leaves it (prefetch off, both
  // caches on), which is what the build configuration asks for.
  // NOLINTNEXTLINE(misc-redundant-expression): equal constants once expanded, as they must be
  static_assert(PREFETCH_ENABLE == 0U && INSTRUCTION_CACHE_ENABLE == 1U && DATA_CACHE_ENABLE == 1U,
                "HAL_Init keeps the reset state of FLASH ACR");

  // Four pre-emption bits, no sub-priority, until the program's hook picks
  // its own grouping.
  HAL_NVIC_SetPriorityGrouping(NVIC_PRIORITYGROUP_4);

  if (HAL_InitTick(TICK_INT_PRIORITY) != HAL_OK) {
    return HAL_ERROR;
  }
  HAL_MspInit();
  return HAL_OK;
}

// SysTick interrupt every 1 ms of the current HCLK (SystemCoreClock). The
// clock operations call this again each time they change SystemCoreClock.
HAL_StatusTypeDef HAL_InitTick(uint32_t TickPriority) {
  if (uwTickFreq == 0U) {
    return HAL_ERROR;
  }
  if (HAL_SYSTICK_Config(SystemCoreClock / (1000U / uwTickFreq)) != 0U) {
    return HAL_ERROR;  // reload does not fit the 24-bit counter
  }
  if (TickPriority >= (1UL << __NVIC_PRIO_BITS)) {
    return HAL_ERROR;
  }
  HAL_NVIC_SetPriority(SysTick_IRQn, TickPriority, 0U);
  uwTickPrio = TickPriority;
  return HAL_OK;
}

__weak void HAL_MspInit(void) {}

void HAL_IncTick(void) { uwTick += uwTickFreq; }

// On the host this is where thread code lets due interrupts run: every
// busy-wait of the platform polls the tick through here.
uint32_t HAL_GetTick(void) {
  VGATERM_YIELD();
  return uwTick;
}

uint32_t HAL_GetTickPrio(void) { return uwTickPrio; }

HAL_TickFreqTypeDef HAL_GetTickFreq(void) { return (HAL_TickFreqTypeDef)uwTickFreq; }

// Waits at least Delay ms: the tick read at entry may be about to advance, so
// one more tick period is added to the wait.
void HAL_Delay(uint32_t Delay) {
  const uint32_t tickstart = HAL_GetTick();
  uint32_t wait = Delay;
  if (wait < HAL_MAX_DELAY) {
    wait += uwTickFreq;
  }
  while ((HAL_GetTick() - tickstart) < wait) {
  }
}

// Default parameter-check hook for builds without the program (the program
// defines its own).
__weak void assert_failed(uint8_t* file, uint32_t line) {
  UNUSED(file);
  UNUSED(line);
}

}  // extern "C"
