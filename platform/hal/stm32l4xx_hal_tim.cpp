// Timer set-up and interrupt dispatch for TIM1 (advanced) and TIM2
// (general-purpose, 32-bit).
#include "stm32l4xx_hal.h"

namespace {

// Outputs with break, idle states, repetition counter and complementary
// outputs: the advanced timer.
bool isAdvanced(const TIM_TypeDef* tim) { return tim == TIM1; }

bool isSupported(const TIM_TypeDef* tim) { return tim == TIM1 || tim == TIM2; }

// TIM_CHANNEL_n is 4 * (n - 1): the offset of the channel's group in CCER.
uint32_t channelNumber(uint32_t channel) { return channel >> 2U; }

uint32_t readCcmr(const TIM_TypeDef* tim, uint32_t number) { return number < 2U ? tim->CCMR1 : tim->CCMR2; }

void writeCcmr(TIM_TypeDef* tim, uint32_t number, uint32_t value) {
  if (number < 2U) {
    tim->CCMR1 = value;
  } else {
    tim->CCMR2 = value;
  }
}

void writeCcr(TIM_TypeDef* tim, uint32_t number, uint32_t value) {
  switch (number) {
    case 0U:
      tim->CCR1 = value;
      break;
    case 1U:
      tim->CCR2 = value;
      break;
    case 2U:
      tim->CCR3 = value;
      break;
    default:
      tim->CCR4 = value;
      break;
  }
}

// Counter mode, clock division, preload of ARR, then period and prescaler.
// PSC and RCR are buffered: the update event forced at the end loads them
// and restarts the counter from 0.
void setTimeBase(TIM_TypeDef* tim, const TIM_Base_InitTypeDef* init) {
  uint32_t cr1 = tim->CR1;
  cr1 &= (uint32_t) ~(TIM_CR1_DIR | TIM_CR1_CMS | TIM_CR1_CKD | TIM_CR1_ARPE);
  cr1 |= init->CounterMode | init->ClockDivision | init->AutoReloadPreload;
  tim->CR1 = cr1;
  tim->ARR = init->Period;
  tim->PSC = init->Prescaler;
  if (isAdvanced(tim)) {
    tim->RCR = init->RepetitionCounter;
  }
  tim->EGR = TIM_EGR_UG;
  // The forced update also raised the update flag; no update happened.
  tim->SR = (uint32_t)~TIM_SR_UIF;
}

HAL_StatusTypeDef initTimeBase(TIM_HandleTypeDef* htim, void (*mspInit)(TIM_HandleTypeDef*)) {
  if (htim == NULL) {
    return HAL_ERROR;
  }
  assert_param(isSupported(htim->Instance));
  if (htim->State == HAL_TIM_STATE_RESET) {
    htim->Lock = HAL_UNLOCKED;
    mspInit(htim);
  }
  htim->State = HAL_TIM_STATE_BUSY;
  setTimeBase(htim->Instance, &htim->Init);
  htim->State = HAL_TIM_STATE_READY;
  return HAL_OK;
}

// Output compare set-up of one channel with the channel's output disabled:
// mode (and CCxS = output), polarity, for the advanced timer the
// complementary polarity and the idle states, and the compare value.
void setOutputCompare(TIM_TypeDef* tim, const TIM_OC_InitTypeDef* oc, uint32_t channel) {
  const uint32_t number = channelNumber(channel);
  const uint32_t ccmrShift = (number & 1U) * 8U;  // channel 2 and 4 sit 8 bits up in their CCMR
  const uint32_t ccerShift = number * 4U;
  const uint32_t idleShift = number * 2U;  // OIS1, OIS2, ... are 2 bits apart in CR2

  tim->CCER &= (uint32_t) ~(TIM_CCER_CC1E << ccerShift);

  uint32_t ccer = tim->CCER;
  uint32_t ccmr = readCcmr(tim, number);
  ccmr &= (uint32_t) ~((TIM_CCMR1_OC1M | TIM_CCMR1_CC1S) << ccmrShift);
  ccmr |= oc->OCMode << ccmrShift;
  ccer &= (uint32_t) ~(TIM_CCER_CC1P << ccerShift);
  ccer |= oc->OCPolarity << ccerShift;
  if (isAdvanced(tim)) {
    if (number < 3U) {  // channels 1 to 3 have a complementary output
      ccer &= (uint32_t) ~((TIM_CCER_CC1NP | TIM_CCER_CC1NE) << ccerShift);
      ccer |= oc->OCNPolarity << ccerShift;
    }
    const uint32_t idleBits = number < 3U ? (TIM_CR2_OIS1 | TIM_CR2_OIS1N) : TIM_CR2_OIS1;
    uint32_t cr2 = tim->CR2;
    cr2 &= (uint32_t) ~(idleBits << idleShift);
    cr2 |= ((oc->OCIdleState | oc->OCNIdleState) & idleBits) << idleShift;
    tim->CR2 = cr2;
  }
  writeCcmr(tim, number, ccmr);
  writeCcr(tim, number, oc->Pulse);
  tim->CCER = ccer;
}

}  // namespace

