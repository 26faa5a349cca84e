// Clock controller: oscillators, PLL, bus clocks, peripheral clock enables.
#pragma once

#include "stm32l4xx_hal_def.h"

#ifdef __cplusplus
extern "C" {
#endif

// Main PLL. PLLM, PLLN are the plain factors; PLLP, PLLQ, PLLR the plain
// divisors (RCC_PLLx_DIVn); the register encoding is the operation's job.
typedef struct {
  uint32_t PLLState;   // RCC_PLL_NONE, RCC_PLL_OFF, RCC_PLL_ON
  uint32_t PLLSource;  // RCC_PLLSOURCE_*
  uint32_t PLLM;       // 1..8
  uint32_t PLLN;       // 8..86
  uint32_t PLLP;       // RCC_PLLP_DIV7 or RCC_PLLP_DIV17
  uint32_t PLLQ;       // RCC_PLLQ_DIV2/4/6/8
  uint32_t PLLR;       // RCC_PLLR_DIV2/4/6/8
} RCC_PLLInitTypeDef;

typedef struct {
  uint32_t OscillatorType;  // RCC_OSCILLATORTYPE_* bits: which oscillators to configure
  uint32_t HSEState;
  uint32_t LSEState;
  uint32_t HSIState;
  uint32_t HSICalibrationValue;
  uint32_t LSIState;
  uint32_t MSIState;             // RCC_MSI_OFF, RCC_MSI_ON
  uint32_t MSICalibrationValue;  // MSITRIM, 0..255
  uint32_t MSIClockRange;        // RCC_MSIRANGE_*
  uint32_t HSI48State;
  RCC_PLLInitTypeDef PLL;
} RCC_OscInitTypeDef;

typedef struct {
  uint32_t ClockType;       // RCC_CLOCKTYPE_* bits: which clocks to configure
  uint32_t SYSCLKSource;    // RCC_SYSCLKSOURCE_*
  uint32_t AHBCLKDivider;   // RCC_SYSCLK_DIV*
  uint32_t APB1CLKDivider;  // RCC_HCLK_DIV*
  uint32_t APB2CLKDivider;  // RCC_HCLK_DIV*
} RCC_ClkInitTypeDef;

#ifdef __cplusplus
}
#endif

#define RCC_OSCILLATORTYPE_NONE  0x00000000U
#define RCC_OSCILLATORTYPE_HSE   0x00000001U
#define RCC_OSCILLATORTYPE_HSI   0x00000002U
#define RCC_OSCILLATORTYPE_LSE   0x00000004U
#define RCC_OSCILLATORTYPE_LSI   0x00000008U
#define RCC_OSCILLATORTYPE_MSI   0x00000010U
#define RCC_OSCILLATORTYPE_HSI48 0x00000020U

#define RCC_MSI_OFF                0x00000000U
#define RCC_MSI_ON                 0x00000001U  // RCC_CR_MSION
#define RCC_MSICALIBRATION_DEFAULT 0U

// MSI ranges, as the MSIRANGE field of RCC CR (bits 7:4).
#define RCC_MSIRANGE_0  (0x0U << RCC_CR_MSIRANGE_Pos)  // 100 kHz
#define RCC_MSIRANGE_1  (0x1U << RCC_CR_MSIRANGE_Pos)  // 200 kHz
#define RCC_MSIRANGE_2  (0x2U << RCC_CR_MSIRANGE_Pos)  // 400 kHz
#define RCC_MSIRANGE_3  (0x3U << RCC_CR_MSIRANGE_Pos)  // 800 kHz
#define RCC_MSIRANGE_4  (0x4U << RCC_CR_MSIRANGE_Pos)  // 1 MHz
#define RCC_MSIRANGE_5  (0x5U << RCC_CR_MSIRANGE_Pos)  // 2 MHz
#define RCC_MSIRANGE_6  (0x6U << RCC_CR_MSIRANGE_Pos)  // 4 MHz, the reset range
#define RCC_MSIRANGE_7  (0x7U << RCC_CR_MSIRANGE_Pos)  // 8 MHz
#define RCC_MSIRANGE_8  (0x8U << RCC_CR_MSIRANGE_Pos)  // 16 MHz
#define RCC_MSIRANGE_9  (0x9U << RCC_CR_MSIRANGE_Pos)  // 24 MHz
#define RCC_MSIRANGE_10 (0xAU << RCC_CR_MSIRANGE_Pos)  // 32 MHz
#define RCC_MSIRANGE_11 (0xBU << RCC_CR_MSIRANGE_Pos)  // 48 MHz

