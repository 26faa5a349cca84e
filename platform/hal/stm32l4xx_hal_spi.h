// SPI set-up. The pixel stream itself is driven by the program's own
// register sequences, not by transfer functions of this layer.
#pragma once

#include "stm32l4xx_hal_def.h"
#include "stm32l4xx_hal_dma.h"

#ifdef __cplusplus
extern "C" {
#endif

// Describes an SPI peripheral's configuration and run-time state, with the register values to fill
// it in. The caller sets Instance and Init in a handle, then passes it to HAL_SPI_Init, which ORs
// most Init fields straight into CR1 or CR2, so they must hold the constants defined below, not
// plain numbers. The peripheral is left disabled, and __HAL_SPI_ENABLE has to follow before data
// can move.
typedef struct {
  uint32_t Mode;               // SPI_MODE_*
  uint32_t Direction;          // SPI_DIRECTION_*
  uint32_t DataSize;           // SPI_DATASIZE_*
  uint32_t CLKPolarity;        // SPI_POLARITY_*
  uint32_t CLKPhase;           // SPI_PHASE_*
  uint32_t NSS;                // SPI_NSS_*
  uint32_t BaudRatePrescaler;  // SPI_BAUDRATEPRESCALER_*
  uint32_t FirstBit;           // SPI_FIRSTBIT_*
  uint32_t TIMode;             // SPI_TIMODE_*
  uint32_t CRCCalculation;     // SPI_CRCCALCULATION_*
  uint32_t CRCPolynomial;      // 1..65535
  uint32_t CRCLength;          // SPI_CRC_LENGTH_*
  uint32_t NSSPMode;           // SPI_NSS_PULSE_*
} SPI_InitTypeDef;

// HAL_SPI_Init moves through RESET, BUSY and READY only. RESET being 0 means a zero-initialised
// handle counts as never set up.
typedef enum {
  HAL_SPI_STATE_RESET = 0x00U,
  HAL_SPI_STATE_READY = 0x01U,
  HAL_SPI_STATE_BUSY = 0x02U,
  HAL_SPI_STATE_BUSY_TX = 0x03U,
  HAL_SPI_STATE_BUSY_RX = 0x04U,
  HAL_SPI_STATE_BUSY_TX_RX = 0x05U,
  HAL_SPI_STATE_ERROR = 0x06U,
  HAL_SPI_STATE_ABORT = 0x07U
} HAL_SPI_StateTypeDef;

typedef struct SPI_HandleTypeDef {
  SPI_TypeDef* Instance;
  // HAL_SPI_Init writes back into this: CRCLength loses its DATASIZE value, and CRCCalculation is
  // switched off for frames other than 8 or 16 bits. Set both again before initialising with
  // another frame size.
  SPI_InitTypeDef Init;
  uint8_t* pTxBuffPtr;
  uint16_t TxXferSize;
  volatile uint16_t TxXferCount;
  uint8_t* pRxBuffPtr;
  uint16_t RxXferSize;
  volatile uint16_t RxXferCount;
  uint32_t CRCSize;
  DMA_HandleTypeDef* hdmatx;
  DMA_HandleTypeDef* hdmarx;
  HAL_LockTypeDef Lock;
  // Must be RESET before the first HAL_SPI_Init, or HAL_SPI_MspInit is skipped.
  volatile HAL_SPI_StateTypeDef State;
  volatile uint32_t ErrorCode;
} SPI_HandleTypeDef;

#ifdef __cplusplus
}
#endif

#define HAL_SPI_ERROR_NONE 0x00000000U

