// DMA1 channel set-up and interrupt dispatch.
#include "stm32l4xx_hal.h"

namespace {

// Channel registers are 20 bytes apart, each channel's flags four bits apart.
const uintptr_t kChannelStride = 20U;

const uint32_t kCcrConfigFields = DMA_CCR_DIR | DMA_CCR_CIRC | DMA_CCR_PINC | DMA_CCR_MINC | DMA_CCR_PSIZE |
                                  DMA_CCR_MSIZE | DMA_CCR_PL | DMA_CCR_MEM2MEM;

bool isDma1Channel(const DMA_Channel_TypeDef* channel) {
  const uintptr_t addr = (uintptr_t)channel;
  const uintptr_t first = (uintptr_t)DMA1_Channel1;
  return addr >= first && addr <= (uintptr_t)DMA1_Channel7 && (addr - first) % kChannelStride == 0U;
}

}  // namespace

extern "C" {

// Writes the channel's CCR from Init with the channel and its interrupts off,
// selects its request line, and fills in DmaBaseAddress and ChannelIndex,
// which the interrupt handler and the program's own channel starts use.
HAL_StatusTypeDef HAL_DMA_Init(DMA_HandleTypeDef* hdma) {
  if (hdma == NULL) {
    return HAL_ERROR;
  }
  assert_param(isDma1Channel(hdma->Instance));
  assert_param(IS_DMA_ALL_REQUEST(hdma->Init.Request));
  if (!isDma1Channel(hdma->Instance)) {
    return HAL_ERROR;
  }

  hdma->ChannelIndex = (uint32_t)(((uintptr_t)hdma->Instance - (uintptr_t)DMA1_Channel1) / kChannelStride) * 4U;
  hdma->DmaBaseAddress = DMA1;
  hdma->State = HAL_DMA_STATE_BUSY;

  const uint32_t config = hdma->Init.Direction | hdma->Init.PeriphInc | hdma->Init.MemInc |
                          hdma->Init.PeriphDataAlignment | hdma->Init.MemDataAlignment | hdma->Init.Mode |
                          hdma->Init.Priority;
  WRITE_REG(hdma->Instance->CCR, config & kCcrConfigFields);

  // Memory-to-memory transfers run without a request line.
  if (hdma->Init.Direction != DMA_MEMORY_TO_MEMORY) {
    const uint32_t shift = hdma->ChannelIndex & 0x1CU;
    CLEAR_BIT(DMA1_CSELR->CSELR, DMA_CSELR_C1S << shift);
    SET_BIT(DMA1_CSELR->CSELR, (hdma->Init.Request & DMA_CSELR_C1S) << shift);
  }

  hdma->ErrorCode = HAL_DMA_ERROR_NONE;
  hdma->State = HAL_DMA_STATE_READY;
  hdma->Lock = HAL_UNLOCKED;
  return HAL_OK;
}

// One source per call, in the order half transfer, transfer complete,
// transfer error; each only when its interrupt is enabled. A circular
// channel keeps running after its completion.
void HAL_DMA_IRQHandler(DMA_HandleTypeDef* hdma) {
  const uint32_t flags = hdma->DmaBaseAddress->ISR;
  const uint32_t sources = hdma->Instance->CCR;
  const uint32_t shift = hdma->ChannelIndex & 0x1CU;

  if ((flags & (DMA_ISR_HTIF1 << shift)) != 0U && (sources & DMA_IT_HT) != 0U) {
    if ((sources & DMA_CCR_CIRC) == 0U) {
      __HAL_DMA_DISABLE_IT(hdma, DMA_IT_HT);
    }
    hdma->DmaBaseAddress->IFCR = DMA_ISR_HTIF1 << shift;
    if (hdma->XferHalfCpltCallback != NULL) {
      hdma->XferHalfCpltCallback(hdma);
    }
  } else if ((flags & (DMA_ISR_TCIF1 << shift)) != 0U && (sources & DMA_IT_TC) != 0U) {
    if ((sources & DMA_CCR_CIRC) == 0U) {
      // A normal-mode transfer is over: no further interrupts from it.
      __HAL_DMA_DISABLE_IT(hdma, DMA_IT_TE | DMA_IT_TC);
      hdma->State = HAL_DMA_STATE_READY;
    }
    hdma->DmaBaseAddress->IFCR = DMA_ISR_TCIF1 << shift;
    __HAL_UNLOCK(hdma);
    if (hdma->XferCpltCallback != NULL) {
      hdma->XferCpltCallback(hdma);
    }
  } else if ((flags & (DMA_ISR_TEIF1 << shift)) != 0U && (sources & DMA_IT_TE) != 0U) {
    // The channel hardware has cleared EN on the error; silence it fully.
    __HAL_DMA_DISABLE_IT(hdma, DMA_IT_TE | DMA_IT_TC | DMA_IT_HT);
    hdma->DmaBaseAddress->IFCR = DMA_ISR_GIF1 << shift;
    hdma->ErrorCode = HAL_DMA_ERROR_TE;
    hdma->State = HAL_DMA_STATE_READY;
    __HAL_UNLOCK(hdma);
    if (hdma->XferErrorCallback != NULL) {
      hdma->XferErrorCallback(hdma);
    }
  }
}

HAL_DMA_StateTypeDef HAL_DMA_GetState(DMA_HandleTypeDef* hdma) { return hdma->State; }

uint32_t HAL_DMA_GetError(DMA_HandleTypeDef* hdma) { return hdma->ErrorCode; }

}  // extern "C"
