// Timers: time base, clock source, output compare and PWM channels,
// master/slave synchronisation, and the interrupt dispatch.
#pragma once

#include "stm32l4xx_hal_def.h"
#include "stm32l4xx_hal_dma.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t Prescaler;          // PSC: the counter advances every Prescaler + 1 clocks
  uint32_t CounterMode;        // TIM_COUNTERMODE_*
  uint32_t Period;             // ARR: the counter runs 0..Period
  uint32_t ClockDivision;      // TIM_CLOCKDIVISION_*
  uint32_t RepetitionCounter;  // RCR of the advanced timers
  uint32_t AutoReloadPreload;  // TIM_AUTORELOAD_PRELOAD_*
} TIM_Base_InitTypeDef;

typedef struct {
  uint32_t OCMode;        // TIM_OCMODE_*
  uint32_t Pulse;         // compare value, CCRx
  uint32_t OCPolarity;    // TIM_OCPOLARITY_*
  uint32_t OCNPolarity;   // TIM_OCNPOLARITY_* (complementary output)
  uint32_t OCFastMode;    // TIM_OCFAST_* (PWM modes only)
  uint32_t OCIdleState;   // TIM_OCIDLESTATE_* (advanced timers)
  uint32_t OCNIdleState;  // TIM_OCNIDLESTATE_* (advanced timers)
} TIM_OC_InitTypeDef;

typedef struct {
  uint32_t ClockSource;     // TIM_CLOCKSOURCE_*
  uint32_t ClockPolarity;   // external clock inputs only
  uint32_t ClockPrescaler;  // external clock inputs only
  uint32_t ClockFilter;     // external clock inputs only
} TIM_ClockConfigTypeDef;

typedef struct {
  uint32_t MasterOutputTrigger;   // TIM_TRGO_*: what TRGO carries to the slaves
  uint32_t MasterOutputTrigger2;  // TIM_TRGO2_* (advanced timers)
  uint32_t MasterSlaveMode;       // TIM_MASTERSLAVEMODE_*
} TIM_MasterConfigTypeDef;

typedef struct {
  uint32_t SlaveMode;         // TIM_SLAVEMODE_*
  uint32_t InputTrigger;      // TIM_TS_*
  uint32_t TriggerPolarity;   // external trigger inputs only
  uint32_t TriggerPrescaler;  // external trigger inputs only
  uint32_t TriggerFilter;     // external trigger inputs only
} TIM_SlaveConfigTypeDef;

typedef struct {
  uint32_t OffStateRunMode;   // TIM_OSSR_*
  uint32_t OffStateIDLEMode;  // TIM_OSSI_*
  uint32_t LockLevel;         // TIM_LOCKLEVEL_*
  uint32_t DeadTime;          // DTG, 0..255
  uint32_t BreakState;        // TIM_BREAK_*
  uint32_t BreakPolarity;     // TIM_BREAKPOLARITY_*
  uint32_t BreakFilter;       // 0..15
  uint32_t Break2State;       // TIM_BREAK2_*
  uint32_t Break2Polarity;    // TIM_BREAK2POLARITY_*
  uint32_t Break2Filter;      // 0..15
  uint32_t AutomaticOutput;   // TIM_AUTOMATICOUTPUT_*
} TIM_BreakDeadTimeConfigTypeDef;

typedef enum {
  HAL_TIM_STATE_RESET = 0x00U,
  HAL_TIM_STATE_READY = 0x01U,
  HAL_TIM_STATE_BUSY = 0x02U,
  HAL_TIM_STATE_TIMEOUT = 0x03U,
  HAL_TIM_STATE_ERROR = 0x04U
} HAL_TIM_StateTypeDef;

