// Common types and helpers of the platform layer: status results, the
// handle lock, and the register bit helpers. Every module header includes it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "stm32l432xx.h"
#include "core_cm4.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { HAL_OK = 0x00U, HAL_ERROR = 0x01U, HAL_BUSY = 0x02U, HAL_TIMEOUT = 0x03U } HAL_StatusTypeDef;

typedef enum { HAL_UNLOCKED = 0x00U, HAL_LOCKED = 0x01U } HAL_LockTypeDef;

#ifdef __cplusplus
}
#endif

// A delay or time-out of HAL_MAX_DELAY waits for ever.
#define HAL_MAX_DELAY 0xFFFFFFFFU

#define UNUSED(X) (void)(X)

#ifndef __weak
#define __weak __attribute__((weak))
#endif

// Two-way link between a peripheral handle and the DMA handle of one of its
// directions: the peripheral finds its channel, the DMA callbacks find the
// peripheral through Parent.
#define __HAL_LINKDMA(__HANDLE__, __PPP_DMA_FIELD__, __DMA_HANDLE__) \
  do {                                                               \
    (__HANDLE__)->__PPP_DMA_FIELD__ = &(__DMA_HANDLE__);             \
    (__DMA_HANDLE__).Parent = (__HANDLE__);                          \
  } while (0)

// A handle in use by one operation refuses a second one with HAL_BUSY.
#define __HAL_LOCK(__HANDLE__)              \
  do {                                      \
    if ((__HANDLE__)->Lock == HAL_LOCKED) { \
      return HAL_BUSY;                      \
    }                                       \
    (__HANDLE__)->Lock = HAL_LOCKED;        \
  } while (0)

#define __HAL_UNLOCK(__HANDLE__)       \
  do {                                 \
    (__HANDLE__)->Lock = HAL_UNLOCKED; \
  } while (0)

// Register bit helpers. Registers are read and written as whole 32-bit
// words; a complemented mask is cut to 32 bits so that a host register never
// sees bits above 31.
#ifndef SET_BIT
#define SET_BIT(REG, BIT) ((REG) |= (uint32_t)(BIT))
#endif
#ifndef CLEAR_BIT
#define CLEAR_BIT(REG, BIT) ((REG) &= (uint32_t) ~(uint32_t)(BIT))
#endif
#ifndef READ_BIT
#define READ_BIT(REG, BIT) ((uint32_t)(REG) & (uint32_t)(BIT))
#endif
#ifndef CLEAR_REG
#define CLEAR_REG(REG) ((REG) = 0x0U)
#endif
#ifndef WRITE_REG
#define WRITE_REG(REG, VAL) ((REG) = (VAL))
#endif
#ifndef READ_REG
#define READ_REG(REG) ((uint32_t)(REG))
#endif
#ifndef MODIFY_REG
#define MODIFY_REG(REG, CLEARMASK, SETMASK) \
  WRITE_REG((REG), ((READ_REG(REG) & (uint32_t) ~(uint32_t)(CLEARMASK)) | (uint32_t)(SETMASK)))
#endif

#define HAL_IS_BIT_SET(REG, BIT) (((uint32_t)(REG) & (uint32_t)(BIT)) == (uint32_t)(BIT))
#define HAL_IS_BIT_CLR(REG, BIT) (((uint32_t)(REG) & (uint32_t)(BIT)) == 0U)