extern "C" {

HAL_StatusTypeDef HAL_TIM_Base_Init(TIM_HandleTypeDef* htim) { return initTimeBase(htim, HAL_TIM_Base_MspInit); }

HAL_StatusTypeDef HAL_TIM_PWM_Init(TIM_HandleTypeDef* htim) { return initTimeBase(htim, HAL_TIM_PWM_MspInit); }

HAL_StatusTypeDef HAL_TIM_OC_Init(TIM_HandleTypeDef* htim) { return initTimeBase(htim, HAL_TIM_OC_MspInit); }

// The internal clock (slave mode off), or external clock mode 1 counting the
// rising edges of an internal trigger.
HAL_StatusTypeDef HAL_TIM_ConfigClockSource(TIM_HandleTypeDef* htim, TIM_ClockConfigTypeDef* sClockSourceConfig) {
  __HAL_LOCK(htim);
  htim->State = HAL_TIM_STATE_BUSY;

  uint32_t smcr = htim->Instance->SMCR;
  smcr &= (uint32_t) ~(TIM_SMCR_SMS | TIM_SMCR_TS | TIM_SMCR_ECE | TIM_SMCR_ETF | TIM_SMCR_ETPS | TIM_SMCR_ETP);
  HAL_StatusTypeDef status = HAL_OK;
  switch (sClockSourceConfig->ClockSource) {
    case TIM_CLOCKSOURCE_INTERNAL:
      break;
    case TIM_CLOCKSOURCE_ITR0:
    case TIM_CLOCKSOURCE_ITR1:
    case TIM_CLOCKSOURCE_ITR2:
    case TIM_CLOCKSOURCE_ITR3:
      smcr |= sClockSourceConfig->ClockSource | TIM_SLAVEMODE_EXTERNAL1;
      break;
    default:
      status = HAL_ERROR;  // the external clock inputs are not wired on this board
      break;
  }
  if (status == HAL_OK) {
    htim->Instance->SMCR = smcr;
  }

  htim->State = HAL_TIM_STATE_READY;
  __HAL_UNLOCK(htim);
  return status;
}

// Trigger input and slave mode in one SMCR write, so the timer never runs
// in the new mode from the old trigger. The trigger interrupt and DMA
// request are left off.
HAL_StatusTypeDef HAL_TIM_SlaveConfigSynchro(TIM_HandleTypeDef* htim, TIM_SlaveConfigTypeDef* sSlaveConfig) {
  __HAL_LOCK(htim);
  htim->State = HAL_TIM_STATE_BUSY;

  HAL_StatusTypeDef status = HAL_OK;
  switch (sSlaveConfig->InputTrigger) {
    case TIM_TS_ITR0:
    case TIM_TS_ITR1:
    case TIM_TS_ITR2:
    case TIM_TS_ITR3: {
      uint32_t smcr = htim->Instance->SMCR;
      smcr &= (uint32_t) ~(TIM_SMCR_TS | TIM_SMCR_SMS);
      smcr |= sSlaveConfig->InputTrigger | sSlaveConfig->SlaveMode;
      htim->Instance->SMCR = smcr;
      htim->Instance->DIER &= (uint32_t) ~(TIM_DIER_TIE | TIM_DIER_TDE);
      break;
    }
    default:
      status = HAL_ERROR;  // only the internal triggers are supported
      break;
  }

  htim->State = HAL_TIM_STATE_READY;
  __HAL_UNLOCK(htim);
  return status;
}

// PWM: the compare value is preloaded (CCRx takes a new value at the next
// update, never in the middle of a period) and fast mode is as asked.
HAL_StatusTypeDef HAL_TIM_PWM_ConfigChannel(TIM_HandleTypeDef* htim, TIM_OC_InitTypeDef* sConfig, uint32_t Channel) {
  if (!IS_TIM_CHANNELS(Channel)) {
    return HAL_ERROR;
  }
  __HAL_LOCK(htim);
  htim->State = HAL_TIM_STATE_BUSY;

  TIM_TypeDef* tim = htim->Instance;
  setOutputCompare(tim, sConfig, Channel);
  const uint32_t number = channelNumber(Channel);
  const uint32_t shift = (number & 1U) * 8U;
  uint32_t ccmr = readCcmr(tim, number);
  ccmr |= TIM_CCMR1_OC1PE << shift;
  ccmr &= (uint32_t) ~(TIM_CCMR1_OC1FE << shift);
  ccmr |= sConfig->OCFastMode << shift;
  writeCcmr(tim, number, ccmr);

  htim->State = HAL_TIM_STATE_READY;
  __HAL_UNLOCK(htim);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_TIM_OC_ConfigChannel(TIM_HandleTypeDef* htim, TIM_OC_InitTypeDef* sConfig, uint32_t Channel) {
  if (!IS_TIM_CHANNELS(Channel)) {
    return HAL_ERROR;
  }
  __HAL_LOCK(htim);
  htim->State = HAL_TIM_STATE_BUSY;
  setOutputCompare(htim->Instance, sConfig, Channel);
  htim->State = HAL_TIM_STATE_READY;
  __HAL_UNLOCK(htim);
  return HAL_OK;
}

// Enables the channel's output; on the advanced timer the outputs also need
// the main output enable. The counter starts unless a trigger is to start it.
HAL_StatusTypeDef HAL_TIM_OC_Start(TIM_HandleTypeDef* htim, uint32_t Channel) {
  if (!IS_TIM_CHANNELS(Channel)) {
    return HAL_ERROR;
  }
  TIM_TypeDef* tim = htim->Instance;
  const uint32_t sms = tim->SMCR & TIM_SMCR_SMS;
  tim->CCER |= TIM_CCER_CC1E << Channel;
  // The output drives its pin from MOE on; the counter starts right after,
  // so the first pulse is longer only by the CR1 update.
  if (isAdvanced(tim)) {
    tim->BDTR |= TIM_BDTR_MOE;
  }
  if (sms != TIM_SLAVEMODE_TRIGGER && sms != TIM_SLAVEMODE_COMBINED_RESETTRIGGER) {
    tim->CR1 |= TIM_CR1_CEN;
  }
  return HAL_OK;
}

// Interrupt dispatch of the two video timers. It examines only channel 2's
// compare (the line and frame events), then update and trigger; channel 2 is
// tested first because it is the one that is ever enabled, and every cycle
// here delays the start of a scan line's pixels.
// Runs from SRAM2 on the board: it is the video events' dispatch.
VGATERM_SRAM2_CODE void HAL_TIM_IRQHandler(TIM_HandleTypeDef* htim) {
  TIM_TypeDef* tim = htim->Instance;
  const uint32_t flags = tim->SR;
  const uint32_t sources = tim->DIER;

  if ((flags & TIM_SR_CC2IF) != 0U && (sources & TIM_DIER_CC2IE) != 0U) {
    tim->SR = (uint32_t)~TIM_SR_CC2IF;
    htim->Channel = HAL_TIM_ACTIVE_CHANNEL_2;
    if ((tim->CCMR1 & TIM_CCMR1_CC2S) != 0U) {
      HAL_TIM_IC_CaptureCallback(htim);  // channel 2 is an input: a capture
    } else {
      HAL_TIM_OC_DelayElapsedCallback(htim);
      HAL_TIM_PWM_PulseFinishedCallback(htim);
    }
    htim->Channel = HAL_TIM_ACTIVE_CHANNEL_CLEARED;
  }
  if ((flags & TIM_SR_UIF) != 0U && (sources & TIM_DIER_UIE) != 0U) {
    tim->SR = (uint32_t)~TIM_SR_UIF;
    HAL_TIM_PeriodElapsedCallback(htim);
  }
  if ((flags & TIM_SR_TIF) != 0U && (sources & TIM_DIER_TIE) != 0U) {
    tim->SR = (uint32_t)~TIM_SR_TIF;
    HAL_TIM_TriggerCallback(htim);
  }
}

__weak void HAL_TIM_Base_MspInit(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak void HAL_TIM_PWM_MspInit(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak void HAL_TIM_OC_MspInit(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak void HAL_TIM_OC_DelayElapsedCallback(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak VGATERM_SRAM2_CODE void HAL_TIM_PWM_PulseFinishedCallback(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak void HAL_TIM_IC_CaptureCallback(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak void HAL_TIM_PeriodElapsedCallback(TIM_HandleTypeDef* htim) { UNUSED(htim); }
__weak void HAL_TIM_TriggerCallback(TIM_HandleTypeDef* htim) { UNUSED(htim); }

}  // extern "C"
