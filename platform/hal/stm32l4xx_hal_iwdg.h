// Independent watchdog: started once, refreshed by the program, it resets
// the chip when a refresh does not come in time.
#pragma once

#include "stm32l4xx_hal_def.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t Prescaler;  // IWDG_PRESCALER_*: the LSI divided by 4 << PR
  uint32_t Reload;     // 0..0xFFF: counts from a refresh to the reset, minus one
  uint32_t Window;     // 0..0xFFF; IWDG_WINDOW_DISABLE for none
} IWDG_InitTypeDef;

typedef struct {
  IWDG_TypeDef* Instance;
  IWDG_InitTypeDef Init;
} IWDG_HandleTypeDef;

#ifdef __cplusplus
}
#endif

#define IWDG_PRESCALER_4    0x00000000U
#define IWDG_PRESCALER_8    0x00000001U
#define IWDG_PRESCALER_16   0x00000002U
#define IWDG_PRESCALER_32   0x00000003U
#define IWDG_PRESCALER_64   0x00000004U
#define IWDG_PRESCALER_128  0x00000005U
#define IWDG_PRESCALER_256  0x00000006U
#define IWDG_WINDOW_DISABLE IWDG_WINR_WIN

// The keys of KR.
#define IWDG_KEY_RELOAD                0x0000AAAAU
#define IWDG_KEY_ENABLE                0x0000CCCCU
#define IWDG_KEY_WRITE_ACCESS_ENABLE   0x00005555U

// HAL_IWDG_Refresh in line: one store, for a loop that refreshes on every pass.
#define __HAL_IWDG_RELOAD_COUNTER(__HANDLE__) WRITE_REG((__HANDLE__)->Instance->KR, IWDG_KEY_RELOAD)

// Longest wait, in ms of the tick, for a new prescaler, reload or window to
// reach the watchdog's LSI domain: six LSI periods of the slowest LSI, at
// the largest prescaler, with a margin.
#define HAL_IWDG_DEFAULT_TIMEOUT 50U

#define IS_IWDG_PRESCALER(P) ((P) <= IWDG_PRESCALER_256)
#define IS_IWDG_RELOAD(R)    ((R) <= IWDG_RLR_RL)
#define IS_IWDG_WINDOW(W)    ((W) <= IWDG_WINR_WIN)

#ifdef __cplusplus
extern "C" {
#endif

// Starts the watchdog (it cannot be stopped but by a reset), sets its
// prescaler, reload and window and reloads the counter. HAL_TIMEOUT when the
// settings did not reach the watchdog in time: it then runs on the settings
// it had (at reset: LSI / 4, reload 0xFFF, 512 ms).
HAL_StatusTypeDef HAL_IWDG_Init(IWDG_HandleTypeDef* hiwdg);
// Reloads the counter: the next reset is a whole timeout away.
HAL_StatusTypeDef HAL_IWDG_Refresh(IWDG_HandleTypeDef* hiwdg);

#ifdef __cplusplus
}
#endif