#define RCC_HSI_OFF 0x00000000U
#define RCC_HSI_ON  0x00000100U  // RCC_CR_HSION

#define RCC_PLL_NONE 0x00000000U
#define RCC_PLL_OFF  0x00000001U
#define RCC_PLL_ON   0x00000002U

// PLL input, as the PLLSRC field of RCC PLLCFGR.
#define RCC_PLLSOURCE_NONE 0x00000000U
#define RCC_PLLSOURCE_MSI  0x00000001U
#define RCC_PLLSOURCE_HSI  0x00000002U
#define RCC_PLLSOURCE_HSE  0x00000003U

#define RCC_PLLP_DIV7  7U
#define RCC_PLLP_DIV17 17U
#define RCC_PLLQ_DIV2  2U
#define RCC_PLLQ_DIV4  4U
#define RCC_PLLQ_DIV6  6U
#define RCC_PLLQ_DIV8  8U
#define RCC_PLLR_DIV2  2U
#define RCC_PLLR_DIV4  4U
#define RCC_PLLR_DIV6  6U
#define RCC_PLLR_DIV8  8U

#define RCC_CLOCKTYPE_SYSCLK 0x00000001U
#define RCC_CLOCKTYPE_HCLK   0x00000002U
#define RCC_CLOCKTYPE_PCLK1  0x00000004U
#define RCC_CLOCKTYPE_PCLK2  0x00000008U

// System clock source, as the SW field of RCC CFGR; SWS reports it two bits higher.
#define RCC_SYSCLKSOURCE_MSI           0x00000000U
#define RCC_SYSCLKSOURCE_HSI           0x00000001U
#define RCC_SYSCLKSOURCE_HSE           0x00000002U
#define RCC_SYSCLKSOURCE_PLLCLK        0x00000003U
#define RCC_SYSCLKSOURCE_STATUS_MSI    0x00000000U
#define RCC_SYSCLKSOURCE_STATUS_HSI    0x00000004U
#define RCC_SYSCLKSOURCE_STATUS_HSE    0x00000008U
#define RCC_SYSCLKSOURCE_STATUS_PLLCLK 0x0000000CU

// AHB prescaler, as the HPRE field of RCC CFGR (bits 7:4).
#define RCC_SYSCLK_DIV1   0x00000000U
#define RCC_SYSCLK_DIV2   0x00000080U
#define RCC_SYSCLK_DIV4   0x00000090U
#define RCC_SYSCLK_DIV8   0x000000A0U
#define RCC_SYSCLK_DIV16  0x000000B0U
#define RCC_SYSCLK_DIV64  0x000000C0U
#define RCC_SYSCLK_DIV128 0x000000D0U
#define RCC_SYSCLK_DIV256 0x000000E0U
#define RCC_SYSCLK_DIV512 0x000000F0U

// APB prescalers, as the PPRE1 field of RCC CFGR (bits 10:8); PPRE2 takes the
// same values three bits higher.
#define RCC_HCLK_DIV1  0x00000000U
#define RCC_HCLK_DIV2  0x00000400U
#define RCC_HCLK_DIV4  0x00000500U
#define RCC_HCLK_DIV8  0x00000600U
#define RCC_HCLK_DIV16 0x00000700U

// Time-outs of the oscillator and clock-switch waits, in ms of the tick.
#define MSI_TIMEOUT_VALUE         2U
#define HSI_TIMEOUT_VALUE         2U
#define PLL_TIMEOUT_VALUE         2U
#define CLOCKSWITCH_TIMEOUT_VALUE 5000U

