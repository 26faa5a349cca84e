// USART in asynchronous (UART) mode: set-up and circular reception by DMA.
#pragma once

#include "stm32l4xx_hal_def.h"
#include "stm32l4xx_hal_dma.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t BaudRate;        // bit/s
  uint32_t WordLength;      // UART_WORDLENGTH_*
  uint32_t StopBits;        // UART_STOPBITS_*
  uint32_t Parity;          // UART_PARITY_*
  uint32_t Mode;            // UART_MODE_*
  uint32_t HwFlowCtl;       // UART_HWCONTROL_*
  uint32_t OverSampling;    // UART_OVERSAMPLING_*
  uint32_t OneBitSampling;  // UART_ONE_BIT_SAMPLE_*
  uint32_t ClockPrescaler;  // UART_PRESCALER_DIV1: the STM32L432's USARTs have no prescaler
} UART_InitTypeDef;

typedef struct {
  uint32_t AdvFeatureInit;  // UART_ADVFEATURE_NO_INIT: none of the fields below is applied
  uint32_t TxPinLevelInvert;
  uint32_t RxPinLevelInvert;
  uint32_t DataInvert;
  uint32_t Swap;
  uint32_t OverrunDisable;
  uint32_t DMADisableonRxError;
  uint32_t AutoBaudRateEnable;
  uint32_t AutoBaudRateMode;
  uint32_t MSBFirst;
} UART_AdvFeatureInitTypeDef;

// gState covers the handle and transmission, RxState reception.
typedef enum {
  HAL_UART_STATE_RESET = 0x00U,
  HAL_UART_STATE_READY = 0x20U,
  HAL_UART_STATE_BUSY = 0x24U,
  HAL_UART_STATE_BUSY_TX = 0x21U,
  HAL_UART_STATE_BUSY_RX = 0x22U,
  HAL_UART_STATE_BUSY_TX_RX = 0x23U,
  HAL_UART_STATE_TIMEOUT = 0xA0U,
  HAL_UART_STATE_ERROR = 0xE0U
} HAL_UART_StateTypeDef;

typedef struct UART_HandleTypeDef {
  USART_TypeDef* Instance;
  UART_InitTypeDef Init;
  UART_AdvFeatureInitTypeDef AdvancedInit;
  uint8_t* pTxBuffPtr;
  uint16_t TxXferSize;
  volatile uint16_t TxXferCount;
  uint8_t* pRxBuffPtr;
  uint16_t RxXferSize;
  volatile uint16_t RxXferCount;
  DMA_HandleTypeDef* hdmatx;
  DMA_HandleTypeDef* hdmarx;
  HAL_LockTypeDef Lock;
  volatile HAL_UART_StateTypeDef gState;
  volatile HAL_UART_StateTypeDef RxState;
  volatile uint32_t ErrorCode;
} UART_HandleTypeDef;

#ifdef __cplusplus
}
#endif

#define HAL_UART_ERROR_NONE 0x00000000U
#define HAL_UART_ERROR_PE   0x00000001U
#define HAL_UART_ERROR_NE   0x00000002U
#define HAL_UART_ERROR_FE   0x00000004U
#define HAL_UART_ERROR_ORE  0x00000008U
#define HAL_UART_ERROR_DMA  0x00000010U

// Longest wait for the transmitter and receiver to acknowledge their enable,
// in ms of the tick.
#define HAL_UART_TIMEOUT_VALUE 10U

