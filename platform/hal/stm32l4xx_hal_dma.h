// DMA channels of DMA1: channel set-up, request selection, interrupt dispatch.
#pragma once

#include "stm32l4xx_hal_def.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t Request;              // DMA_REQUEST_n: request line of the channel (CSELR)
  uint32_t Direction;            // DMA_PERIPH_TO_MEMORY, DMA_MEMORY_TO_PERIPH, DMA_MEMORY_TO_MEMORY
  uint32_t PeriphInc;            // DMA_PINC_*
  uint32_t MemInc;               // DMA_MINC_*
  uint32_t PeriphDataAlignment;  // DMA_PDATAALIGN_*
  uint32_t MemDataAlignment;     // DMA_MDATAALIGN_*
  uint32_t Mode;                 // DMA_NORMAL, DMA_CIRCULAR
  uint32_t Priority;             // DMA_PRIORITY_*
} DMA_InitTypeDef;

typedef enum {
  HAL_DMA_STATE_RESET = 0x00U,
  HAL_DMA_STATE_READY = 0x01U,
  HAL_DMA_STATE_BUSY = 0x02U,
  HAL_DMA_STATE_TIMEOUT = 0x03U
} HAL_DMA_StateTypeDef;

typedef struct DMA_HandleTypeDef {
  DMA_Channel_TypeDef* Instance;  // the channel's CCR, CNDTR, CPAR, CMAR
  DMA_InitTypeDef Init;
  HAL_LockTypeDef Lock;
  volatile HAL_DMA_StateTypeDef State;
  void* Parent;  // the peripheral handle that owns the channel (__HAL_LINKDMA)
  void (*XferCpltCallback)(struct DMA_HandleTypeDef* hdma);
  void (*XferHalfCpltCallback)(struct DMA_HandleTypeDef* hdma);
  void (*XferErrorCallback)(struct DMA_HandleTypeDef* hdma);
  void (*XferAbortCallback)(struct DMA_HandleTypeDef* hdma);
  volatile uint32_t ErrorCode;
  DMA_TypeDef* DmaBaseAddress;  // the controller: ISR, IFCR
  uint32_t ChannelIndex;        // bit position of the channel's four flags in ISR/IFCR
} DMA_HandleTypeDef;

#ifdef __cplusplus
}
#endif

#define HAL_DMA_ERROR_NONE          0x00000000U
#define HAL_DMA_ERROR_TE            0x00000001U  // transfer error
#define HAL_DMA_ERROR_NO_XFER       0x00000004U
#define HAL_DMA_ERROR_TIMEOUT       0x00000020U
#define HAL_DMA_ERROR_NOT_SUPPORTED 0x00000100U

// Request line numbers of DMA CSELR: which peripheral drives the channel
// (e.g. request 1 on channel 3 is SPI1 TX, request 2 on channels 5 and 6 is
// USART1 RX and USART2 RX).
#define DMA_REQUEST_0 0U
#define DMA_REQUEST_1 1U
#define DMA_REQUEST_2 2U
#define DMA_REQUEST_3 3U
#define DMA_REQUEST_4 4U
#define DMA_REQUEST_5 5U
#define DMA_REQUEST_6 6U
#define DMA_REQUEST_7 7U

