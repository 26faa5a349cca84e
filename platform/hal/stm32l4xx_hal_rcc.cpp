// Clock controller: the MSI and the main PLL, the system clock switch, the
// bus prescalers, and the frequencies that the registers give.
#include "stm32l4xx_hal.h"

namespace {

// MSI frequency by range number (RCC CR MSIRANGE, or CSR MSISRANGE while
// MSIRGSEL is clear, as after reset).
const uint32_t kMsiRangeHz[12] = {100000U,  200000U,  400000U,   800000U,   1000000U,  2000000U,
                                  4000000U, 8000000U, 16000000U, 24000000U, 32000000U, 48000000U};

// Right shift of each HPRE and PPREx field value.
const uint8_t kAhbShift[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 7, 8, 9};
const uint8_t kApbShift[8] = {0, 0, 0, 0, 1, 2, 3, 4};

// Highest HCLK for 0, 1, 2, ... flash wait states in each core voltage range.
const uint32_t kFlashMaxHzRange1[] = {16000000U, 32000000U, 48000000U, 64000000U, 80000000U};
const uint32_t kFlashMaxHzRange2[] = {6000000U, 12000000U, 18000000U, 26000000U};

uint32_t msiRangeHz(uint32_t range) { return range < 12U ? kMsiRangeHz[range] : 0U; }

uint32_t currentMsiRange() {
  if (READ_BIT(RCC->CR, RCC_CR_MSIRGSEL) != 0U) {
    return READ_BIT(RCC->CR, RCC_CR_MSIRANGE) >> RCC_CR_MSIRANGE_Pos;
  }
  return READ_BIT(RCC->CSR, RCC_CSR_MSISRANGE) >> RCC_CSR_MSISRANGE_Pos;
}

uint32_t pllInputHz(uint32_t pllsrc, uint32_t msiHz) {
  switch (pllsrc) {
    case RCC_PLLSOURCE_MSI:
      return msiHz;
    case RCC_PLLSOURCE_HSI:
      return HSI_VALUE;
    case RCC_PLLSOURCE_HSE:
      return HSE_VALUE;
    default:
      return 0U;
  }
}

// R output of the PLL as programmed in PLLCFGR, for a given MSI frequency.
uint32_t pllRHz(uint32_t pllcfgr, uint32_t msiHz) {
  const uint32_t input = pllInputHz(pllcfgr & RCC_PLLCFGR_PLLSRC, msiHz);
  const uint32_t m = ((pllcfgr & RCC_PLLCFGR_PLLM) >> RCC_PLLCFGR_PLLM_Pos) + 1U;
  const uint32_t n = (pllcfgr & RCC_PLLCFGR_PLLN) >> RCC_PLLCFGR_PLLN_Pos;
  const uint32_t r = (((pllcfgr & RCC_PLLCFGR_PLLR) >> RCC_PLLCFGR_PLLR_Pos) + 1U) * 2U;
  // Dividing by M first keeps the product below 2^32 (the divided input is
  // at most 16 MHz, N at most 86); the board's 24 MHz MSI divides by 5 exactly.
  return input / m * n / r;
}

// SYSCLK if the MSI ran at msiHz with every other setting as it is now.
uint32_t sysclkHzWithMsi(uint32_t msiHz) {
  switch (READ_BIT(RCC->CFGR, RCC_CFGR_SWS)) {
    case RCC_SYSCLKSOURCE_STATUS_MSI:
      return msiHz;
    case RCC_SYSCLKSOURCE_STATUS_HSI:
      return HSI_VALUE;
    case RCC_SYSCLKSOURCE_STATUS_HSE:
      return HSE_VALUE;
    default:
      return pllRHz(RCC->PLLCFGR, msiHz);
  }
}

uint32_t ahbShift() { return kAhbShift[READ_BIT(RCC->CFGR, RCC_CFGR_HPRE) >> RCC_CFGR_HPRE_Pos]; }

// Wait states the flash needs at hclkHz in the present core voltage range.
uint32_t flashLatencyFor(uint32_t hclkHz) {
  const bool range2 = READ_BIT(PWR->CR1, PWR_CR1_VOS) == PWR_CR1_VOS_1;
  const uint32_t* limits = range2 ? kFlashMaxHzRange2 : kFlashMaxHzRange1;
  const uint32_t count = range2 ? 4U : 5U;
  for (uint32_t ws = 0U; ws < count; ++ws) {
    if (hclkHz <= limits[ws]) {
      return ws;
    }
  }
  return count - 1U;
}

HAL_StatusTypeDef setFlashLatency(uint32_t latency) {
  __HAL_FLASH_SET_LATENCY(latency);
  // The new latency is in force once it reads back.
  return __HAL_FLASH_GET_LATENCY() == latency ? HAL_OK : HAL_ERROR;
}

void updateSystemCoreClock() { SystemCoreClock = HAL_RCC_GetSysClockFreq() >> ahbShift(); }

// Waits until the bits of mask in RCC CR are all set (set = true) or all
// clear, for at most timeoutMs of the tick.
HAL_StatusTypeDef waitCr(uint32_t mask, bool set, uint32_t timeoutMs) {
  const uint32_t tickstart = HAL_GetTick();
  while ((READ_BIT(RCC->CR, mask) == mask) != set) {
    if ((HAL_GetTick() - tickstart) > timeoutMs) {
      return HAL_TIMEOUT;
    }
  }
  return HAL_OK;
}

// A new MSI range while the MSI clocks the system: the flash latency goes up
// before the clock does and down only after it.
HAL_StatusTypeDef changeMsiRangeInUse(uint32_t range, uint32_t calibration) {
  const uint32_t newHclk = sysclkHzWithMsi(msiRangeHz(range >> RCC_CR_MSIRANGE_Pos)) >> ahbShift();
  const uint32_t needed = flashLatencyFor(newHclk);
  const uint32_t current = __HAL_FLASH_GET_LATENCY();
  if (needed > current && setFlashLatency(needed) != HAL_OK) {
    return HAL_ERROR;
  }
  // MSIRGSEL makes the CR field, not the standby range of CSR, the one in use.
  MODIFY_REG(RCC->CR, RCC_CR_MSIRANGE, RCC_CR_MSIRGSEL | range);
  MODIFY_REG(RCC->ICSCR, RCC_ICSCR_MSITRIM, calibration << RCC_ICSCR_MSITRIM_Pos);
  if (needed < current && setFlashLatency(needed) != HAL_OK) {
    return HAL_ERROR;
  }
  updateSystemCoreClock();
  return HAL_InitTick(uwTickPrio);
}

HAL_StatusTypeDef configMsi(const RCC_OscInitTypeDef* osc) {
  assert_param(IS_RCC_MSI_CLOCK_RANGE(osc->MSIClockRange));

  const uint32_t sws = READ_BIT(RCC->CFGR, RCC_CFGR_SWS);
  const bool msiInUse =
      sws == RCC_SYSCLKSOURCE_STATUS_MSI ||
      (sws == RCC_SYSCLKSOURCE_STATUS_PLLCLK && READ_BIT(RCC->PLLCFGR, RCC_PLLCFGR_PLLSRC) == RCC_PLLSOURCE_MSI);
  if (msiInUse) {
    if (osc->MSIState == RCC_MSI_OFF) {
      return HAL_ERROR;  // it would stop the system clock
    }
    return changeMsiRangeInUse(osc->MSIClockRange, osc->MSICalibrationValue);
  }
  if (osc->MSIState == RCC_MSI_OFF) {
    CLEAR_BIT(RCC->CR, RCC_CR_MSION);
    return waitCr(RCC_CR_MSIRDY, false, MSI_TIMEOUT_VALUE);
  }
  SET_BIT(RCC->CR, RCC_CR_MSION);
  if (waitCr(RCC_CR_MSIRDY, true, MSI_TIMEOUT_VALUE) != HAL_OK) {
    return HAL_TIMEOUT;
  }
  MODIFY_REG(RCC->CR, RCC_CR_MSIRANGE, RCC_CR_MSIRGSEL | osc->MSIClockRange);
  MODIFY_REG(RCC->ICSCR, RCC_ICSCR_MSITRIM, osc->MSICalibrationValue << RCC_ICSCR_MSITRIM_Pos);
  return HAL_OK;
}

// PLLCFGR for the record: M and the Q and R divisors are stored as M - 1 and
// Q / 2 - 1, R / 2 - 1; P is one bit (0: divide by 7, 1: by 17) while the
// PLLPDIV field stays 0. Every output stays disabled.
uint32_t pllcfgrFor(const RCC_PLLInitTypeDef* pll) {
  return pll->PLLSource | ((pll->PLLM - 1U) << RCC_PLLCFGR_PLLM_Pos) | (pll->PLLN << RCC_PLLCFGR_PLLN_Pos) |
         (pll->PLLP == RCC_PLLP_DIV17 ? RCC_PLLCFGR_PLLP : 0U) | (((pll->PLLQ >> 1U) - 1U) << RCC_PLLCFGR_PLLQ_Pos) |
         (((pll->PLLR >> 1U) - 1U) << RCC_PLLCFGR_PLLR_Pos);
}

const uint32_t kPllConfigFields = RCC_PLLCFGR_PLLSRC | RCC_PLLCFGR_PLLM | RCC_PLLCFGR_PLLN | RCC_PLLCFGR_PLLP |
                                  RCC_PLLCFGR_PLLQ | RCC_PLLCFGR_PLLR | RCC_PLLCFGR_PLLPDIV;

HAL_StatusTypeDef configPll(const RCC_PLLInitTypeDef* pll) {
  if (READ_BIT(RCC->CFGR, RCC_CFGR_SWS) == RCC_SYSCLKSOURCE_STATUS_PLLCLK) {
    // The PLL clocks the system: it can be neither stopped nor reprogrammed,
    // only confirmed.
    if (pll->PLLState == RCC_PLL_OFF) {
      return HAL_ERROR;
    }
    return READ_BIT(RCC->PLLCFGR, kPllConfigFields) == pllcfgrFor(pll) ? HAL_OK : HAL_ERROR;
  }

  // Reprogramming needs the PLL stopped and unlocked.
  CLEAR_BIT(RCC->CR, RCC_CR_PLLON);
  if (waitCr(RCC_CR_PLLRDY, false, PLL_TIMEOUT_VALUE) != HAL_OK) {
    return HAL_TIMEOUT;
  }
  if (pll->PLLState == RCC_PLL_OFF) {
    CLEAR_BIT(RCC->PLLCFGR, RCC_PLLCFGR_PLLSRC | RCC_PLLCFGR_PLLPEN | RCC_PLLCFGR_PLLQEN | RCC_PLLCFGR_PLLREN);
    return HAL_OK;
  }

  assert_param(IS_RCC_PLLM_VALUE(pll->PLLM));
  assert_param(IS_RCC_PLLN_VALUE(pll->PLLN));
  assert_param(IS_RCC_PLLP_VALUE(pll->PLLP));
  assert_param(IS_RCC_PLLQR_VALUE(pll->PLLQ));
  assert_param(IS_RCC_PLLQR_VALUE(pll->PLLR));
  WRITE_REG(RCC->PLLCFGR, pllcfgrFor(pll));
  SET_BIT(RCC->CR, RCC_CR_PLLON);
  // Only the R output (the system clock candidate) is enabled.
  SET_BIT(RCC->PLLCFGR, RCC_PLLCFGR_PLLREN);
  return waitCr(RCC_CR_PLLRDY, true, PLL_TIMEOUT_VALUE);
}

// Ready flag of a system clock source, which must be set before the switch.
uint32_t readyFlagOf(uint32_t source) {
  switch (source) {
    case RCC_SYSCLKSOURCE_MSI:
      return RCC_CR_MSIRDY;
    case RCC_SYSCLKSOURCE_HSI:
      return RCC_CR_HSIRDY;
    case RCC_SYSCLKSOURCE_HSE:
      return RCC_CR_HSERDY;
    default:
      return RCC_CR_PLLRDY;
  }
}

}  // namespace