#define IS_RCC_PLLM_VALUE(VALUE)      ((1U <= (VALUE)) && ((VALUE) <= 8U))
#define IS_RCC_PLLN_VALUE(VALUE)      ((8U <= (VALUE)) && ((VALUE) <= 86U))
#define IS_RCC_PLLP_VALUE(VALUE)      (((VALUE) == 7U) || ((VALUE) == 17U))
#define IS_RCC_PLLQR_VALUE(VALUE)     (((VALUE) == 2U) || ((VALUE) == 4U) || ((VALUE) == 6U) || ((VALUE) == 8U))
#define IS_RCC_MSI_CLOCK_RANGE(RANGE) ((RANGE) <= RCC_MSIRANGE_11 && ((RANGE) & ~RCC_CR_MSIRANGE_Msk) == 0U)
#define IS_RCC_CLOCKTYPE(TYPE)        (((TYPE) != 0U) && ((TYPE) <= 0x0FU))
#define IS_RCC_SYSCLKSOURCE(SOURCE)   ((SOURCE) <= RCC_SYSCLKSOURCE_PLLCLK)
#define IS_RCC_HCLK(HCLK) \
  ((HCLK) == RCC_SYSCLK_DIV1 || ((HCLK) >= RCC_SYSCLK_DIV2 && (HCLK) <= RCC_SYSCLK_DIV512 && ((HCLK)&0x0FU) == 0U))
#define IS_RCC_PCLK(PCLK) \
  ((PCLK) == RCC_HCLK_DIV1 || ((PCLK) >= RCC_HCLK_DIV2 && (PCLK) <= RCC_HCLK_DIV16 && ((PCLK)&0xFFU) == 0U))

// Peripheral clock enables. Each sets the bit and reads it back: the read
// cannot complete before the write has reached the clock controller, so the
// peripheral is clocked by the time the macro ends.
#define VGATERM_RCC_CLK_ENABLE(__REG__, __BIT__) \
  do {                                           \
    __IO uint32_t tmpreg;                        \
    SET_BIT(RCC->__REG__, (__BIT__));            \
    tmpreg = READ_BIT(RCC->__REG__, (__BIT__));  \
    UNUSED(tmpreg);                              \
  } while (0)
#define VGATERM_RCC_CLK_DISABLE(__REG__, __BIT__) CLEAR_BIT(RCC->__REG__, (__BIT__))

#define __HAL_RCC_DMA1_CLK_ENABLE()   VGATERM_RCC_CLK_ENABLE(AHB1ENR, RCC_AHB1ENR_DMA1EN)
#define __HAL_RCC_FLASH_CLK_ENABLE()  VGATERM_RCC_CLK_ENABLE(AHB1ENR, RCC_AHB1ENR_FLASHEN)
#define __HAL_RCC_GPIOA_CLK_ENABLE()  VGATERM_RCC_CLK_ENABLE(AHB2ENR, RCC_AHB2ENR_GPIOAEN)
#define __HAL_RCC_GPIOB_CLK_ENABLE()  VGATERM_RCC_CLK_ENABLE(AHB2ENR, RCC_AHB2ENR_GPIOBEN)
#define __HAL_RCC_GPIOC_CLK_ENABLE()  VGATERM_RCC_CLK_ENABLE(AHB2ENR, RCC_AHB2ENR_GPIOCEN)
#define __HAL_RCC_GPIOH_CLK_ENABLE()  VGATERM_RCC_CLK_ENABLE(AHB2ENR, RCC_AHB2ENR_GPIOHEN)
#define __HAL_RCC_TIM2_CLK_ENABLE()   VGATERM_RCC_CLK_ENABLE(APB1ENR1, RCC_APB1ENR1_TIM2EN)
#define __HAL_RCC_USART2_CLK_ENABLE() VGATERM_RCC_CLK_ENABLE(APB1ENR1, RCC_APB1ENR1_USART2EN)
#define __HAL_RCC_PWR_CLK_ENABLE()    VGATERM_RCC_CLK_ENABLE(APB1ENR1, RCC_APB1ENR1_PWREN)
#define __HAL_RCC_SYSCFG_CLK_ENABLE() VGATERM_RCC_CLK_ENABLE(APB2ENR, RCC_APB2ENR_SYSCFGEN)
#define __HAL_RCC_TIM1_CLK_ENABLE()   VGATERM_RCC_CLK_ENABLE(APB2ENR, RCC_APB2ENR_TIM1EN)
#define __HAL_RCC_SPI1_CLK_ENABLE()   VGATERM_RCC_CLK_ENABLE(APB2ENR, RCC_APB2ENR_SPI1EN)
#define __HAL_RCC_USART1_CLK_ENABLE() VGATERM_RCC_CLK_ENABLE(APB2ENR, RCC_APB2ENR_USART1EN)

