// Core voltage range and low-power run mode.
#pragma once

#include "stm32l4xx_hal_def.h"

// Core voltage ranges, as the VOS field of PWR CR1.
#define PWR_REGULATOR_VOLTAGE_SCALE1 PWR_CR1_VOS_0  // range 1, up to 80 MHz; the reset range
#define PWR_REGULATOR_VOLTAGE_SCALE2 PWR_CR1_VOS_1  // range 2, up to 26 MHz

// Longest wait for the regulator to settle, in ms of the tick.
#define PWR_REGULATOR_TIMEOUT_VALUE 2U

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_PWREx_ControlVoltageScaling(uint32_t VoltageScaling);
uint32_t HAL_PWREx_GetVoltageRange(void);
void HAL_PWREx_EnableLowPowerRunMode(void);
HAL_StatusTypeDef HAL_PWREx_DisableLowPowerRunMode(void);

#ifdef __cplusplus
}
#endif
