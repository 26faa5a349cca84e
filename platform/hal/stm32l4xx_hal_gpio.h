// General-purpose I/O: pin mode, output type, speed, pull, alternate function.
#pragma once

#include "stm32l4xx_hal_def.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t Pin;        // GPIO_PIN_* bits: every pin set is configured alike
  uint32_t Mode;       // GPIO_MODE_*
  uint32_t Pull;       // GPIO_NOPULL, GPIO_PULLUP, GPIO_PULLDOWN
  uint32_t Speed;      // GPIO_SPEED_FREQ_*
  uint32_t Alternate;  // GPIO_AFn_*: alternate function number, for the AF modes
} GPIO_InitTypeDef;

typedef enum { GPIO_PIN_RESET = 0U, GPIO_PIN_SET } GPIO_PinState;

#ifdef __cplusplus
}
#endif

#define GPIO_PIN_0   ((uint16_t)0x0001)
#define GPIO_PIN_1   ((uint16_t)0x0002)
#define GPIO_PIN_2   ((uint16_t)0x0004)
#define GPIO_PIN_3   ((uint16_t)0x0008)
#define GPIO_PIN_4   ((uint16_t)0x0010)
#define GPIO_PIN_5   ((uint16_t)0x0020)
#define GPIO_PIN_6   ((uint16_t)0x0040)
#define GPIO_PIN_7   ((uint16_t)0x0080)
#define GPIO_PIN_8   ((uint16_t)0x0100)
#define GPIO_PIN_9   ((uint16_t)0x0200)
#define GPIO_PIN_10  ((uint16_t)0x0400)
#define GPIO_PIN_11  ((uint16_t)0x0800)
#define GPIO_PIN_12  ((uint16_t)0x1000)
#define GPIO_PIN_13  ((uint16_t)0x2000)
#define GPIO_PIN_14  ((uint16_t)0x4000)
#define GPIO_PIN_15  ((uint16_t)0x8000)
#define GPIO_PIN_All ((uint16_t)0xFFFF)

// Mode: bits 1:0 are the pin's MODER field (0 input, 1 output, 2 alternate
// function, 3 analog); bit 4 selects open drain for the output modes.
#define GPIO_MODE_INPUT     0x00000000U
#define GPIO_MODE_OUTPUT_PP 0x00000001U
#define GPIO_MODE_OUTPUT_OD 0x00000011U
#define GPIO_MODE_AF_PP     0x00000002U
#define GPIO_MODE_AF_OD     0x00000012U
#define GPIO_MODE_ANALOG    0x00000003U

// Speed, as the pin's OSPEEDR field.
#define GPIO_SPEED_FREQ_LOW       0x00000000U
#define GPIO_SPEED_FREQ_MEDIUM    0x00000001U
#define GPIO_SPEED_FREQ_HIGH      0x00000002U
#define GPIO_SPEED_FREQ_VERY_HIGH 0x00000003U

// Pull, as the pin's PUPDR field.
#define GPIO_NOPULL   0x00000000U
#define GPIO_PULLUP   0x00000001U
#define GPIO_PULLDOWN 0x00000002U

// Alternate functions of the STM32L432 used on this board.
#define GPIO_AF0_MCO    ((uint8_t)0x00)
#define GPIO_AF1_TIM1   ((uint8_t)0x01)
#define GPIO_AF1_TIM2   ((uint8_t)0x01)
#define GPIO_AF3_USART2 ((uint8_t)0x03)
#define GPIO_AF5_SPI1   ((uint8_t)0x05)
#define GPIO_AF7_USART1 ((uint8_t)0x07)
#define GPIO_AF7_USART2 ((uint8_t)0x07)

#define IS_GPIO_PIN(PIN) ((((uint32_t)(PIN)) & 0xFFFFU) != 0U && (((uint32_t)(PIN)) & ~0xFFFFU) == 0U)
#define IS_GPIO_MODE(MODE)                                                                              \
  (((MODE) == GPIO_MODE_INPUT) || ((MODE) == GPIO_MODE_OUTPUT_PP) || ((MODE) == GPIO_MODE_OUTPUT_OD) || \
   ((MODE) == GPIO_MODE_AF_PP) || ((MODE) == GPIO_MODE_AF_OD) || ((MODE) == GPIO_MODE_ANALOG))
#define IS_GPIO_SPEED(SPEED)       ((SPEED) <= GPIO_SPEED_FREQ_VERY_HIGH)
#define IS_GPIO_PULL(PULL)         ((PULL) <= GPIO_PULLDOWN)
#define IS_GPIO_AF(AF)             ((AF) <= 0x0FU)
#define IS_GPIO_PIN_ACTION(ACTION) (((ACTION) == GPIO_PIN_RESET) || ((ACTION) == GPIO_PIN_SET))

#ifdef __cplusplus
extern "C" {
#endif

void HAL_GPIO_Init(GPIO_TypeDef* GPIOx, GPIO_InitTypeDef* GPIO_Init);
GPIO_PinState HAL_GPIO_ReadPin(GPIO_TypeDef* GPIOx, uint16_t GPIO_Pin);
void HAL_GPIO_WritePin(GPIO_TypeDef* GPIOx, uint16_t GPIO_Pin, GPIO_PinState PinState);

#ifdef __cplusplus
}
#endif