// Frame format, as the fields of USART CR1 (M1, M0, PCE, PS), CR2 (STOP).
#define UART_WORDLENGTH_7B          USART_CR1_M1
#define UART_WORDLENGTH_8B          0x00000000U
#define UART_WORDLENGTH_9B          USART_CR1_M0
#define UART_STOPBITS_0_5           USART_CR2_STOP_0
#define UART_STOPBITS_1             0x00000000U
#define UART_STOPBITS_1_5           (USART_CR2_STOP_0 | USART_CR2_STOP_1)
#define UART_STOPBITS_2             USART_CR2_STOP_1
#define UART_PARITY_NONE            0x00000000U
#define UART_PARITY_EVEN            USART_CR1_PCE
#define UART_PARITY_ODD             (USART_CR1_PCE | USART_CR1_PS)
// Directions (CR1 TE, RE), flow control (CR3 RTSE, CTSE), sampling (CR1
// OVER8, CR3 ONEBIT).
#define UART_MODE_RX                USART_CR1_RE
#define UART_MODE_TX                USART_CR1_TE
#define UART_MODE_TX_RX             (USART_CR1_TE | USART_CR1_RE)
#define UART_HWCONTROL_NONE         0x00000000U
#define UART_HWCONTROL_RTS          USART_CR3_RTSE
#define UART_HWCONTROL_CTS          USART_CR3_CTSE
#define UART_HWCONTROL_RTS_CTS      (USART_CR3_RTSE | USART_CR3_CTSE)
#define UART_OVERSAMPLING_16        0x00000000U
#define UART_OVERSAMPLING_8         USART_CR1_OVER8
#define UART_ONE_BIT_SAMPLE_DISABLE 0x00000000U
#define UART_ONE_BIT_SAMPLE_ENABLE  USART_CR3_ONEBIT
#define UART_PRESCALER_DIV1         0x00000000U
#define UART_ADVFEATURE_NO_INIT     0x00000000U
// AdvFeatureInit bit: apply AdvancedInit.OverrunDisable.
#define UART_ADVFEATURE_RXOVERRUNDISABLE_INIT 0x00000010U
// OverrunDisable: with overrun detection off a new frame overwrites an
// unread one and ORE never sets, so reception cannot stall on it.
#define UART_ADVFEATURE_OVERRUN_ENABLE  0x00000000U
#define UART_ADVFEATURE_OVERRUN_DISABLE USART_CR3_OVRDIS

#define IS_UART_WORD_LENGTH(L) \
  (((L) == UART_WORDLENGTH_7B) || ((L) == UART_WORDLENGTH_8B) || ((L) == UART_WORDLENGTH_9B))
#define IS_UART_STOPBITS(S) \
  (((S) == UART_STOPBITS_0_5) || ((S) == UART_STOPBITS_1) || ((S) == UART_STOPBITS_1_5) || ((S) == UART_STOPBITS_2))
#define IS_UART_PARITY(P)                (((P) == UART_PARITY_NONE) || ((P) == UART_PARITY_EVEN) || ((P) == UART_PARITY_ODD))
#define IS_UART_MODE(M)                  ((((M) & ~UART_MODE_TX_RX) == 0U) && ((M) != 0U))
#define IS_UART_HARDWARE_FLOW_CONTROL(C) (((C) & ~UART_HWCONTROL_RTS_CTS) == 0U)
#define IS_UART_OVERSAMPLING(S)          (((S) == UART_OVERSAMPLING_16) || ((S) == UART_OVERSAMPLING_8))
#define IS_UART_ONE_BIT_SAMPLE(S)        (((S) == UART_ONE_BIT_SAMPLE_DISABLE) || ((S) == UART_ONE_BIT_SAMPLE_ENABLE))
#define IS_UART_OVERRUN(O) (((O) == UART_ADVFEATURE_OVERRUN_ENABLE) || ((O) == UART_ADVFEATURE_OVERRUN_DISABLE))
// The baud rate must leave a divisor of at least 16 at the top clock.
#define IS_UART_BAUDRATE(B)              (((B) > 0U) && ((B) <= 10000000U))

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_UART_Init(UART_HandleTypeDef* huart);
HAL_StatusTypeDef HAL_UART_Receive_DMA(UART_HandleTypeDef* huart, uint8_t* pData, uint16_t Size);
HAL_UART_StateTypeDef HAL_UART_GetState(UART_HandleTypeDef* huart);
uint32_t HAL_UART_GetError(UART_HandleTypeDef* huart);

// Program hooks and callbacks; the defaults do nothing.
void HAL_UART_MspInit(UART_HandleTypeDef* huart);
void HAL_UART_RxCpltCallback(UART_HandleTypeDef* huart);
void HAL_UART_ErrorCallback(UART_HandleTypeDef* huart);

// Divisor for USART BRR: kernel clock over baud rate, rounded to the nearest
// whole number, in the register layout of the oversampling mode (with 8-fold
// oversampling the lowest nibble holds the fraction shifted right by one).
// 0 when the divisor is out of the register's range.
uint32_t UART_BrrValue(uint32_t kernelHz, uint32_t baudRate, uint32_t overSampling);

#ifdef __cplusplus
}
#endif
