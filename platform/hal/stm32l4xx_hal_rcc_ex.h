// Kernel clock selection of the peripherals that can run from a clock other
// than their bus clock.
#pragma once

#include "stm32l4xx_hal_def.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t PeriphClockSelection;  // RCC_PERIPHCLK_* bits: which selections to apply
  uint32_t Usart1ClockSelection;  // RCC_USART1CLKSOURCE_*
  uint32_t Usart2ClockSelection;  // RCC_USART2CLKSOURCE_*
} RCC_PeriphCLKInitTypeDef;

#ifdef __cplusplus
}
#endif

#define RCC_PERIPHCLK_USART1 0x00000001U
#define RCC_PERIPHCLK_USART2 0x00000002U

// USARTxSEL fields of RCC CCIPR: USART1 at bits 1:0, USART2 at bits 3:2.
#define RCC_USART1CLKSOURCE_PCLK2  0x00000000U
#define RCC_USART1CLKSOURCE_SYSCLK 0x00000001U
#define RCC_USART1CLKSOURCE_HSI    0x00000002U
#define RCC_USART1CLKSOURCE_LSE    0x00000003U
#define RCC_USART2CLKSOURCE_PCLK1  0x00000000U
#define RCC_USART2CLKSOURCE_SYSCLK 0x00000004U
#define RCC_USART2CLKSOURCE_HSI    0x00000008U
#define RCC_USART2CLKSOURCE_LSE    0x0000000CU

#define __HAL_RCC_GET_USART1_SOURCE() READ_BIT(RCC->CCIPR, RCC_CCIPR_USART1SEL)
#define __HAL_RCC_GET_USART2_SOURCE() READ_BIT(RCC->CCIPR, RCC_CCIPR_USART2SEL)

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_RCCEx_PeriphCLKConfig(RCC_PeriphCLKInitTypeDef* PeriphClkInit);
// Kernel clock of one peripheral (a single RCC_PERIPHCLK_* bit) from the
// current register settings, in Hz; 0 when its source is not running.
uint32_t HAL_RCCEx_GetPeriphCLKFreq(uint32_t PeriphClk);

#ifdef __cplusplus
}
#endif