// The channel whose event a callback is reporting.
typedef enum {
  HAL_TIM_ACTIVE_CHANNEL_1 = 0x01U,
  HAL_TIM_ACTIVE_CHANNEL_2 = 0x02U,
  HAL_TIM_ACTIVE_CHANNEL_3 = 0x04U,
  HAL_TIM_ACTIVE_CHANNEL_4 = 0x08U,
  HAL_TIM_ACTIVE_CHANNEL_5 = 0x10U,
  HAL_TIM_ACTIVE_CHANNEL_6 = 0x20U,
  HAL_TIM_ACTIVE_CHANNEL_CLEARED = 0x00U
} HAL_TIM_ActiveChannel;

#define TIM_DMA_ID_UPDATE      0U
#define TIM_DMA_ID_CC1         1U
#define TIM_DMA_ID_CC2         2U
#define TIM_DMA_ID_CC3         3U
#define TIM_DMA_ID_CC4         4U
#define TIM_DMA_ID_COMMUTATION 5U
#define TIM_DMA_ID_TRIGGER     6U

typedef struct TIM_HandleTypeDef {
  TIM_TypeDef* Instance;
  TIM_Base_InitTypeDef Init;
  HAL_TIM_ActiveChannel Channel;
  DMA_HandleTypeDef* hdma[7];  // indexed by TIM_DMA_ID_*
  HAL_LockTypeDef Lock;
  volatile HAL_TIM_StateTypeDef State;
} TIM_HandleTypeDef;

#ifdef __cplusplus
}
#endif

// Time base, as the fields of TIM CR1.
#define TIM_COUNTERMODE_UP             0x00000000U
#define TIM_COUNTERMODE_DOWN           TIM_CR1_DIR
#define TIM_COUNTERMODE_CENTERALIGNED1 TIM_CR1_CMS_0
#define TIM_COUNTERMODE_CENTERALIGNED2 TIM_CR1_CMS_1
#define TIM_COUNTERMODE_CENTERALIGNED3 TIM_CR1_CMS
#define TIM_CLOCKDIVISION_DIV1         0x00000000U
#define TIM_CLOCKDIVISION_DIV2         TIM_CR1_CKD_0
#define TIM_CLOCKDIVISION_DIV4         TIM_CR1_CKD_1
#define TIM_AUTORELOAD_PRELOAD_DISABLE 0x00000000U
#define TIM_AUTORELOAD_PRELOAD_ENABLE  TIM_CR1_ARPE

// Internal triggers, as the TS field of TIM SMCR. On TIM2, ITR0 is TIM1's TRGO.
#define TIM_TS_ITR0 0x00000000U
#define TIM_TS_ITR1 TIM_SMCR_TS_0
#define TIM_TS_ITR2 TIM_SMCR_TS_1
#define TIM_TS_ITR3 (TIM_SMCR_TS_0 | TIM_SMCR_TS_1)
#define TIM_TS_NONE 0x0000FFFFU

// Clock source: the internal clock, or external clock mode 1 from an
// internal trigger. The internal clock has a value of its own, apart from
// every trigger number (ITR0 is 0).
#define TIM_CLOCKSOURCE_INTERNAL 0x00001000U
#define TIM_CLOCKSOURCE_ITR0     TIM_TS_ITR0
#define TIM_CLOCKSOURCE_ITR1     TIM_TS_ITR1
#define TIM_CLOCKSOURCE_ITR2     TIM_TS_ITR2
#define TIM_CLOCKSOURCE_ITR3     TIM_TS_ITR3

// Slave modes, as the SMS field of TIM SMCR (bit 16 is its fourth bit).
#define TIM_SLAVEMODE_DISABLE               0x00000000U
#define TIM_SLAVEMODE_RESET                 TIM_SMCR_SMS_2
#define TIM_SLAVEMODE_GATED                 (TIM_SMCR_SMS_2 | TIM_SMCR_SMS_0)
#define TIM_SLAVEMODE_TRIGGER               (TIM_SMCR_SMS_2 | TIM_SMCR_SMS_1)
#define TIM_SLAVEMODE_EXTERNAL1             (TIM_SMCR_SMS_2 | TIM_SMCR_SMS_1 | TIM_SMCR_SMS_0)
#define TIM_SLAVEMODE_COMBINED_RESETTRIGGER TIM_SMCR_SMS_3

