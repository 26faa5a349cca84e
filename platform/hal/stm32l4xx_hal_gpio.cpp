// Pin configuration and output latch.
#include "stm32l4xx_hal.h"

namespace {

// The GPIO_MODE_* encoding: MODER value in bits 1:0, open drain in bit 4.
const uint32_t kModerField = 0x3U;
const uint32_t kOpenDrain = 0x10U;
const uint32_t kModerOutput = 1U;
const uint32_t kModerAlternate = 2U;

// Replaces the width-bit field of pin `pin` (field at pin * width) in a value.
uint32_t withField(uint32_t reg, uint32_t pin, uint32_t width, uint32_t value) {
  const uint32_t shift = pin * width;
  const uint32_t mask = ((1U << width) - 1U) << shift;
  return (reg & ~mask) | ((value << shift) & mask);
}

}  // namespace

extern "C" {

// Each pin of the mask gets the same settings. For an alternate-function pin
// the function is selected before MODER hands the pin to the peripheral, so
// the pin never drives another function's signal.
void HAL_GPIO_Init(GPIO_TypeDef* GPIOx, GPIO_InitTypeDef* GPIO_Init) {
  assert_param(IS_GPIO_PIN(GPIO_Init->Pin));
  assert_param(IS_GPIO_MODE(GPIO_Init->Mode));

  const uint32_t moder = GPIO_Init->Mode & kModerField;
  for (uint32_t pin = 0U; pin < 16U; ++pin) {
    if ((GPIO_Init->Pin & (1U << pin)) == 0U) {
      continue;
    }
    if (moder == kModerAlternate) {
      const uint32_t index = pin >> 3U;
      GPIOx->AFR[index] = withField(GPIOx->AFR[index], pin & 7U, 4U, GPIO_Init->Alternate);
    }
    if (moder == kModerOutput || moder == kModerAlternate) {
      GPIOx->OSPEEDR = withField(GPIOx->OSPEEDR, pin, 2U, GPIO_Init->Speed);
      GPIOx->OTYPER = withField(GPIOx->OTYPER, pin, 1U, (GPIO_Init->Mode & kOpenDrain) != 0U ? 1U : 0U);
    }
    GPIOx->PUPDR = withField(GPIOx->PUPDR, pin, 2U, GPIO_Init->Pull);
    GPIOx->MODER = withField(GPIOx->MODER, pin, 2U, moder);
  }
}

GPIO_PinState HAL_GPIO_ReadPin(GPIO_TypeDef* GPIOx, uint16_t GPIO_Pin) {
  return (READ_BIT(GPIOx->IDR, GPIO_Pin) != 0U) ? GPIO_PIN_SET : GPIO_PIN_RESET;
}

// BSRR sets and BRR clears the latch bits of the mask in one write, without
// touching the other pins of the port.
void HAL_GPIO_WritePin(GPIO_TypeDef* GPIOx, uint16_t GPIO_Pin, GPIO_PinState PinState) {
  if (PinState != GPIO_PIN_RESET) {
    GPIOx->BSRR = (uint32_t)GPIO_Pin;
  } else {
    GPIOx->BRR = (uint32_t)GPIO_Pin;
  }
}

}  // extern "C"