// Values as the fields of SPI CR1 and CR2 take them.
#define SPI_MODE_SLAVE              0x00000000U
// SSI holds the internal select high under software NSS; a master seeing it low would raise a mode
// fault and drop MSTR.
#define SPI_MODE_MASTER             (SPI_CR1_MSTR | SPI_CR1_SSI)
#define SPI_DIRECTION_2LINES        0x00000000U
#define SPI_DIRECTION_2LINES_RXONLY SPI_CR1_RXONLY
#define SPI_DIRECTION_1LINE         SPI_CR1_BIDIMODE
#define SPI_DATASIZE_4BIT           0x00000300U  // CR2 DS = bits - 1
#define SPI_DATASIZE_5BIT           0x00000400U
#define SPI_DATASIZE_6BIT           0x00000500U
#define SPI_DATASIZE_7BIT           0x00000600U
// 8 bits gives 7 in the field at bit 8, hence 0x700. HAL_SPI_Init compares sizes with >, so the
// values must keep rising with the width.
#define SPI_DATASIZE_8BIT           0x00000700U
#define SPI_DATASIZE_9BIT           0x00000800U
#define SPI_DATASIZE_10BIT          0x00000900U
#define SPI_DATASIZE_11BIT          0x00000A00U
#define SPI_DATASIZE_12BIT          0x00000B00U
#define SPI_DATASIZE_13BIT          0x00000C00U
#define SPI_DATASIZE_14BIT          0x00000D00U
#define SPI_DATASIZE_15BIT          0x00000E00U
#define SPI_DATASIZE_16BIT          0x00000F00U
#define SPI_POLARITY_LOW            0x00000000U
#define SPI_POLARITY_HIGH           SPI_CR1_CPOL
#define SPI_PHASE_1EDGE             0x00000000U
#define SPI_PHASE_2EDGE             SPI_CR1_CPHA
// NSS: software (SSM in CR1), hardware input, or hardware output (SSOE in
// CR2, carried 16 bits higher so that one value names both registers).
#define SPI_NSS_SOFT                SPI_CR1_SSM
#define SPI_NSS_HARD_INPUT          0x00000000U
#define SPI_NSS_HARD_OUTPUT         (SPI_CR2_SSOE << 16U)
#define SPI_NSS_PULSE_ENABLE        SPI_CR2_NSSP
#define SPI_NSS_PULSE_DISABLE       0x00000000U
// The divider is 2 to the power n + 1, with n in bits 3 to 5: 0x18 is n = 3, so 16.
#define SPI_BAUDRATEPRESCALER_2     0x00000000U
#define SPI_BAUDRATEPRESCALER_4     0x00000008U
#define SPI_BAUDRATEPRESCALER_8     0x00000010U
#define SPI_BAUDRATEPRESCALER_16    0x00000018U
#define SPI_BAUDRATEPRESCALER_32    0x00000020U
#define SPI_BAUDRATEPRESCALER_64    0x00000028U
#define SPI_BAUDRATEPRESCALER_128   0x00000030U
#define SPI_BAUDRATEPRESCALER_256   0x00000038U
#define SPI_FIRSTBIT_MSB            0x00000000U
#define SPI_FIRSTBIT_LSB            SPI_CR1_LSBFIRST
#define SPI_TIMODE_DISABLE          0x00000000U
#define SPI_TIMODE_ENABLE           SPI_CR2_FRF
#define SPI_CRCCALCULATION_DISABLE  0x00000000U
#define SPI_CRCCALCULATION_ENABLE   SPI_CR1_CRCEN
// Unlike the values above, these are selectors, not register bits: HAL_SPI_Init turns 16BIT into
// CRCL.
#define SPI_CRC_LENGTH_DATASIZE     0x00000000U
#define SPI_CRC_LENGTH_8BIT         0x00000001U
#define SPI_CRC_LENGTH_16BIT        0x00000002U

#define __HAL_SPI_ENABLE(__HANDLE__)  SET_BIT((__HANDLE__)->Instance->CR1, SPI_CR1_SPE)
#define __HAL_SPI_DISABLE(__HANDLE__) CLEAR_BIT((__HANDLE__)->Instance->CR1, SPI_CR1_SPE)

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_SPI_Init(SPI_HandleTypeDef* hspi);
// Runs before any SPI register is touched, so the peripheral's clock can be enabled here.
void HAL_SPI_MspInit(SPI_HandleTypeDef* hspi);  // program's hook, at the first initialisation

#ifdef __cplusplus
}
#endif
