// Flash wait states. The access time of the flash fixes how many HCLK cycles
// a read takes: the clock operations raise the latency before HCLK goes up
// and lower it only after HCLK has come down.
#pragma once

#include "stm32l4xx_hal_def.h"

#define FLASH_LATENCY_0 0x00000000U  // 0 wait states
#define FLASH_LATENCY_1 0x00000001U
#define FLASH_LATENCY_2 0x00000002U
#define FLASH_LATENCY_3 0x00000003U
#define FLASH_LATENCY_4 0x00000004U

#define IS_FLASH_LATENCY(LATENCY) ((LATENCY) <= FLASH_LATENCY_4)

#define __HAL_FLASH_SET_LATENCY(__LATENCY__) MODIFY_REG(FLASH->ACR, FLASH_ACR_LATENCY, (__LATENCY__))
#define __HAL_FLASH_GET_LATENCY()            READ_BIT(FLASH->ACR, FLASH_ACR_LATENCY)

#define __HAL_FLASH_PREFETCH_BUFFER_ENABLE()   SET_BIT(FLASH->ACR, FLASH_ACR_PRFTEN)
#define __HAL_FLASH_PREFETCH_BUFFER_DISABLE()  CLEAR_BIT(FLASH->ACR, FLASH_ACR_PRFTEN)
#define __HAL_FLASH_INSTRUCTION_CACHE_ENABLE() SET_BIT(FLASH->ACR, FLASH_ACR_ICEN)
#define __HAL_FLASH_DATA_CACHE_ENABLE()        SET_BIT(FLASH->ACR, FLASH_ACR_DCEN)
