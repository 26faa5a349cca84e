// The application: start-up sequence, main loop, idle demo and the board's
// peripheral configuration.
#pragma once

#include <stdint.h>

#include "globals.h"
#include "stm32l4xx_hal.h"

// Size of the demo text with its terminating NUL.
#define DEMO_TEXT_SIZE 635

#ifdef __cplusplus
extern "C" {
#endif

// Peripheral handles, filled once during start-up.
extern SPI_HandleTypeDef hspi1;
extern DMA_HandleTypeDef hdma_spi1_tx;
extern TIM_HandleTypeDef htim1;
extern TIM_HandleTypeDef htim2;
extern UART_HandleTypeDef huart1;
extern UART_HandleTypeDef huart2;
extern DMA_HandleTypeDef hdma_usart1_rx;
extern DMA_HandleTypeDef hdma_usart2_rx;

// Idle demo: ISO 8859-1 banner, CR line ends.
extern const char string[DEMO_TEXT_SIZE];
void autoTyper(int restart);

void SystemClock_Config(void);
void MX_DMA_Init(void);
void MX_SPI1_Init(void);
void MX_TIM1_Init(void);
void MX_TIM2_Init(void);
void MX_USART1_UART_Init(void);
void MX_USART2_UART_Init(void);

void HAL_TIM_MspPostInit(TIM_HandleTypeDef *htim);
void Error_Handler(void);
void assert_failed(uint8_t *file, uint32_t line);

#ifdef __cplusplus
}
#endif