// Field values of DMA CCR.
#define DMA_PERIPH_TO_MEMORY    0x00000000U
#define DMA_MEMORY_TO_PERIPH    DMA_CCR_DIR
#define DMA_MEMORY_TO_MEMORY    DMA_CCR_MEM2MEM
#define DMA_PINC_ENABLE         DMA_CCR_PINC
#define DMA_PINC_DISABLE        0x00000000U
#define DMA_MINC_ENABLE         DMA_CCR_MINC
#define DMA_MINC_DISABLE        0x00000000U
#define DMA_PDATAALIGN_BYTE     0x00000000U
#define DMA_PDATAALIGN_HALFWORD DMA_CCR_PSIZE_0
#define DMA_PDATAALIGN_WORD     DMA_CCR_PSIZE_1
#define DMA_MDATAALIGN_BYTE     0x00000000U
#define DMA_MDATAALIGN_HALFWORD DMA_CCR_MSIZE_0
#define DMA_MDATAALIGN_WORD     DMA_CCR_MSIZE_1
#define DMA_NORMAL              0x00000000U
#define DMA_CIRCULAR            DMA_CCR_CIRC
#define DMA_PRIORITY_LOW        0x00000000U
#define DMA_PRIORITY_MEDIUM     DMA_CCR_PL_0
#define DMA_PRIORITY_HIGH       DMA_CCR_PL_1
#define DMA_PRIORITY_VERY_HIGH  DMA_CCR_PL

// Interrupt enables of DMA CCR.
#define DMA_IT_TC DMA_CCR_TCIE
#define DMA_IT_HT DMA_CCR_HTIE
#define DMA_IT_TE DMA_CCR_TEIE

#define __HAL_DMA_ENABLE(__HANDLE__)                    SET_BIT((__HANDLE__)->Instance->CCR, DMA_CCR_EN)
#define __HAL_DMA_DISABLE(__HANDLE__)                   CLEAR_BIT((__HANDLE__)->Instance->CCR, DMA_CCR_EN)
#define __HAL_DMA_ENABLE_IT(__HANDLE__, __INTERRUPT__)  SET_BIT((__HANDLE__)->Instance->CCR, (__INTERRUPT__))
#define __HAL_DMA_DISABLE_IT(__HANDLE__, __INTERRUPT__) CLEAR_BIT((__HANDLE__)->Instance->CCR, (__INTERRUPT__))
#define __HAL_DMA_GET_COUNTER(__HANDLE__)               READ_REG((__HANDLE__)->Instance->CNDTR)

#define IS_DMA_DIRECTION(D) \
  (((D) == DMA_PERIPH_TO_MEMORY) || ((D) == DMA_MEMORY_TO_PERIPH) || ((D) == DMA_MEMORY_TO_MEMORY))
#define IS_DMA_PERIPHERAL_INC_STATE(S) (((S) == DMA_PINC_ENABLE) || ((S) == DMA_PINC_DISABLE))
#define IS_DMA_MEMORY_INC_STATE(S)     (((S) == DMA_MINC_ENABLE) || ((S) == DMA_MINC_DISABLE))
#define IS_DMA_PERIPHERAL_DATA_SIZE(S) \
  (((S) == DMA_PDATAALIGN_BYTE) || ((S) == DMA_PDATAALIGN_HALFWORD) || ((S) == DMA_PDATAALIGN_WORD))
#define IS_DMA_MEMORY_DATA_SIZE(S) \
  (((S) == DMA_MDATAALIGN_BYTE) || ((S) == DMA_MDATAALIGN_HALFWORD) || ((S) == DMA_MDATAALIGN_WORD))
#define IS_DMA_MODE(M) (((M) == DMA_NORMAL) || ((M) == DMA_CIRCULAR))
#define IS_DMA_PRIORITY(P)                                                                    \
  (((P) == DMA_PRIORITY_LOW) || ((P) == DMA_PRIORITY_MEDIUM) || ((P) == DMA_PRIORITY_HIGH) || \
   ((P) == DMA_PRIORITY_VERY_HIGH))
#define IS_DMA_ALL_REQUEST(R) ((R) <= DMA_REQUEST_7)

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_DMA_Init(DMA_HandleTypeDef* hdma);
void HAL_DMA_IRQHandler(DMA_HandleTypeDef* hdma);
HAL_DMA_StateTypeDef HAL_DMA_GetState(DMA_HandleTypeDef* hdma);
uint32_t HAL_DMA_GetError(DMA_HandleTypeDef* hdma);

#ifdef __cplusplus
}
#endif
