// Master synchronisation and break/dead-time set-up.
#include "stm32l4xx_hal.h"

extern "C" {

// What the timer sends its slaves on TRGO (and, on TIM1, TRGO2), and whether
// it delays its own trigger input so that master and slaves start together.
HAL_StatusTypeDef HAL_TIMEx_MasterConfigSynchronization(TIM_HandleTypeDef* htim,
                                                        TIM_MasterConfigTypeDef* sMasterConfig) {
  __HAL_LOCK(htim);
  htim->State = HAL_TIM_STATE_BUSY;

  TIM_TypeDef* tim = htim->Instance;
  uint32_t cr2 = tim->CR2;
  if (tim == TIM1) {
    cr2 &= (uint32_t)~TIM_CR2_MMS2;
    cr2 |= sMasterConfig->MasterOutputTrigger2;
  }
  cr2 &= (uint32_t)~TIM_CR2_MMS;
  cr2 |= sMasterConfig->MasterOutputTrigger;
  tim->CR2 = cr2;

  uint32_t smcr = tim->SMCR;
  smcr &= (uint32_t)~TIM_SMCR_MSM;
  smcr |= sMasterConfig->MasterSlaveMode;
  tim->SMCR = smcr;

  htim->State = HAL_TIM_STATE_READY;
  __HAL_UNLOCK(htim);
  return HAL_OK;
}

// BDTR in one write: off-state selections, lock level, dead time, both break
// inputs and automatic output. MOE stays clear; starting an output sets it.
HAL_StatusTypeDef HAL_TIMEx_ConfigBreakDeadTime(TIM_HandleTypeDef* htim,
                                                TIM_BreakDeadTimeConfigTypeDef* sBreakDeadTimeConfig) {
  assert_param(htim->Instance == TIM1);
  __HAL_LOCK(htim);

  const TIM_BreakDeadTimeConfigTypeDef* cfg = sBreakDeadTimeConfig;
  uint32_t bdtr = (cfg->DeadTime & TIM_BDTR_DTG) | cfg->LockLevel | cfg->OffStateIDLEMode | cfg->OffStateRunMode |
                  cfg->BreakState | cfg->BreakPolarity | cfg->AutomaticOutput |
                  ((cfg->BreakFilter << TIM_BDTR_BKF_Pos) & TIM_BDTR_BKF);
  bdtr |= ((cfg->Break2Filter << TIM_BDTR_BK2F_Pos) & TIM_BDTR_BK2F) | cfg->Break2State | cfg->Break2Polarity;
  htim->Instance->BDTR = bdtr;

  __HAL_UNLOCK(htim);
  return HAL_OK;
}

}  // extern "C"