#define TIM_TRIGGERPOLARITY_NONINVERTED 0x00000000U
#define TIM_TRIGGERPOLARITY_RISING      0x00000000U
#define TIM_TRIGGERPRESCALER_DIV1       0x00000000U

#define TIM_MASTERSLAVEMODE_ENABLE  TIM_SMCR_MSM
#define TIM_MASTERSLAVEMODE_DISABLE 0x00000000U

// Trigger output TRGO, as the MMS field of TIM CR2.
#define TIM_TRGO_RESET   0x00000000U
#define TIM_TRGO_ENABLE  TIM_CR2_MMS_0
#define TIM_TRGO_UPDATE  TIM_CR2_MMS_1
#define TIM_TRGO_OC1     (TIM_CR2_MMS_1 | TIM_CR2_MMS_0)
#define TIM_TRGO_OC1REF  TIM_CR2_MMS_2
#define TIM_TRGO_OC2REF  (TIM_CR2_MMS_2 | TIM_CR2_MMS_0)
#define TIM_TRGO_OC3REF  (TIM_CR2_MMS_2 | TIM_CR2_MMS_1)
#define TIM_TRGO_OC4REF  (TIM_CR2_MMS_2 | TIM_CR2_MMS_1 | TIM_CR2_MMS_0)
// Second trigger output TRGO2 of the advanced timers, MMS2 of TIM CR2.
#define TIM_TRGO2_RESET  0x00000000U
#define TIM_TRGO2_ENABLE TIM_CR2_MMS2_0
#define TIM_TRGO2_UPDATE TIM_CR2_MMS2_1

// Output compare modes, as the OC1M field of TIM CCMR1 (shifted per channel).
#define TIM_OCMODE_TIMING          0x00000000U  // frozen: the compare only raises its flag
#define TIM_OCMODE_ACTIVE          TIM_CCMR1_OC1M_0
#define TIM_OCMODE_INACTIVE        TIM_CCMR1_OC1M_1
#define TIM_OCMODE_TOGGLE          (TIM_CCMR1_OC1M_1 | TIM_CCMR1_OC1M_0)
#define TIM_OCMODE_FORCED_INACTIVE TIM_CCMR1_OC1M_2
#define TIM_OCMODE_FORCED_ACTIVE   (TIM_CCMR1_OC1M_2 | TIM_CCMR1_OC1M_0)
#define TIM_OCMODE_PWM1            (TIM_CCMR1_OC1M_2 | TIM_CCMR1_OC1M_1)
#define TIM_OCMODE_PWM2            (TIM_CCMR1_OC1M_2 | TIM_CCMR1_OC1M_1 | TIM_CCMR1_OC1M_0)

#define TIM_OCPOLARITY_HIGH    0x00000000U
#define TIM_OCPOLARITY_LOW     TIM_CCER_CC1P
#define TIM_OCNPOLARITY_HIGH   0x00000000U
#define TIM_OCNPOLARITY_LOW    TIM_CCER_CC1NP
#define TIM_OCFAST_DISABLE     0x00000000U
#define TIM_OCFAST_ENABLE      TIM_CCMR1_OC1FE
#define TIM_OCIDLESTATE_SET    TIM_CR2_OIS1
#define TIM_OCIDLESTATE_RESET  0x00000000U
#define TIM_OCNIDLESTATE_SET   TIM_CR2_OIS1N
#define TIM_OCNIDLESTATE_RESET 0x00000000U

// Channels, as the bit offset of each channel's group in TIM CCER.
#define TIM_CHANNEL_1   0x00000000U
#define TIM_CHANNEL_2   0x00000004U
#define TIM_CHANNEL_3   0x00000008U
#define TIM_CHANNEL_4   0x0000000CU
#define TIM_CHANNEL_ALL 0x0000003CU

