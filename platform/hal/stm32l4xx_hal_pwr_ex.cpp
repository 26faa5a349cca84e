// Core voltage range and low-power run mode.
#include "stm32l4xx_hal.h"

namespace {

HAL_StatusTypeDef waitSr2Clear(uint32_t flag) {
  const uint32_t tickstart = HAL_GetTick();
  while (READ_BIT(PWR->SR2, flag) != 0U) {
    if ((HAL_GetTick() - tickstart) > PWR_REGULATOR_TIMEOUT_VALUE) {
      return HAL_TIMEOUT;
    }
  }
  return HAL_OK;
}

}  // namespace

extern "C" {

// Range 1 allows the full 80 MHz; range 2 saves power up to 26 MHz. Going up
// to range 1 the regulator needs time, reported by VOSF until it is ready.
HAL_StatusTypeDef HAL_PWREx_ControlVoltageScaling(uint32_t VoltageScaling) {
  if (VoltageScaling == PWR_REGULATOR_VOLTAGE_SCALE1) {
    if (READ_BIT(PWR->CR1, PWR_CR1_VOS) == PWR_REGULATOR_VOLTAGE_SCALE1) {
      return HAL_OK;
    }
    MODIFY_REG(PWR->CR1, PWR_CR1_VOS, PWR_REGULATOR_VOLTAGE_SCALE1);
    return waitSr2Clear(PWR_SR2_VOSF);
  }
  if (VoltageScaling == PWR_REGULATOR_VOLTAGE_SCALE2) {
    MODIFY_REG(PWR->CR1, PWR_CR1_VOS, PWR_REGULATOR_VOLTAGE_SCALE2);
    return HAL_OK;
  }
  return HAL_ERROR;
}

uint32_t HAL_PWREx_GetVoltageRange(void) { return READ_BIT(PWR->CR1, PWR_CR1_VOS); }

void HAL_PWREx_EnableLowPowerRunMode(void) { SET_BIT(PWR->CR1, PWR_CR1_LPR); }

// Back to the main regulator: done once REGLPF reports it in charge.
HAL_StatusTypeDef HAL_PWREx_DisableLowPowerRunMode(void) {
  CLEAR_BIT(PWR->CR1, PWR_CR1_LPR);
  return waitSr2Clear(PWR_SR2_REGLPF);
}

}  // extern "C"
