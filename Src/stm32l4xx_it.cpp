// Exception and interrupt handlers. All configurable interrupts share group
// priority 0, so none of these ever interrupts another.
#include "stm32l4xx_it.h"

#include "main.h"

void NMI_Handler(void) {}

// Only HardFault is enabled among the faults, so every fault ends here. The
// sync pulses go on (timer outputs), everything else stops until a reset.
void HardFault_Handler(void) {
  while (1) {
    __NOP();
  }
}

void MemManage_Handler(void) {
  while (1) {
    __NOP();
  }
}

void BusFault_Handler(void) {
  while (1) {
    __NOP();
  }
}

void UsageFault_Handler(void) {
  while (1) {
    __NOP();
  }
}

void SVC_Handler(void) {}

void DebugMon_Handler(void) {}

void PendSV_Handler(void) {}

void SysTick_Handler(void) { HAL_IncTick(); }

// The video handlers and what they call run from SRAM2 (VGATERM_SRAM2_CODE):
// their length must not depend on what the thread left in the flash caches.

// Line event (TIM1 channel 2 compare at count 84).
VGATERM_SRAM2_CODE void TIM1_CC_IRQHandler(void) {
  HAL_TIM_IRQHandler(&htim1);
  // The dispatch ends with stores (the handle's channel, SPI1 CR2): none
  // may be in the write buffer at the exception return (Cortex-M4 erratum
  // 838869).
  __DSB();
}

// Frame event (TIM2 channel 2 compare at line 35): TIM2_IRQHandler is in
// video.cpp, beside the window it opens.

// Receive rings: transfer complete once per 256 bytes; only the flag needs
// clearing, the rings do not depend on these interrupts.
void DMA1_Channel5_IRQHandler(void) { HAL_DMA_IRQHandler(&hdma_usart1_rx); }

void DMA1_Channel6_IRQHandler(void) { HAL_DMA_IRQHandler(&hdma_usart2_rx); }
