// Every peripheral block of the STM32L432 that the board models, described
// once: base address, size, interrupt lines, clock-enable bit and register
// table (offset, reset value, writable bits, how a narrow write fills the
// other lanes, which bits clear on a write). The board wiring, the models,
// the emulator and the tests take these facts from here; a test holds them
// against the chip maker's SVD. Where the SVD is wrong the correction is
// written next to the row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "peripheral_info.h"

namespace sim::blocks {

template <class T, std::size_t N>
constexpr uint32_t count(const T (&)[N]) {
  return N;
}
template <class T, std::size_t N>
constexpr uint32_t count(const std::array<T, N>&) {
  return N;
}

// ------------------------------------------------------------------ RCC
// The ready flags, SWS and the interrupt flags are worked out by the model
// from the oscillators' start-up times; the rest is kept in the registers.
// The board has no HSE and runs in Run mode only: what serves Stop and
// Standby, the HSE, the clock security systems, the MCO and LSCO outputs,
// the RTC and the kernel clocks of blocks it does not have is kept as
// written and does nothing.
namespace rcc {
constexpr Access rw = Access::ReadWrite;
constexpr Access ro = Access::ReadOnly;
constexpr Access wo = Access::WriteOnly;
constexpr Modelled no = Modelled::No;
inline constexpr Field kCr[] = {
    {"MSION", 0, 1},  // kept on while the MSI is the system clock
    {"MSIRDY", 1, 1, ro},
    {"MSIPLLEN", 2, 1, rw, no},  // the MSI runs at its nominal rate: no LSE trims it
    {"MSIRGSEL", 3, 1},          // set-only: once set, MSIRANGE gives the range
    {"MSIRANGE", 4, 4},          // takes a write only while the MSI is off or ready
    {"HSION", 8, 1},
    {"HSIKERON", 9, 1, rw, no},  // keeps HSI16 on in Stop mode
    {"HSIRDY", 10, 1, ro},
    {"HSIASFS", 11, 1, rw, no},  // starts HSI16 on a wake-up from Stop
    {"HSEON", 16, 1},            // no crystal: HSERDY never rises
    {"HSERDY", 17, 1, ro},
    {"HSEBYP", 18, 1, rw, no},
    {"CSSON", 19, 1, rw, no},  // set-only; the HSE it watches never runs
    {"PLLON", 24, 1},
    {"PLLRDY", 25, 1, ro},
    {"PLLSAI1ON", 26, 1},
    {"PLLSAI1RDY", 27, 1, ro},
};
// The factory calibrations read as 0; the oscillators run at their nominal
// rates whatever the trimming.
inline constexpr Field kIcscr[] = {
    {"MSICAL", 0, 8, ro, no},
    {"MSITRIM", 8, 8, rw, no},
    {"HSICAL", 16, 8, ro, no},
    {"HSITRIM", 24, 5, rw, no},
};
inline constexpr Field kCfgr[] = {
    {"SW", 0, 2},
    {"SWS", 2, 2, ro},  // follows SW once the source is ready
    {"HPRE", 4, 4},
    {"PPRE1", 8, 3},
    {"PPRE2", 11, 3},
    {"STOPWUCK", 15, 1, rw, no},
    {"MCOSEL", 24, 3, rw, no},
    {"MCOPRE", 28, 3, rw, no},
};
// While the PLL or the PLLSAI1 runs only the output enables take a write.
// The P and Q outputs clock the SAI and the 48 MHz blocks, which the board
// does not have; the R output is PLLCLK.
inline constexpr Field kPllcfgr[] = {
    {"PLLSRC", 0, 2},
    {"PLLM", 4, 3},
    {"PLLN", 8, 7},
    {"PLLPEN", 16, 1, rw, no},
    {"PLLP", 17, 1, rw, no},
    {"PLLQEN", 20, 1, rw, no},
    {"PLLQ", 21, 2, rw, no},
    {"PLLREN", 24, 1},
    {"PLLR", 25, 2},
    {"PLLPDIV", 27, 5, rw, no},
};
// The PLLSAI1 locks as the PLL does; its outputs clock nothing on the board.
inline constexpr Field kPllsai1cfgr[] = {
    {"PLLSAI1N", 8, 7, rw, no},
    {"PLLSAI1PEN", 16, 1, rw, no},
    {"PLLSAI1P", 17, 1, rw, no},
    {"PLLSAI1QEN", 20, 1, rw, no},
    {"PLLSAI1Q", 21, 2, rw, no},
    {"PLLSAI1REN", 24, 1, rw, no},
    {"PLLSAI1R", 25, 2, rw, no},
    {"PLLSAI1PDIV", 27, 5, rw, no},
};
// A ready flag shows in CIFR only while its interrupt is enabled; the RCC
// line itself is not raised (the firmware polls the ready flags).
inline constexpr Field kCier[] = {
    {"LSIRDYIE", 0, 1},
    {"LSERDYIE", 1, 1},
    {"MSIRDYIE", 2, 1},
    {"HSIRDYIE", 3, 1},
    {"HSERDYIE", 4, 1},
    {"PLLRDYIE", 5, 1},
    {"PLLSAI1RDYIE", 6, 1},
    {"LSECSSIE", 9, 1, rw, no},
    {"HSI48RDYIE", 10, 1},
};
inline constexpr Field kCifr[] = {
    {"LSIRDYF", 0, 1, ro},
    {"LSERDYF", 1, 1, ro},
    {"MSIRDYF", 2, 1, ro},
    {"HSIRDYF", 3, 1, ro},
    {"HSERDYF", 4, 1, ro},
    {"PLLRDYF", 5, 1, ro},
    {"PLLSAI1RDYF", 6, 1, ro},
    {"CSSF", 8, 1, ro, no},  // no clock fails here
    {"LSECSSF", 9, 1, ro, no},
    {"HSI48RDYF", 10, 1, ro},
};
// Each bit clears CIFR's flag at the same place.
inline constexpr Field kCicr[] = {
    {"LSIRDYC", 0, 1, wo},
    {"LSERDYC", 1, 1, wo},
    {"MSIRDYC", 2, 1, wo},
    {"HSIRDYC", 3, 1, wo},
    {"HSERDYC", 4, 1, wo},
    {"PLLRDYC", 5, 1, wo},
    {"PLLSAI1RDYC", 6, 1, wo},
    {"CSSC", 8, 1, wo, no},
    {"LSECSSC", 9, 1, wo, no},
    {"HSI48RDYC", 10, 1, wo},
};
// The reset bits of the blocks are kept as written: no block is reset from here.
inline constexpr Field kAhb1rstr[] = {
    {"DMA1RST", 0, 1, rw, no}, {"DMA2RST", 1, 1, rw, no},  {"FLASHRST", 8, 1, rw, no},
    {"CRCRST", 12, 1, rw, no}, {"TSCRST", 16, 1, rw, no},
};
inline constexpr Field kAhb2rstr[] = {
    {"GPIOARST", 0, 1, rw, no}, {"GPIOBRST", 1, 1, rw, no}, {"GPIOCRST", 2, 1, rw, no},
    {"GPIODRST", 3, 1, rw, no}, {"GPIOERST", 4, 1, rw, no}, {"GPIOHRST", 7, 1, rw, no},
    {"ADCRST", 13, 1, rw, no},  {"AESRST", 16, 1, rw, no},  {"RNGRST", 18, 1, rw, no},
};
inline constexpr Field kAhb3rstr[] = {{"QSPIRST", 8, 1, rw, no}};
inline constexpr Field kApb1rstr1[] = {
    {"TIM2RST", 0, 1, rw, no},    {"TIM6RST", 4, 1, rw, no},    {"TIM7RST", 5, 1, rw, no},
    {"LCDRST", 9, 1, rw, no},     {"SPI2RST", 14, 1, rw, no},   {"SPI3RST", 15, 1, rw, no},
    {"USART2RST", 17, 1, rw, no}, {"USART3RST", 18, 1, rw, no}, {"UART4RST", 19, 1, rw, no},
    {"I2C1RST", 21, 1, rw, no},   {"I2C2RST", 22, 1, rw, no},   {"I2C3RST", 23, 1, rw, no},
    {"CRSRST", 24, 1, rw, no},    {"CAN1RST", 25, 1, rw, no},   {"USBFSRST", 26, 1, rw, no},
    {"PWRRST", 28, 1, rw, no},    {"DAC1RST", 29, 1, rw, no},   {"OPAMPRST", 30, 1, rw, no},
    {"LPTIM1RST", 31, 1, rw, no},
};
inline constexpr Field kApb1rstr2[] = {
    {"LPUART1RST", 0, 1, rw, no},
    {"I2C4RST", 1, 1, rw, no},
    {"SWPMI1RST", 2, 1, rw, no},
    {"LPTIM2RST", 5, 1, rw, no},
};
inline constexpr Field kApb2rstr[] = {
    {"SYSCFGRST", 0, 1, rw, no}, {"SDMMCRST", 10, 1, rw, no}, {"TIM1RST", 11, 1, rw, no},
    {"SPI1RST", 12, 1, rw, no},  {"USART1RST", 14, 1, rw, no}, {"TIM15RST", 16, 1, rw, no},
    {"TIM16RST", 17, 1, rw, no}, {"SAI1RST", 21, 1, rw, no},   {"DFSDMRST", 24, 1, rw, no},
};
// The clock enables: a block of the board reads as zero and ignores writes
// while its bit is clear. The bits of the blocks the board does not have
// are kept as written (clockEnabled() reads them).
inline constexpr Field kAhb1enr[] = {
    {"DMA1EN", 0, 1}, {"DMA2EN", 1, 1, rw, no}, {"FLASHEN", 8, 1, rw, no},  // the flash interface has no gate here
    {"CRCEN", 12, 1, rw, no}, {"TSCEN", 16, 1, rw, no},
};
inline constexpr Field kAhb2enr[] = {
    {"GPIOAEN", 0, 1},          {"GPIOBEN", 1, 1},         {"GPIOCEN", 2, 1},
    {"GPIODEN", 3, 1, rw, no},  {"GPIOEEN", 4, 1, rw, no}, {"GPIOHEN", 7, 1},
    {"ADCEN", 13, 1, rw, no},   {"AESEN", 16, 1, rw, no},  {"RNGEN", 18, 1, rw, no},
};
inline constexpr Field kAhb3enr[] = {{"QSPIEN", 8, 1, rw, no}};
// Bit 17 is USART2EN; the SVD's names for bits 14 and 18 belong to other
// parts of the family (SPI1 and USART1 are on APB2).
inline constexpr Field kApb1enr1[] = {
    {"TIM2EN", 0, 1},           {"TIM3EN", 1, 1, rw, no},    {"TIM6EN", 4, 1, rw, no},   {"TIM7EN", 5, 1, rw, no},
    {"LCDEN", 9, 1, rw, no},    {"RTCAPBEN", 10, 1, rw, no}, {"WWDGEN", 11, 1, rw, no},  {"SPI2EN", 14, 1, rw, no},
    {"SPI3EN", 15, 1, rw, no},  {"USART2EN", 17, 1},         {"USART3EN", 18, 1, rw, no}, {"UART4EN", 19, 1, rw, no},
    {"I2C1EN", 21, 1, rw, no},  {"I2C2EN", 22, 1, rw, no},   {"I2C3EN", 23, 1, rw, no},  {"CRSEN", 24, 1, rw, no},
    {"CAN1EN", 25, 1, rw, no},  {"USBFSEN", 26, 1, rw, no},  {"PWREN", 28, 1},           {"DAC1EN", 29, 1, rw, no},
    {"OPAMPEN", 30, 1, rw, no}, {"LPTIM1EN", 31, 1, rw, no},
};
inline constexpr Field kApb1enr2[] = {
    {"LPUART1EN", 0, 1, rw, no}, {"I2C4EN", 1, 1, rw, no},   {"SWPMI1EN", 2, 1, rw, no},
    {"LPTIM2EN", 5, 1, rw, no},  {"DFSDMEN", 24, 1, rw, no},
};
inline constexpr Field kApb2enr[] = {
    {"SYSCFGEN", 0, 1},         {"FIREWALLEN", 7, 1, rw, no}, {"SDMMCEN", 10, 1, rw, no},
    {"TIM1EN", 11, 1},          {"SPI1EN", 12, 1},            {"USART1EN", 14, 1},
    {"TIM15EN", 16, 1, rw, no}, {"TIM16EN", 17, 1, rw, no},   {"SAI1EN", 21, 1, rw, no},
};
// The clocks in Sleep and Stop mode: the board's blocks keep their clocks
// while the core sleeps, whatever these say. The bits of the blocks of
// larger parts of the family are set at reset and kept writable, as this
// table always had them; the SVD leaves them out.
inline constexpr Field kAhb1smenr[] = {
    {"DMA1SMEN", 0, 1, rw, no},  {"DMA2SMEN", 1, 1, rw, no}, {"FLASHSMEN", 8, 1, rw, no},
    {"SRAM1SMEN", 9, 1, rw, no}, {"CRCSMEN", 12, 1, rw, no}, {"TSCSMEN", 16, 1, rw, no},
};
inline constexpr Field kAhb2smenr[] = {
    {"GPIOASMEN", 0, 1, rw, no}, {"GPIOBSMEN", 1, 1, rw, no}, {"GPIOCSMEN", 2, 1, rw, no},
    {"GPIODSMEN", 3, 1, rw, no}, {"GPIOESMEN", 4, 1, rw, no}, {"GPIOFSMEN", 5, 1, rw, no},
    {"GPIOGSMEN", 6, 1, rw, no}, {"GPIOHSMEN", 7, 1, rw, no}, {"SRAM2SMEN", 9, 1, rw, no},
    {"OTGFSSMEN", 12, 1, rw, no}, {"ADCFSSMEN", 13, 1, rw, no}, {"AESSMEN", 16, 1, rw, no},
    {"RNGSMEN", 18, 1, rw, no},
};
inline constexpr Field kAhb3smenr[] = {{"FMCSMEN", 0, 1, rw, no}, {"QSPISMEN", 8, 1, rw, no}};
inline constexpr Field kApb1smenr1[] = {
    {"TIM2SMEN", 0, 1, rw, no},    {"TIM3SMEN", 1, 1, rw, no},    {"TIM4SMEN", 2, 1, rw, no},
    {"TIM5SMEN", 3, 1, rw, no},    {"TIM6SMEN", 4, 1, rw, no},    {"TIM7SMEN", 5, 1, rw, no},
    {"LCDSMEN", 9, 1, rw, no},     {"RTCAPBSMEN", 10, 1, rw, no}, {"WWDGSMEN", 11, 1, rw, no},
    {"SPI2SMEN", 14, 1, rw, no},   {"SPI3SMEN", 15, 1, rw, no},   {"USART2SMEN", 17, 1, rw, no},
    {"USART3SMEN", 18, 1, rw, no}, {"UART4SMEN", 19, 1, rw, no},  {"UART5SMEN", 20, 1, rw, no},
    {"I2C1SMEN", 21, 1, rw, no},   {"I2C2SMEN", 22, 1, rw, no},
    {"I2C3SMEN", 23, 1, rw, no},   {"CRSSMEN", 24, 1, rw, no},    {"CAN1SMEN", 25, 1, rw, no},
    {"USBFSSMEN", 26, 1, rw, no},  {"PWRSMEN", 28, 1, rw, no},    {"DAC1SMEN", 29, 1, rw, no},
    {"OPAMPSMEN", 30, 1, rw, no},  {"LPTIM1SMEN", 31, 1, rw, no},
};
inline constexpr Field kApb1smenr2[] = {
    {"LPUART1SMEN", 0, 1, rw, no},
    {"SWPMI1SMEN", 2, 1, rw, no},
    {"LPTIM2SMEN", 5, 1, rw, no},
};
inline constexpr Field kApb2smenr[] = {
    {"SYSCFGSMEN", 0, 1, rw, no}, {"SDMMCSMEN", 10, 1, rw, no},  {"TIM1SMEN", 11, 1, rw, no},
    {"SPI1SMEN", 12, 1, rw, no},  {"TIM8SMEN", 13, 1, rw, no},   {"USART1SMEN", 14, 1, rw, no},
    {"TIM15SMEN", 16, 1, rw, no}, {"TIM16SMEN", 17, 1, rw, no},  {"TIM17SMEN", 18, 1, rw, no},
    {"SAI1SMEN", 21, 1, rw, no},  {"SAI2SMEN", 22, 1, rw, no},   {"DFSDMSMEN", 24, 1, rw, no},
};
// The kernel clocks of the board's two USARTs; the other selections are
// those of blocks the board does not have.
inline constexpr Field kCcipr[] = {
    {"USART1SEL", 0, 2},          {"USART2SEL", 2, 2},          {"USART3SEL", 4, 2, rw, no},
    {"UART4SEL", 6, 2, rw, no},   {"LPUART1SEL", 10, 2, rw, no}, {"I2C1SEL", 12, 2, rw, no},
    {"I2C2SEL", 14, 2, rw, no},   {"I2C3SEL", 16, 2, rw, no},   {"LPTIM1SEL", 18, 2, rw, no},
    {"LPTIM2SEL", 20, 2, rw, no}, {"SAI1SEL", 22, 2, rw, no},   {"CLK48SEL", 26, 2, rw, no},
    {"ADCSEL", 28, 2, rw, no},    {"SWPMI1SEL", 30, 1, rw, no},
};
// The LSE crystal starts in the same time at every drive; a backup-domain
// reset stops it and clears the rest of the register.
inline constexpr Field kBdcr[] = {
    {"LSEON", 0, 1},
    {"LSERDY", 1, 1, ro},
    {"LSEBYP", 2, 1, rw, no},
    {"LSEDRV", 3, 2, rw, no},
    {"LSECSSON", 5, 1, rw, no},
    {"LSECSSD", 6, 1, ro, no},
    {"RTCSEL", 8, 2, rw, no},  // no RTC on the board
    {"RTCEN", 15, 1, rw, no},
    {"BDRST", 16, 1},
    {"LSCOEN", 24, 1, rw, no},
    {"LSCOSEL", 25, 1, rw, no},
};
// The reset flags tell what reset the chip (the board sets them at its
// resets) and survive a reset of the chip until RMVF clears them, itself with
// them.
inline constexpr Field kCsr[] = {
    {"LSION", 0, 1},
    {"LSIRDY", 1, 1, ro},
    {"MSISRANGE", 8, 4},  // the MSI's range until MSIRGSEL is set
    {"RMVF", 23, 1},
    {"FIREWALLRSTF", 24, 1, ro, no},  // no firewall, option-byte loading, window
    {"OBLRSTF", 25, 1, ro, no},       // watchdog or low-power reset happens here
    {"PINRSTF", 26, 1, ro},
    {"BORRSTF", 27, 1, ro},  // set at power-on
    {"SFTRSTF", 28, 1, ro},
    {"IWDGRSTF", 29, 1, ro},
    {"WWDGRSTF", 30, 1, ro, no},
    {"LPWRSTF", 31, 1, ro, no},
};
inline constexpr Field kCrrcr[] = {
    {"HSI48ON", 0, 1},
    {"HSI48RDY", 1, 1, ro},
    {"HSI48CAL", 7, 9, ro, no},  // the factory calibration reads as 0
};
inline constexpr Field kCcipr2[] = {{"I2C4SEL", 0, 2, rw, no}};
}  // namespace rcc
inline constexpr RegisterRow kRccRegs[] = {
    {"CR", 0x00, 0x00000063, rcc::kCr},  // MSION, MSIRDY, MSIRANGE 6 (4 MHz)
    {"ICSCR", 0x04, 0x10000000, rcc::kIcscr},  // HSITRIM 16
    {"CFGR", 0x08, 0x00000000, rcc::kCfgr},  // MSI is the system clock
    {"PLLCFGR", 0x0C, 0x00001000, rcc::kPllcfgr},  // PLLN 16, PLLM /1, no source
    {"PLLSAI1CFGR", 0x10, 0x00001000, rcc::kPllsai1cfgr},
    {"CIER", 0x18, 0x00000000, rcc::kCier},
    {"CIFR", 0x1C, 0x00000000, rcc::kCifr},
    {"CICR", 0x20, 0x00000000, rcc::kCicr, Lanes::Zeros},
    {"AHB1RSTR", 0x28, 0x00000000, rcc::kAhb1rstr},
    {"AHB2RSTR", 0x2C, 0x00000000, rcc::kAhb2rstr},
    {"AHB3RSTR", 0x30, 0x00000000, rcc::kAhb3rstr},
    {"APB1RSTR1", 0x38, 0x00000000, rcc::kApb1rstr1},
    {"APB1RSTR2", 0x3C, 0x00000000, rcc::kApb1rstr2},
    {"APB2RSTR", 0x40, 0x00000000, rcc::kApb2rstr},
    {"AHB1ENR", 0x48, 0x00000100, rcc::kAhb1enr},  // FLASHEN
    {"AHB2ENR", 0x4C, 0x00000000, rcc::kAhb2enr},
    {"AHB3ENR", 0x50, 0x00000000, rcc::kAhb3enr},
    {"APB1ENR1", 0x58, 0x00000000, rcc::kApb1enr1},
    {"APB1ENR2", 0x5C, 0x00000000, rcc::kApb1enr2},
    {"APB2ENR", 0x60, 0x00000000, rcc::kApb2enr},
    {"AHB1SMENR", 0x68, 0x00011303, rcc::kAhb1smenr},
    {"AHB2SMENR", 0x6C, 0x000532FF, rcc::kAhb2smenr},
    {"AHB3SMENR", 0x70, 0x00000101, rcc::kAhb3smenr},
    {"APB1SMENR1", 0x78, 0xF2FECA3F, rcc::kApb1smenr1},
    {"APB1SMENR2", 0x7C, 0x00000025, rcc::kApb1smenr2},
    {"APB2SMENR", 0x80, 0x01677C01, rcc::kApb2smenr},
    {"CCIPR", 0x88, 0x00000000, rcc::kCcipr},
    {"BDCR", 0x90, 0x00000000, rcc::kBdcr},
    {"CSR", 0x94, 0x0C000600, rcc::kCsr},  // PINRSTF and BORRSTF (power-on), MSISRANGE 6
    // HSI48 off after reset; the factory calibration reads as 0.
    {"CRRCR", 0x98, 0x00000000, rcc::kCrrcr},
    {"CCIPR2", 0x9C, 0x00000000, rcc::kCcipr2},
};
inline constexpr IrqLine kRccIrqs[] = {{"RCC", 5}};
inline constexpr PeripheralInfo kRcc{"RCC",           0x40021000u, 0x400u,          {0, 0},  kRccIrqs,
                                     count(kRccIrqs), kRccRegs,    count(kRccRegs), nullptr, 0};

// A block's clock-enable bit: the field `field` of the RCC register `reg`.
constexpr ClockBit rccEnable(const char* reg, const char* field) {
  return ClockBit{kRcc.offsetOf(reg), kRcc.field(reg, field).lsb};
}

// ------------------------------------------------------------------ FLASH
// No flash memory is programmed or erased: the programming, erase and
// option fields are kept as written and do nothing; their flags never set.
namespace flash {
inline constexpr Field kAcr[] = {
    {"LATENCY", 0, 3},  // wait states, read by the emulator's cost of a fetch
    {"PRFTEN", 8, 1},
    {"ICEN", 9, 1},
    {"DCEN", 10, 1},
    {"ICRST", 11, 1, Access::ReadWrite, Modelled::No},  // the caches hold nothing to reset
    {"DCRST", 12, 1, Access::ReadWrite, Modelled::No},
    {"RUN_PD", 13, 1, Access::ReadWrite, Modelled::No},  // the flash is never powered down while running
    {"SLEEP_PD", 14, 1},
};
inline constexpr Field kPdkeyr[] = {{"PDKEYR", 0, 32, Access::WriteOnly, Modelled::No}};
// The keys that open CR.LOCK (KEYR) and then CR.OPTLOCK (OPTKEYR), each
// pair written in this order; any other write locks the register until reset.
constexpr uint32_t kKey1 = 0x45670123u, kKey2 = 0xCDEF89ABu;
constexpr uint32_t kOptKey1 = 0x08192A3Bu, kOptKey2 = 0x4C5D6E7Fu;
inline constexpr Field kKeyr[] = {{"KEYR", 0, 32, Access::WriteOnly}};
inline constexpr Field kOptkeyr[] = {{"OPTKEYR", 0, 32, Access::WriteOnly}};
// The flags clear on a 1; none of them sets, as nothing is programmed.
inline constexpr Field kSr[] = {
    {"EOP", 0, 1, Access::WriteOneToClear, Modelled::No},
    {"OPERR", 1, 1, Access::WriteOneToClear, Modelled::No},
    {"PROGERR", 3, 1, Access::WriteOneToClear, Modelled::No},
    {"WRPERR", 4, 1, Access::WriteOneToClear, Modelled::No},
    {"PGAERR", 5, 1, Access::WriteOneToClear, Modelled::No},
    {"SIZERR", 6, 1, Access::WriteOneToClear, Modelled::No},
    {"PGSERR", 7, 1, Access::WriteOneToClear, Modelled::No},
    {"MISERR", 8, 1, Access::WriteOneToClear, Modelled::No},
    {"FASTERR", 9, 1, Access::WriteOneToClear, Modelled::No},
    {"RDERR", 14, 1, Access::WriteOneToClear, Modelled::No},
    {"OPTVERR", 15, 1, Access::WriteOneToClear, Modelled::No},
    {"BSY", 16, 1, Access::ReadOnly, Modelled::No},
};
inline constexpr Field kCr[] = {
    {"PG", 0, 1, Access::ReadWrite, Modelled::No},
    {"PER", 1, 1, Access::ReadWrite, Modelled::No},
    {"MER1", 2, 1, Access::ReadWrite, Modelled::No},
    {"PNB", 3, 8, Access::ReadWrite, Modelled::No},
    {"BKER", 11, 1, Access::ReadWrite, Modelled::No},
    {"MER2", 15, 1, Access::ReadWrite, Modelled::No},
    {"START", 16, 1, Access::ReadWrite, Modelled::No},
    {"OPTSTRT", 17, 1, Access::ReadWrite, Modelled::No},
    {"FSTPG", 18, 1, Access::ReadWrite, Modelled::No},
    {"EOPIE", 24, 1, Access::ReadWrite, Modelled::No},
    {"ERRIE", 25, 1, Access::ReadWrite, Modelled::No},
    {"RDERRIE", 26, 1, Access::ReadWrite, Modelled::No},
    {"OBL_LAUNCH", 27, 1, Access::ReadWrite, Modelled::No},
    // Opened by the key sequences only: a write of 1 locks again, a 0 leaves them.
    {"OPTLOCK", 30, 1},  // the OPTKEYR sequence
    {"LOCK", 31, 1},     // the KEYR sequence
};
inline constexpr Field kEccr[] = {
    {"ADDR_ECC", 0, 19, Access::ReadOnly, Modelled::No},
    {"BK_ECC", 19, 1, Access::ReadOnly, Modelled::No},
    {"SYSF_ECC", 20, 1, Access::ReadOnly, Modelled::No},
    {"ECCIE", 24, 1, Access::ReadWrite, Modelled::No},
    {"ECCC", 30, 1, Access::WriteOneToClear, Modelled::No},  // the flash holds no ECC fault to find
    {"ECCD", 31, 1, Access::WriteOneToClear, Modelled::No},
};
// Loaded from the option bytes on the chip; 0 as the SVD gives it. Writes
// are kept while the option lock is open; no option byte is programmed.
inline constexpr Field kOptr[] = {
    {"RDP", 0, 8, Access::ReadWrite, Modelled::No},
    {"BOR_LEV", 8, 3, Access::ReadWrite, Modelled::No},
    {"nRST_STOP", 12, 1, Access::ReadWrite, Modelled::No},
    {"nRST_STDBY", 13, 1, Access::ReadWrite, Modelled::No},
    {"nRST_SHDW", 14, 1, Access::ReadWrite, Modelled::No},
    {"IWDG_SW", 16, 1, Access::ReadWrite, Modelled::No},
    {"IWDG_STOP", 17, 1, Access::ReadWrite, Modelled::No},
    {"IWDG_STDBY", 18, 1, Access::ReadWrite, Modelled::No},
    {"WWDG_SW", 19, 1, Access::ReadWrite, Modelled::No},
    {"nBOOT1", 23, 1, Access::ReadWrite, Modelled::No},
    {"SRAM2_PE", 24, 1, Access::ReadWrite, Modelled::No},
    {"SRAM2_RST", 25, 1, Access::ReadWrite, Modelled::No},
    {"nSWBOOT0", 26, 1, Access::ReadWrite, Modelled::No},
    {"nBOOT0", 27, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kPcrop1sr[] = {{"PCROP1_STRT", 0, 16, Access::ReadWrite, Modelled::No}};
inline constexpr Field kPcrop1er[] = {
    {"PCROP1_END", 0, 16, Access::ReadWrite, Modelled::No},
    {"PCROP_RDP", 31, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kWrp1ar[] = {
    {"WRP1A_STRT", 0, 8, Access::ReadWrite, Modelled::No},
    {"WRP1A_END", 16, 8, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kWrp1br[] = {
    {"WRP1B_STRT", 0, 8, Access::ReadWrite, Modelled::No},
    {"WRP1B_END", 16, 8, Access::ReadWrite, Modelled::No},
};
}  // namespace flash
inline constexpr RegisterRow kFlashRegs[] = {
    {"ACR", 0x00, 0x00000600, flash::kAcr},  // ICEN, DCEN; 0 wait states, no prefetch
    {"PDKEYR", 0x04, 0, flash::kPdkeyr, Lanes::Zeros},
    {"KEYR", 0x08, 0, flash::kKeyr, Lanes::Zeros},
    {"OPTKEYR", 0x0C, 0, flash::kOptkeyr, Lanes::Zeros},
    {"SR", 0x10, 0x00000000, flash::kSr, Lanes::Zeros},
    {"CR", 0x14, 0xC0000000, flash::kCr},  // LOCK, OPTLOCK
    {"ECCR", 0x18, 0x00000000, flash::kEccr},
    {"OPTR", 0x20, 0x00000000, flash::kOptr},
    {"PCROP1SR", 0x24, 0xFFFF0000, flash::kPcrop1sr},
    {"PCROP1ER", 0x28, 0x0FFF0000, flash::kPcrop1er},
    {"WRP1AR", 0x2C, 0xFF00FF00, flash::kWrp1ar},
    {"WRP1BR", 0x30, 0xFF00FF00, flash::kWrp1br},
};
inline constexpr IrqLine kFlashIrqs[] = {{"FLASH", 4}};
inline constexpr PeripheralInfo kFlash{"FLASH",    0x40022000u,       0x400u,  {0, 0}, kFlashIrqs, count(kFlashIrqs),
                                       kFlashRegs, count(kFlashRegs), nullptr, 0};

// ------------------------------------------------------------------ fields repeated per pin
// One field of `width` bits for each set bit i of Which, at lsb + width * i,
// named names[i]: the per-pin fields of the GPIO ports and of the power
// controller's pull registers, the per-page ones of the SRAM2 protection.
namespace detail {
constexpr std::size_t bitCount(uint32_t v) {
  std::size_t n = 0;
  for (; v != 0; v >>= 1) n += v & 1u;
  return n;
}
}  // namespace detail
template <uint32_t Which, std::size_t M>
constexpr std::array<Field, detail::bitCount(Which)> perPin(const char* const (&names)[M], uint8_t width,
                                                            Access access = Access::ReadWrite,
                                                            Modelled modelled = Modelled::Yes, uint8_t lsb = 0) {
  std::array<Field, detail::bitCount(Which)> out{};
  std::size_t n = 0;
  for (uint32_t i = 0; i < M; ++i)
    if (Which >> i & 1u) out[n++] = Field{names[i], static_cast<uint8_t>(lsb + width * i), width, access, modelled};
  return out;
}

// ------------------------------------------------------------------ PWR
// The power controller keeps the voltage range and the low-power run mode;
// the board never stops, stands by or shuts down, watches no supply and has
// no backup domain, so the rest is kept as written.
namespace pwr {
inline constexpr Field kCr1[] = {
    {"LPMS", 0, 3, Access::ReadWrite, Modelled::No},  // the mode deep sleep enters: the core only sleeps
    {"DBP", 8, 1, Access::ReadWrite, Modelled::No},   // backup domain write protection
    {"VOS", 9, 2},                                    // range 1 or 2; a change sets VOSF until it settles
    {"LPR", 14, 1},                                   // REGLPF follows it after the regulator switches
};
inline constexpr Field kCr2[] = {
    {"PVDE", 0, 1, Access::ReadWrite, Modelled::No}, {"PLS", 1, 3, Access::ReadWrite, Modelled::No},
    {"PVME1", 4, 1, Access::ReadWrite, Modelled::No}, {"PVME3", 6, 1, Access::ReadWrite, Modelled::No},
    {"PVME4", 7, 1, Access::ReadWrite, Modelled::No}, {"USV", 10, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCr3[] = {
    {"EWUP1", 0, 1, Access::ReadWrite, Modelled::No}, {"EWUP2", 1, 1, Access::ReadWrite, Modelled::No},
    {"EWUP3", 2, 1, Access::ReadWrite, Modelled::No}, {"EWUP4", 3, 1, Access::ReadWrite, Modelled::No},
    {"EWUP5", 4, 1, Access::ReadWrite, Modelled::No}, {"RRS", 8, 1, Access::ReadWrite, Modelled::No},
    {"APC", 10, 1, Access::ReadWrite, Modelled::No},  {"ENULP", 11, 1, Access::ReadWrite, Modelled::No},
    {"EIWUL", 15, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCr4[] = {
    {"WP1", 0, 1, Access::ReadWrite, Modelled::No},  {"WP2", 1, 1, Access::ReadWrite, Modelled::No},
    {"WP3", 2, 1, Access::ReadWrite, Modelled::No},  {"WP4", 3, 1, Access::ReadWrite, Modelled::No},
    {"WP5", 4, 1, Access::ReadWrite, Modelled::No},  {"VBE", 8, 1, Access::ReadWrite, Modelled::No},
    {"VBRS", 9, 1, Access::ReadWrite, Modelled::No}, {"EXT_SMPS_ON", 13, 1, Access::ReadWrite, Modelled::No},
};
// Wake-up and standby flags: none of them sets.
inline constexpr Field kSr1[] = {
    {"WUF1", 0, 1, Access::ReadOnly, Modelled::No}, {"WUF2", 1, 1, Access::ReadOnly, Modelled::No},
    {"WUF3", 2, 1, Access::ReadOnly, Modelled::No}, {"WUF4", 3, 1, Access::ReadOnly, Modelled::No},
    {"WUF5", 4, 1, Access::ReadOnly, Modelled::No}, {"SBF", 8, 1, Access::ReadOnly, Modelled::No},
    {"EXT_SMPS_RDY", 13, 1, Access::ReadOnly, Modelled::No}, {"WUFI", 15, 1, Access::ReadOnly, Modelled::No},
};
inline constexpr Field kSr2[] = {
    {"REGLPS", 8, 1, Access::ReadOnly, Modelled::No},  // reads 0
    {"REGLPF", 9, 1, Access::ReadOnly},                // the low-power regulator is in use
    {"VOSF", 10, 1, Access::ReadOnly},                 // the regulator is moving to the range selected
    {"PVDO", 11, 1, Access::ReadOnly, Modelled::No},   {"PVMO1", 12, 1, Access::ReadOnly, Modelled::No},
    {"PVMO3", 14, 1, Access::ReadOnly, Modelled::No},  {"PVMO4", 15, 1, Access::ReadOnly, Modelled::No},
};
// A 1 clears SR1's flag at the same bit.
inline constexpr Field kScr[] = {
    {"CWUF1", 0, 1, Access::WriteOnly}, {"CWUF2", 1, 1, Access::WriteOnly}, {"CWUF3", 2, 1, Access::WriteOnly},
    {"CWUF4", 3, 1, Access::WriteOnly}, {"CWUF5", 4, 1, Access::WriteOnly}, {"CSBF", 8, 1, Access::WriteOnly},
};
// The pull-ups and pull-downs applied in standby and shutdown (with CR3.APC).
inline constexpr const char* kPu[] = {"PU0", "PU1", "PU2", "PU3", "PU4", "PU5", "PU6", "PU7", "PU8", "PU9", "PU10", "PU11", "PU12", "PU13", "PU14", "PU15"};
inline constexpr const char* kPd[] = {"PD0", "PD1", "PD2", "PD3", "PD4", "PD5", "PD6", "PD7", "PD8", "PD9", "PD10", "PD11", "PD12", "PD13", "PD14", "PD15"};
inline constexpr auto kPucra = perPin<0xBFFF>(kPu, 1, Access::ReadWrite, Modelled::No);
inline constexpr auto kPdcra = perPin<0x1FFF>(kPd, 1, Access::ReadWrite, Modelled::No);
inline constexpr auto kPucrb = perPin<0xFFFF>(kPu, 1, Access::ReadWrite, Modelled::No);  // ports B to E
inline constexpr auto kPdcrb = perPin<0xFFEF>(kPd, 1, Access::ReadWrite, Modelled::No);
inline constexpr auto kPdcrc = perPin<0xFFFF>(kPd, 1, Access::ReadWrite, Modelled::No);  // ports C to E
inline constexpr auto kPucrh = perPin<0x000B>(kPu, 1, Access::ReadWrite, Modelled::No);
inline constexpr auto kPdcrh = perPin<0x000B>(kPd, 1, Access::ReadWrite, Modelled::No);
}  // namespace pwr
inline constexpr RegisterRow kPwrRegs[] = {
    {"CR1", 0x00, 0x00000200, pwr::kCr1},  // VOS range 1
    {"CR2", 0x04, 0x00000000, pwr::kCr2},
    {"CR3", 0x08, 0x00008000, pwr::kCr3},  // EIWUL
    {"CR4", 0x0C, 0x00000000, pwr::kCr4},
    {"SR1", 0x10, 0x00000000, pwr::kSr1},
    {"SR2", 0x14, 0x00000000, pwr::kSr2},
    {"SCR", 0x18, 0x00000000, pwr::kScr, Lanes::Zeros},
    {"PUCRA", 0x20, 0, pwr::kPucra},
    {"PDCRA", 0x24, 0, pwr::kPdcra},
    {"PUCRB", 0x28, 0, pwr::kPucrb},
    {"PDCRB", 0x2C, 0, pwr::kPdcrb},
    {"PUCRC", 0x30, 0, pwr::kPucrb},
    {"PDCRC", 0x34, 0, pwr::kPdcrc},
    {"PUCRD", 0x38, 0, pwr::kPucrb},
    {"PDCRD", 0x3C, 0, pwr::kPdcrc},
    {"PUCRE", 0x40, 0, pwr::kPucrb},
    {"PDCRE", 0x44, 0, pwr::kPdcrc},
    {"PUCRH", 0x58, 0, pwr::kPucrh},
    {"PDCRH", 0x5C, 0, pwr::kPdcrh},
};
inline constexpr PeripheralInfo kPwr{"PWR", 0x40007000u, 0x400u,          rccEnable("APB1ENR1", "PWREN"), nullptr,
                                     0,     kPwrRegs,    count(kPwrRegs), nullptr,         0};

// ------------------------------------------------------------------ SYSCFG
// Nothing of the system configuration changes the behaviour of the board:
// the main flash stays at 0, no EXTI line or firewall is modelled, SRAM2 is
// neither erased nor protected. The fields are kept as written (the SRAM2
// key sequence is followed).
namespace syscfg {
inline constexpr Field kMemrmp[] = {
    {"MEM_MODE", 0, 3, Access::ReadWrite, Modelled::No},  // what is mapped at 0: the boot pins' main flash
    {"QFS", 3, 1, Access::ReadWrite, Modelled::No},
    {"FB_MODE", 8, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCfgr1[] = {
    {"FWDIS", 0, 1, Access::WriteZeroToClear, Modelled::No},  // a 0 enables the firewall until reset
    {"BOOSTEN", 8, 1, Access::ReadWrite, Modelled::No},
    {"I2C_PB6_FMP", 16, 1, Access::ReadWrite, Modelled::No},
    {"I2C_PB7_FMP", 17, 1, Access::ReadWrite, Modelled::No},
    {"I2C_PB8_FMP", 18, 1, Access::ReadWrite, Modelled::No},
    {"I2C_PB9_FMP", 19, 1, Access::ReadWrite, Modelled::No},
    {"I2C1_FMP", 20, 1, Access::ReadWrite, Modelled::No},
    {"I2C2_FMP", 21, 1, Access::ReadWrite, Modelled::No},
    {"I2C3_FMP", 22, 1, Access::ReadWrite, Modelled::No},
    {"FPU_IE", 26, 6, Access::ReadWrite, Modelled::No},  // the FPU's exception interrupts, enabled after reset
};
// The port whose pin drives each EXTI line.
constexpr std::array<Field, 4> exticr(const char* a, const char* b, const char* c, const char* d) {
  return {{{a, 0, 3, Access::ReadWrite, Modelled::No}, {b, 4, 3, Access::ReadWrite, Modelled::No}, {c, 8, 3, Access::ReadWrite, Modelled::No}, {d, 12, 3, Access::ReadWrite, Modelled::No}}};
}
inline constexpr auto kExticr1 = exticr("EXTI0", "EXTI1", "EXTI2", "EXTI3");
inline constexpr auto kExticr2 = exticr("EXTI4", "EXTI5", "EXTI6", "EXTI7");
inline constexpr auto kExticr3 = exticr("EXTI8", "EXTI9", "EXTI10", "EXTI11");
inline constexpr auto kExticr4 = exticr("EXTI12", "EXTI13", "EXTI14", "EXTI15");
inline constexpr Field kScsr[] = {
    // A 1 after the key sequence starts the erase, done at once (SRAM2BSY
    // never reads 1); the contents stay.
    {"SRAM2ER", 0, 1, Access::WriteOnly, Modelled::No},
    {"SRAM2BSY", 1, 1, Access::ReadOnly},
};
// The locks are set by a 1 and kept until reset (they lock nothing here).
inline constexpr Field kCfgr2[] = {
    {"CLL", 0, 1, Access::WriteOnly, Modelled::No},
    {"SPL", 1, 1, Access::WriteOnly, Modelled::No},
    {"PVDL", 2, 1, Access::WriteOnly, Modelled::No},
    {"ECCL", 3, 1, Access::WriteOnly, Modelled::No},
    {"SPF", 8, 1, Access::WriteOneToClear, Modelled::No},  // no SRAM2 parity error happens
};
// A 1 protects an SRAM2 page until reset; the register reads as 0.
inline constexpr const char* kPages[] = {"P0WP", "P1WP", "P2WP", "P3WP", "P4WP", "P5WP", "P6WP", "P7WP", "P8WP", "P9WP", "P10WP", "P11WP", "P12WP", "P13WP", "P14WP", "P15WP", "P16WP", "P17WP", "P18WP", "P19WP", "P20WP", "P21WP", "P22WP", "P23WP", "P24WP", "P25WP", "P26WP", "P27WP", "P28WP", "P29WP", "P30WP", "P31WP"};
inline constexpr auto kSwpr = perPin<0xFFFFFFFF>(kPages, 1, Access::WriteOnly, Modelled::No);
// The two keys, in this order, that allow the SRAM2 erase.
constexpr uint32_t kSram2Key1 = 0xCA, kSram2Key2 = 0x53;
inline constexpr Field kSkr[] = {{"KEY", 0, 8, Access::WriteOnly}};
}  // namespace syscfg
inline constexpr RegisterRow kSyscfgRegs[] = {
    {"MEMRMP", 0x00, 0x00000000, syscfg::kMemrmp},
    {"CFGR1", 0x04, 0x7C000001, syscfg::kCfgr1},  // FPU interrupts enabled, firewall disabled
    {"EXTICR1", 0x08, 0, syscfg::kExticr1},
    {"EXTICR2", 0x0C, 0, syscfg::kExticr2},
    {"EXTICR3", 0x10, 0, syscfg::kExticr3},
    {"EXTICR4", 0x14, 0, syscfg::kExticr4},
    {"SCSR", 0x18, 0x00000000, syscfg::kScsr},
    {"CFGR2", 0x1C, 0x00000000, syscfg::kCfgr2},
    {"SWPR", 0x20, 0x00000000, syscfg::kSwpr, Lanes::Zeros},
    {"SKR", 0x24, 0, syscfg::kSkr, Lanes::Zeros},
};
inline constexpr PeripheralInfo kSyscfg{"SYSCFG",           0x40010000u, 0x400u, rccEnable("APB2ENR", "SYSCFGEN"), nullptr, 0, kSyscfgRegs,
                                        count(kSyscfgRegs), nullptr,     0};

// ------------------------------------------------------------------ GPIO
namespace gpio {
inline constexpr const char* kModer[] = {"MODER0", "MODER1", "MODER2", "MODER3", "MODER4", "MODER5", "MODER6", "MODER7", "MODER8", "MODER9", "MODER10", "MODER11", "MODER12", "MODER13", "MODER14", "MODER15"};
inline constexpr const char* kOt[] = {"OT0", "OT1", "OT2", "OT3", "OT4", "OT5", "OT6", "OT7", "OT8", "OT9", "OT10", "OT11", "OT12", "OT13", "OT14", "OT15"};
inline constexpr const char* kOspeedr[] = {"OSPEEDR0", "OSPEEDR1", "OSPEEDR2", "OSPEEDR3", "OSPEEDR4", "OSPEEDR5", "OSPEEDR6", "OSPEEDR7", "OSPEEDR8", "OSPEEDR9", "OSPEEDR10", "OSPEEDR11", "OSPEEDR12", "OSPEEDR13", "OSPEEDR14", "OSPEEDR15"};
inline constexpr const char* kPupdr[] = {"PUPDR0", "PUPDR1", "PUPDR2", "PUPDR3", "PUPDR4", "PUPDR5", "PUPDR6", "PUPDR7", "PUPDR8", "PUPDR9", "PUPDR10", "PUPDR11", "PUPDR12", "PUPDR13", "PUPDR14", "PUPDR15"};
inline constexpr const char* kIdr[] = {"IDR0", "IDR1", "IDR2", "IDR3", "IDR4", "IDR5", "IDR6", "IDR7", "IDR8", "IDR9", "IDR10", "IDR11", "IDR12", "IDR13", "IDR14", "IDR15"};
inline constexpr const char* kOdr[] = {"ODR0", "ODR1", "ODR2", "ODR3", "ODR4", "ODR5", "ODR6", "ODR7", "ODR8", "ODR9", "ODR10", "ODR11", "ODR12", "ODR13", "ODR14", "ODR15"};
inline constexpr const char* kBsrr[] = {"BS0", "BS1", "BS2", "BS3", "BS4", "BS5", "BS6", "BS7", "BS8", "BS9", "BS10", "BS11", "BS12", "BS13", "BS14", "BS15", "BR0", "BR1", "BR2", "BR3", "BR4", "BR5", "BR6", "BR7", "BR8", "BR9", "BR10", "BR11", "BR12", "BR13", "BR14", "BR15"};
inline constexpr const char* kLckr[] = {"LCK0", "LCK1", "LCK2", "LCK3", "LCK4", "LCK5", "LCK6", "LCK7", "LCK8", "LCK9", "LCK10", "LCK11", "LCK12", "LCK13", "LCK14", "LCK15", "LCKK"};
inline constexpr const char* kAfrl[] = {"AFRL0", "AFRL1", "AFRL2", "AFRL3", "AFRL4", "AFRL5", "AFRL6", "AFRL7"};
inline constexpr const char* kAfrh[] = {"AFRH8", "AFRH9", "AFRH10", "AFRH11", "AFRH12", "AFRH13", "AFRH14", "AFRH15"};
inline constexpr const char* kBrr[] = {"BR0", "BR1", "BR2", "BR3", "BR4", "BR5", "BR6", "BR7", "BR8", "BR9", "BR10", "BR11", "BR12", "BR13", "BR14", "BR15"};
inline constexpr const char* kAsc[] = {"ASC0", "ASC1", "ASC2", "ASC3", "ASC4", "ASC5", "ASC6", "ASC7", "ASC8", "ASC9", "ASC10", "ASC11", "ASC12", "ASC13", "ASC14", "ASC15"};
inline constexpr auto kModerFields = perPin<0xFFFF>(kModer, 2);  // input, output, alternate, analog
inline constexpr auto kOtyperFields = perPin<0xFFFF>(kOt, 1);    // open drain
// The edge rate of an output. The firmware sets it for its video and serial
// pins (the real board needs them fast); the model's pins change at once
// whatever it is, so those writes change nothing here.
inline constexpr auto kOspeedrFields = perPin<0xFFFF>(kOspeedr, 2, Access::ReadWrite, Modelled::No);
inline constexpr auto kPupdrFields = perPin<0xFFFF>(kPupdr, 2);  // none, up, down
// What the pins read: the output latch for outputs, the pull or the level
// driven from outside for inputs, 0 for analog pins.
inline constexpr auto kIdrFields = perPin<0xFFFF>(kIdr, 1, Access::ReadOnly);
inline constexpr auto kOdrFields = perPin<0xFFFF>(kOdr, 1);
// A 1 sets (BSn) or resets (BRn) the pin's output latch; set wins.
inline constexpr auto kBsrrFields = perPin<0xFFFFFFFF>(kBsrr, 1, Access::WriteOnly);
// The lock sequence on LCKK freezes the configuration of the pins whose LCK is set until reset.
inline constexpr auto kLckrFields = perPin<0x1FFFF>(kLckr, 1);
inline constexpr auto kAfrlFields = perPin<0xFF>(kAfrl, 4);
inline constexpr auto kAfrhFields = perPin<0xFF>(kAfrh, 4);
inline constexpr auto kBrrFields = perPin<0xFFFF>(kBrr, 1, Access::WriteOnly);  // a 1 resets the pin's latch
// The analog switch of a pin: kept as written, it switches nothing on this part.
inline constexpr auto kAscrFields = perPin<0xFFFF>(kAsc, 1, Access::ReadWrite, Modelled::No);
}  // namespace gpio
// MODER, OSPEEDR and PUPDR reset values differ per port: PA13/PA14 (and
// PA15, PB3, PB4) start as the debug port; every other pin is analog.
constexpr std::array<RegisterRow, 12> gpioRegs(uint32_t moder, uint32_t ospeedr, uint32_t pupdr) {
  return {{
      {"MODER", 0x00, moder, gpio::kModerFields},
      {"OTYPER", 0x04, 0, gpio::kOtyperFields},
      {"OSPEEDR", 0x08, ospeedr, gpio::kOspeedrFields},
      {"PUPDR", 0x0C, pupdr, gpio::kPupdrFields},
      {"IDR", 0x10, 0, gpio::kIdrFields},
      {"ODR", 0x14, 0, gpio::kOdrFields},
      {"BSRR", 0x18, 0, gpio::kBsrrFields, Lanes::Zeros},
      {"LCKR", 0x1C, 0, gpio::kLckrFields},
      {"AFR[0]", 0x20, 0, gpio::kAfrlFields},  // AFRL
      {"AFR[1]", 0x24, 0, gpio::kAfrhFields},  // AFRH
      {"BRR", 0x28, 0, gpio::kBrrFields, Lanes::Zeros},
      {"ASCR", 0x2C, 0, gpio::kAscrFields},
  }};
}
inline constexpr auto kGpioARegs = gpioRegs(0xABFFFFFFu, 0x0C000000u, 0x64000000u);
inline constexpr auto kGpioBRegs = gpioRegs(0xFFFFFEBFu, 0x00000000u, 0x00000100u);
inline constexpr auto kGpioCRegs = gpioRegs(0xFFFFFFFFu, 0x00000000u, 0x00000000u);
inline constexpr auto kGpioHRegs = gpioRegs(0x0000000Fu, 0x00000000u, 0x00000000u);
inline constexpr PeripheralInfo kGpioA{
    "GPIOA", 0x48000000u, 0x400u, rccEnable("AHB2ENR", "GPIOAEN"), nullptr, 0, kGpioARegs.data(), count(kGpioARegs), nullptr, 0};
inline constexpr PeripheralInfo kGpioB{
    "GPIOB", 0x48000400u, 0x400u, rccEnable("AHB2ENR", "GPIOBEN"), nullptr, 0, kGpioBRegs.data(), count(kGpioBRegs), nullptr, 0};
inline constexpr PeripheralInfo kGpioC{
    "GPIOC", 0x48000800u, 0x400u, rccEnable("AHB2ENR", "GPIOCEN"), nullptr, 0, kGpioCRegs.data(), count(kGpioCRegs), nullptr, 0};
inline constexpr PeripheralInfo kGpioH{
    "GPIOH", 0x48001C00u, 0x400u, rccEnable("AHB2ENR", "GPIOHEN"), nullptr, 0, kGpioHRegs.data(), count(kGpioHRegs), nullptr, 0};

// ------------------------------------------------------------------ DBGMCU
// The emulator holds the whole board while a debugger halts the core, as
// the freeze bits that our firmware sets (TIM1, TIM2, IWDG) ask; the other
// freeze bits and the low-power debug bits are kept as written.
namespace dbgmcu {
constexpr Access rw = Access::ReadWrite;
constexpr Modelled no = Modelled::No;
inline constexpr Field kIdcode[] = {{"DEV_ID", 0, 12, Access::ReadOnly}, {"REV_ID", 16, 16, Access::ReadOnly}};
inline constexpr Field kCr[] = {{"DBG_SLEEP", 0, 1, rw, no},
                                {"DBG_STOP", 1, 1, rw, no},
                                {"DBG_STANDBY", 2, 1, rw, no},
                                {"TRACE_IOEN", 5, 1, rw, no},
                                {"TRACE_MODE", 6, 2, rw, no}};
inline constexpr Field kApb1fzr1[] = {
    {"DBG_TIM2_STOP", 0, 1},         {"DBG_TIM6_STOP", 4, 1, rw, no},  {"DBG_TIM7_STOP", 5, 1, rw, no},
    {"DBG_RTC_STOP", 10, 1, rw, no}, {"DBG_WWDG_STOP", 11, 1, rw, no}, {"DBG_IWDG_STOP", 12, 1},
    {"DBG_I2C1_STOP", 21, 1, rw, no}, {"DBG_I2C2_STOP", 22, 1, rw, no}, {"DBG_I2C3_STOP", 23, 1, rw, no},
    {"DBG_CAN_STOP", 25, 1, rw, no}, {"DBG_LPTIM1_STOP", 31, 1, rw, no},
};
inline constexpr Field kApb1fzr2[] = {{"DBG_LPTIM2_STOP", 5, 1, rw, no}};
inline constexpr Field kApb2fz[] = {
    {"DBG_TIM1_STOP", 11, 1}, {"DBG_TIM15_STOP", 16, 1, rw, no}, {"DBG_TIM16_STOP", 17, 1, rw, no}};
}  // namespace dbgmcu
inline constexpr RegisterRow kDbgmcuRegs[] = {
    {"IDCODE", 0x00, 0x10016435, dbgmcu::kIdcode},  // revision Z of the STM32L43x/44x line (the SVD says 0)
    {"CR", 0x04, 0, dbgmcu::kCr},
    {"APB1FZR1", 0x08, 0, dbgmcu::kApb1fzr1},
    {"APB1FZR2", 0x0C, 0, dbgmcu::kApb1fzr2},
    {"APB2FZ", 0x10, 0, dbgmcu::kApb2fz},  // the SVD calls it APB2FZR
};
inline constexpr PeripheralInfo kDbgmcu{"DBGMCU",    0xE0042000u,        0x400u,  {0, 0}, nullptr, 0,
                                        kDbgmcuRegs, count(kDbgmcuRegs), nullptr, 0};

// ------------------------------------------------------------------ IWDG
// On APB1 without an enable bit: it runs on the LSI, which starting it
// switches on. PR, RLR and WINR take writes only after the unlock key.
namespace iwdg {
constexpr uint32_t kKeyUnlock = 0x5555, kKeyRefresh = 0xAAAA, kKeyStart = 0xCCCC;
constexpr uint32_t kLsiHz = 32000;  // the LSI's typical rate
inline constexpr Field kKr[] = {{"KEY", 0, 16, Access::WriteOnly}};
inline constexpr Field kPr[] = {{"PR", 0, 3}};  // LSI / (4 << PR)
inline constexpr Field kRlr[] = {{"RL", 0, 12}};
// A write of PR, RLR or WINR is on its way to the LSI domain while its flag is set.
inline constexpr Field kSr[] = {
    {"PVU", 0, 1, Access::ReadOnly}, {"RVU", 1, 1, Access::ReadOnly}, {"WVU", 2, 1, Access::ReadOnly}};
inline constexpr Field kWinr[] = {{"WIN", 0, 12}};
}  // namespace iwdg
inline constexpr RegisterRow kIwdgRegs[] = {
    {"KR", 0x00, 0, iwdg::kKr, Lanes::Zeros},
    {"PR", 0x04, 0, iwdg::kPr},  // LSI / 4
    {"RLR", 0x08, 0xFFF, iwdg::kRlr},
    {"SR", 0x0C, 0, iwdg::kSr},
    {"WINR", 0x10, 0xFFF, iwdg::kWinr},
};
inline constexpr PeripheralInfo kIwdg{"IWDG",    0x40003000u,       0x400u,  {0, 0}, nullptr, 0, kIwdgRegs,
                                      count(kIwdgRegs), nullptr, 0};

// ------------------------------------------------------------------ DMA1
// Seven channels, channel n's four registers at 0x08 + 0x14 (n-1). While a
// channel is enabled its configuration in CCR is fixed (the interrupt
// enables and EN stay writable), CNDTR is read-only and CPAR/CMAR must not
// be written.
namespace dma {
constexpr uint32_t kChannels = 7;
constexpr uint32_t kChannelStride = 0x14;
constexpr uint32_t channelOffset(uint32_t channel) { return 0x08u + kChannelStride * (channel - 1); }

// The fields of one channel's registers; `ccr` names its CCR, whose EN
// fixes the rest while it is set.
struct ChannelFields {
  std::array<Field, 12> ccr;
  std::array<Field, 1> cndtr, cpar, cmar;
};
constexpr ChannelFields channelFields(const char* ccr) {
  const Condition on{ccr, "EN"};
  constexpr Access rw = Access::ReadWrite;
  return {{{
              {"EN", 0, 1},
              {"TCIE", 1, 1},
              {"HTIE", 2, 1},
              {"TEIE", 3, 1},
              {"DIR", 4, 1, rw, Modelled::Yes, on},  // 1: read memory, write the peripheral
              {"CIRC", 5, 1, rw, Modelled::Yes, on},
              {"PINC", 6, 1, rw, Modelled::Yes, on},
              {"MINC", 7, 1, rw, Modelled::Yes, on},
              // Only the low byte moves whatever the sizes say; the addresses
              // step by them.
              {"PSIZE", 8, 2, rw, Modelled::Yes, on},
              {"MSIZE", 10, 2, rw, Modelled::Yes, on},
              // The one master port serves one transfer at a time, the
              // waiting ones in the order requested. The priority would
              // order only requests that wait for the port at the same
              // moment; our firmware writes it (pixel stream very high,
              // receivers low), and the port timing a transfer waits for
              // is modelled either way.
              {"PL", 12, 2, rw, Modelled::No, on},
              {"MEM2MEM", 14, 1, rw, Modelled::Yes, on},
          }},
          {{{"NDT", 0, 16, rw, Modelled::Yes, on}}},  // the live remaining count
          {{{"PA", 0, 32, rw, Modelled::Yes, on}}},
          {{{"MA", 0, 32, rw, Modelled::Yes, on}}}};
}
inline constexpr std::array<ChannelFields, kChannels> kChannelFields = {
    channelFields("CCR1"), channelFields("CCR2"), channelFields("CCR3"), channelFields("CCR4"),
    channelFields("CCR5"), channelFields("CCR6"), channelFields("CCR7")};

// ISR and IFCR: GIF, TCIF, HTIF, TEIF of channel n at 4(n-1); a 1 written
// to CGIFn clears all four of the channel.
constexpr const char* kFlagNames[kChannels][4] = {
    {"GIF1", "TCIF1", "HTIF1", "TEIF1"}, {"GIF2", "TCIF2", "HTIF2", "TEIF2"}, {"GIF3", "TCIF3", "HTIF3", "TEIF3"},
    {"GIF4", "TCIF4", "HTIF4", "TEIF4"}, {"GIF5", "TCIF5", "HTIF5", "TEIF5"}, {"GIF6", "TCIF6", "HTIF6", "TEIF6"},
    {"GIF7", "TCIF7", "HTIF7", "TEIF7"}};
constexpr const char* kClearNames[kChannels][4] = {
    {"CGIF1", "CTCIF1", "CHTIF1", "CTEIF1"}, {"CGIF2", "CTCIF2", "CHTIF2", "CTEIF2"},
    {"CGIF3", "CTCIF3", "CHTIF3", "CTEIF3"}, {"CGIF4", "CTCIF4", "CHTIF4", "CTEIF4"},
    {"CGIF5", "CTCIF5", "CHTIF5", "CTEIF5"}, {"CGIF6", "CTCIF6", "CHTIF6", "CTEIF6"},
    {"CGIF7", "CTCIF7", "CHTIF7", "CTEIF7"}};
constexpr std::array<Field, 4 * kChannels> flagFields(const char* const (&names)[kChannels][4], Access access) {
  std::array<Field, 4 * kChannels> f{};
  for (uint32_t i = 0; i < 4 * kChannels; ++i) f[i] = {names[i / 4][i % 4], static_cast<uint8_t>(i), 1, access};
  return f;
}
inline constexpr auto kIsr = flagFields(kFlagNames, Access::ReadOnly);
inline constexpr auto kIfcr = flagFields(kClearNames, Access::WriteOnly);
// CnS: the request that channel n serves.
inline constexpr Field kCselr[] = {{"C1S", 0, 4},  {"C2S", 4, 4},  {"C3S", 8, 4},  {"C4S", 12, 4},
                                   {"C5S", 16, 4}, {"C6S", 20, 4}, {"C7S", 24, 4}};

constexpr size_t kRegisters = 3 + 4 * kChannels;  // ISR, IFCR, CSELR and four per channel
constexpr std::array<RegisterRow, kRegisters> regs() {
  std::array<RegisterRow, kRegisters> r{};
  r[0] = {"ISR", 0x00, 0, kIsr};
  r[1] = {"IFCR", 0x04, 0, kIfcr, Lanes::Zeros};
  r[2] = {"CSELR", 0xA8, 0, kCselr};
  constexpr const char* kNames[kChannels][4] = {
      {"CCR1", "CNDTR1", "CPAR1", "CMAR1"}, {"CCR2", "CNDTR2", "CPAR2", "CMAR2"}, {"CCR3", "CNDTR3", "CPAR3", "CMAR3"},
      {"CCR4", "CNDTR4", "CPAR4", "CMAR4"}, {"CCR5", "CNDTR5", "CPAR5", "CMAR5"}, {"CCR6", "CNDTR6", "CPAR6", "CMAR6"},
      {"CCR7", "CNDTR7", "CPAR7", "CMAR7"}};
  size_t i = 3;
  for (uint32_t n = 1; n <= kChannels; ++n) {
    const uint32_t c = channelOffset(n);
    const ChannelFields& f = kChannelFields[n - 1];
    // cppcheck-suppress containerOutOfBounds ; r holds kRegisters rows, i stops there
    r[i++] = {kNames[n - 1][0], c + 0x0, 0, f.ccr};
    r[i++] = {kNames[n - 1][1], c + 0x4, 0, f.cndtr};
    r[i++] = {kNames[n - 1][2], c + 0x8, 0, f.cpar};
    r[i++] = {kNames[n - 1][3], c + 0xC, 0, f.cmar};
  }
  return r;
}
}  // namespace dma
inline constexpr auto kDma1Regs = dma::regs();
inline constexpr auto kDma1Rules = rulesOf<ruleCount(kDma1Regs.data(), count(kDma1Regs))>(kDma1Regs.data(), count(kDma1Regs));
inline constexpr IrqLine kDma1Irqs[] = {{"DMA1_Channel1", 11}, {"DMA1_Channel2", 12}, {"DMA1_Channel3", 13},
                                        {"DMA1_Channel4", 14}, {"DMA1_Channel5", 15}, {"DMA1_Channel6", 16},
                                        {"DMA1_Channel7", 17}};
inline constexpr PeripheralInfo kDma1{
    "DMA1",           0x40020000u,      0x400u,           rccEnable("AHB1ENR", "DMA1EN"),     kDma1Irqs,
    count(kDma1Irqs), kDma1Regs.data(), count(kDma1Regs), kDma1Rules.data(), count(kDma1Rules)};

// ------------------------------------------------------------------ SPI1
// The pixel shifter: master, 8-bit frames, MOSI only. Its CR1 configuration
// (everything but SPE) and CRCPR are fixed while SPE is set.
namespace spi {
constexpr Condition kEnabled{"CR1", "SPE"};
constexpr Access rw = Access::ReadWrite;
inline constexpr Field kCr1[] = {
    // Only the clock line's edges move with CPHA and CPOL: nothing on the
    // board reads SCK, and MOSI's timing is the same.
    {"CPHA", 0, 1, rw, Modelled::No, kEnabled},
    {"CPOL", 1, 1, rw, Modelled::No, kEnabled},
    {"MSTR", 2, 1, rw, Modelled::Yes, kEnabled},
    {"BR", 3, 3, rw, Modelled::Yes, kEnabled},  // PCLK2 / 2^(BR+1)
    {"SPE", 6, 1},
    {"LSBFIRST", 7, 1, rw, Modelled::No, kEnabled},  // frames leave MSB first
    {"SSI", 8, 1, rw, Modelled::Yes, kEnabled},
    {"SSM", 9, 1, rw, Modelled::Yes, kEnabled},
    {"RXONLY", 10, 1, rw, Modelled::No, kEnabled},
    {"CRCL", 11, 1, rw, Modelled::No, kEnabled},  // the SVD calls it DFF, the name on older parts
    {"CRCNEXT", 12, 1, rw, Modelled::No, kEnabled},
    {"CRCEN", 13, 1, rw, Modelled::No, kEnabled},
    // Only with BIDIMODE does BIDIOE change anything.
    {"BIDIOE", 14, 1, rw, Modelled::No, kEnabled},
    {"BIDIMODE", 15, 1, rw, Modelled::No, kEnabled},
};
inline constexpr Field kCr2[] = {
    {"RXDMAEN", 0, 1, rw, Modelled::No},
    {"TXDMAEN", 1, 1},
    {"SSOE", 2, 1},
    {"NSSP", 3, 1, rw, Modelled::No},
    {"FRF", 4, 1, rw, Modelled::No},  // TI mode
    {"ERRIE", 5, 1},
    {"RXNEIE", 6, 1},
    {"TXEIE", 7, 1},
    // Frames are 8 bits whatever DS says; a value below 3, which the chip
    // does not take, reads back as 8 bits.
    {"DS", 8, 4, rw, Modelled::No},
    {"FRXTH", 12, 1},
    {"LDMARX", 13, 1, rw, Modelled::No},
    {"LDMATX", 14, 1, rw, Modelled::No},
};
inline constexpr Field kSr[] = {
    {"RXNE", 0, 1, Access::ReadOnly},
    {"TXE", 1, 1, Access::ReadOnly},
    {"CRCERR", 4, 1, Access::WriteZeroToClear, Modelled::No},  // the SVD gives it as read-write
    {"MODF", 5, 1, Access::ReadOnly},
    {"OVR", 6, 1, Access::ReadOnly},
    {"BSY", 7, 1, Access::ReadOnly},
    {"FRE", 8, 1, Access::ReadOnly, Modelled::No},  // the SVD calls it TIFRFE
    {"FRLVL", 9, 2, Access::ReadOnly},
    {"FTLVL", 11, 2, Access::ReadOnly},
};
inline constexpr Field kDr[] = {{"DR", 0, 16}};
inline constexpr Field kCrcpr[] = {{"CRCPOLY", 0, 16, rw, Modelled::No, kEnabled}};
inline constexpr Field kRxcrcr[] = {{"RxCRC", 0, 16, Access::ReadOnly, Modelled::No}};
inline constexpr Field kTxcrcr[] = {{"TxCRC", 0, 16, Access::ReadOnly, Modelled::No}};
}  // namespace spi
inline constexpr RegisterRow kSpi1Regs[] = {
    {"CR1", 0x00, 0x0000, spi::kCr1},
    {"CR2", 0x04, 0x0700, spi::kCr2},             // DS = 0111, 8-bit frames (the SVD says 0)
    {"SR", 0x08, 0x0002, spi::kSr, Lanes::Ones},  // TXE
    {"DR", 0x0C, 0x0000, spi::kDr, Lanes::Zeros},
    {"CRCPR", 0x10, 0x0007, spi::kCrcpr},
    {"RXCRCR", 0x14, 0x0000, spi::kRxcrcr},
    {"TXCRCR", 0x18, 0x0000, spi::kTxcrcr},
};
inline constexpr auto kSpi1Rules = rulesOf<ruleCount(kSpi1Regs, count(kSpi1Regs))>(kSpi1Regs, count(kSpi1Regs));
inline constexpr IrqLine kSpi1Irqs[] = {{"SPI1", 35}};
inline constexpr DmaRequestLine kSpi1Dma[] = {{"TX", 3, 1}};  // DMA1 channel 3, request 1
inline constexpr PeripheralInfo kSpi1{"SPI1",            0x40013000u,       0x400u,    rccEnable("APB2ENR", "SPI1EN"),
                                      kSpi1Irqs,         count(kSpi1Irqs),  kSpi1Regs, count(kSpi1Regs),
                                      kSpi1Rules.data(), count(kSpi1Rules), kSpi1Dma,  count(kSpi1Dma)};

// ------------------------------------------------------------------ TIM1, TIM2
// One model drives both (sim/chip/tim_model.cpp), from what these tables
// carry: the counter's width is CNT's field, the registers TIM2 lacks (RCR,
// BDTR, CCMR3, CCR5, CCR6, OR2, OR3) are not in its table, the fields it
// lacks not in its rows. Not modelled: down and centre-aligned counting,
// input capture, the other slave modes, external clock mode 2, DMA
// requests, break inputs, dead time, complementary outputs, channels 5 and
// 6, the remapping options. The SVD gives the counters and compare values
// of TIM2 as two 16-bit halves each; they are one 32-bit field here.
namespace tim {
inline constexpr Field kSmcr[] = {
    {"SMS", 0, 3},
    {"OCCS", 3, 1, Access::ReadWrite, Modelled::No},
    {"TS", 4, 3},
    // Our firmware sets MSM on TIM1, the master: it delays the effect of a
    // trigger input, and TIM1 takes none (its slave mode is off).
    {"MSM", 7, 1, Access::ReadWrite, Modelled::No},
    {"ETF", 8, 4, Access::ReadWrite, Modelled::No},
    {"ETPS", 12, 2, Access::ReadWrite, Modelled::No},
    {"ECE", 14, 1, Access::ReadWrite, Modelled::No},
    {"ETP", 15, 1, Access::ReadWrite, Modelled::No},
    {"SMS_3", 16, 1},
    {"TS_4_3", 20, 2},
};
// The output-compare layout (input capture reuses bits 2-7 and 10-15 for
// its prescaler and filter, not modelled). CCxS, the channel's direction,
// is writable only while the channel is off.
inline constexpr Field kCcmr1[] = {
    {"CC1S", 0, 2, Access::ReadWrite, Modelled::Yes, {"CCER", "CC1E"}},
    {"OC1FE", 2, 1, Access::ReadWrite, Modelled::No},
    {"OC1PE", 3, 1},
    {"OC1M", 4, 3},
    {"OC1CE", 7, 1, Access::ReadWrite, Modelled::No},
    {"CC2S", 8, 2, Access::ReadWrite, Modelled::Yes, {"CCER", "CC2E"}},
    {"OC2FE", 10, 1, Access::ReadWrite, Modelled::No},
    {"OC2PE", 11, 1},
    {"OC2M", 12, 3},
    {"OC2CE", 15, 1, Access::ReadWrite, Modelled::No},
    {"OC1M_3", 16, 1},
    {"OC2M_3", 24, 1},
};
inline constexpr Field kCcmr2[] = {
    {"CC3S", 0, 2, Access::ReadWrite, Modelled::Yes, {"CCER", "CC3E"}},
    {"OC3FE", 2, 1, Access::ReadWrite, Modelled::No},
    {"OC3PE", 3, 1},
    {"OC3M", 4, 3},
    {"OC3CE", 7, 1, Access::ReadWrite, Modelled::No},
    {"CC4S", 8, 2, Access::ReadWrite, Modelled::Yes, {"CCER", "CC4E"}},
    {"OC4FE", 10, 1, Access::ReadWrite, Modelled::No},
    {"OC4PE", 11, 1},
    {"OC4M", 12, 3},
    {"OC4CE", 15, 1, Access::ReadWrite, Modelled::No},
    {"OC3M_3", 16, 1},
    {"OC4M_3", 24, 1},
};
inline constexpr Field kPsc[] = {{"PSC", 0, 16}};
inline constexpr Field kDcr[] = {
    {"DBA", 0, 5, Access::ReadWrite, Modelled::No},
    {"DBL", 8, 5, Access::ReadWrite, Modelled::No},
};
// DMA burst access: not kept, reads 0.
inline constexpr Field kDmar[] = {{"DMAB", 0, 16, Access::WriteOnly, Modelled::No}};
}  // namespace tim

namespace tim1 {
inline constexpr Field kCr1[] = {
    {"CEN", 0, 1},
    {"UDIS", 1, 1},
    {"URS", 2, 1},
    {"OPM", 3, 1},
    {"DIR", 4, 1, Access::ReadWrite, Modelled::No},
    {"CMS", 5, 2, Access::ReadWrite, Modelled::No},
    {"ARPE", 7, 1},
    {"CKD", 8, 2, Access::ReadWrite, Modelled::No},  // the input filters' and dead time's clock
    {"UIFREMAP", 11, 1},
};
inline constexpr Field kCr2[] = {
    {"CCPC", 0, 1, Access::ReadWrite, Modelled::No},
    {"CCUS", 2, 1, Access::ReadWrite, Modelled::No},
    {"CCDS", 3, 1, Access::ReadWrite, Modelled::No},
    {"MMS", 4, 3},
    {"TI1S", 7, 1, Access::ReadWrite, Modelled::No},
    {"OIS1", 8, 1, Access::ReadWrite, Modelled::No},
    {"OIS1N", 9, 1, Access::ReadWrite, Modelled::No},
    {"OIS2", 10, 1, Access::ReadWrite, Modelled::No},
    {"OIS2N", 11, 1, Access::ReadWrite, Modelled::No},
    {"OIS3", 12, 1, Access::ReadWrite, Modelled::No},
    {"OIS3N", 13, 1, Access::ReadWrite, Modelled::No},
    {"OIS4", 14, 1, Access::ReadWrite, Modelled::No},
    {"OIS5", 16, 1, Access::ReadWrite, Modelled::No},
    {"OIS6", 18, 1, Access::ReadWrite, Modelled::No},
    {"MMS2", 20, 4, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kDier[] = {
    {"UIE", 0, 1},
    {"CC1IE", 1, 1},
    {"CC2IE", 2, 1},
    {"CC3IE", 3, 1},
    {"CC4IE", 4, 1},
    {"COMIE", 5, 1},
    {"TIE", 6, 1},
    {"BIE", 7, 1},
    {"UDE", 8, 1, Access::ReadWrite, Modelled::No},
    {"CC1DE", 9, 1, Access::ReadWrite, Modelled::No},
    {"CC2DE", 10, 1, Access::ReadWrite, Modelled::No},
    {"CC3DE", 11, 1, Access::ReadWrite, Modelled::No},
    {"CC4DE", 12, 1, Access::ReadWrite, Modelled::No},
    {"COMDE", 13, 1, Access::ReadWrite, Modelled::No},
    {"TDE", 14, 1, Access::ReadWrite, Modelled::No},
};
// The SVD gives the flags as read-write; they clear on a 0.
inline constexpr Field kSr[] = {
    {"UIF", 0, 1, Access::WriteZeroToClear},
    {"CC1IF", 1, 1, Access::WriteZeroToClear},
    {"CC2IF", 2, 1, Access::WriteZeroToClear},
    {"CC3IF", 3, 1, Access::WriteZeroToClear},
    {"CC4IF", 4, 1, Access::WriteZeroToClear},
    {"COMIF", 5, 1, Access::WriteZeroToClear},
    {"TIF", 6, 1, Access::WriteZeroToClear},
    {"BIF", 7, 1, Access::WriteZeroToClear},
    {"B2IF", 8, 1, Access::WriteZeroToClear},
    {"CC1OF", 9, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC2OF", 10, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC3OF", 11, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC4OF", 12, 1, Access::WriteZeroToClear, Modelled::No},
    {"SBIF", 13, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC5IF", 16, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC6IF", 17, 1, Access::WriteZeroToClear, Modelled::No},
};
// The events raise their flags (a break event only its flag).
inline constexpr Field kEgr[] = {
    {"UG", 0, 1, Access::WriteOnly},  {"CC1G", 1, 1, Access::WriteOnly}, {"CC2G", 2, 1, Access::WriteOnly},
    {"CC3G", 3, 1, Access::WriteOnly}, {"CC4G", 4, 1, Access::WriteOnly}, {"COMG", 5, 1, Access::WriteOnly},
    {"TG", 6, 1, Access::WriteOnly},  {"BG", 7, 1, Access::WriteOnly},   {"B2G", 8, 1, Access::WriteOnly},
};
// Only channel 1 drives a pin (HSYNC); the other enables still hold their
// channel's CCxS.
inline constexpr Field kCcer[] = {
    {"CC1E", 0, 1},
    {"CC1P", 1, 1},
    {"CC1NE", 2, 1, Access::ReadWrite, Modelled::No},
    {"CC1NP", 3, 1, Access::ReadWrite, Modelled::No},
    {"CC2E", 4, 1},
    {"CC2P", 5, 1, Access::ReadWrite, Modelled::No},
    {"CC2NE", 6, 1, Access::ReadWrite, Modelled::No},
    {"CC2NP", 7, 1, Access::ReadWrite, Modelled::No},
    {"CC3E", 8, 1},
    {"CC3P", 9, 1, Access::ReadWrite, Modelled::No},
    {"CC3NE", 10, 1, Access::ReadWrite, Modelled::No},
    {"CC3NP", 11, 1, Access::ReadWrite, Modelled::No},
    {"CC4E", 12, 1},
    {"CC4P", 13, 1, Access::ReadWrite, Modelled::No},
    {"CC4NE", 14, 1, Access::ReadWrite, Modelled::No},  // not in the SVD; kept as storage
    {"CC4NP", 15, 1, Access::ReadWrite, Modelled::No},
    {"CC5E", 16, 1, Access::ReadWrite, Modelled::No},
    {"CC5P", 17, 1, Access::ReadWrite, Modelled::No},
    {"CC6E", 20, 1, Access::ReadWrite, Modelled::No},
    {"CC6P", 21, 1, Access::ReadWrite, Modelled::No},
};
// UIFCPY: UIF as CNT's bit 31 while UIFREMAP is set.
inline constexpr Field kCnt[] = {{"CNT", 0, 16}, {"UIFCPY", 31, 1, Access::ReadOnly}};
inline constexpr Field kArr[] = {{"ARR", 0, 16}};
inline constexpr Field kRcr[] = {{"REP", 0, 16}};  // 16 bits on this part; the SVD gives 8
inline constexpr Field kCcr1[] = {{"CCR1", 0, 16}};
inline constexpr Field kCcr2[] = {{"CCR2", 0, 16}};
inline constexpr Field kCcr3[] = {{"CCR3", 0, 16}};
inline constexpr Field kCcr4[] = {{"CCR4", 0, 16}};
// A channel 1 output drives its pin only while MOE is set.
inline constexpr Field kBdtr[] = {
    {"DTG", 0, 8, Access::ReadWrite, Modelled::No},
    {"LOCK", 8, 2, Access::ReadWrite, Modelled::No},
    {"OSSI", 10, 1, Access::ReadWrite, Modelled::No},
    {"OSSR", 11, 1, Access::ReadWrite, Modelled::No},
    {"BKE", 12, 1, Access::ReadWrite, Modelled::No},
    // Our firmware sets both break polarities high; no break input is
    // enabled (BKE, BK2E clear), so they act on nothing.
    {"BKP", 13, 1, Access::ReadWrite, Modelled::No},
    {"AOE", 14, 1, Access::ReadWrite, Modelled::No},
    {"MOE", 15, 1},
    {"BKF", 16, 4, Access::ReadWrite, Modelled::No},
    {"BK2F", 20, 4, Access::ReadWrite, Modelled::No},
    {"BK2E", 24, 1, Access::ReadWrite, Modelled::No},
    {"BK2P", 25, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kOr1[] = {
    {"ETR_ADC1_RMP", 0, 2, Access::ReadWrite, Modelled::No},
    {"ETR_ADC3_RMP", 2, 2, Access::ReadWrite, Modelled::No},
    {"TI1_RMP", 4, 1, Access::ReadWrite, Modelled::No},
};
// The SVD gives OC5M_bit3 three bits wide; it is one, as OC6M_bit3.
inline constexpr Field kCcmr3[] = {
    {"OC5FE", 2, 1, Access::ReadWrite, Modelled::No},  {"OC5PE", 3, 1, Access::ReadWrite, Modelled::No},
    {"OC5M", 4, 3, Access::ReadWrite, Modelled::No},   {"OC5CE", 7, 1, Access::ReadWrite, Modelled::No},
    {"OC6FE", 10, 1, Access::ReadWrite, Modelled::No}, {"OC6PE", 11, 1, Access::ReadWrite, Modelled::No},
    {"OC6M", 12, 3, Access::ReadWrite, Modelled::No},  {"OC6CE", 15, 1, Access::ReadWrite, Modelled::No},
    {"OC5M_bit3", 16, 1, Access::ReadWrite, Modelled::No}, {"OC6M_bit3", 24, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCcr5[] = {
    {"CCR5", 0, 16, Access::ReadWrite, Modelled::No},
    {"GC5C1", 29, 1, Access::ReadWrite, Modelled::No},
    {"GC5C2", 30, 1, Access::ReadWrite, Modelled::No},
    {"GC5C3", 31, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCcr6[] = {{"CCR6", 0, 16, Access::ReadWrite, Modelled::No}};
}  // namespace tim1
// ARR resets to all ones as on the chip (the SVD says 0).
inline constexpr RegisterRow kTim1Regs[] = {
    {"CR1", 0x00, 0, tim1::kCr1},
    {"CR2", 0x04, 0, tim1::kCr2},
    {"SMCR", 0x08, 0, tim::kSmcr},
    {"DIER", 0x0C, 0, tim1::kDier},
    {"SR", 0x10, 0, tim1::kSr, Lanes::Ones},
    {"EGR", 0x14, 0, tim1::kEgr, Lanes::Zeros},
    {"CCMR1", 0x18, 0, tim::kCcmr1},
    {"CCMR2", 0x1C, 0, tim::kCcmr2},
    {"CCER", 0x20, 0, tim1::kCcer},
    {"CNT", 0x24, 0, tim1::kCnt},
    {"PSC", 0x28, 0, tim::kPsc},
    {"ARR", 0x2C, 0xFFFF, tim1::kArr},
    {"RCR", 0x30, 0, tim1::kRcr},
    {"CCR1", 0x34, 0, tim1::kCcr1},
    {"CCR2", 0x38, 0, tim1::kCcr2},
    {"CCR3", 0x3C, 0, tim1::kCcr3},
    {"CCR4", 0x40, 0, tim1::kCcr4},
    {"BDTR", 0x44, 0, tim1::kBdtr},
    {"DCR", 0x48, 0, tim::kDcr},
    {"DMAR", 0x4C, 0, tim::kDmar},
    {"OR1", 0x50, 0, tim1::kOr1},
    {"CCMR3", 0x54, 0, tim1::kCcmr3},
    {"CCR5", 0x58, 0, tim1::kCcr5},
    {"CCR6", 0x5C, 0, tim1::kCcr6},
    // The break inputs' options, kept as written (no break input is modelled).
    {"OR2", 0x60, 1, 0x0001FFFF},
    {"OR3", 0x64, 1, 0x0001FFFF},
};

namespace tim2 {
// UIFREMAP would put UIF in CNT's bit 31, which TIM2 counts with.
inline constexpr Field kCr1[] = {
    {"CEN", 0, 1},
    {"UDIS", 1, 1},
    {"URS", 2, 1},
    {"OPM", 3, 1},
    {"DIR", 4, 1, Access::ReadWrite, Modelled::No},
    {"CMS", 5, 2, Access::ReadWrite, Modelled::No},
    {"ARPE", 7, 1},
    {"CKD", 8, 2, Access::ReadWrite, Modelled::No},
    {"UIFREMAP", 11, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCr2[] = {
    {"CCDS", 3, 1, Access::ReadWrite, Modelled::No},
    {"MMS", 4, 3},
    {"TI1S", 7, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kDier[] = {
    {"UIE", 0, 1},
    {"CC1IE", 1, 1},
    {"CC2IE", 2, 1},
    {"CC3IE", 3, 1},
    {"CC4IE", 4, 1},
    {"TIE", 6, 1},
    {"UDE", 8, 1, Access::ReadWrite, Modelled::No},
    {"CC1DE", 9, 1, Access::ReadWrite, Modelled::No},
    {"CC2DE", 10, 1, Access::ReadWrite, Modelled::No},
    {"CC3DE", 11, 1, Access::ReadWrite, Modelled::No},
    {"CC4DE", 12, 1, Access::ReadWrite, Modelled::No},
    {"TDE", 14, 1, Access::ReadWrite, Modelled::No},
};
// The SVD gives the flags as read-write; they clear on a 0.
inline constexpr Field kSr[] = {
    {"UIF", 0, 1, Access::WriteZeroToClear},
    {"CC1IF", 1, 1, Access::WriteZeroToClear},
    {"CC2IF", 2, 1, Access::WriteZeroToClear},
    {"CC3IF", 3, 1, Access::WriteZeroToClear},
    {"CC4IF", 4, 1, Access::WriteZeroToClear},
    {"TIF", 6, 1, Access::WriteZeroToClear},
    {"CC1OF", 9, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC2OF", 10, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC3OF", 11, 1, Access::WriteZeroToClear, Modelled::No},
    {"CC4OF", 12, 1, Access::WriteZeroToClear, Modelled::No},
};
inline constexpr Field kEgr[] = {
    {"UG", 0, 1, Access::WriteOnly},  {"CC1G", 1, 1, Access::WriteOnly}, {"CC2G", 2, 1, Access::WriteOnly},
    {"CC3G", 3, 1, Access::WriteOnly}, {"CC4G", 4, 1, Access::WriteOnly}, {"TG", 6, 1, Access::WriteOnly},
};
// Only channel 1 drives a pin (VSYNC); the other enables still hold their
// channel's CCxS.
inline constexpr Field kCcer[] = {
    {"CC1E", 0, 1},
    {"CC1P", 1, 1},
    {"CC1NP", 3, 1, Access::ReadWrite, Modelled::No},
    {"CC2E", 4, 1},
    {"CC2P", 5, 1, Access::ReadWrite, Modelled::No},
    {"CC2NP", 7, 1, Access::ReadWrite, Modelled::No},
    {"CC3E", 8, 1},
    {"CC3P", 9, 1, Access::ReadWrite, Modelled::No},
    {"CC3NP", 11, 1, Access::ReadWrite, Modelled::No},
    {"CC4E", 12, 1},
    {"CC4P", 13, 1, Access::ReadWrite, Modelled::No},
    {"CC4NP", 15, 1, Access::ReadWrite, Modelled::No},
};
inline constexpr Field kCnt[] = {{"CNT", 0, 32}};
inline constexpr Field kArr[] = {{"ARR", 0, 32}};
inline constexpr Field kCcr1[] = {{"CCR1", 0, 32}};
inline constexpr Field kCcr2[] = {{"CCR2", 0, 32}};
inline constexpr Field kCcr3[] = {{"CCR3", 0, 32}};
inline constexpr Field kCcr4[] = {{"CCR4", 0, 32}};
// The SVD calls the register OR and its fields ETR_RMP and TI4_RMP.
inline constexpr Field kOr1[] = {
    {"ETR_RMP", 0, 3, Access::ReadWrite, Modelled::No},
    {"TI4_RMP", 3, 2, Access::ReadWrite, Modelled::No},
};
}  // namespace tim2
inline constexpr RegisterRow kTim2Regs[] = {
    {"CR1", 0x00, 0, tim2::kCr1},
    {"CR2", 0x04, 0, tim2::kCr2},
    {"SMCR", 0x08, 0, tim::kSmcr},
    {"DIER", 0x0C, 0, tim2::kDier},
    {"SR", 0x10, 0, tim2::kSr, Lanes::Ones},
    {"EGR", 0x14, 0, tim2::kEgr, Lanes::Zeros},
    {"CCMR1", 0x18, 0, tim::kCcmr1},
    {"CCMR2", 0x1C, 0, tim::kCcmr2},
    {"CCER", 0x20, 0, tim2::kCcer},
    {"CNT", 0x24, 0, tim2::kCnt},
    {"PSC", 0x28, 0, tim::kPsc},
    {"ARR", 0x2C, 0xFFFFFFFF, tim2::kArr},
    {"CCR1", 0x34, 0, tim2::kCcr1},
    {"CCR2", 0x38, 0, tim2::kCcr2},
    {"CCR3", 0x3C, 0, tim2::kCcr3},
    {"CCR4", 0x40, 0, tim2::kCcr4},
    {"DCR", 0x48, 0, tim::kDcr},
    {"DMAR", 0x4C, 0, tim::kDmar},
    {"OR1", 0x50, 0, tim2::kOr1},  // the SVD calls it OR
};
inline constexpr auto kTim1Rules = rulesOf<ruleCount(kTim1Regs, count(kTim1Regs))>(kTim1Regs, count(kTim1Regs));
inline constexpr auto kTim2Rules = rulesOf<ruleCount(kTim2Regs, count(kTim2Regs))>(kTim2Regs, count(kTim2Regs));
inline constexpr IrqLine kTim1Irqs[] = {
    {"TIM1_BRK_TIM15", 24}, {"TIM1_UP_TIM16", 25}, {"TIM1_TRG_COM", 26}, {"TIM1_CC", 27}};
inline constexpr IrqLine kTim2Irqs[] = {{"TIM2", 28}};
inline constexpr PeripheralInfo kTim1{"TIM1",          0x40012C00u,       0x400u,    rccEnable("APB2ENR", "TIM1EN"),
                                      kTim1Irqs,       count(kTim1Irqs),  kTim1Regs, count(kTim1Regs),
                                      kTim1Rules.data(), count(kTim1Rules)};
inline constexpr PeripheralInfo kTim2{"TIM2",          0x40000000u,       0x400u,    rccEnable("APB1ENR1", "TIM2EN"),
                                      kTim2Irqs,       count(kTim2Irqs),  kTim2Regs, count(kTim2Regs),
                                      kTim2Rules.data(), count(kTim2Rules)};

// ------------------------------------------------------------------ USART1, USART2
// Receivers of 8N1 frames by DMA. The frame format and oversampling in CR1,
// the baud rate and ONEBIT, OVRDIS and DDRE in CR3 are written only while
// UE is clear.
namespace usart {
constexpr Condition kOff{"CR1", "UE"};
constexpr Access rw = Access::ReadWrite;
constexpr Modelled no = Modelled::No;
inline constexpr Field kCr1[] = {
    {"UE", 0, 1},
    {"UESM", 1, 1, rw, no},
    {"RE", 2, 1},
    {"TE", 3, 1},
    {"IDLEIE", 4, 1},
    {"RXNEIE", 5, 1},
    {"TCIE", 6, 1},
    {"TXEIE", 7, 1},
    {"PEIE", 8, 1},
    // Frames are 8N1 whatever the format fields say.
    {"PS", 9, 1, rw, no, kOff},
    {"PCE", 10, 1, rw, no, kOff},
    {"WAKE", 11, 1, rw, no, kOff},
    {"M0", 12, 1, rw, no, kOff},
    {"MME", 13, 1, rw, no},
    {"CMIE", 14, 1, rw, no},
    {"OVER8", 15, 1, rw, Modelled::Yes, kOff},
    {"DEDT0", 16, 1, rw, no, kOff},
    {"DEDT1", 17, 1, rw, no, kOff},
    {"DEDT2", 18, 1, rw, no, kOff},
    {"DEDT3", 19, 1, rw, no, kOff},
    {"DEDT4", 20, 1, rw, no, kOff},
    {"DEAT0", 21, 1, rw, no, kOff},
    {"DEAT1", 22, 1, rw, no, kOff},
    {"DEAT2", 23, 1, rw, no, kOff},
    {"DEAT3", 24, 1, rw, no, kOff},
    {"DEAT4", 25, 1, rw, no, kOff},
    {"RTOIE", 26, 1, rw, no},
    {"EOBIE", 27, 1, rw, no},
    {"M1", 28, 1, rw, no, kOff},
};
// One stop bit, no clock, LIN, swapping, inversion or auto baud rate.
inline constexpr Field kCr2[] = {
    {"ADDM7", 4, 1, rw, no},     {"LBDL", 5, 1, rw, no},     {"LBDIE", 6, 1, rw, no},  {"LBCL", 8, 1, rw, no},
    {"CPHA", 9, 1, rw, no},      {"CPOL", 10, 1, rw, no},    {"CLKEN", 11, 1, rw, no}, {"STOP", 12, 2, rw, no},
    {"LINEN", 14, 1, rw, no},    {"SWAP", 15, 1, rw, no},    {"RXINV", 16, 1, rw, no}, {"TXINV", 17, 1, rw, no},
    {"TAINV", 18, 1, rw, no},    {"MSBFIRST", 19, 1, rw, no}, {"ABREN", 20, 1, rw, no}, {"ABRMOD0", 21, 1, rw, no},
    {"ABRMOD1", 22, 1, rw, no},  {"RTOEN", 23, 1, rw, no},   {"ADD0_3", 24, 4, rw, no}, {"ADD4_7", 28, 4, rw, no},
};
inline constexpr Field kCr3[] = {
    {"EIE", 0, 1},
    {"IREN", 1, 1, rw, no},
    {"IRLP", 2, 1, rw, no},
    {"HDSEL", 3, 1, rw, no},
    {"NACK", 4, 1, rw, no},
    {"SCEN", 5, 1, rw, no},
    {"DMAR", 6, 1},
    {"DMAT", 7, 1, rw, no},
    {"RTSE", 8, 1, rw, no},
    {"CTSE", 9, 1, rw, no},
    {"CTSIE", 10, 1, rw, no},
    {"ONEBIT", 11, 1, rw, Modelled::Yes, kOff},
    {"OVRDIS", 12, 1, rw, Modelled::Yes, kOff},
    {"DDRE", 13, 1, rw, Modelled::Yes, kOff},
    {"DEM", 14, 1, rw, no},
    {"DEP", 15, 1, rw, no},
    {"SCARCNT", 17, 3, rw, no},
    {"WUS", 20, 2, rw, no},
    {"WUFIE", 22, 1, rw, no},
    {"TCBGTIE", 24, 1, rw, no},  // missing from the SVD: the smartcard guard-time interrupt
};
inline constexpr Field kBrr[] = {{"DIV_Fraction", 0, 4, rw, Modelled::Yes, kOff},
                                 {"DIV_Mantissa", 4, 12, rw, Modelled::Yes, kOff}};
inline constexpr Field kGtpr[] = {{"PSC", 0, 8, rw, no}, {"GT", 8, 8, rw, no}};
inline constexpr Field kRtor[] = {{"RTO", 0, 24, rw, no}, {"BLEN", 24, 8, rw, no}};
inline constexpr Field kRqr[] = {
    {"ABRRQ", 0, 1, Access::WriteOnly, no}, {"SBKRQ", 1, 1, Access::WriteOnly, no},
    {"MMRQ", 2, 1, Access::WriteOnly, no},  {"RXFRQ", 3, 1, Access::WriteOnly},
    {"TXFRQ", 4, 1, Access::WriteOnly},
};
constexpr Access ro = Access::ReadOnly;
inline constexpr Field kIsr[] = {
    {"PE", 0, 1, ro},          {"FE", 1, 1, ro},          {"NF", 2, 1, ro},          {"ORE", 3, 1, ro},
    {"IDLE", 4, 1, ro},        {"RXNE", 5, 1, ro},        {"TC", 6, 1, ro},          {"TXE", 7, 1, ro},
    {"LBDF", 8, 1, ro, no},    {"CTSIF", 9, 1, ro, no},   {"CTS", 10, 1, ro, no},    {"RTOF", 11, 1, ro, no},
    {"EOBF", 12, 1, ro, no},   {"ABRE", 14, 1, ro, no},   {"ABRF", 15, 1, ro, no},   {"BUSY", 16, 1, ro, no},
    {"CMF", 17, 1, ro, no},    {"SBKF", 18, 1, ro, no},   {"RWU", 19, 1, ro, no},    {"WUF", 20, 1, ro, no},
    {"TEACK", 21, 1, ro},      {"REACK", 22, 1, ro},
};
constexpr Access wo = Access::WriteOnly;
inline constexpr Field kIcr[] = {
    {"PECF", 0, 1, wo},        {"FECF", 1, 1, wo},        {"NCF", 2, 1, wo},         {"ORECF", 3, 1, wo},
    {"IDLECF", 4, 1, wo},      {"TCCF", 6, 1, wo},        {"LBDCF", 8, 1, wo, no},   {"CTSCF", 9, 1, wo, no},
    {"RTOCF", 11, 1, wo, no},  {"EOBCF", 12, 1, wo, no},  {"CMCF", 17, 1, wo, no},   {"WUCF", 20, 1, wo, no},
};
inline constexpr Field kRdr[] = {{"RDR", 0, 9, ro}};  // a read clears RXNE
inline constexpr Field kTdr[] = {{"TDR", 0, 9}};      // sent at once: nothing is transmitted
}  // namespace usart
inline constexpr RegisterRow kUsartRegs[] = {
    {"CR1", 0x00, 0, usart::kCr1},   {"CR2", 0x04, 0, usart::kCr2},  {"CR3", 0x08, 0, usart::kCr3},
    {"BRR", 0x0C, 0, usart::kBrr},   {"GTPR", 0x10, 0, usart::kGtpr}, {"RTOR", 0x14, 0, usart::kRtor},
    {"RQR", 0x18, 0, usart::kRqr, Lanes::Zeros},
    {"ISR", 0x1C, 0x000000C0, usart::kIsr},  // TXE, TC
    {"ICR", 0x20, 0, usart::kIcr, Lanes::Zeros},
    {"RDR", 0x24, 0, usart::kRdr, Lanes::Zeros},
    {"TDR", 0x28, 0, usart::kTdr, Lanes::Zeros},
};
inline constexpr auto kUsartRules = rulesOf<ruleCount(kUsartRegs, count(kUsartRegs))>(kUsartRegs, count(kUsartRegs));
inline constexpr IrqLine kUsart1Irqs[] = {{"USART1", 37}};
inline constexpr IrqLine kUsart2Irqs[] = {{"USART2", 38}};
inline constexpr DmaRequestLine kUsart1Dma[] = {{"RX", 5, 2}};  // DMA1 channel 5, request 2
inline constexpr DmaRequestLine kUsart2Dma[] = {{"RX", 6, 2}};  // DMA1 channel 6, request 2
inline constexpr PeripheralInfo kUsart1{"USART1",           0x40013800u,        0x400u,     rccEnable("APB2ENR", "USART1EN"),
                                        kUsart1Irqs,        count(kUsart1Irqs), kUsartRegs, count(kUsartRegs),
                                        kUsartRules.data(), count(kUsartRules), kUsart1Dma, count(kUsart1Dma)};
inline constexpr PeripheralInfo kUsart2{"USART2",           0x40004400u,        0x400u,     rccEnable("APB1ENR1", "USART2EN"),
                                        kUsart2Irqs,        count(kUsart2Irqs), kUsartRegs, count(kUsartRegs),
                                        kUsartRules.data(), count(kUsartRules), kUsart2Dma, count(kUsart2Dma)};

// ------------------------------------------------------------------ core (Armv7-M system control space)
// Not in the SVD: the addresses, fields and reset values come from the
// architecture and the Cortex-M4 (r0p1) that the STM32L432 implements.

// SysTick: a 24-bit down-counter clocked by HCLK (CLKSOURCE = 1) or by the
// STM32's HCLK/8 reference.
namespace systick {
inline constexpr Field kCtrl[] = {
    {"ENABLE", 0, 1},
    {"TICKINT", 1, 1},
    {"CLKSOURCE", 2, 1},
    {"COUNTFLAG", 16, 1, Access::ReadToClear},  // also cleared by a write of VAL
};
inline constexpr Field kLoad[] = {{"RELOAD", 0, 24}};
// Reads the count; any write clears it and COUNTFLAG.
inline constexpr Field kVal[] = {{"CURRENT", 0, 24}};
// NOREF 0 (the HCLK/8 reference exists), SKEW 1, TENMS 0: no exact 10 ms
// count is given, the reload depends on the clock the firmware programs.
inline constexpr Field kCalib[] = {
    {"TENMS", 0, 24, Access::ReadOnly}, {"SKEW", 30, 1, Access::ReadOnly}, {"NOREF", 31, 1, Access::ReadOnly}};
}  // namespace systick
inline constexpr RegisterRow kSysTickRegs[] = {
    {"CTRL", 0x0, 0, systick::kCtrl},
    {"LOAD", 0x4, 0, systick::kLoad},  // unknown at reset
    {"VAL", 0x8, 0, systick::kVal},    // unknown at reset
    {"CALIB", 0xC, 0x40000000, systick::kCalib},
};
inline constexpr PeripheralInfo kSysTick{"SysTick",    0xE000E010u,         0x10u,   {0, 0}, nullptr, 0,
                                         kSysTickRegs, count(kSysTickRegs), nullptr, 0};

// NVIC: enable, pending and active bits of the 82 device interrupts (IRQ
// 0..81), 32 to a word, and their priorities, four 8-bit fields to a word
// of which the upper four bits are implemented. The words beyond IRQ 81
// read as zero and ignore writes, as reserved words do. A write of 1 to
// ISERn/ISPRn sets the bit, to ICERn/ICPRn clears it; 0 changes nothing.
namespace nvic {
constexpr int kIrqs = 82;
inline constexpr Field kSetEnable[] = {{"SETENA", 0, 32}};
inline constexpr Field kSetEnableLast[] = {{"SETENA", 0, kIrqs - 64}};
inline constexpr Field kClearEnable[] = {{"CLRENA", 0, 32}};
inline constexpr Field kClearEnableLast[] = {{"CLRENA", 0, kIrqs - 64}};
inline constexpr Field kSetPending[] = {{"SETPEND", 0, 32}};
inline constexpr Field kSetPendingLast[] = {{"SETPEND", 0, kIrqs - 64}};
inline constexpr Field kClearPending[] = {{"CLRPEND", 0, 32}};
inline constexpr Field kClearPendingLast[] = {{"CLRPEND", 0, kIrqs - 64}};
inline constexpr Field kActive[] = {{"ACTIVE", 0, 32, Access::ReadOnly}};
inline constexpr Field kActiveLast[] = {{"ACTIVE", 0, kIrqs - 64, Access::ReadOnly}};
inline constexpr Field kPriority[] = {{"PRI_N0", 4, 4}, {"PRI_N1", 12, 4}, {"PRI_N2", 20, 4}, {"PRI_N3", 28, 4}};
inline constexpr Field kPriorityLast[] = {{"PRI_N0", 4, 4}, {"PRI_N1", 12, 4}};  // IRQ 80, 81
inline constexpr Field kStir[] = {{"INTID", 0, 9, Access::WriteOnly}};           // pends that IRQ
}  // namespace nvic
inline constexpr RegisterRow kNvicRegs[] = {
    {"ISER[0]", 0x000, 0, nvic::kSetEnable},
    {"ISER[1]", 0x004, 0, nvic::kSetEnable},
    {"ISER[2]", 0x008, 0, nvic::kSetEnableLast},
    {"ICER[0]", 0x080, 0, nvic::kClearEnable},
    {"ICER[1]", 0x084, 0, nvic::kClearEnable},
    {"ICER[2]", 0x088, 0, nvic::kClearEnableLast},
    {"ISPR[0]", 0x100, 0, nvic::kSetPending},
    {"ISPR[1]", 0x104, 0, nvic::kSetPending},
    {"ISPR[2]", 0x108, 0, nvic::kSetPendingLast},
    {"ICPR[0]", 0x180, 0, nvic::kClearPending},
    {"ICPR[1]", 0x184, 0, nvic::kClearPending},
    {"ICPR[2]", 0x188, 0, nvic::kClearPendingLast},
    {"IABR[0]", 0x200, 0, nvic::kActive},
    {"IABR[1]", 0x204, 0, nvic::kActive},
    {"IABR[2]", 0x208, 0, nvic::kActiveLast},
    {"IPR[0]", 0x300, 0, nvic::kPriority},
    {"IPR[1]", 0x304, 0, nvic::kPriority},
    {"IPR[2]", 0x308, 0, nvic::kPriority},
    {"IPR[3]", 0x30C, 0, nvic::kPriority},
    {"IPR[4]", 0x310, 0, nvic::kPriority},
    {"IPR[5]", 0x314, 0, nvic::kPriority},
    {"IPR[6]", 0x318, 0, nvic::kPriority},
    {"IPR[7]", 0x31C, 0, nvic::kPriority},
    {"IPR[8]", 0x320, 0, nvic::kPriority},
    {"IPR[9]", 0x324, 0, nvic::kPriority},
    {"IPR[10]", 0x328, 0, nvic::kPriority},
    {"IPR[11]", 0x32C, 0, nvic::kPriority},
    {"IPR[12]", 0x330, 0, nvic::kPriority},
    {"IPR[13]", 0x334, 0, nvic::kPriority},
    {"IPR[14]", 0x338, 0, nvic::kPriority},
    {"IPR[15]", 0x33C, 0, nvic::kPriority},
    {"IPR[16]", 0x340, 0, nvic::kPriority},
    {"IPR[17]", 0x344, 0, nvic::kPriority},
    {"IPR[18]", 0x348, 0, nvic::kPriority},
    {"IPR[19]", 0x34C, 0, nvic::kPriority},
    {"IPR[20]", 0x350, 0, nvic::kPriorityLast},
    {"STIR", 0xE00, 0, nvic::kStir, Lanes::Zeros},
};
// Up to and including STIR at 0xE000EF00.
inline constexpr PeripheralInfo kNvic{"NVIC",    0xE000E100u,       0xE04u,  {0, 0}, nullptr, 0,
                                      kNvicRegs, count(kNvicRegs), nullptr, 0};

// SCB: exception state (ICSR, SHCSR) and the system handlers' priorities
// live in the interrupt controller; the fault status registers are filled by
// the runner that detects a fault and cleared by writing 1.
namespace scb {
constexpr Access ro = Access::ReadOnly, wo = Access::WriteOnly, w1c = Access::WriteOneToClear;
constexpr Modelled no = Modelled::No;
inline constexpr Field kCpuid[] = {{"REVISION", 0, 4, ro},
                                   {"PARTNO", 4, 12, ro},
                                   {"ARCHITECTURE", 16, 4, ro},
                                   {"VARIANT", 20, 4, ro},
                                   {"IMPLEMENTER", 24, 8, ro}};
inline constexpr Field kIcsr[] = {
    {"VECTACTIVE", 0, 9, ro},     {"RETTOBASE", 11, 1, ro},  {"VECTPENDING", 12, 9, ro},
    {"ISRPENDING", 22, 1, ro},    {"ISRPREEMPT", 23, 1, ro, no},  // only for a debugger stepping the core
    {"PENDSTCLR", 25, 1, wo},     {"PENDSTSET", 26, 1},      {"PENDSVCLR", 27, 1, wo},
    {"PENDSVSET", 28, 1},         {"NMIPENDSET", 31, 1},
};
inline constexpr Field kVtor[] = {{"TBLOFF", 7, 23}};
// A write without the key in VECTKEY (so also any narrower write) is
// ignored; VECTKEY reads as 0xFA05.
constexpr uint32_t kAircrKey = 0x05FA;
inline constexpr Field kAircr[] = {
    {"VECTRESET", 0, 1, wo, no},  // for a debugger only
    {"VECTCLRACTIVE", 1, 1, wo, no},
    {"SYSRESETREQ", 2, 1, wo},
    {"PRIGROUP", 8, 3},
    {"ENDIANNESS", 15, 1, ro},  // little-endian
    {"VECTKEY", 16, 16},
};
inline constexpr Field kScr[] = {{"SLEEPONEXIT", 1, 1}, {"SLEEPDEEP", 2, 1}, {"SEVONPEND", 4, 1, Access::ReadWrite, no}};
// Kept as written: the emulated core stacks every frame 8-byte aligned (as
// STKALIGN at reset says) and does not follow the trap enables.
inline constexpr Field kCcr[] = {
    {"NONBASETHRDENA", 0, 1, Access::ReadWrite, no}, {"USERSETMPEND", 1, 1, Access::ReadWrite, no},
    {"UNALIGN_TRP", 3, 1, Access::ReadWrite, no},    {"DIV_0_TRP", 4, 1, Access::ReadWrite, no},
    {"BFHFNMIGN", 8, 1, Access::ReadWrite, no},      {"STKALIGN", 9, 1, Access::ReadWrite, no},
};
// The system handler priority fields that exist: MemManage, BusFault,
// UsageFault; SVCall; DebugMonitor, PendSV, SysTick (upper four bits).
inline constexpr Field kShpr1[] = {{"PRI_4", 4, 4}, {"PRI_5", 12, 4}, {"PRI_6", 20, 4}};
inline constexpr Field kShpr2[] = {{"PRI_11", 28, 4}};
inline constexpr Field kShpr3[] = {{"PRI_12", 4, 4}, {"PRI_14", 20, 4}, {"PRI_15", 28, 4}};
// The active bits follow the runner's exception entry and return (a write
// leaves them); the pended bits can be written, as a context restore does.
inline constexpr Field kShcsr[] = {
    {"MEMFAULTACT", 0, 1, Access::ReadWrite, no},   {"BUSFAULTACT", 1, 1, Access::ReadWrite, no},
    {"USGFAULTACT", 3, 1, Access::ReadWrite, no},   {"SVCALLACT", 7, 1, Access::ReadWrite, no},
    {"MONITORACT", 8, 1, Access::ReadWrite, no},    {"PENDSVACT", 10, 1, Access::ReadWrite, no},
    {"SYSTICKACT", 11, 1, Access::ReadWrite, no},   {"USGFAULTPENDED", 12, 1},
    {"MEMFAULTPENDED", 13, 1},                      {"BUSFAULTPENDED", 14, 1},
    {"SVCALLPENDED", 15, 1},                        {"MEMFAULTENA", 16, 1},
    {"BUSFAULTENA", 17, 1},                         {"USGFAULTENA", 18, 1},
};
inline constexpr Field kCfsr[] = {
    {"IACCVIOL", 0, 1, w1c},    {"DACCVIOL", 1, 1, w1c},    {"MUNSTKERR", 3, 1, w1c},  {"MSTKERR", 4, 1, w1c},
    {"MLSPERR", 5, 1, w1c},     {"MMARVALID", 7, 1, w1c},   {"IBUSERR", 8, 1, w1c},    {"PRECISERR", 9, 1, w1c},
    {"IMPRECISERR", 10, 1, w1c}, {"UNSTKERR", 11, 1, w1c},  {"STKERR", 12, 1, w1c},    {"LSPERR", 13, 1, w1c},
    {"BFARVALID", 15, 1, w1c},  {"UNDEFINSTR", 16, 1, w1c}, {"INVSTATE", 17, 1, w1c},  {"INVPC", 18, 1, w1c},
    {"NOCP", 19, 1, w1c},       {"UNALIGNED", 24, 1, w1c},  {"DIVBYZERO", 25, 1, w1c},
};
inline constexpr Field kHfsr[] = {{"VECTTBL", 1, 1, w1c}, {"FORCED", 30, 1, w1c}, {"DEBUGEVT", 31, 1, w1c}};
inline constexpr Field kDfsr[] = {
    {"HALTED", 0, 1, w1c}, {"BKPT", 1, 1, w1c}, {"DWTTRAP", 2, 1, w1c}, {"VCATCH", 3, 1, w1c}, {"EXTERNAL", 4, 1, w1c}};
inline constexpr Field kMmfar[] = {{"ADDRESS", 0, 32}};  // unknown at reset
inline constexpr Field kBfar[] = {{"ADDRESS", 0, 32}};
inline constexpr Field kAfsr[] = {{"IMPDEF", 0, 32, w1c, no}};  // nothing sets it on this core
// The feature registers, read-only: their reset values are the Cortex-M4's.
inline constexpr Field kId[] = {{"VALUE", 0, 32, ro}};
// The image has no floating-point instruction (the build checks), and the
// emulated core executes one whatever CP10/CP11 say.
inline constexpr Field kCpacr[] = {{"CP10", 20, 2, Access::ReadWrite, no}, {"CP11", 22, 2, Access::ReadWrite, no}};
}  // namespace scb
inline constexpr RegisterRow kScbRegs[] = {
    {"CPUID", 0x00, 0x410FC241, scb::kCpuid},  // Arm, Cortex-M4, r0p1
    {"ICSR", 0x04, 0, scb::kIcsr},
    {"VTOR", 0x08, 0, scb::kVtor},
    {"AIRCR", 0x0C, 0xFA050000, scb::kAircr},
    {"SCR", 0x10, 0, scb::kScr},
    {"CCR", 0x14, 0x00000200, scb::kCcr},  // STKALIGN
    {"SHPR[0]", 0x18, 0, scb::kShpr1},
    {"SHPR[1]", 0x1C, 0, scb::kShpr2},
    {"SHPR[2]", 0x20, 0, scb::kShpr3},
    {"SHCSR", 0x24, 0, scb::kShcsr},
    {"CFSR", 0x28, 0, scb::kCfsr},
    {"HFSR", 0x2C, 0, scb::kHfsr},
    {"DFSR", 0x30, 0, scb::kDfsr},
    {"MMFAR", 0x34, 0, scb::kMmfar},
    {"BFAR", 0x38, 0, scb::kBfar},
    {"AFSR", 0x3C, 0, scb::kAfsr},
    {"PFR[0]", 0x40, 0x00000030, scb::kId},
    {"PFR[1]", 0x44, 0x00000200, scb::kId},
    {"DFR", 0x48, 0x00100000, scb::kId},
    {"ADR", 0x4C, 0x00000000, scb::kId},
    {"MMFR[0]", 0x50, 0x00100030, scb::kId},
    {"MMFR[1]", 0x54, 0x00000000, scb::kId},
    {"MMFR[2]", 0x58, 0x01000000, scb::kId},
    {"MMFR[3]", 0x5C, 0x00000000, scb::kId},
    {"ISAR[0]", 0x60, 0x01101110, scb::kId},
    {"ISAR[1]", 0x64, 0x02111000, scb::kId},
    {"ISAR[2]", 0x68, 0x21112231, scb::kId},
    {"ISAR[3]", 0x6C, 0x01111110, scb::kId},
    {"ISAR[4]", 0x70, 0x01310132, scb::kId},
    {"CPACR", 0x88, 0, scb::kCpacr},
};
inline constexpr PeripheralInfo kScb{"SCB",    0xE000ED00u,      0x90u,   {0, 0}, nullptr, 0,
                                     kScbRegs, count(kScbRegs), nullptr, 0};

// Every block the board models, in address order of the buses. The board
// builds a model for each (board.cpp); its list is checked against this one.
inline constexpr const PeripheralInfo* kAll[] = {&kTim2,   &kIwdg,   &kUsart2, &kPwr,     &kSyscfg, &kTim1,  &kSpi1,
                                                 &kUsart1, &kDma1,   &kRcc,     &kFlash,  &kGpioA, &kGpioB,
                                                 &kGpioC,  &kGpioH,  &kSysTick, &kNvic,   &kScb,   &kDbgmcu};

}  // namespace sim::blocks
