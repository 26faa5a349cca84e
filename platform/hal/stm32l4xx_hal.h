// The platform layer of the firmware: the register-level operations the
// program calls for the STM32L432 (clock, power, interrupt controller, tick,
// GPIO, DMA, SPI, timers, UART). The same source runs on the board and, with
// the registers bound to the peripheral models, on the host.
#pragma once

#include "stm32l4xx_hal_conf.h"

#ifdef __cplusplus
extern "C" {
#endif

// Tick frequencies, as the number of milliseconds one tick interrupt adds.
typedef enum {
  HAL_TICK_FREQ_10HZ = 100U,
  HAL_TICK_FREQ_100HZ = 10U,
  HAL_TICK_FREQ_1KHZ = 1U,
  HAL_TICK_FREQ_DEFAULT = HAL_TICK_FREQ_1KHZ
} HAL_TickFreqTypeDef;

// Milliseconds since HAL_Init, advanced by HAL_IncTick from SysTick.
extern volatile uint32_t uwTick;
// Milliseconds added per tick interrupt.
extern uint32_t uwTickFreq;
// Pre-emption priority of the tick; 16 (1 << __NVIC_PRIO_BITS) means not yet set.
extern uint32_t uwTickPrio;

HAL_StatusTypeDef HAL_Init(void);
HAL_StatusTypeDef HAL_InitTick(uint32_t TickPriority);
void HAL_MspInit(void);  // program's hook, called at the end of HAL_Init

void HAL_IncTick(void);
uint32_t HAL_GetTick(void);
uint32_t HAL_GetTickPrio(void);
HAL_TickFreqTypeDef HAL_GetTickFreq(void);
void HAL_Delay(uint32_t Delay);

#ifdef __cplusplus
}
#endif