// Break and dead time, as the fields of TIM BDTR.
#define TIM_OSSR_ENABLE             TIM_BDTR_OSSR
#define TIM_OSSR_DISABLE            0x00000000U
#define TIM_OSSI_ENABLE             TIM_BDTR_OSSI
#define TIM_OSSI_DISABLE            0x00000000U
#define TIM_LOCKLEVEL_OFF           0x00000000U
#define TIM_LOCKLEVEL_1             TIM_BDTR_LOCK_0
#define TIM_LOCKLEVEL_2             TIM_BDTR_LOCK_1
#define TIM_LOCKLEVEL_3             TIM_BDTR_LOCK
#define TIM_BREAK_ENABLE            TIM_BDTR_BKE
#define TIM_BREAK_DISABLE           0x00000000U
#define TIM_BREAKPOLARITY_LOW       0x00000000U
#define TIM_BREAKPOLARITY_HIGH      TIM_BDTR_BKP
#define TIM_BREAK2_ENABLE           TIM_BDTR_BK2E
#define TIM_BREAK2_DISABLE          0x00000000U
#define TIM_BREAK2POLARITY_LOW      0x00000000U
#define TIM_BREAK2POLARITY_HIGH     TIM_BDTR_BK2P
#define TIM_AUTOMATICOUTPUT_ENABLE  TIM_BDTR_AOE
#define TIM_AUTOMATICOUTPUT_DISABLE 0x00000000U

// Interrupt sources (TIM DIER) and their flags (TIM SR).
#define TIM_IT_UPDATE    TIM_DIER_UIE
#define TIM_IT_CC1       TIM_DIER_CC1IE
#define TIM_IT_CC2       TIM_DIER_CC2IE
#define TIM_IT_CC3       TIM_DIER_CC3IE
#define TIM_IT_CC4       TIM_DIER_CC4IE
#define TIM_IT_TRIGGER   TIM_DIER_TIE
#define TIM_FLAG_UPDATE  TIM_SR_UIF
#define TIM_FLAG_CC1     TIM_SR_CC1IF
#define TIM_FLAG_CC2     TIM_SR_CC2IF
#define TIM_FLAG_TRIGGER TIM_SR_TIF

#define __HAL_TIM_ENABLE(__HANDLE__)                    SET_BIT((__HANDLE__)->Instance->CR1, TIM_CR1_CEN)
#define __HAL_TIM_ENABLE_IT(__HANDLE__, __INTERRUPT__)  SET_BIT((__HANDLE__)->Instance->DIER, (__INTERRUPT__))
#define __HAL_TIM_DISABLE_IT(__HANDLE__, __INTERRUPT__) CLEAR_BIT((__HANDLE__)->Instance->DIER, (__INTERRUPT__))
#define __HAL_TIM_GET_FLAG(__HANDLE__, __FLAG__)        (READ_BIT((__HANDLE__)->Instance->SR, (__FLAG__)) == (__FLAG__))
// SR flags clear on writing 0; the 1s written elsewhere change nothing.
#define __HAL_TIM_CLEAR_FLAG(__HANDLE__, __FLAG__) \
  WRITE_REG((__HANDLE__)->Instance->SR, (uint32_t) ~(uint32_t)(__FLAG__))
#define __HAL_TIM_CLEAR_IT(__HANDLE__, __INTERRUPT__) __HAL_TIM_CLEAR_FLAG(__HANDLE__, __INTERRUPT__)
#define __HAL_TIM_GET_COUNTER(__HANDLE__)             READ_REG((__HANDLE__)->Instance->CNT)
#define __HAL_TIM_GET_AUTORELOAD(__HANDLE__)          READ_REG((__HANDLE__)->Instance->ARR)

