// USART set-up and circular reception by DMA.
#include "stm32l4xx_hal.h"

namespace {

uint32_t kernelClockHz(const USART_TypeDef* usart) {
  if (usart == USART1) {
    return HAL_RCCEx_GetPeriphCLKFreq(RCC_PERIPHCLK_USART1);
  }
  if (usart == USART2) {
    return HAL_RCCEx_GetPeriphCLKFreq(RCC_PERIPHCLK_USART2);
  }
  return 0U;
}

// Frame format, directions, flow control, sampling and the baud-rate divisor
// from the kernel clock that RCC selects for the port now.
HAL_StatusTypeDef setConfig(UART_HandleTypeDef* huart) {
  USART_TypeDef* usart = huart->Instance;
  const UART_InitTypeDef* init = &huart->Init;

  MODIFY_REG(usart->CR1,
             USART_CR1_M0 | USART_CR1_M1 | USART_CR1_PCE | USART_CR1_PS | USART_CR1_TE | USART_CR1_RE | USART_CR1_OVER8,
             init->WordLength | init->Parity | init->Mode | init->OverSampling);
  MODIFY_REG(usart->CR2, USART_CR2_STOP, init->StopBits);
  MODIFY_REG(usart->CR3, USART_CR3_RTSE | USART_CR3_CTSE | USART_CR3_ONEBIT, init->HwFlowCtl | init->OneBitSampling);

  const uint32_t brr = UART_BrrValue(kernelClockHz(usart), init->BaudRate, init->OverSampling);
  if (brr == 0U) {
    return HAL_ERROR;
  }
  usart->BRR = brr;
  return HAL_OK;
}

// Waits for a flag of USART ISR for at most HAL_UART_TIMEOUT_VALUE ms.
HAL_StatusTypeDef waitIsrFlag(const USART_TypeDef* usart, uint32_t flag, uint32_t tickstart) {
  while (READ_BIT(usart->ISR, flag) == 0U) {
    if ((HAL_GetTick() - tickstart) > HAL_UART_TIMEOUT_VALUE) {
      return HAL_TIMEOUT;
    }
  }
  return HAL_OK;
}

// The transmitter and receiver acknowledge their enable bits (TEACK, REACK)
// once the USART has taken them over; only then is the port ready. A port
// that times out is still marked ready, and reports HAL_TIMEOUT.
HAL_StatusTypeDef checkIdleState(UART_HandleTypeDef* huart) {
  huart->ErrorCode = HAL_UART_ERROR_NONE;
  const uint32_t tickstart = HAL_GetTick();
  HAL_StatusTypeDef status = HAL_OK;
  if (READ_BIT(huart->Instance->CR1, USART_CR1_TE) != 0U) {
    status = waitIsrFlag(huart->Instance, USART_ISR_TEACK, tickstart);
  }
  if (status == HAL_OK && READ_BIT(huart->Instance->CR1, USART_CR1_RE) != 0U) {
    status = waitIsrFlag(huart->Instance, USART_ISR_REACK, tickstart);
  }
  huart->gState = HAL_UART_STATE_READY;
  huart->RxState = HAL_UART_STATE_READY;
  __HAL_UNLOCK(huart);
  return status;
}

// Completion of the receive channel. A circular reception never ends: the
// channel reloads and runs on, and the program only hears of the lap.
void dmaReceiveComplete(DMA_HandleTypeDef* hdma) {
  UART_HandleTypeDef* huart = (UART_HandleTypeDef*)hdma->Parent;
  if ((hdma->Instance->CCR & DMA_CCR_CIRC) == 0U) {
    huart->RxXferCount = 0U;
    CLEAR_BIT(huart->Instance->CR1, USART_CR1_PEIE);
    CLEAR_BIT(huart->Instance->CR3, USART_CR3_EIE | USART_CR3_DMAR);
    huart->RxState = HAL_UART_STATE_READY;
  }
  HAL_UART_RxCpltCallback(huart);
}

void dmaError(DMA_HandleTypeDef* hdma) {
  UART_HandleTypeDef* huart = (UART_HandleTypeDef*)hdma->Parent;
  huart->ErrorCode |= HAL_UART_ERROR_DMA;
  HAL_UART_ErrorCallback(huart);
}

// Starts the receive channel from the data register into the buffer. Of the
// channel's interrupts only transfer complete is enabled: a circular ring
// then costs one interrupt per lap, and neither half-transfer nor
// transfer-error ever interrupts.
HAL_StatusTypeDef startReceiveChannel(DMA_HandleTypeDef* hdma, uintptr_t src, uintptr_t dst, uint32_t count) {
  __HAL_LOCK(hdma);
  if (hdma->State != HAL_DMA_STATE_READY) {
    __HAL_UNLOCK(hdma);
    return HAL_BUSY;
  }
  hdma->State = HAL_DMA_STATE_BUSY;
  hdma->ErrorCode = HAL_DMA_ERROR_NONE;

  DMA_Channel_TypeDef* channel = hdma->Instance;
  CLEAR_BIT(channel->CCR, DMA_CCR_EN);
  hdma->DmaBaseAddress->IFCR = DMA_ISR_GIF1 << (hdma->ChannelIndex & 0x1CU);
  channel->CNDTR = count;
  channel->CPAR = src;
  channel->CMAR = dst;
  CLEAR_BIT(channel->CCR, DMA_CCR_HTIE | DMA_CCR_TEIE);
  SET_BIT(channel->CCR, DMA_CCR_TCIE);
  SET_BIT(channel->CCR, DMA_CCR_EN);
  return HAL_OK;  // the handle stays locked while the channel runs
}

}  // namespace

