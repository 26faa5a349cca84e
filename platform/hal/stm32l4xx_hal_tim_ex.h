// Timer features beyond the basic ones: master synchronisation with the
// second trigger output, break and dead time of the advanced timers.
#pragma once

#include "stm32l4xx_hal_def.h"
#include "stm32l4xx_hal_tim.h"

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_TIMEx_MasterConfigSynchronization(TIM_HandleTypeDef* htim,
                                                        TIM_MasterConfigTypeDef* sMasterConfig);
HAL_StatusTypeDef HAL_TIMEx_ConfigBreakDeadTime(TIM_HandleTypeDef* htim,
                                                TIM_BreakDeadTimeConfigTypeDef* sBreakDeadTimeConfig);

#ifdef __cplusplus
}
#endif