#define IS_TIM_CHANNELS(CHANNEL)                                                                   \
  (((CHANNEL) == TIM_CHANNEL_1) || ((CHANNEL) == TIM_CHANNEL_2) || ((CHANNEL) == TIM_CHANNEL_3) || \
   ((CHANNEL) == TIM_CHANNEL_4))
#define IS_TIM_COUNTER_MODE(MODE)                                                                                      \
  (((MODE) == TIM_COUNTERMODE_UP) || ((MODE) == TIM_COUNTERMODE_DOWN) || ((MODE) == TIM_COUNTERMODE_CENTERALIGNED1) || \
   ((MODE) == TIM_COUNTERMODE_CENTERALIGNED2) || ((MODE) == TIM_COUNTERMODE_CENTERALIGNED3))
#define IS_TIM_CLOCKDIVISION_DIV(DIV) \
  (((DIV) == TIM_CLOCKDIVISION_DIV1) || ((DIV) == TIM_CLOCKDIVISION_DIV2) || ((DIV) == TIM_CLOCKDIVISION_DIV4))
#define IS_TIM_PWM_MODE(MODE) (((MODE) == TIM_OCMODE_PWM1) || ((MODE) == TIM_OCMODE_PWM2))
#define IS_TIM_OC_MODE(MODE)                                                                            \
  (((MODE) == TIM_OCMODE_TIMING) || ((MODE) == TIM_OCMODE_ACTIVE) || ((MODE) == TIM_OCMODE_INACTIVE) || \
   ((MODE) == TIM_OCMODE_TOGGLE) || ((MODE) == TIM_OCMODE_FORCED_ACTIVE) || ((MODE) == TIM_OCMODE_FORCED_INACTIVE))

#ifdef __cplusplus
extern "C" {
#endif

HAL_StatusTypeDef HAL_TIM_Base_Init(TIM_HandleTypeDef* htim);
HAL_StatusTypeDef HAL_TIM_PWM_Init(TIM_HandleTypeDef* htim);
HAL_StatusTypeDef HAL_TIM_OC_Init(TIM_HandleTypeDef* htim);
HAL_StatusTypeDef HAL_TIM_ConfigClockSource(TIM_HandleTypeDef* htim, TIM_ClockConfigTypeDef* sClockSourceConfig);
HAL_StatusTypeDef HAL_TIM_SlaveConfigSynchro(TIM_HandleTypeDef* htim, TIM_SlaveConfigTypeDef* sSlaveConfig);
HAL_StatusTypeDef HAL_TIM_PWM_ConfigChannel(TIM_HandleTypeDef* htim, TIM_OC_InitTypeDef* sConfig, uint32_t Channel);
HAL_StatusTypeDef HAL_TIM_OC_ConfigChannel(TIM_HandleTypeDef* htim, TIM_OC_InitTypeDef* sConfig, uint32_t Channel);
HAL_StatusTypeDef HAL_TIM_OC_Start(TIM_HandleTypeDef* htim, uint32_t Channel);
void HAL_TIM_IRQHandler(TIM_HandleTypeDef* htim);

// Program hooks and callbacks; the defaults do nothing.
void HAL_TIM_Base_MspInit(TIM_HandleTypeDef* htim);
void HAL_TIM_PWM_MspInit(TIM_HandleTypeDef* htim);
void HAL_TIM_OC_MspInit(TIM_HandleTypeDef* htim);
void HAL_TIM_OC_DelayElapsedCallback(TIM_HandleTypeDef* htim);
void HAL_TIM_PWM_PulseFinishedCallback(TIM_HandleTypeDef* htim);
void HAL_TIM_IC_CaptureCallback(TIM_HandleTypeDef* htim);
void HAL_TIM_PeriodElapsedCallback(TIM_HandleTypeDef* htim);
void HAL_TIM_TriggerCallback(TIM_HandleTypeDef* htim);

#ifdef __cplusplus
}
#endif

#include "stm32l4xx_hal_tim_ex.h"