extern "C" {

uint32_t UART_BrrValue(uint32_t kernelHz, uint32_t baudRate, uint32_t overSampling) {
  if (baudRate == 0U) {
    return 0U;
  }
  // Kernel clocks are at most 80 MHz, so twice one still fits 32 bits.
  const bool over8 = overSampling == UART_OVERSAMPLING_8;
  const uint32_t clock = over8 ? kernelHz * 2U : kernelHz;
  const uint32_t div = (clock + baudRate / 2U) / baudRate;
  if (div < 16U || div > 0xFFFFU) {
    return 0U;
  }
  return over8 ? ((div & 0xFFF0U) | ((div & 0x000FU) >> 1U)) : div;
}

HAL_StatusTypeDef HAL_UART_Init(UART_HandleTypeDef* huart) {
  if (huart == NULL) {
    return HAL_ERROR;
  }
  assert_param(huart->Instance == USART1 || huart->Instance == USART2);
  assert_param(IS_UART_BAUDRATE(huart->Init.BaudRate));

  if (huart->gState == HAL_UART_STATE_RESET) {
    huart->Lock = HAL_UNLOCKED;
    HAL_UART_MspInit(huart);
  }
  huart->gState = HAL_UART_STATE_BUSY;

  // Most settings are writable only while the USART is disabled.
  CLEAR_BIT(huart->Instance->CR1, USART_CR1_UE);
  if (setConfig(huart) != HAL_OK) {
    return HAL_ERROR;
  }
  // Of the advanced features only overrun detection can be switched off
  // here (pin swap, inversion, DMA-on-error control and auto baud rate stay
  // at their reset settings); OVRDIS is writable only with UE clear.
  if ((huart->AdvancedInit.AdvFeatureInit & ~UART_ADVFEATURE_RXOVERRUNDISABLE_INIT) != 0U) {
    return HAL_ERROR;
  }
  if ((huart->AdvancedInit.AdvFeatureInit & UART_ADVFEATURE_RXOVERRUNDISABLE_INIT) != 0U) {
    assert_param(IS_UART_OVERRUN(huart->AdvancedInit.OverrunDisable));
    MODIFY_REG(huart->Instance->CR3, USART_CR3_OVRDIS, huart->AdvancedInit.OverrunDisable);
  }
  // Plain asynchronous mode: no LIN, clock output, smartcard, half duplex or IrDA.
  CLEAR_BIT(huart->Instance->CR2, USART_CR2_LINEN | USART_CR2_CLKEN);
  CLEAR_BIT(huart->Instance->CR3, USART_CR3_SCEN | USART_CR3_HDSEL | USART_CR3_IREN);
  SET_BIT(huart->Instance->CR1, USART_CR1_UE);
  return checkIdleState(huart);
}

// Starts reception into pData by the port's receive channel. In circular
// mode the channel refills the buffer for ever and the port stays busy
// receiving; the USART raises its DMA request for every received byte.
HAL_StatusTypeDef HAL_UART_Receive_DMA(UART_HandleTypeDef* huart, uint8_t* pData, uint16_t Size) {
  if (huart->RxState != HAL_UART_STATE_READY) {
    return HAL_BUSY;
  }
  if (pData == NULL || Size == 0U || huart->hdmarx == NULL) {
    return HAL_ERROR;
  }
  __HAL_LOCK(huart);
  huart->pRxBuffPtr = pData;
  huart->RxXferSize = Size;
  huart->ErrorCode = HAL_UART_ERROR_NONE;
  huart->RxState = HAL_UART_STATE_BUSY_RX;

  DMA_HandleTypeDef* hdma = huart->hdmarx;
  hdma->XferCpltCallback = dmaReceiveComplete;
  hdma->XferHalfCpltCallback = NULL;
  hdma->XferErrorCallback = dmaError;
  hdma->XferAbortCallback = NULL;
  if (startReceiveChannel(hdma, (uintptr_t)&huart->Instance->RDR, (uintptr_t)pData, Size) != HAL_OK) {
    huart->ErrorCode = HAL_UART_ERROR_DMA;
    huart->RxState = HAL_UART_STATE_READY;
    __HAL_UNLOCK(huart);
    return HAL_ERROR;
  }
  __HAL_UNLOCK(huart);

  // Whatever the receiver met before now (a host already sending while the
  // port stood enabled without a reader) is dropped: the error flags are
  // cleared and an unread byte flushed. A set ORE would otherwise keep every
  // later frame out of RDR, and so the DMA from ever being asked.
  WRITE_REG(huart->Instance->ICR, USART_ICR_PECF | USART_ICR_FECF | USART_ICR_NCF | USART_ICR_ORECF);
  WRITE_REG(huart->Instance->RQR, USART_RQR_RXFRQ);
  SET_BIT(huart->Instance->CR1, USART_CR1_PEIE);
  SET_BIT(huart->Instance->CR3, USART_CR3_EIE);
  SET_BIT(huart->Instance->CR3, USART_CR3_DMAR);
  return HAL_OK;
}

HAL_UART_StateTypeDef HAL_UART_GetState(UART_HandleTypeDef* huart) {
  return (HAL_UART_StateTypeDef)(huart->gState | huart->RxState);
}

uint32_t HAL_UART_GetError(UART_HandleTypeDef* huart) { return huart->ErrorCode; }

__weak void HAL_UART_MspInit(UART_HandleTypeDef* huart) { UNUSED(huart); }
__weak void HAL_UART_RxCpltCallback(UART_HandleTypeDef* huart) { UNUSED(huart); }
__weak void HAL_UART_ErrorCallback(UART_HandleTypeDef* huart) { UNUSED(huart); }

}  // extern "C"
