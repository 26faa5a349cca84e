// Independent watchdog: start, settings, refresh.
#include "stm32l4xx_hal.h"

extern "C" {

HAL_StatusTypeDef HAL_IWDG_Init(IWDG_HandleTypeDef* hiwdg) {
  if (hiwdg == NULL) {
    return HAL_ERROR;
  }
  assert_param(IS_IWDG_PRESCALER(hiwdg->Init.Prescaler));
  assert_param(IS_IWDG_RELOAD(hiwdg->Init.Reload));
  assert_param(IS_IWDG_WINDOW(hiwdg->Init.Window));
  IWDG_TypeDef* iwdg = hiwdg->Instance;

  // Starting it also starts the LSI. PR, RLR and WINR take writes only
  // after the unlock key; each write then takes a few LSI periods to reach
  // the counter's domain, which SR shows.
  WRITE_REG(iwdg->KR, IWDG_KEY_ENABLE);
  WRITE_REG(iwdg->KR, IWDG_KEY_WRITE_ACCESS_ENABLE);
  WRITE_REG(iwdg->PR, hiwdg->Init.Prescaler & IWDG_PR_PR);
  WRITE_REG(iwdg->RLR, hiwdg->Init.Reload & IWDG_RLR_RL);
  const uint32_t tickstart = HAL_GetTick();
  while (READ_REG(iwdg->SR) & (IWDG_SR_PVU | IWDG_SR_RVU)) {
    if ((HAL_GetTick() - tickstart) > HAL_IWDG_DEFAULT_TIMEOUT) {
      return HAL_TIMEOUT;
    }
  }
  // A window written while the counter runs reloads it; without a window
  // the refresh below does.
  if (READ_REG(iwdg->WINR) != (hiwdg->Init.Window & IWDG_WINR_WIN)) {
    WRITE_REG(iwdg->WINR, hiwdg->Init.Window & IWDG_WINR_WIN);
    while (READ_REG(iwdg->SR) & IWDG_SR_WVU) {
      if ((HAL_GetTick() - tickstart) > HAL_IWDG_DEFAULT_TIMEOUT) {
        return HAL_TIMEOUT;
      }
    }
  }
  // The refresh key also closes the settings again.
  WRITE_REG(iwdg->KR, IWDG_KEY_RELOAD);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_IWDG_Refresh(IWDG_HandleTypeDef* hiwdg) {
  WRITE_REG(hiwdg->Instance->KR, IWDG_KEY_RELOAD);
  return HAL_OK;
}

}  // extern "C"
