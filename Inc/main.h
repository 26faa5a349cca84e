// The application: start-up sequence, main loop, idle demo and the board's
// peripheral configuration.
#pragma once

#include <stdint.h>

#include "globals.h"
#include "stm32l4xx_hal.h"

// Size of the demo text with its terminating NUL.
#define DEMO_TEXT_SIZE 635

// The interrupt priority scheme. As built: no pre-emption bits, so no
// handler interrupts another and a row waits for whatever handler runs when
// its line event comes. VGATERM_LINE_EVENT_PREEMPTS (an experiment, off by
// default) gives one pre-emption bit: the line event alone on the upper
// level, the tick, the frame event and the DMA channels below it.
#ifdef VGATERM_LINE_EVENT_PREEMPTS
#define VID_PRIORITY_GROUPING NVIC_PRIORITYGROUP_1
#define VID_OTHERS_PREEMPT    1
#else
#define VID_PRIORITY_GROUPING NVIC_PRIORITYGROUP_0
#define VID_OTHERS_PREEMPT    0
#endif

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
extern IWDG_HandleTypeDef hiwdg;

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
void MX_IWDG_Init(void);

void HAL_TIM_MspPostInit(TIM_HandleTypeDef* htim);
void Error_Handler(void);
void assert_failed(uint8_t* file, uint32_t line);

#ifdef __cplusplus
}
#endif
