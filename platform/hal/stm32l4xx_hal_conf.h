// Build configuration of the platform layer: which modules exist, the
// oscillator frequencies the clock arithmetic assumes, the tick priority,
// and the parameter checks.
#pragma once

#include <stdint.h>

#define HAL_MODULE_ENABLED
#define HAL_CORTEX_MODULE_ENABLED
#define HAL_DMA_MODULE_ENABLED
#define HAL_FLASH_MODULE_ENABLED
#define HAL_GPIO_MODULE_ENABLED
#define HAL_IWDG_MODULE_ENABLED
#define HAL_PWR_MODULE_ENABLED
#define HAL_RCC_MODULE_ENABLED
#define HAL_SPI_MODULE_ENABLED
#define HAL_TIM_MODULE_ENABLED
#define HAL_UART_MODULE_ENABLED

// Internal oscillators of the STM32L432 (Hz). No crystal is fitted on this
// board; HSE_VALUE only matters to code that selects the HSE.
#define MSI_VALUE 4000000U   // MSI after reset (range 6)
#define HSI_VALUE 16000000U  // HSI16
#define LSI_VALUE 32000U
#define LSE_VALUE 32768U
#define HSE_VALUE 8000000U
#define VDD_VALUE 3300U  // mV

// Pre-emption priority that HAL_Init gives the 1 ms tick.
#define TICK_INT_PRIORITY 1U

// Flash accelerator settings that HAL_Init applies: prefetch off, both
// caches on (the reset state of FLASH ACR).
#define PREFETCH_ENABLE          0U
#define INSTRUCTION_CACHE_ENABLE 1U
#define DATA_CACHE_ENABLE        1U

// Parameter checks of the platform operations report to the program's
// assert_failed hook, which decides what a violated check means.
#define USE_FULL_ASSERT 1U

#ifdef __cplusplus
extern "C" {
#endif
void assert_failed(uint8_t* file, uint32_t line);
#ifdef __cplusplus
}
#endif

// The check reports the source file by its name alone: the image carries no
// build machine's paths.
#ifdef __FILE_NAME__
#define VGATERM_ASSERT_FILE __FILE_NAME__
#else
#define VGATERM_ASSERT_FILE __FILE__
#endif

#ifdef USE_FULL_ASSERT
#define assert_param(expr) ((expr) ? (void)0U : assert_failed((uint8_t*)VGATERM_ASSERT_FILE, __LINE__))
#else
#define assert_param(expr) ((void)0U)
#endif

#include "stm32l4xx_hal_rcc.h"
#include "stm32l4xx_hal_gpio.h"
#include "stm32l4xx_hal_iwdg.h"
#include "stm32l4xx_hal_dma.h"
#include "stm32l4xx_hal_cortex.h"
#include "stm32l4xx_hal_flash.h"
#include "stm32l4xx_hal_pwr.h"
#include "stm32l4xx_hal_spi.h"
#include "stm32l4xx_hal_tim.h"
#include "stm32l4xx_hal_uart.h"
