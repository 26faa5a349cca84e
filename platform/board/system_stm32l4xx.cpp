// First code after reset (called by Reset_Handler before the globals are
// loaded): FPU access, clock controller back to its reset state, vector table
// at the start of flash. Also the core clock variable and its recomputation
// from the RCC registers.
#include <stdint.h>

#include "stm32l432xx.h"

// The 4 MHz MSI is the system clock after every reset.
uint32_t SystemCoreClock = 4000000U;

namespace {

// MSI frequency of each MSIRANGE value (0..11).
const uint32_t kMsiRangeHz[12] = {100000U,  200000U,  400000U,   800000U,   1000000U,  2000000U,
                                  4000000U, 8000000U, 16000000U, 24000000U, 32000000U, 48000000U};
const uint32_t kHsiHz = 16000000U;
const uint32_t kHseHz = 8000000U;  // no crystal on this board; the value only matters if one is fitted
// AHB prescaler: HPRE 0xxx divides by 1, 1000..1111 by 2, 4, 8, 16, 64, 128, 256, 512.
const uint8_t kAhbShift[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 7, 8, 9};

uint32_t msiHz() {
  uint32_t cr = RCC->CR;
  uint32_t range;
  if ((cr & RCC_CR_MSIRGSEL) != 0U) {
    range = (cr & RCC_CR_MSIRANGE_Msk) >> RCC_CR_MSIRANGE_Pos;
  } else {
    // Until MSIRGSEL is set the range comes from the standby range in CSR (4..7).
    uint32_t csr = RCC->CSR;
    range = (csr & RCC_CSR_MSISRANGE_Msk) >> RCC_CSR_MSISRANGE_Pos;
  }
  return range < 12U ? kMsiRangeHz[range] : 0U;
}

}  // namespace

extern "C" void SystemInit(void) {
  // CP10 and CP11 (the FPU) full access, before any floating-point instruction.
  SCB->CPACR |= SCB_CPACR_CP10_Msk | SCB_CPACR_CP11_Msk;
  __DSB();
  __ISB();

  // MSI first: it must be running before the switch back to it.
  RCC->CR |= RCC_CR_MSION;
  RCC->CFGR = 0U;  // SYSCLK = MSI, AHB/APB undivided, MCO off
  RCC->CR &= ~(RCC_CR_HSEON | RCC_CR_CSSON | RCC_CR_HSION | RCC_CR_PLLON | RCC_CR_PLLSAI1ON);
  RCC->PLLCFGR = RCC_PLLCFGR_RESET_VALUE;
  // The bypass bit only takes effect with HSE off, so it is cleared after.
  RCC->CR &= ~RCC_CR_HSEBYP;
  RCC->CIER = 0U;

  SCB->VTOR = FLASH_BASE;
}

extern "C" void SystemCoreClockUpdate(void) {
  uint32_t cfgr = RCC->CFGR;
  uint32_t sysclk;
  switch ((cfgr & RCC_CFGR_SWS_Msk) >> RCC_CFGR_SWS_Pos) {
    case 0U:
      sysclk = msiHz();
      break;
    case 1U:
      sysclk = kHsiHz;
      break;
    case 2U:
      sysclk = kHseHz;
      break;
    default: {
      // PLLCLK = source / M * N / R, with M = PLLM + 1 and R = 2 * (PLLR + 1).
      uint32_t pll = RCC->PLLCFGR;
      uint32_t source;
      switch ((pll & RCC_PLLCFGR_PLLSRC_Msk) >> RCC_PLLCFGR_PLLSRC_Pos) {
        case 1U:
          source = msiHz();
          break;
        case 2U:
          source = kHsiHz;
          break;
        case 3U:
          source = kHseHz;
          break;
        default:
          source = 0U;
          break;
      }
      uint32_t m = ((pll & RCC_PLLCFGR_PLLM_Msk) >> RCC_PLLCFGR_PLLM_Pos) + 1U;
      uint32_t n = (pll & RCC_PLLCFGR_PLLN_Msk) >> RCC_PLLCFGR_PLLN_Pos;
      uint32_t r = (((pll & RCC_PLLCFGR_PLLR_Msk) >> RCC_PLLCFGR_PLLR_Pos) + 1U) * 2U;
      sysclk = (source / m) * n / r;
      break;
    }
  }
  SystemCoreClock = sysclk >> kAhbShift[(cfgr & RCC_CFGR_HPRE_Msk) >> RCC_CFGR_HPRE_Pos];
}
