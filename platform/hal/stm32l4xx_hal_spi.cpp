// SPI set-up.
#include "stm32l4xx_hal.h"

extern "C" {

// Writes CR1, CR2 (and the CRC polynomial) from Init and leaves the SPI
// disabled: whoever starts a transfer sets SPE.
HAL_StatusTypeDef HAL_SPI_Init(SPI_HandleTypeDef* hspi) {
  if (hspi == NULL) {
    return HAL_ERROR;
  }
  SPI_InitTypeDef* init = &hspi->Init;
  assert_param(hspi->Instance == SPI1);

  if (hspi->State == HAL_SPI_STATE_RESET) {
    hspi->Lock = HAL_UNLOCKED;
    HAL_SPI_MspInit(hspi);
  }
  hspi->State = HAL_SPI_STATE_BUSY;
  __HAL_SPI_DISABLE(hspi);

  // The hardware computes a CRC only of 8- or 16-bit frames; "data size"
  // picks the one that matches the frame.
  const bool wideFrames = init->DataSize > SPI_DATASIZE_8BIT;
  if (init->DataSize != SPI_DATASIZE_8BIT && init->DataSize != SPI_DATASIZE_16BIT) {
    init->CRCCalculation = SPI_CRCCALCULATION_DISABLE;
  }
  if (init->CRCLength == SPI_CRC_LENGTH_DATASIZE) {
    init->CRCLength = wideFrames ? SPI_CRC_LENGTH_16BIT : SPI_CRC_LENGTH_8BIT;
  }

  uint32_t cr1 = init->Mode | init->Direction | init->CLKPolarity | init->CLKPhase | (init->NSS & SPI_CR1_SSM) |
                 init->BaudRatePrescaler | init->FirstBit | init->CRCCalculation;
  if (init->CRCLength == SPI_CRC_LENGTH_16BIT) {
    cr1 |= SPI_CR1_CRCL;
  }
  // The receive FIFO signals RXNE at a quarter full (one byte) for frames of
  // up to 8 bits, at half full (two bytes) for wider ones.
  const uint32_t frxth = wideFrames ? 0U : SPI_CR2_FRXTH;
  const uint32_t cr2 = ((init->NSS >> 16U) & SPI_CR2_SSOE) | init->TIMode | init->NSSPMode | init->DataSize | frxth;

  WRITE_REG(hspi->Instance->CR1, cr1 & (uint32_t)~SPI_CR1_SPE);
  WRITE_REG(hspi->Instance->CR2, cr2);
  if (init->CRCCalculation == SPI_CRCCALCULATION_ENABLE) {
    WRITE_REG(hspi->Instance->CRCPR, init->CRCPolynomial);
  }

  hspi->ErrorCode = HAL_SPI_ERROR_NONE;
  hspi->State = HAL_SPI_STATE_READY;
  return HAL_OK;
}

__weak void HAL_SPI_MspInit(SPI_HandleTypeDef* hspi) { UNUSED(hspi); }

}  // extern "C"