extern "C" {

// Configures the oscillators named in OscillatorType. This layer handles the
// MSI and the main PLL, the only clock sources of this board.
HAL_StatusTypeDef HAL_RCC_OscConfig(RCC_OscInitTypeDef* RCC_OscInitStruct) {
  if (RCC_OscInitStruct == NULL) {
    return HAL_ERROR;
  }
  if ((RCC_OscInitStruct->OscillatorType & ~RCC_OSCILLATORTYPE_MSI) != 0U) {
    return HAL_ERROR;
  }
  if ((RCC_OscInitStruct->OscillatorType & RCC_OSCILLATORTYPE_MSI) != 0U) {
    const HAL_StatusTypeDef status = configMsi(RCC_OscInitStruct);
    if (status != HAL_OK) {
      return status;
    }
  }
  if (RCC_OscInitStruct->PLL.PLLState != RCC_PLL_NONE) {
    return configPll(&RCC_OscInitStruct->PLL);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_RCC_ClockConfig(RCC_ClkInitTypeDef* RCC_ClkInitStruct, uint32_t FLatency) {
  if (RCC_ClkInitStruct == NULL) {
    return HAL_ERROR;
  }
  assert_param(IS_FLASH_LATENCY(FLatency));

  // More wait states before the clock goes up.
  if (FLatency > __HAL_FLASH_GET_LATENCY() && setFlashLatency(FLatency) != HAL_OK) {
    return HAL_ERROR;
  }
  if ((RCC_ClkInitStruct->ClockType & RCC_CLOCKTYPE_HCLK) != 0U) {
    MODIFY_REG(RCC->CFGR, RCC_CFGR_HPRE, RCC_ClkInitStruct->AHBCLKDivider);
  }
  if ((RCC_ClkInitStruct->ClockType & RCC_CLOCKTYPE_SYSCLK) != 0U) {
    const uint32_t source = RCC_ClkInitStruct->SYSCLKSource;
    if (READ_BIT(RCC->CR, readyFlagOf(source)) == 0U) {
      return HAL_ERROR;  // switching to a stopped clock would not happen
    }
    MODIFY_REG(RCC->CFGR, RCC_CFGR_SW, source);
    const uint32_t tickstart = HAL_GetTick();
    while (READ_BIT(RCC->CFGR, RCC_CFGR_SWS) != (source << RCC_CFGR_SWS_Pos)) {
      if ((HAL_GetTick() - tickstart) > CLOCKSWITCH_TIMEOUT_VALUE) {
        return HAL_TIMEOUT;
      }
    }
  }
  // Fewer wait states only once the clock has come down.
  if (FLatency < __HAL_FLASH_GET_LATENCY() && setFlashLatency(FLatency) != HAL_OK) {
    return HAL_ERROR;
  }
  if ((RCC_ClkInitStruct->ClockType & RCC_CLOCKTYPE_PCLK1) != 0U) {
    MODIFY_REG(RCC->CFGR, RCC_CFGR_PPRE1, RCC_ClkInitStruct->APB1CLKDivider);
  }
  if ((RCC_ClkInitStruct->ClockType & RCC_CLOCKTYPE_PCLK2) != 0U) {
    MODIFY_REG(RCC->CFGR, RCC_CFGR_PPRE2, RCC_ClkInitStruct->APB2CLKDivider << 3U);
  }
  updateSystemCoreClock();
  return HAL_InitTick(uwTickPrio);
}

uint32_t HAL_RCC_GetSysClockFreq(void) { return sysclkHzWithMsi(msiRangeHz(currentMsiRange())); }

uint32_t HAL_RCC_GetHCLKFreq(void) { return SystemCoreClock; }

uint32_t HAL_RCC_GetPCLK1Freq(void) {
  return HAL_RCC_GetHCLKFreq() >> kApbShift[READ_BIT(RCC->CFGR, RCC_CFGR_PPRE1) >> RCC_CFGR_PPRE1_Pos];
}

uint32_t HAL_RCC_GetPCLK2Freq(void) {
  return HAL_RCC_GetHCLKFreq() >> kApbShift[READ_BIT(RCC->CFGR, RCC_CFGR_PPRE2) >> RCC_CFGR_PPRE2_Pos];
}

}  // extern "C"