#define __HAL_RCC_DMA1_CLK_DISABLE()   VGATERM_RCC_CLK_DISABLE(AHB1ENR, RCC_AHB1ENR_DMA1EN)
#define __HAL_RCC_GPIOA_CLK_DISABLE()  VGATERM_RCC_CLK_DISABLE(AHB2ENR, RCC_AHB2ENR_GPIOAEN)
#define __HAL_RCC_GPIOB_CLK_DISABLE()  VGATERM_RCC_CLK_DISABLE(AHB2ENR, RCC_AHB2ENR_GPIOBEN)
#define __HAL_RCC_GPIOC_CLK_DISABLE()  VGATERM_RCC_CLK_DISABLE(AHB2ENR, RCC_AHB2ENR_GPIOCEN)
#define __HAL_RCC_GPIOH_CLK_DISABLE()  VGATERM_RCC_CLK_DISABLE(AHB2ENR, RCC_AHB2ENR_GPIOHEN)
#define __HAL_RCC_TIM2_CLK_DISABLE()   VGATERM_RCC_CLK_DISABLE(APB1ENR1, RCC_APB1ENR1_TIM2EN)
#define __HAL_RCC_USART2_CLK_DISABLE() VGATERM_RCC_CLK_DISABLE(APB1ENR1, RCC_APB1ENR1_USART2EN)
#define __HAL_RCC_PWR_CLK_DISABLE()    VGATERM_RCC_CLK_DISABLE(APB1ENR1, RCC_APB1ENR1_PWREN)
#define __HAL_RCC_SYSCFG_CLK_DISABLE() VGATERM_RCC_CLK_DISABLE(APB2ENR, RCC_APB2ENR_SYSCFGEN)
#define __HAL_RCC_TIM1_CLK_DISABLE()   VGATERM_RCC_CLK_DISABLE(APB2ENR, RCC_APB2ENR_TIM1EN)
#define __HAL_RCC_SPI1_CLK_DISABLE()   VGATERM_RCC_CLK_DISABLE(APB2ENR, RCC_APB2ENR_SPI1EN)
#define __HAL_RCC_USART1_CLK_DISABLE() VGATERM_RCC_CLK_DISABLE(APB2ENR, RCC_APB2ENR_USART1EN)

#define __HAL_RCC_GET_SYSCLK_SOURCE() READ_BIT(RCC->CFGR, RCC_CFGR_SWS)
#define __HAL_RCC_GET_PLL_OSCSOURCE() READ_BIT(RCC->PLLCFGR, RCC_PLLCFGR_PLLSRC)

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_RCC_OscConfig(RCC_OscInitTypeDef* RCC_OscInitStruct);
HAL_StatusTypeDef HAL_RCC_ClockConfig(RCC_ClkInitTypeDef* RCC_ClkInitStruct, uint32_t FLatency);
uint32_t HAL_RCC_GetSysClockFreq(void);
uint32_t HAL_RCC_GetHCLKFreq(void);
uint32_t HAL_RCC_GetPCLK1Freq(void);
uint32_t HAL_RCC_GetPCLK2Freq(void);

#ifdef __cplusplus
}
#endif

#include "stm32l4xx_hal_rcc_ex.h"
