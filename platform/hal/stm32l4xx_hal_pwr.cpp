// Sleep entry and sleep-on-exit.
#include "stm32l4xx_hal.h"

extern "C" {

// Sleep (not Stop): only the processor clock stops; peripherals, DMA and
// SysTick run on and any enabled interrupt wakes the processor.
void HAL_PWR_EnterSLEEPMode(uint32_t Regulator, uint8_t SLEEPEntry) {
  if (Regulator == PWR_MAINREGULATOR_ON) {
    if (READ_BIT(PWR->CR1, PWR_CR1_LPR) != 0U) {
      (void)HAL_PWREx_DisableLowPowerRunMode();
    }
  } else if (READ_BIT(PWR->CR1, PWR_CR1_LPR) == 0U) {
    HAL_PWREx_EnableLowPowerRunMode();
  }

  CLEAR_BIT(SCB->SCR, SCB_SCR_SLEEPDEEP_Msk);

  // Both entries sleep by WFI. Nothing on this board raises events (no
  // second core, no event lines configured), so an event wait would end at
  // the next enabled interrupt just as an interrupt wait does.
  UNUSED(SLEEPEntry);
  // Every store before the sleep (the sleep bits above, a peripheral's
  // set-up) completes before the core stops: none waits in the write buffer.
  __DSB();
  __WFI();
}

// While set, the processor sleeps again on return from the last active
// handler instead of resuming thread code. Both are called by the video
// handlers and run from SRAM2 with them on the board.
VGATERM_SRAM2_CODE void HAL_PWR_EnableSleepOnExit(void) { SET_BIT(SCB->SCR, SCB_SCR_SLEEPONEXIT_Msk); }

VGATERM_SRAM2_CODE void HAL_PWR_DisableSleepOnExit(void) { CLEAR_BIT(SCB->SCR, SCB_SCR_SLEEPONEXIT_Msk); }

}  // extern "C"
