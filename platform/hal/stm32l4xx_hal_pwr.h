// Power control: Sleep entry and the core's sleep-on-exit mode.
#pragma once

#include "stm32l4xx_hal_def.h"

// Regulator during Sleep: the main regulator, or low-power run (the
// low-power regulator).
#define PWR_MAINREGULATOR_ON     0x00000000U
#define PWR_LOWPOWERREGULATOR_ON PWR_CR1_LPR

// How Sleep is entered: by WFI (woken by an interrupt) or WFE (by an event).
#define PWR_SLEEPENTRY_WFI 0x01U
#define PWR_SLEEPENTRY_WFE 0x02U

#define IS_PWR_REGULATOR(REGULATOR) (((REGULATOR) == PWR_MAINREGULATOR_ON) || ((REGULATOR) == PWR_LOWPOWERREGULATOR_ON))
#define IS_PWR_SLEEP_ENTRY(ENTRY)   (((ENTRY) == PWR_SLEEPENTRY_WFI) || ((ENTRY) == PWR_SLEEPENTRY_WFE))

#ifdef __cplusplus
extern "C" {
#endif

void HAL_PWR_EnterSLEEPMode(uint32_t Regulator, uint8_t SLEEPEntry);
void HAL_PWR_EnableSleepOnExit(void);
void HAL_PWR_DisableSleepOnExit(void);

#ifdef __cplusplus
}
#endif

#include "stm32l4xx_hal_pwr_ex.h"
