// Kernel clock selection of the USARTs.
#include "stm32l4xx_hal.h"

namespace {

// Kernel clock for a 2-bit USARTxSEL value: 0 the bus clock, 1 SYSCLK,
// 2 HSI16, 3 LSE; an oscillator that is not ready gives 0.
uint32_t usartKernelHz(uint32_t sel, uint32_t busHz) {
  switch (sel) {
    case 0U:
      return busHz;
    case 1U:
      return HAL_RCC_GetSysClockFreq();
    case 2U:
      return READ_BIT(RCC->CR, RCC_CR_HSIRDY) != 0U ? HSI_VALUE : 0U;
    default:
      return READ_BIT(RCC->BDCR, RCC_BDCR_LSERDY) != 0U ? LSE_VALUE : 0U;
  }
}

}  // namespace

extern "C" {

HAL_StatusTypeDef HAL_RCCEx_PeriphCLKConfig(RCC_PeriphCLKInitTypeDef* PeriphClkInit) {
  if (PeriphClkInit == NULL) {
    return HAL_ERROR;
  }
  const uint32_t selection = PeriphClkInit->PeriphClockSelection;
  if ((selection & RCC_PERIPHCLK_USART1) != 0U) {
    MODIFY_REG(RCC->CCIPR, RCC_CCIPR_USART1SEL, PeriphClkInit->Usart1ClockSelection);
  }
  if ((selection & RCC_PERIPHCLK_USART2) != 0U) {
    MODIFY_REG(RCC->CCIPR, RCC_CCIPR_USART2SEL, PeriphClkInit->Usart2ClockSelection);
  }
  return HAL_OK;
}

uint32_t HAL_RCCEx_GetPeriphCLKFreq(uint32_t PeriphClk) {
  switch (PeriphClk) {
    case RCC_PERIPHCLK_USART1:
      return usartKernelHz(__HAL_RCC_GET_USART1_SOURCE() >> RCC_CCIPR_USART1SEL_Pos, HAL_RCC_GetPCLK2Freq());
    case RCC_PERIPHCLK_USART2:
      return usartKernelHz(__HAL_RCC_GET_USART2_SOURCE() >> RCC_CCIPR_USART2SEL_Pos, HAL_RCC_GetPCLK1Freq());
    default:
      return 0U;
  }
}

}  // extern "C"
