// Device definitions of the STM32L432 (Cortex-M4F): interrupt numbers,
// register blocks in address order, base addresses, instances and the bit
// fields that the platform layer and the firmware use.
//
// Addresses, offsets and field positions come from the chip maker's SVD
// description of the part (tests/device_svd_test.cpp holds them against it).
// That file describes the whole STM32L4x1/2/3 line, so a few interrupt lines
// and enable bits belong to peripherals this part does not have; they are
// harmless (never enabled). Where the SVD gets a name or a bit wrong, the
// correction sits next to the definition.
//
// Every register is a reg32_t (device_target.h): plain volatile memory on the
// board, an object bound to the peripheral models on the host. Base addresses
// are offsets from VGATERM_PERIPH_BASE and VGATERM_PPB_BASE so that the same
// arithmetic lands in the host's address windows. Masks are unsigned int
// (suffix U, not UL): 32 bits on both targets, so ~MASK stays a 32-bit value
// on the 64-bit host too.
// Register tables aligned by hand, and read as text by the SVD check:
// clang-format off
#pragma once

#include <stdint.h>

#include "device_target.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Core configuration
// ---------------------------------------------------------------------------
#define __CM4_REV              0x0001U  // r0p1
// The feature macros use the CMSIS names, so generic Cortex-M code can test them with #if. They
// describe the silicon and switch nothing on: a 1 here does not enable the memory protection unit.
#define __MPU_PRESENT          1U
// Having an FPU is only half of the matter. It is closed after reset, and SystemInit opens it
// through CP10 and CP11 in SCB CPACR. A floating-point instruction executed before that raises a
// usage fault, so start-up code that runs ahead of SystemInit has to stay integer-only.
#define __FPU_PRESENT          1U
// Must be defined before core_cm4.h is included, which stops the build with an #error otherwise.
// NVIC_SetPriority shifts by 8 - 4 = 4, so priority 5 is stored as 0x50 and NVIC_GetPriority
// brings it back as 0x50 >> 4 = 5. The usable range is 0 (most urgent) to 15 (least urgent). A
// larger argument loses its upper bits: 16 becomes 0x100 & 0xFF = 0, the most urgent level.
#define __NVIC_PRIO_BITS       4U       // the upper nibble of each 8-bit priority field
// In CMSIS a zero here means that the common SysTick_Config is used and not one from the vendor.
// That matches core_cm4.h, which defines SysTick_Config without looking at this macro.
#define __Vendor_SysTickConfig 0U

// ---------------------------------------------------------------------------
// Exception and interrupt numbers. Negative: core exceptions (exception
// number - 16); from 0: the device's interrupt lines, IRQ n at vector 16 + n.
// ---------------------------------------------------------------------------
typedef enum IRQn {
  // NMI is exception 2, hence 2 - 16 = -14. The priorities of NMI and HardFault are fixed by the
  // architecture and have no byte in SHPR, so among the negative numbers NVIC_SetPriority and
  // NVIC_GetPriority may be given -12 and above only.
  NonMaskableInt_IRQn   = -14,
  HardFault_IRQn        = -13,
  // First exception with a configurable priority. The priority functions recover the exception
  // number from the low four bits: -12 is 0xFFFFFFF4, which gives 4, and 4 - 4 = 0 selects the
  // lowest byte of SHPR[0]. BusFault and UsageFault take the next two bytes of the same word.
  MemoryManagement_IRQn = -12,
  BusFault_IRQn         = -11,
  UsageFault_IRQn       = -10,
  // Exception 11. Its byte index is 11 - 4 = 7, which is SHPR[1] with a shift of 24. The numbers
  // between UsageFault and SVCall are reserved in the architecture, which is why the enumeration
  // jumps from -10 to -5.
  SVCall_IRQn           = -5,
  DebugMonitor_IRQn     = -4,
  // Exception 14, byte 10 of the system handler priorities: SHPR[2], shift 16. It is made pending
  // through SCB_ICSR_PENDSVSET, because NVIC_SetPendingIRQ ignores negative numbers.
  PendSV_IRQn           = -2,
  // Exception 15, byte 11: SHPR[2], shift 24. SysTick_Config passes this value to
  // NVIC_SetPriority. Enabling the tick interrupt is done with TICKINT in the SysTick control
  // register, since NVIC_EnableIRQ returns without effect for a negative number.
  SysTick_IRQn          = -1,

  // From here on the value is at once the bit index into the NVIC enable, pending and active
  // registers, the byte index into IPR and the distance from vector 16. The hardware wiring fixes
  // it, so an entry can be renamed but not renumbered, and gaps have to stay gaps.
  WWDG_IRQn             = 0,
  PVD_PVM_IRQn          = 1,
  TAMP_STAMP_IRQn       = 2,   // RTC tamper and time stamp, through EXTI
  RTC_WKUP_IRQn         = 3,
  FLASH_IRQn            = 4,
  RCC_IRQn              = 5,
  EXTI0_IRQn            = 6,
  EXTI1_IRQn            = 7,
  EXTI2_IRQn            = 8,
  EXTI3_IRQn            = 9,
  EXTI4_IRQn            = 10,
  DMA1_Channel1_IRQn    = 11,
  DMA1_Channel2_IRQn    = 12,
  DMA1_Channel3_IRQn    = 13,
  DMA1_Channel4_IRQn    = 14,
  DMA1_Channel5_IRQn    = 15,
  DMA1_Channel6_IRQn    = 16,
  DMA1_Channel7_IRQn    = 17,
  ADC1_IRQn             = 18,
  CAN1_TX_IRQn          = 19,
  CAN1_RX0_IRQn         = 20,
  CAN1_RX1_IRQn         = 21,
  CAN1_SCE_IRQn         = 22,
  EXTI9_5_IRQn          = 23,
  // TIM1 spreads its events over four lines, and three of the four names below show a single timer
  // or two sharing the line. A handler on a shared line has to test the status flags of both
  // timers before it decides what happened, because the NVIC reports the line and not the source.
  TIM1_BRK_TIM15_IRQn   = 24,
  TIM1_UP_TIM16_IRQn    = 25,
  TIM1_TRG_COM_IRQn     = 26,
  TIM1_CC_IRQn          = 27,
  TIM2_IRQn             = 28,
  TIM3_IRQn             = 29,
  I2C1_EV_IRQn          = 31,
  I2C1_ER_IRQn          = 32,
  I2C2_EV_IRQn          = 33,
  I2C2_ER_IRQn          = 34,
  SPI1_IRQn             = 35,
  SPI2_IRQn             = 36,
  USART1_IRQn           = 37,
  USART2_IRQn           = 38,
  USART3_IRQn           = 39,
  EXTI15_10_IRQn        = 40,
  RTC_Alarm_IRQn        = 41,
  DFSDM1_FLT3_IRQn      = 42,
  // The numbering has holes before and after this entry. The vector table still needs a slot for
  // each hole, because the core finds a handler purely by 16 + line; leaving a slot out would move
  // the later handlers one entry down.
  ADC3_IRQn             = 47,
  SDMMC1_IRQn           = 49,
  SPI3_IRQn             = 51,
  UART4_IRQn            = 52,
  TIM6_DAC_IRQn         = 54,
  TIM7_IRQn             = 55,
  DMA2_Channel1_IRQn    = 56,
  DMA2_Channel2_IRQn    = 57,
  DMA2_Channel3_IRQn    = 58,
  DMA2_Channel4_IRQn    = 59,
  DMA2_Channel5_IRQn    = 60,
  DFSDM1_FLT0_IRQn      = 61,
  DFSDM1_FLT1_IRQn      = 62,
  DFSDM1_FLT2_IRQn      = 63,
  COMP_IRQn             = 64,
  LPTIM1_IRQn           = 65,
  LPTIM2_IRQn           = 66,
  USB_IRQn              = 67,
  // Continues DMA2 after the gap: 62 + n for channels 6 and 7. Code that computes a line number
  // from a channel number needs this second case.
  DMA2_Channel6_IRQn    = 68,
  DMA2_Channel7_IRQn    = 69,
  LPUART1_IRQn          = 70,
  QUADSPI_IRQn          = 71,
  I2C3_EV_IRQn          = 72,
  I2C3_ER_IRQn          = 73,
  SAI1_IRQn             = 74,
  SWPMI1_IRQn           = 76,
  TSC_IRQn              = 77,
  LCD_IRQn              = 78,
  AES_IRQn              = 79,
  RNG_IRQn              = 80,
  FPU_IRQn              = 81,  // floating-point exceptions; the SVD leaves this line out
  CRS_IRQn              = 82,
  I2C4_EV_IRQn          = 83,
  I2C4_ER_IRQn          = 84,
} IRQn_Type;

// One more than the highest enumerator, I2C4_ER_IRQn = 84. It is not derived from the enumeration,
// so the two must be changed together. A table of 16 + 85 = 101 words takes 404 bytes; the
// Cortex-M4 wants the table aligned to its size rounded up to a power of two, here 512 bytes,
// which the start of flash satisfies.
#define VGATERM_IRQ_COUNT 85U  // device lines 0..84; the vector table has 16 + 85 entries

#ifdef __cplusplus
}
#endif

// The Armv7-M core blocks (NVIC, SCB, SysTick) and their access functions.
#include "core_cm4.h"

#ifdef __cplusplus
extern "C" {
#endif

// Core clock in Hz, kept by the start-up code and the clock configuration
// (4 MHz MSI after reset).
extern uint32_t SystemCoreClock;
// Runs before the initial values of globals are copied to RAM. It must therefore not read a global
// variable, and anything it stored in one would be overwritten when the data section is loaded.
// That is why it leaves SystemCoreClock to its initializer, which already states the 4 MHz it
// switches back to.
void SystemInit(void);
// Call it after a clock change has completed: it reads SWS, the source in use, and not SW, the
// source requested. Example: HSI as PLL source with M = 1, N = 10, R = 2 gives 16 MHz / 1 * 10 / 2
// = 80 MHz, and with the AHB prescaler at 1 the variable becomes 80000000. Code that keeps a rate
// derived from the old value has to recompute it afterwards.
void SystemCoreClockUpdate(void);

// ---------------------------------------------------------------------------
// Register blocks
// ---------------------------------------------------------------------------

typedef struct {
  // The structure is laid over the hardware, so the order and the size of its members are the
  // interface. Each reg32_t has to occupy exactly four bytes for the offsets on the right to hold,
  // on the host as well as on the board. Inserting or dropping a member moves the registers after
  // it to wrong addresses.
  reg32_t CR;           // 0x00 oscillators on/ready, MSI range
  reg32_t ICSCR;        // 0x04 MSI/HSI calibration and trimming
  reg32_t CFGR;         // 0x08 system clock switch, bus prescalers, MCO
  // Change it with the main PLL off, since the hardware ignores or forbids changes to the factors
  // while the PLL runs. SystemInit keeps that order: it clears PLLON in CR first and then writes
  // the reset value here.
  reg32_t PLLCFGR;      // 0x0C main PLL source, M, N, P, Q, R
  // Factors of the second PLL. It has its own N and output dividers but takes the source and the M
  // divider from PLLCFGR, so a change of M made for the system clock also changes the output of
  // this PLL.
  reg32_t PLLSAI1CFGR;  // 0x10
  // Reserved words are plain uint32_t and not reg32_t: they only keep the distance between
  // registers and are not meant to be accessed. Without this one CIER would land at 0x14.
  uint32_t RESERVED0;   // 0x14
  // The enable, flag and clear registers form a trio with matching bit positions. An event sets
  // its flag in CIFR, CIER decides whether it interrupts, and a 1 written to the same position in
  // CICR removes the flag.
  reg32_t CIER;         // 0x18 clock interrupt enable
  reg32_t CIFR;         // 0x1C clock interrupt flags
  reg32_t CICR;         // 0x20 clock interrupt clear
  uint32_t RESERVED1;   // 0x24
  // Three banks with the same bus order follow one another at a distance of 0x20: resets from
  // 0x28, clock enables from 0x48, clock enables during sleep from 0x68. For APB2 that gives 0x40,
  // 0x60 and 0x80, which is a quick check when the table is edited.
  reg32_t AHB1RSTR;     // 0x28
  reg32_t AHB2RSTR;     // 0x2C
  reg32_t AHB3RSTR;     // 0x30
  uint32_t RESERVED2;   // 0x34
  // APB1 has more peripherals than one word has bits, so its reset, enable and sleep registers
  // come in pairs. The second word holds the low-power UART, LPTIM2 and a few others, and a bit
  // mask made for one of the two words means something else in the other.
  reg32_t APB1RSTR1;    // 0x38
  reg32_t APB1RSTR2;    // 0x3C
  reg32_t APB2RSTR;     // 0x40
  uint32_t RESERVED3;   // 0x44
  // A peripheral without its clock ignores writes and does not return meaningful reads, so its
  // enable bit comes before the first access. The clock needs a few cycles to arrive after the
  // write; reading the enable register back once is the usual way to wait for it.
  reg32_t AHB1ENR;      // 0x48 DMA1, flash interface clocks
  reg32_t AHB2ENR;      // 0x4C GPIO port clocks
  reg32_t AHB3ENR;      // 0x50
  uint32_t RESERVED4;   // 0x54
  reg32_t APB1ENR1;     // 0x58 TIM2, USART2, PWR clocks
  reg32_t APB1ENR2;     // 0x5C
  reg32_t APB2ENR;      // 0x60 SYSCFG, TIM1, SPI1, USART1 clocks
  uint32_t RESERVED5;   // 0x64
  // Controls which clocks keep running while the core sleeps, and it has an effect only for
  // peripherals that are also enabled in the matching ENR register. The bits are set after reset,
  // so a peripheral such as a DMA channel goes on working through WFI unless its bit is cleared
  // here.
  reg32_t AHB1SMENR;    // 0x68
  reg32_t AHB2SMENR;    // 0x6C
  reg32_t AHB3SMENR;    // 0x70
  uint32_t RESERVED6;   // 0x74
  reg32_t APB1SMENR1;   // 0x78
  reg32_t APB1SMENR2;   // 0x7C
  reg32_t APB2SMENR;    // 0x80
  uint32_t RESERVED7;   // 0x84
  // Selects the clock that drives the inside of a peripheral, independently of the bus clock that
  // drives its registers. A baud rate has to be computed from the clock chosen here, which need
  // not be the APB clock.
  reg32_t CCIPR;        // 0x88 peripheral kernel clock selection
  uint32_t RESERVED8;   // 0x8C
  // Lives in the backup domain: it survives a system reset and is write-protected until DBP is set
  // in PWR CR1. Code that sets up the LSE or the RTC therefore has to expect the settings of the
  // previous run.
  reg32_t BDCR;         // 0x90 backup domain: LSE, RTC
  // Mixes three unrelated things: the LSI switch, the MSI range used after Standby and the reset
  // flags. A whole-word write made for one of them also writes the others, so it should be changed
  // by read-modify-write.
  reg32_t CSR;          // 0x94 LSI, reset flags
  reg32_t CRRCR;        // 0x98 HSI48
} RCC_TypeDef;

// These are the registers of the flash interface, not the flash memory. The instance is FLASH at
// FLASH_R_BASE, whereas FLASH_BASE is where the program itself is stored; mixing up the two would
// place this structure over the vector table.
typedef struct {
  reg32_t ACR;          // 0x00 wait states, prefetch, caches
  // This and the next two are write-only key registers. Each unlocks a different thing when its
  // two-word sequence is written: power-down of the flash in run mode, the control register, and
  // the option bytes. A wrong sequence leaves the lock closed until the next reset.
  reg32_t PDKEYR;       // 0x04
  reg32_t KEYR;         // 0x08
  reg32_t OPTKEYR;      // 0x0C
  reg32_t SR;           // 0x10
  reg32_t CR;           // 0x14
  reg32_t ECCR;         // 0x18
  uint32_t RESERVED0;   // 0x1C
  // Shows the option bytes that were loaded at the last reset. Writing here is only the first step
  // of a change: the new values have to be programmed with OPTSTRT and take effect when the option
  // bytes are loaded again.
  reg32_t OPTR;         // 0x20
  // Start and end of the area protected against being read as data, followed by the two
  // write-protected areas. They mirror option bytes as well, so they follow the same unlock and
  // reload procedure as OPTR.
  reg32_t PCROP1SR;     // 0x24
  reg32_t PCROP1ER;     // 0x28
  reg32_t WRP1AR;       // 0x2C
  reg32_t WRP1BR;       // 0x30
} FLASH_TypeDef;

// The power controller is reached through APB1, so PWREN in RCC APB1ENR1 has to be set before
// these registers respond. Its settings interact with the clock tree: the voltage range limits how
// fast the core may run.
typedef struct {
  reg32_t CR1;          // 0x00 low-power mode, voltage range, low-power run
  reg32_t CR2;          // 0x04
  reg32_t CR3;          // 0x08
  reg32_t CR4;          // 0x0C
  reg32_t SR1;          // 0x10
  // Holds live status rather than latched events. A change of voltage range or an exit from
  // low-power run takes time, and code polls the flags in this register before it raises the
  // clock.
  reg32_t SR2;          // 0x14 voltage range change and regulator flags
  // Write-only counterpart of SR1: the wake-up and standby flags are read there and cleared here,
  // at the same bit positions.
  reg32_t SCR;          // 0x18
  uint32_t RESERVED0;   // 0x1C
  // Pull-up and pull-down registers come in pairs per port. They act in Standby and Shutdown,
  // where the GPIO block is off, and only once APC is set in CR3. In normal operation the pulls
  // come from GPIO PUPDR.
  reg32_t PUCRA;        // 0x20
  reg32_t PDCRA;        // 0x24
  reg32_t PUCRB;        // 0x28
  reg32_t PDCRB;        // 0x2C
  reg32_t PUCRC;        // 0x30
  reg32_t PDCRC;        // 0x34
  reg32_t PUCRD;        // 0x38
  reg32_t PDCRD;        // 0x3C
  reg32_t PUCRE;        // 0x40
  reg32_t PDCRE;        // 0x44
  // Four words of 4 bytes cover 0x48 to 0x57, the place of ports without pads on the parts
  // described here, so that PUCRH lands at 0x58.
  uint32_t RESERVED1[4];// 0x48..0x54
  reg32_t PUCRH;        // 0x58
  reg32_t PDCRH;        // 0x5C
} PWR_TypeDef;

// One layout for the four ports defined further down; the port is chosen by the base address
// alone. The port clock in RCC AHB2ENR must be on before an access.
typedef struct {
  // Pin n occupies bits 2n and 2n + 1, so pin 5 is the field at bit 10. After reset nearly the
  // whole chip is in analog mode (11), except for the debug pins. A field therefore has to be
  // cleared before a mode is OR-ed in: 01 OR-ed into 11 stays 11 and the pin remains analog.
  reg32_t MODER;        // 0x00 two bits per pin: input, output, alternate, analog
  // One bit per pin: 0 drives both levels, 1 is open drain, which pulls low and leaves the high
  // level to a resistor. It matters for outputs and for alternate functions that drive the pin.
  reg32_t OTYPER;       // 0x04
  reg32_t OSPEEDR;      // 0x08
  // Two bits per pin like MODER: 00 none, 01 pull-up, 10 pull-down. The value 11 is reserved, so
  // going from one pull to the other needs the field cleared first.
  reg32_t PUPDR;        // 0x0C
  reg32_t IDR;          // 0x10
  reg32_t ODR;          // 0x14
  // Changes the chosen pins in one write and leaves the rest alone, with no read of ODR. An
  // interrupt between the read and the write of an ODR update could have its own change undone;
  // this register avoids that. Bits written as 0 do nothing, and if both halves name the same pin
  // the set half wins.
  reg32_t BSRR;         // 0x18 write-only: low half sets, high half resets
  reg32_t LCKR;         // 0x1C
  // For pin n the word is n >> 3 and the shift is (n & 7) * 4. Pin 9 gives AFR[1] and shift 4. The
  // function number takes effect once MODER selects alternate mode; setting it up first avoids a
  // moment in which the pin carries the signal of function 0.
  reg32_t AFR[2];       // 0x20 AFRL (pins 0-7), 0x24 AFRH (pins 8-15), four bits per pin
  // Does what the upper half of BSRR does, but with the pin at its natural bit position: lowering
  // pin 5 is 1 << 5 here and 1 << 21 in BSRR.
  reg32_t BRR;          // 0x28 write-only: resets pins; missing from the SVD
} GPIO_TypeDef;

typedef struct {
  reg32_t MEMRMP;       // 0x00
  reg32_t CFGR1;        // 0x04
  reg32_t EXTICR[4];    // 0x08..0x14
  reg32_t SCSR;         // 0x18
  reg32_t CFGR2;        // 0x1C
  // Write protection of SRAM2, one bit per 1 KB page. A bit can be set by software but only a
  // system reset clears it.
  reg32_t SWPR;         // 0x20
  // Key register that guards the erase bit in SCSR: the two-step key has to be written here before
  // SRAM2ER can be set.
  reg32_t SKR;          // 0x24
} SYSCFG_TypeDef;

typedef struct {
  reg32_t IDCODE;       // 0x00
  reg32_t CR;           // 0x04
  // A set bit freezes the named counter while the core is stopped in the debugger. Without it a
  // timer goes on, and its flags and DMA requests keep arriving while the program stands at a
  // breakpoint. The bits survive a system reset and are cleared at power-on.
  reg32_t APB1FZR1;     // 0x08 counters of APB1 peripherals stop while the core is halted
  reg32_t APB1FZR2;     // 0x0C
  reg32_t APB2FZ;       // 0x10 same for APB2 (the SVD calls it APB2FZR)
} DBGMCU_TypeDef;

// Independent watchdog: a 12-bit down-counter on the LSI (about 32 kHz), on
// APB1 but without a clock-enable bit; once started only a reset stops it.
typedef struct {
  // Opens and closes access to the registers below. PR, RLR and WINR are protected, so an unlock
  // key has to be written here before they can be changed, and any other key closes them again.
  reg32_t KR;           // 0x00 key register: start, refresh, unlock PR/RLR/WINR
  reg32_t PR;           // 0x04 prescaler: LSI / 4 << PR
  // The counter runs from this value to 0, which takes RLR + 1 ticks. With a nominal 32 kHz LSI
  // and a divider of 32 one tick is 1 ms, so a reload of 999 gives 1 s. The LSI is imprecise, so
  // the refresh period needs a clear margin below the computed time.
  reg32_t RLR;          // 0x08 reload value, loaded into the counter at every refresh
  // A value written to one of these registers crosses into the slow LSI domain, and until its flag
  // drops a further write is not accepted and a read may return the old value. Waiting for zero
  // here comes before the next change.
  reg32_t SR;           // 0x0C PVU, RVU, WVU: a write of PR, RLR, WINR still on its way to the LSI domain
  reg32_t WINR;         // 0x10 window: a refresh while the counter is above it resets
} IWDG_TypeDef;

// One layout for the advanced timer (TIM1) and the general-purpose ones
// (TIM2); registers a timer lacks read as zero there.
typedef struct {
  // TIM1 and TIM2 share this type, so the compiler does not object when a register that only TIM1
  // has is used through TIM2. The notes on the right are the only guard: writing BDTR or RCR of
  // TIM2 has no effect.
  reg32_t CR1;          // 0x00
  reg32_t CR2;          // 0x04
  reg32_t SMCR;         // 0x08
  reg32_t DIER;         // 0x0C
  reg32_t SR;           // 0x10
  // Write-only: a 1 produces the event as if the counter had caused it. Its main use is UG, which
  // loads the prescaler and the preloaded registers at once instead of at the next overflow.
  reg32_t EGR;          // 0x14
  reg32_t CCMR1;        // 0x18
  reg32_t CCMR2;        // 0x1C
  reg32_t CCER;         // 0x20
  // Can be read while the timer runs. It is 32 bits wide in TIM2 and 16 in TIM1, so a difference
  // of two TIM1 readings has to be reduced to 16 bits to stay right across the wrap: 0x0005 -
  // 0xFFF0 gives 0x15 = 21 ticks.
  reg32_t CNT;          // 0x24
  // The counter clock is the timer clock divided by PSC + 1, so 0 means no division and 79 turns
  // 80 MHz into 1 MHz. A new value waits for the next update event, and right after set-up the old
  // one is still in force until UG or an overflow.
  reg32_t PSC;          // 0x28
  // The counter runs from 0 to ARR inclusive, which makes a period of ARR + 1 ticks: 999 at 1 MHz
  // gives 1 kHz. A value of 0 stops an up-counter. With ARPE clear a new value acts at once, and
  // if the counter is already past a smaller one it runs on to its full width before it wraps.
  reg32_t ARR;          // 0x2C
  // Makes the update event come once in REP + 1 overflows instead of at each one. Zero is the
  // plain case.
  reg32_t RCR;          // 0x30 TIM1 only
  // Compare value in output mode, captured counter value in input mode. In PWM mode 1 the output
  // is active while CNT is below it, so 0 gives a permanently inactive output and a value above
  // ARR a permanently active one.
  reg32_t CCR1;         // 0x34
  reg32_t CCR2;         // 0x38
  reg32_t CCR3;         // 0x3C
  reg32_t CCR4;         // 0x40
  // The outputs of TIM1 stay off until MOE is set here, even with the channel enabled in CCER.
  // TIM2 drives its pins without this step, which is the usual surprise when code is moved from
  // one timer to the other.
  reg32_t BDTR;         // 0x44 TIM1 only: main output enable, break, dead time
  // Together with DMAR this lets one timer event rewrite several registers: DCR gives the first
  // register and the number of transfers, and the DMA writes to the single address DMAR while the
  // timer forwards each word to the next register.
  reg32_t DCR;          // 0x48
  reg32_t DMAR;         // 0x4C
  // Remaps inputs of the timer inside the chip, for example to a comparator or a clock. The
  // meaning of the bits differs from timer to timer.
  reg32_t OR1;          // 0x50 (TIM2: the SVD's OR)
  reg32_t CCMR3;        // 0x54 TIM1 only, channels 5 and 6
  reg32_t CCR5;         // 0x58 TIM1 only
  reg32_t CCR6;         // 0x5C TIM1 only
  reg32_t OR2;          // 0x60 TIM1 only
  reg32_t OR3;          // 0x64 TIM1 only
} TIM_TypeDef;

typedef struct {
  // The same block sends and receives. As long as the receiver is not disabled by the chosen mode,
  // each frame sent also brings a frame in, so a transmit-only user still has to expect the
  // receive flags and the overrun flag to be set.
  reg32_t CR1;          // 0x00
  reg32_t CR2;          // 0x04
  reg32_t SR;           // 0x08
  reg32_t DR;           // 0x0C the transmit FIFO on write (the DMA's peripheral address)
  // The polynomial and the two running checksums take part only when CRCEN is set in CR1;
  // otherwise they can be ignored.
  reg32_t CRCPR;        // 0x10
  reg32_t RXCRCR;       // 0x14
  reg32_t TXCRCR;       // 0x18
} SPI_TypeDef;

typedef struct {
  // Channel n has its four flags at bit 4 * (n - 1), in the order global, complete, half, error.
  // The flags are read-only here and are set whether or not the matching interrupt is enabled.
  reg32_t ISR;          // 0x00 four flags per channel: GIF, TCIF, HTIF, TEIF
  // Takes a plain write of the flags to be removed. OR-ing into it is pointless, as zeros have no
  // effect, and a mask for one channel leaves the flags of the others alone.
  reg32_t IFCR;         // 0x04 write 1 to clear the matching ISR flag
} DMA_TypeDef;

// Channel n sits at DMA base + 0x08 + 0x14 * (n - 1).
typedef struct {
  // Write the address and count registers first and the enable bit in CCR last. While the channel
  // is enabled they are locked, so a restart goes: clear EN, reload CNDTR, set EN.
  reg32_t CCR;          // 0x00
  // Counts items, not bytes, so its unit follows PSIZE. In circular mode it returns to the initial
  // value at the end, and the write position in a receive buffer of length L is L - CNDTR: with 64
  // set and 60 left, four items have arrived.
  reg32_t CNDTR;        // 0x04 transfers left; counts down while the channel runs
  // Address of the peripheral register. The structure gives 32 bits for it, enough on the board,
  // whereas a pointer on a 64-bit host does not fit without a translation.
  reg32_t CPAR;         // 0x08
  // Start address in memory, aligned to the size chosen in MSIZE. It keeps the start value during
  // a transfer, so it tells nothing about progress; CNDTR does.
  reg32_t CMAR;         // 0x0C
} DMA_Channel_TypeDef;

typedef struct {
  // One word serves the seven channels of a controller. It has a structure of its own because it
  // lies behind the channel blocks: channel 7 ends at 0x94 and this register is at 0xA8.
  reg32_t CSELR;        // DMA base + 0xA8: request selection, four bits per channel
} DMA_Request_TypeDef;

typedef struct {
  reg32_t CR1;          // 0x00
  reg32_t CR2;          // 0x04
  reg32_t CR3;          // 0x08
  // Rounded to an integer, the divider decides the baud error. With 80 MHz and 115200 baud the
  // quotient is 694.4; 694 gives about 115274 baud, 0.06 percent too fast. Set it while the USART
  // is disabled, and again after a change of the kernel clock.
  reg32_t BRR;          // 0x0C kernel clock / baud rate (oversampling by 16)
  reg32_t GTPR;         // 0x10
  reg32_t RTOR;         // 0x14
  // Request register: a written 1 triggers an action such as flushing the receiver, and zeros do
  // nothing.
  reg32_t RQR;          // 0x18
  // Read-only. Some flags go away by moving data (RXNE on reading RDR, TXE on writing TDR) and
  // others need a 1 in ICR, so writing to this register clears nothing.
  reg32_t ISR;          // 0x1C
  reg32_t ICR;          // 0x20 write 1 to clear the matching ISR flag
  // Reading it also clears RXNE, so it has a side effect: a second read for one character, in a
  // debugger watch window for instance, can take a byte away from the program.
  reg32_t RDR;          // 0x24 the received byte (the receive DMA's peripheral address)
  reg32_t TDR;          // 0x28
} USART_TypeDef;

// ---------------------------------------------------------------------------
// Memory map
// ---------------------------------------------------------------------------
// Memories are only ever seen by the board build (linker script, VTOR).
#define FLASH_BASE            0x08000000UL
// 0x40000 bytes, so the last valid address is 0x0803FFFF. The size is repeated in the linker
// script and has to agree with it.
#define FLASH_SIZE            0x00040000UL  // 256 KB
// Start of the main RAM. With SRAM1_SIZE the end is 0x2000C000, exactly where the alias of SRAM2
// begins, so the two can be used as one block of 64 KB.
#define SRAM1_BASE            0x20000000UL
#define SRAM1_SIZE            0x0000C000UL  // 48 KB, followed by SRAM2 (16 KB) aliased at 0x2000C000
// The second address of the same memory as the alias at 0x2000C000: data written through one is
// seen through the other. A linker script must not hand out both ranges as separate RAM.
#define SRAM2_BASE            0x10000000UL

// The offsets below are added to a base that the target header supplies. On the board it is the
// start of the peripheral region; on the host it is wherever the simulated window lies, and
// nothing in this table has to change.
#define PERIPH_BASE           VGATERM_PERIPH_BASE
#define APB1PERIPH_BASE       PERIPH_BASE
// Each bus has its own window, and the window tells which RCC register holds the clock enable: a
// block based on APB2PERIPH_BASE is enabled in APB2ENR, and so on. IWDG is the exception, as it
// has no enable bit.
#define APB2PERIPH_BASE       (PERIPH_BASE + 0x00010000UL)
#define AHB1PERIPH_BASE       (PERIPH_BASE + 0x00020000UL)
// The GPIO ports lie 128 MB above the first peripheral, far from the other buses. A host window
// that covers only the low part would miss them.
#define AHB2PERIPH_BASE       (PERIPH_BASE + 0x08000000UL)

#define TIM2_BASE             (APB1PERIPH_BASE + 0x0000UL)
// Enabled in APB1ENR1 and clocked from PCLK1 by default, in contrast to USART1, which belongs to
// APB2. The two can need different BRR values for one baud rate when the APB prescalers differ.
#define USART2_BASE           (APB1PERIPH_BASE + 0x4400UL)
// The order in this list is not by address: 0x3000 lies below USART2 at 0x4400. Each macro stands
// alone, so the order has no effect.
#define IWDG_BASE             (APB1PERIPH_BASE + 0x3000UL)
#define PWR_BASE              (APB1PERIPH_BASE + 0x7000UL)

#define SYSCFG_BASE           (APB2PERIPH_BASE + 0x0000UL)
#define TIM1_BASE             (APB2PERIPH_BASE + 0x2C00UL)
#define SPI1_BASE             (APB2PERIPH_BASE + 0x3000UL)
#define USART1_BASE           (APB2PERIPH_BASE + 0x3800UL)

#define DMA1_BASE             (AHB1PERIPH_BASE + 0x0000UL)
// The second controller repeats the layout of the first 0x400 higher, and the two channel lists
// below use the same offsets.
#define DMA2_BASE             (AHB1PERIPH_BASE + 0x0400UL)
#define RCC_BASE              (AHB1PERIPH_BASE + 0x1000UL)
// Named with R to keep it apart from FLASH_BASE, the memory itself. On the board it comes to
// 0x40022000.
#define FLASH_R_BASE          (AHB1PERIPH_BASE + 0x2000UL)  // flash interface registers

// The first channel starts behind the two shared registers ISR and IFCR, which take 8 bytes. The
// offsets then rise by 0x14, although a channel block has only four registers (0x10 bytes); the
// fifth word is reserved. An array of DMA_Channel_TypeDef would therefore not match the hardware.
#define DMA1_Channel1_BASE    (DMA1_BASE + 0x0008UL)
#define DMA1_Channel2_BASE    (DMA1_BASE + 0x001CUL)
#define DMA1_Channel3_BASE    (DMA1_BASE + 0x0030UL)
#define DMA1_Channel4_BASE    (DMA1_BASE + 0x0044UL)
#define DMA1_Channel5_BASE    (DMA1_BASE + 0x0058UL)
#define DMA1_Channel6_BASE    (DMA1_BASE + 0x006CUL)
// Check of the formula in the type above: 0x08 + 0x14 * 6 = 0x08 + 0x78 = 0x80.
#define DMA1_Channel7_BASE    (DMA1_BASE + 0x0080UL)
#define DMA1_CSELR_BASE       (DMA1_BASE + 0x00A8UL)

#define DMA2_Channel1_BASE    (DMA2_BASE + 0x0008UL)
#define DMA2_Channel2_BASE    (DMA2_BASE + 0x001CUL)
#define DMA2_Channel3_BASE    (DMA2_BASE + 0x0030UL)
#define DMA2_Channel4_BASE    (DMA2_BASE + 0x0044UL)
#define DMA2_Channel5_BASE    (DMA2_BASE + 0x0058UL)
#define DMA2_Channel6_BASE    (DMA2_BASE + 0x006CUL)
#define DMA2_Channel7_BASE    (DMA2_BASE + 0x0080UL)
#define DMA2_CSELR_BASE       (DMA2_BASE + 0x00A8UL)

#define GPIOA_BASE            (AHB2PERIPH_BASE + 0x0000UL)
// Ports follow at 0x400 per letter, counted from A. The step is also the number of the enable bit
// in AHB2ENR: port B is 1 in both.
#define GPIOB_BASE            (AHB2PERIPH_BASE + 0x0400UL)
#define GPIOC_BASE            (AHB2PERIPH_BASE + 0x0800UL)
// H is the eighth letter, so 7 * 0x400 = 0x1C00, even though the ports in between are not defined
// here. Port H likewise has bit 7 in the RCC registers.
#define GPIOH_BASE            (AHB2PERIPH_BASE + 0x1C00UL)

// Not in the peripheral region but in the private peripheral space next to the core, hence the
// other base. On the board this is 0xE0042000.
#define DBGMCU_BASE           (VGATERM_PPB_BASE + 0x00042000UL)

// ---------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------
#define TIM1                  ((TIM_TypeDef *) TIM1_BASE)
// The instance macros turn a number into a pointer at each use. They occupy no memory and need no
// initialization, so they work in SystemInit, before globals are set up, but they are not constant
// expressions in C++.
#define TIM2                  ((TIM_TypeDef *) TIM2_BASE)
#define USART1                ((USART_TypeDef *) USART1_BASE)
#define USART2                ((USART_TypeDef *) USART2_BASE)
#define SPI1                  ((SPI_TypeDef *) SPI1_BASE)
#define IWDG                  ((IWDG_TypeDef *) IWDG_BASE)
#define PWR                   ((PWR_TypeDef *) PWR_BASE)
#define SYSCFG                ((SYSCFG_TypeDef *) SYSCFG_BASE)
// The clock controller needs no enable bit of its own and can be used from the first instruction,
// which SystemInit relies on.
#define RCC                   ((RCC_TypeDef *) RCC_BASE)
// Registers at FLASH_R_BASE. An expression such as FLASH->ACR touches the interface; a read of
// program memory goes through FLASH_BASE.
#define FLASH                 ((FLASH_TypeDef *) FLASH_R_BASE)
#define DMA1                  ((DMA_TypeDef *) DMA1_BASE)
#define DMA2                  ((DMA_TypeDef *) DMA2_BASE)
// The channel is fixed by the wiring of the requests: a peripheral can use only those channels to
// which its request is connected, and DMA1_CSELR then picks it among the requests of that channel.
#define DMA1_Channel1         ((DMA_Channel_TypeDef *) DMA1_Channel1_BASE)
#define DMA1_Channel2         ((DMA_Channel_TypeDef *) DMA1_Channel2_BASE)
#define DMA1_Channel3         ((DMA_Channel_TypeDef *) DMA1_Channel3_BASE)
#define DMA1_Channel4         ((DMA_Channel_TypeDef *) DMA1_Channel4_BASE)
#define DMA1_Channel5         ((DMA_Channel_TypeDef *) DMA1_Channel5_BASE)
#define DMA1_Channel6         ((DMA_Channel_TypeDef *) DMA1_Channel6_BASE)
#define DMA1_Channel7         ((DMA_Channel_TypeDef *) DMA1_Channel7_BASE)
// Covers the seven channels of DMA1 in one register, so two drivers that set up different channels
// both modify it. Each has to preserve the fields of the other.
#define DMA1_CSELR            ((DMA_Request_TypeDef *) DMA1_CSELR_BASE)
#define DMA2_Channel1         ((DMA_Channel_TypeDef *) DMA2_Channel1_BASE)
#define DMA2_Channel2         ((DMA_Channel_TypeDef *) DMA2_Channel2_BASE)
#define DMA2_Channel3         ((DMA_Channel_TypeDef *) DMA2_Channel3_BASE)
#define DMA2_Channel4         ((DMA_Channel_TypeDef *) DMA2_Channel4_BASE)
#define DMA2_Channel5         ((DMA_Channel_TypeDef *) DMA2_Channel5_BASE)
#define DMA2_Channel6         ((DMA_Channel_TypeDef *) DMA2_Channel6_BASE)
#define DMA2_Channel7         ((DMA_Channel_TypeDef *) DMA2_Channel7_BASE)
#define DMA2_CSELR            ((DMA_Request_TypeDef *) DMA2_CSELR_BASE)
// Port pointers can be passed around as ordinary GPIO_TypeDef pointers, since the ports have the
// same layout. The clock enable bit does not follow from the pointer and has to be handled
// separately.
#define GPIOA                 ((GPIO_TypeDef *) GPIOA_BASE)
#define GPIOB                 ((GPIO_TypeDef *) GPIOB_BASE)
#define GPIOC                 ((GPIO_TypeDef *) GPIOC_BASE)
#define GPIOH                 ((GPIO_TypeDef *) GPIOH_BASE)
#define DBGMCU                ((DBGMCU_TypeDef *) DBGMCU_BASE)

// ---------------------------------------------------------------------------
// Register access helpers (whole 32-bit words, read/modify/write)
// ---------------------------------------------------------------------------
#define SET_BIT(REG, BIT)     ((REG) |= (BIT))
// This and SET_BIT read the register, change it and write it back, so an interrupt that changes
// the same register in between loses its update. They are also the wrong tool for flags cleared by
// writing 1: the read returns the flags that are set, and writing them back clears those too.
#define CLEAR_BIT(REG, BIT)   ((REG) &= ~(BIT))
// Returns the bits in place, not shifted down. READ_BIT(RCC->CFGR, RCC_CFGR_SWS) is 0xC when the
// PLL is in use, so it is compared with RCC_CFGR_SWS_PLL and not with 3.
#define READ_BIT(REG, BIT)    ((uint32_t)(REG) & (BIT))
// Writes zero to the whole register, reserved bits included, which is fine where zero is the reset
// state and otherwise needs a look at the register.
#define CLEAR_REG(REG)        ((REG) = (0x0U))
// An ordinary assignment. The macro form exists so that register writes look alike and can be
// found by name.
#define WRITE_REG(REG, VAL)   ((REG) = (VAL))
#define READ_REG(REG)         ((uint32_t)(REG))
// Replaces a field with one read and one write, so the hardware does not see the field at zero in
// between, as it would with CLEAR_BIT followed by SET_BIT. For HPRE from 1111 to DIV2: the
// register is masked with ~0xF0 and 0x80 is OR-ed in. SETMASK is not limited to CLEARMASK, so a
// value outside the field changes its neighbours. REG appears twice in the expansion and must have
// no side effects.
#define MODIFY_REG(REG, CLEARMASK, SETMASK) \
  WRITE_REG((REG), (((uint32_t)(REG)) & (~(CLEARMASK))) | (SETMASK))

// ---------------------------------------------------------------------------
// Reset and clock control: bit fields
// ---------------------------------------------------------------------------
// CR
#define RCC_CR_MSION_Pos                         0U
// The naming runs through the whole table: _Pos is the lowest bit of the field, _Msk the field in
// place, and the name without suffix is the mask again for use in expressions. A value is placed
// with value << _Pos and taken out with (register & _Msk) >> _Pos. Here the single bit switches
// the MSI on, which SystemInit does before it selects that clock.
#define RCC_CR_MSION_Msk                         (0x1U << RCC_CR_MSION_Pos)
#define RCC_CR_MSION                             RCC_CR_MSION_Msk
// Set by hardware when the oscillator is stable. The ready bits in this register are the condition
// to wait for after an ON bit has been set and before the clock is selected.
#define RCC_CR_MSIRDY_Pos                        1U
#define RCC_CR_MSIRDY_Msk                        (0x1U << RCC_CR_MSIRDY_Pos)
#define RCC_CR_MSIRDY                            RCC_CR_MSIRDY_Msk
// Lets the 32 kHz crystal trim the MSI continuously. It requires the LSE to be running and ready
// first, otherwise there is nothing to lock to.
#define RCC_CR_MSIPLLEN_Pos                      2U
#define RCC_CR_MSIPLLEN_Msk                      (0x1U << RCC_CR_MSIPLLEN_Pos)
#define RCC_CR_MSIPLLEN                          RCC_CR_MSIPLLEN_Msk
// Decides which range field counts, as msiHz shows: set, the range is MSIRANGE in this register;
// clear, it is MSISRANGE in CSR. Writing MSIRANGE without setting this bit therefore leaves the
// frequency unchanged. Software can set it but only a reset clears it.
#define RCC_CR_MSIRGSEL_Pos                      3U
#define RCC_CR_MSIRGSEL_Msk                      (0x1U << RCC_CR_MSIRGSEL_Pos)
#define RCC_CR_MSIRGSEL                          RCC_CR_MSIRGSEL_Msk
// Values 0 to 11 index kMsiRangeHz; 6 is 4 MHz and 11 is 48 MHz. For 12 to 15 msiHz returns 0
// rather than read beyond the table. The range may be changed while the MSI is off or ready, not
// while it is starting.
#define RCC_CR_MSIRANGE_Pos                      4U
#define RCC_CR_MSIRANGE_Msk                      (0xFU << RCC_CR_MSIRANGE_Pos)
#define RCC_CR_MSIRANGE                          RCC_CR_MSIRANGE_Msk
// Switches on the 16 MHz oscillator. SystemInit clears it, but the hardware keeps the oscillator
// running for as long as it is the system clock, which is why the switch to the MSI comes first.
#define RCC_CR_HSION_Pos                         8U
#define RCC_CR_HSION_Msk                         (0x1U << RCC_CR_HSION_Pos)
#define RCC_CR_HSION                             RCC_CR_HSION_Msk
// Keeps the HSI running in Stop mode for peripherals that need it as their kernel clock, for
// example a USART that has to wake the chip.
#define RCC_CR_HSIKERON_Pos                      9U
#define RCC_CR_HSIKERON_Msk                      (0x1U << RCC_CR_HSIKERON_Pos)
#define RCC_CR_HSIKERON                          RCC_CR_HSIKERON_Msk
#define RCC_CR_HSIRDY_Pos                        10U
#define RCC_CR_HSIRDY_Msk                        (0x1U << RCC_CR_HSIRDY_Pos)
#define RCC_CR_HSIRDY                            RCC_CR_HSIRDY_Msk
// Starts the HSI by itself on wake-up from Stop, so that it is ready sooner when the system first
// resumes from the MSI.
#define RCC_CR_HSIASFS_Pos                       11U
#define RCC_CR_HSIASFS_Msk                       (0x1U << RCC_CR_HSIASFS_Pos)
#define RCC_CR_HSIASFS                           RCC_CR_HSIASFS_Msk
// Starts the external oscillator. With no crystal fitted HSERDY is not set, so a wait for it needs
// a time limit.
#define RCC_CR_HSEON_Pos                         16U
#define RCC_CR_HSEON_Msk                         (0x1U << RCC_CR_HSEON_Pos)
#define RCC_CR_HSEON                             RCC_CR_HSEON_Msk
#define RCC_CR_HSERDY_Pos                        17U
#define RCC_CR_HSERDY_Msk                        (0x1U << RCC_CR_HSERDY_Pos)
#define RCC_CR_HSERDY                            RCC_CR_HSERDY_Msk
// Feeds an external clock signal in place of a crystal. It is writable only while the HSE is off,
// which is the reason for the separate second write in SystemInit.
#define RCC_CR_HSEBYP_Pos                        18U
#define RCC_CR_HSEBYP_Msk                        (0x1U << RCC_CR_HSEBYP_Pos)
#define RCC_CR_HSEBYP                            RCC_CR_HSEBYP_Msk
// Clock security system: if the HSE stops, the hardware falls back to an internal clock and raises
// the NMI. It makes sense once HSERDY is set.
#define RCC_CR_CSSON_Pos                         19U
#define RCC_CR_CSSON_Msk                         (0x1U << RCC_CR_CSSON_Pos)
#define RCC_CR_CSSON                             RCC_CR_CSSON_Msk
// Cannot be cleared while the PLL drives the system clock. A change of PLL settings therefore
// goes: switch to another source, clear this bit, wait for PLLRDY to drop, write PLLCFGR, set it
// again, wait for PLLRDY.
#define RCC_CR_PLLON_Pos                         24U
#define RCC_CR_PLLON_Msk                         (0x1U << RCC_CR_PLLON_Pos)
#define RCC_CR_PLLON                             RCC_CR_PLLON_Msk
// Both edges matter: wait for 1 before selecting the PLL and for 0 before writing new factors.
#define RCC_CR_PLLRDY_Pos                        25U
#define RCC_CR_PLLRDY_Msk                        (0x1U << RCC_CR_PLLRDY_Pos)
#define RCC_CR_PLLRDY                            RCC_CR_PLLRDY_Msk
// The second PLL has its own switch and ready bit but shares the source and the M divider with the
// main one, so its input clock has to be set up before this bit is set.
#define RCC_CR_PLLSAI1ON_Pos                     26U
#define RCC_CR_PLLSAI1ON_Msk                     (0x1U << RCC_CR_PLLSAI1ON_Pos)
#define RCC_CR_PLLSAI1ON                         RCC_CR_PLLSAI1ON_Msk
#define RCC_CR_PLLSAI1RDY_Pos                    27U
#define RCC_CR_PLLSAI1RDY_Msk                    (0x1U << RCC_CR_PLLSAI1RDY_Pos)
#define RCC_CR_PLLSAI1RDY                        RCC_CR_PLLSAI1RDY_Msk

// ICSCR
#define RCC_ICSCR_MSICAL_Pos                     0U
// Factory calibration, loaded at start and read-only. The user trim below is added to it.
#define RCC_ICSCR_MSICAL_Msk                     (0xFFU << RCC_ICSCR_MSICAL_Pos)
#define RCC_ICSCR_MSICAL                         RCC_ICSCR_MSICAL_Msk
// A signed correction on top of the factory value, in eight bits. When the LSE trims the MSI
// automatically, the adjustments are made without this field being written.
#define RCC_ICSCR_MSITRIM_Pos                    8U
#define RCC_ICSCR_MSITRIM_Msk                    (0xFFU << RCC_ICSCR_MSITRIM_Pos)
#define RCC_ICSCR_MSITRIM                        RCC_ICSCR_MSITRIM_Msk
#define RCC_ICSCR_HSICAL_Pos                     16U
#define RCC_ICSCR_HSICAL_Msk                     (0xFFU << RCC_ICSCR_HSICAL_Pos)
#define RCC_ICSCR_HSICAL                         RCC_ICSCR_HSICAL_Msk
// Five bits from bit 24 to bit 28. The usual way to use it is to measure the HSI against a better
// clock and move the trim one step at a time, since a step is a fraction of a percent.
#define RCC_ICSCR_HSITRIM_Pos                    24U
#define RCC_ICSCR_HSITRIM_Msk                    (0x1FU << RCC_ICSCR_HSITRIM_Pos)
#define RCC_ICSCR_HSITRIM                        RCC_ICSCR_HSITRIM_Msk

// CFGR
#define RCC_CFGR_SW_Pos                          0U
#define RCC_CFGR_SW_Msk                          (0x3U << RCC_CFGR_SW_Pos)
#define RCC_CFGR_SW                              RCC_CFGR_SW_Msk
// A name ending in _0 or _1 is a single bit of the field and not the value 0 or 1. RCC_CFGR_SW_0
// is bit 0 with value 1, which selects the HSI; the MSI is RCC_CFGR_SW_MSI = 0. The readable
// values are listed under the multi-bit clock fields further down.
#define RCC_CFGR_SW_0                            (0x1U << RCC_CFGR_SW_Pos)
#define RCC_CFGR_SW_1                            (0x1U << (RCC_CFGR_SW_Pos + 1))
// Status of the switch, written by hardware. After SW has been changed the new source is in use
// once this field shows the same number, so the code waits here. SystemCoreClockUpdate branches on
// it: 0 MSI, 1 HSI, 2 HSE, and 3 falls into the PLL case.
#define RCC_CFGR_SWS_Pos                         2U
#define RCC_CFGR_SWS_Msk                         (0x3U << RCC_CFGR_SWS_Pos)
#define RCC_CFGR_SWS                             RCC_CFGR_SWS_Msk
#define RCC_CFGR_SWS_0                           (0x1U << RCC_CFGR_SWS_Pos)
#define RCC_CFGR_SWS_1                           (0x1U << (RCC_CFGR_SWS_Pos + 1))
// Divides SYSCLK to the core and AHB clock. The top bit says whether to divide at all, so 0 to 7
// mean the same. SystemCoreClockUpdate uses the field as an index into kAhbShift: 1001 is 9, the
// entry is 2, and 80 MHz >> 2 is 20 MHz.
#define RCC_CFGR_HPRE_Pos                        4U
#define RCC_CFGR_HPRE_Msk                        (0xFU << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE                            RCC_CFGR_HPRE_Msk
#define RCC_CFGR_HPRE_0                          (0x1U << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_1                          (0x1U << (RCC_CFGR_HPRE_Pos + 1))
#define RCC_CFGR_HPRE_2                          (0x1U << (RCC_CFGR_HPRE_Pos + 2))
#define RCC_CFGR_HPRE_3                          (0x1U << (RCC_CFGR_HPRE_Pos + 3))
// Divider for PCLK1, which clocks USART2 and TIM2. 0xx divides by 1 and 100 to 111 by 2 to 16.
// With a divider other than 1 the timers get twice the bus clock: at 80 MHz and divider 4 the bus
// has 20 MHz and TIM2 40 MHz.
#define RCC_CFGR_PPRE1_Pos                       8U
#define RCC_CFGR_PPRE1_Msk                       (0x7U << RCC_CFGR_PPRE1_Pos)
#define RCC_CFGR_PPRE1                           RCC_CFGR_PPRE1_Msk
#define RCC_CFGR_PPRE1_0                         (0x1U << RCC_CFGR_PPRE1_Pos)
#define RCC_CFGR_PPRE1_1                         (0x1U << (RCC_CFGR_PPRE1_Pos + 1))
#define RCC_CFGR_PPRE1_2                         (0x1U << (RCC_CFGR_PPRE1_Pos + 2))
// The same coding for PCLK2, the clock of TIM1, SPI1 and USART1. SystemCoreClock does not include
// it, so a driver on this bus has to apply the division itself.
#define RCC_CFGR_PPRE2_Pos                       11U
#define RCC_CFGR_PPRE2_Msk                       (0x7U << RCC_CFGR_PPRE2_Pos)
#define RCC_CFGR_PPRE2                           RCC_CFGR_PPRE2_Msk
#define RCC_CFGR_PPRE2_0                         (0x1U << RCC_CFGR_PPRE2_Pos)
#define RCC_CFGR_PPRE2_1                         (0x1U << (RCC_CFGR_PPRE2_Pos + 1))
#define RCC_CFGR_PPRE2_2                         (0x1U << (RCC_CFGR_PPRE2_Pos + 2))
// Chooses the clock the chip wakes up with after Stop: 0 MSI, 1 HSI. Whatever the system clock was
// before, it has to be set up again after the wake-up.
#define RCC_CFGR_STOPWUCK_Pos                    15U
#define RCC_CFGR_STOPWUCK_Msk                    (0x1U << RCC_CFGR_STOPWUCK_Pos)
#define RCC_CFGR_STOPWUCK                        RCC_CFGR_STOPWUCK_Msk
// Source of the clock output pin. Zero turns the output off, which is what the write of 0 to CFGR
// in SystemInit does. Change it before the pin is switched to the clock function, because the
// change can cause a glitch.
#define RCC_CFGR_MCOSEL_Pos                      24U
#define RCC_CFGR_MCOSEL_Msk                      (0x7U << RCC_CFGR_MCOSEL_Pos)
#define RCC_CFGR_MCOSEL                          RCC_CFGR_MCOSEL_Msk
#define RCC_CFGR_MCOSEL_0                        (0x1U << RCC_CFGR_MCOSEL_Pos)
#define RCC_CFGR_MCOSEL_1                        (0x1U << (RCC_CFGR_MCOSEL_Pos + 1))
#define RCC_CFGR_MCOSEL_2                        (0x1U << (RCC_CFGR_MCOSEL_Pos + 2))
// Divides the clock on the output pin by a power of two, 1 to 16. It helps when the selected clock
// is faster than the pin or the instrument can follow.
#define RCC_CFGR_MCOPRE_Pos                      28U
#define RCC_CFGR_MCOPRE_Msk                      (0x7U << RCC_CFGR_MCOPRE_Pos)
#define RCC_CFGR_MCOPRE                          RCC_CFGR_MCOPRE_Msk
#define RCC_CFGR_MCOPRE_0                        (0x1U << RCC_CFGR_MCOPRE_Pos)
#define RCC_CFGR_MCOPRE_1                        (0x1U << (RCC_CFGR_MCOPRE_Pos + 1))
#define RCC_CFGR_MCOPRE_2                        (0x1U << (RCC_CFGR_MCOPRE_Pos + 2))

// PLLCFGR
#define RCC_PLLCFGR_PLLSRC_Pos                   0U
// Input of both PLLs. With 0 there is no input clock, and SystemCoreClockUpdate takes the source
// as 0 Hz, so the computed frequency comes out as 0. It can be changed only while both PLLs are
// off.
#define RCC_PLLCFGR_PLLSRC_Msk                   (0x3U << RCC_PLLCFGR_PLLSRC_Pos)
#define RCC_PLLCFGR_PLLSRC                       RCC_PLLCFGR_PLLSRC_Msk
#define RCC_PLLCFGR_PLLSRC_0                     (0x1U << RCC_PLLCFGR_PLLSRC_Pos)
#define RCC_PLLCFGR_PLLSRC_1                     (0x1U << (RCC_PLLCFGR_PLLSRC_Pos + 1))
// The stored value is the divider minus one: 0 divides by 1 and 7 by 8. The result has to lie in
// the input range of the PLL, 4 to 16 MHz. The 48 MHz MSI, for example, needs at least a division
// by 3, stored as 2.
#define RCC_PLLCFGR_PLLM_Pos                     4U
#define RCC_PLLCFGR_PLLM_Msk                     (0x7U << RCC_PLLCFGR_PLLM_Pos)
#define RCC_PLLCFGR_PLLM                         RCC_PLLCFGR_PLLM_Msk
// Bit weights 1, 2 and 4 of the stored value, hence of M - 1. Setting only PLLM_0 selects a
// division by 2.
#define RCC_PLLCFGR_PLLM_0                       (0x1U << RCC_PLLCFGR_PLLM_Pos)
#define RCC_PLLCFGR_PLLM_1                       (0x1U << (RCC_PLLCFGR_PLLM_Pos + 1))
#define RCC_PLLCFGR_PLLM_2                       (0x1U << (RCC_PLLCFGR_PLLM_Pos + 2))
// Stored without an offset, unlike M. The field has 7 bits and the hardware accepts 8 to 86.
// SystemCoreClockUpdate multiplies after dividing by M, so with 4 MHz, M = 1 and N = 40 the
// intermediate value is 160000000, well within 32 bits.
#define RCC_PLLCFGR_PLLN_Pos                     8U
#define RCC_PLLCFGR_PLLN_Msk                     (0x7FU << RCC_PLLCFGR_PLLN_Pos)
#define RCC_PLLCFGR_PLLN                         RCC_PLLCFGR_PLLN_Msk
// Each of the three PLL outputs has an enable bit beside its divider. An output not in use can
// stay off to save power, and its divider should be changed while it is off.
#define RCC_PLLCFGR_PLLPEN_Pos                   16U
#define RCC_PLLCFGR_PLLPEN_Msk                   (0x1U << RCC_PLLCFGR_PLLPEN_Pos)
#define RCC_PLLCFGR_PLLPEN                       RCC_PLLCFGR_PLLPEN_Msk
// One bit, two dividers: 0 selects 7 and 1 selects 17. It is considered only while PLLPDIV is 0.
#define RCC_PLLCFGR_PLLP_Pos                     17U
#define RCC_PLLCFGR_PLLP_Msk                     (0x1U << RCC_PLLCFGR_PLLP_Pos)
#define RCC_PLLCFGR_PLLP                         RCC_PLLCFGR_PLLP_Msk
// Enables the Q output, one of the possible sources for the 48 MHz clock of the USB and the random
// number generator.
#define RCC_PLLCFGR_PLLQEN_Pos                   20U
#define RCC_PLLCFGR_PLLQEN_Msk                   (0x1U << RCC_PLLCFGR_PLLQEN_Pos)
#define RCC_PLLCFGR_PLLQEN                       RCC_PLLCFGR_PLLQEN_Msk
// Stored as Q / 2 - 1, like R: 00 is 2, 01 is 4, 10 is 6 and 11 is 8. A VCO at 192 MHz gives 48
// MHz with the value 1.
#define RCC_PLLCFGR_PLLQ_Pos                     21U
#define RCC_PLLCFGR_PLLQ_Msk                     (0x3U << RCC_PLLCFGR_PLLQ_Pos)
#define RCC_PLLCFGR_PLLQ                         RCC_PLLCFGR_PLLQ_Msk
#define RCC_PLLCFGR_PLLQ_0                       (0x1U << RCC_PLLCFGR_PLLQ_Pos)
#define RCC_PLLCFGR_PLLQ_1                       (0x1U << (RCC_PLLCFGR_PLLQ_Pos + 1))
// Without this bit the PLL can be locked and ready and still deliver nothing to the system clock
// switch. It belongs to the set-up before SW is set to PLL.
#define RCC_PLLCFGR_PLLREN_Pos                   24U
#define RCC_PLLCFGR_PLLREN_Msk                   (0x1U << RCC_PLLCFGR_PLLREN_Pos)
#define RCC_PLLCFGR_PLLREN                       RCC_PLLCFGR_PLLREN_Msk
// The value enters SystemCoreClockUpdate as (PLLR + 1) * 2, which yields the even dividers 2 to 8.
// A VCO of 160 MHz and a stored 0 give the maximum of 80 MHz.
#define RCC_PLLCFGR_PLLR_Pos                     25U
#define RCC_PLLCFGR_PLLR_Msk                     (0x3U << RCC_PLLCFGR_PLLR_Pos)
#define RCC_PLLCFGR_PLLR                         RCC_PLLCFGR_PLLR_Msk
#define RCC_PLLCFGR_PLLR_0                       (0x1U << RCC_PLLCFGR_PLLR_Pos)
#define RCC_PLLCFGR_PLLR_1                       (0x1U << (RCC_PLLCFGR_PLLR_Pos + 1))
// Divider of the P output from 2 to 31, overriding PLLP when it is not 0. It occupies the top five
// bits, so the mask is 0xF8000000; the unsigned suffix keeps the shift into bit 31 well defined.
#define RCC_PLLCFGR_PLLPDIV_Pos                  27U
#define RCC_PLLCFGR_PLLPDIV_Msk                  (0x1FU << RCC_PLLCFGR_PLLPDIV_Pos)
#define RCC_PLLCFGR_PLLPDIV                      RCC_PLLCFGR_PLLPDIV_Msk

// PLLSAI1CFGR
#define RCC_PLLSAI1CFGR_PLLSAI1N_Pos             8U
// Multiplier of the second PLL. The bit positions in this register equal those of PLLCFGR, except
// that the source and M fields are absent because they are shared.
#define RCC_PLLSAI1CFGR_PLLSAI1N_Msk             (0x7FU << RCC_PLLSAI1CFGR_PLLSAI1N_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1N                 RCC_PLLSAI1CFGR_PLLSAI1N_Msk
#define RCC_PLLSAI1CFGR_PLLSAI1PEN_Pos           16U
#define RCC_PLLSAI1CFGR_PLLSAI1PEN_Msk           (0x1U << RCC_PLLSAI1CFGR_PLLSAI1PEN_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1PEN               RCC_PLLSAI1CFGR_PLLSAI1PEN_Msk
#define RCC_PLLSAI1CFGR_PLLSAI1P_Pos             17U
#define RCC_PLLSAI1CFGR_PLLSAI1P_Msk             (0x1U << RCC_PLLSAI1CFGR_PLLSAI1P_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1P                 RCC_PLLSAI1CFGR_PLLSAI1P_Msk
// The Q output is the usual 48 MHz source when the main PLL runs at a frequency that does not
// divide down to 48 MHz.
#define RCC_PLLSAI1CFGR_PLLSAI1QEN_Pos           20U
#define RCC_PLLSAI1CFGR_PLLSAI1QEN_Msk           (0x1U << RCC_PLLSAI1CFGR_PLLSAI1QEN_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1QEN               RCC_PLLSAI1CFGR_PLLSAI1QEN_Msk
#define RCC_PLLSAI1CFGR_PLLSAI1Q_Pos             21U
#define RCC_PLLSAI1CFGR_PLLSAI1Q_Msk             (0x3U << RCC_PLLSAI1CFGR_PLLSAI1Q_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1Q                 RCC_PLLSAI1CFGR_PLLSAI1Q_Msk
#define RCC_PLLSAI1CFGR_PLLSAI1Q_0               (0x1U << RCC_PLLSAI1CFGR_PLLSAI1Q_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1Q_1               (0x1U << (RCC_PLLSAI1CFGR_PLLSAI1Q_Pos + 1))
// The R output can clock the ADC independently of the system clock, if ADCSEL in CCIPR selects it.
#define RCC_PLLSAI1CFGR_PLLSAI1REN_Pos           24U
#define RCC_PLLSAI1CFGR_PLLSAI1REN_Msk           (0x1U << RCC_PLLSAI1CFGR_PLLSAI1REN_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1REN               RCC_PLLSAI1CFGR_PLLSAI1REN_Msk
#define RCC_PLLSAI1CFGR_PLLSAI1R_Pos             25U
#define RCC_PLLSAI1CFGR_PLLSAI1R_Msk             (0x3U << RCC_PLLSAI1CFGR_PLLSAI1R_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1R                 RCC_PLLSAI1CFGR_PLLSAI1R_Msk
#define RCC_PLLSAI1CFGR_PLLSAI1R_0               (0x1U << RCC_PLLSAI1CFGR_PLLSAI1R_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1R_1               (0x1U << (RCC_PLLSAI1CFGR_PLLSAI1R_Pos + 1))
// Same coding as PLLPDIV: 0 leaves the choice to PLLSAI1P, other values divide directly.
#define RCC_PLLSAI1CFGR_PLLSAI1PDIV_Pos          27U
#define RCC_PLLSAI1CFGR_PLLSAI1PDIV_Msk          (0x1FU << RCC_PLLSAI1CFGR_PLLSAI1PDIV_Pos)
#define RCC_PLLSAI1CFGR_PLLSAI1PDIV              RCC_PLLSAI1CFGR_PLLSAI1PDIV_Msk

// CIER
#define RCC_CIER_LSIRDYIE_Pos                    0U
// Clock interrupts are off after SystemInit, which writes 0 here. Code that polls the ready bits
// in CR needs none of them; they are for code that wants to do other work while an oscillator
// starts.
#define RCC_CIER_LSIRDYIE_Msk                    (0x1U << RCC_CIER_LSIRDYIE_Pos)
#define RCC_CIER_LSIRDYIE                        RCC_CIER_LSIRDYIE_Msk
#define RCC_CIER_LSERDYIE_Pos                    1U
#define RCC_CIER_LSERDYIE_Msk                    (0x1U << RCC_CIER_LSERDYIE_Pos)
#define RCC_CIER_LSERDYIE                        RCC_CIER_LSERDYIE_Msk
#define RCC_CIER_MSIRDYIE_Pos                    2U
#define RCC_CIER_MSIRDYIE_Msk                    (0x1U << RCC_CIER_MSIRDYIE_Pos)
#define RCC_CIER_MSIRDYIE                        RCC_CIER_MSIRDYIE_Msk
#define RCC_CIER_HSIRDYIE_Pos                    3U
#define RCC_CIER_HSIRDYIE_Msk                    (0x1U << RCC_CIER_HSIRDYIE_Pos)
#define RCC_CIER_HSIRDYIE                        RCC_CIER_HSIRDYIE_Msk
#define RCC_CIER_HSERDYIE_Pos                    4U
#define RCC_CIER_HSERDYIE_Msk                    (0x1U << RCC_CIER_HSERDYIE_Pos)
#define RCC_CIER_HSERDYIE                        RCC_CIER_HSERDYIE_Msk
// Together with PLLRDYF this allows a wait for PLL lock in sleep. The interrupt arrives on
// RCC_IRQn, so that line has to be enabled too.
#define RCC_CIER_PLLRDYIE_Pos                    5U
#define RCC_CIER_PLLRDYIE_Msk                    (0x1U << RCC_CIER_PLLRDYIE_Pos)
#define RCC_CIER_PLLRDYIE                        RCC_CIER_PLLRDYIE_Msk
#define RCC_CIER_PLLSAI1RDYIE_Pos                6U
#define RCC_CIER_PLLSAI1RDYIE_Msk                (0x1U << RCC_CIER_PLLSAI1RDYIE_Pos)
#define RCC_CIER_PLLSAI1RDYIE                    RCC_CIER_PLLSAI1RDYIE_Msk
// Bit 8 is left out between PLLSAI1RDYIE and this one: the HSE failure flag CSSF at that position
// has no enable bit because it goes to the NMI, which cannot be masked here.
#define RCC_CIER_LSECSSIE_Pos                    9U
#define RCC_CIER_LSECSSIE_Msk                    (0x1U << RCC_CIER_LSECSSIE_Pos)
#define RCC_CIER_LSECSSIE                        RCC_CIER_LSECSSIE_Msk
#define RCC_CIER_HSI48RDYIE_Pos                  10U
#define RCC_CIER_HSI48RDYIE_Msk                  (0x1U << RCC_CIER_HSI48RDYIE_Pos)
#define RCC_CIER_HSI48RDYIE                      RCC_CIER_HSI48RDYIE_Msk

// CIFR
#define RCC_CIFR_LSIRDYF_Pos                     0U
// Flags are set when an oscillator becomes ready while its interrupt is enabled in CIER. For plain
// polling the RDY bits in CR, CSR, BDCR and CRRCR are the ones to read.
#define RCC_CIFR_LSIRDYF_Msk                     (0x1U << RCC_CIFR_LSIRDYF_Pos)
#define RCC_CIFR_LSIRDYF                         RCC_CIFR_LSIRDYF_Msk
#define RCC_CIFR_LSERDYF_Pos                     1U
#define RCC_CIFR_LSERDYF_Msk                     (0x1U << RCC_CIFR_LSERDYF_Pos)
#define RCC_CIFR_LSERDYF                         RCC_CIFR_LSERDYF_Msk
#define RCC_CIFR_MSIRDYF_Pos                     2U
#define RCC_CIFR_MSIRDYF_Msk                     (0x1U << RCC_CIFR_MSIRDYF_Pos)
#define RCC_CIFR_MSIRDYF                         RCC_CIFR_MSIRDYF_Msk
#define RCC_CIFR_HSIRDYF_Pos                     3U
#define RCC_CIFR_HSIRDYF_Msk                     (0x1U << RCC_CIFR_HSIRDYF_Pos)
#define RCC_CIFR_HSIRDYF                         RCC_CIFR_HSIRDYF_Msk
#define RCC_CIFR_HSERDYF_Pos                     4U
#define RCC_CIFR_HSERDYF_Msk                     (0x1U << RCC_CIFR_HSERDYF_Pos)
#define RCC_CIFR_HSERDYF                         RCC_CIFR_HSERDYF_Msk
#define RCC_CIFR_PLLRDYF_Pos                     5U
#define RCC_CIFR_PLLRDYF_Msk                     (0x1U << RCC_CIFR_PLLRDYF_Pos)
#define RCC_CIFR_PLLRDYF                         RCC_CIFR_PLLRDYF_Msk
#define RCC_CIFR_PLLSAI1RDYF_Pos                 6U
#define RCC_CIFR_PLLSAI1RDYF_Msk                 (0x1U << RCC_CIFR_PLLSAI1RDYF_Pos)
#define RCC_CIFR_PLLSAI1RDYF                     RCC_CIFR_PLLSAI1RDYF_Msk
// HSE failure. The NMI stays requested for as long as the flag is set, so the handler has to write
// CSSC in CICR; otherwise it is entered again as soon as it returns.
#define RCC_CIFR_CSSF_Pos                        8U
#define RCC_CIFR_CSSF_Msk                        (0x1U << RCC_CIFR_CSSF_Pos)
#define RCC_CIFR_CSSF                            RCC_CIFR_CSSF_Msk
// Failure of the 32 kHz crystal. It has an enable bit of its own and uses an ordinary interrupt,
// in contrast to CSSF.
#define RCC_CIFR_LSECSSF_Pos                     9U
#define RCC_CIFR_LSECSSF_Msk                     (0x1U << RCC_CIFR_LSECSSF_Pos)
#define RCC_CIFR_LSECSSF                         RCC_CIFR_LSECSSF_Msk
#define RCC_CIFR_HSI48RDYF_Pos                   10U
#define RCC_CIFR_HSI48RDYF_Msk                   (0x1U << RCC_CIFR_HSI48RDYF_Pos)
#define RCC_CIFR_HSI48RDYF                       RCC_CIFR_HSI48RDYF_Msk

// CICR
#define RCC_CICR_LSIRDYC_Pos                     0U
// Write-only. The masks have the same positions as in CIFR, so a handler can write back the flags
// it has just read and clear exactly those it has seen.
#define RCC_CICR_LSIRDYC_Msk                     (0x1U << RCC_CICR_LSIRDYC_Pos)
#define RCC_CICR_LSIRDYC                         RCC_CICR_LSIRDYC_Msk
#define RCC_CICR_LSERDYC_Pos                     1U
#define RCC_CICR_LSERDYC_Msk                     (0x1U << RCC_CICR_LSERDYC_Pos)
#define RCC_CICR_LSERDYC                         RCC_CICR_LSERDYC_Msk
#define RCC_CICR_MSIRDYC_Pos                     2U
#define RCC_CICR_MSIRDYC_Msk                     (0x1U << RCC_CICR_MSIRDYC_Pos)
#define RCC_CICR_MSIRDYC                         RCC_CICR_MSIRDYC_Msk
#define RCC_CICR_HSIRDYC_Pos                     3U
#define RCC_CICR_HSIRDYC_Msk                     (0x1U << RCC_CICR_HSIRDYC_Pos)
#define RCC_CICR_HSIRDYC                         RCC_CICR_HSIRDYC_Msk
#define RCC_CICR_HSERDYC_Pos                     4U
#define RCC_CICR_HSERDYC_Msk                     (0x1U << RCC_CICR_HSERDYC_Pos)
#define RCC_CICR_HSERDYC                         RCC_CICR_HSERDYC_Msk
#define RCC_CICR_PLLRDYC_Pos                     5U
#define RCC_CICR_PLLRDYC_Msk                     (0x1U << RCC_CICR_PLLRDYC_Pos)
#define RCC_CICR_PLLRDYC                         RCC_CICR_PLLRDYC_Msk
#define RCC_CICR_PLLSAI1RDYC_Pos                 6U
#define RCC_CICR_PLLSAI1RDYC_Msk                 (0x1U << RCC_CICR_PLLSAI1RDYC_Pos)
#define RCC_CICR_PLLSAI1RDYC                     RCC_CICR_PLLSAI1RDYC_Msk
// To be written in the NMI handler. Clearing the flag does not bring the HSE back: the system has
// already moved to an internal clock, and SystemCoreClock is out of date until
// SystemCoreClockUpdate runs.
#define RCC_CICR_CSSC_Pos                        8U
#define RCC_CICR_CSSC_Msk                        (0x1U << RCC_CICR_CSSC_Pos)
#define RCC_CICR_CSSC                            RCC_CICR_CSSC_Msk
#define RCC_CICR_LSECSSC_Pos                     9U
#define RCC_CICR_LSECSSC_Msk                     (0x1U << RCC_CICR_LSECSSC_Pos)
#define RCC_CICR_LSECSSC                         RCC_CICR_LSECSSC_Msk
#define RCC_CICR_HSI48RDYC_Pos                   10U
#define RCC_CICR_HSI48RDYC_Msk                   (0x1U << RCC_CICR_HSI48RDYC_Pos)
#define RCC_CICR_HSI48RDYC                       RCC_CICR_HSI48RDYC_Msk

// AHB1RSTR
#define RCC_AHB1RSTR_DMA1RST_Pos                 0U
// A set bit holds the peripheral in reset until software clears it again, so a reset is two
// writes: set, then clear. It returns the registers to their reset values without touching the
// clock enable, which is a quick way to a known state before a driver starts.
#define RCC_AHB1RSTR_DMA1RST_Msk                 (0x1U << RCC_AHB1RSTR_DMA1RST_Pos)
#define RCC_AHB1RSTR_DMA1RST                     RCC_AHB1RSTR_DMA1RST_Msk
#define RCC_AHB1RSTR_DMA2RST_Pos                 1U
#define RCC_AHB1RSTR_DMA2RST_Msk                 (0x1U << RCC_AHB1RSTR_DMA2RST_Pos)
#define RCC_AHB1RSTR_DMA2RST                     RCC_AHB1RSTR_DMA2RST_Msk
#define RCC_AHB1RSTR_FLASHRST_Pos                8U
#define RCC_AHB1RSTR_FLASHRST_Msk                (0x1U << RCC_AHB1RSTR_FLASHRST_Pos)
#define RCC_AHB1RSTR_FLASHRST                    RCC_AHB1RSTR_FLASHRST_Msk
#define RCC_AHB1RSTR_CRCRST_Pos                  12U
#define RCC_AHB1RSTR_CRCRST_Msk                  (0x1U << RCC_AHB1RSTR_CRCRST_Pos)
#define RCC_AHB1RSTR_CRCRST                      RCC_AHB1RSTR_CRCRST_Msk
#define RCC_AHB1RSTR_TSCRST_Pos                  16U
#define RCC_AHB1RSTR_TSCRST_Msk                  (0x1U << RCC_AHB1RSTR_TSCRST_Pos)
#define RCC_AHB1RSTR_TSCRST                      RCC_AHB1RSTR_TSCRST_Msk

// AHB2RSTR
#define RCC_AHB2RSTR_GPIOARST_Pos                0U
// The bit number is the port letter counted from A, the same as in AHB2ENR. Resetting port A also
// returns the debug pins to their debug function, and the settings of other drivers on that port
// are lost.
#define RCC_AHB2RSTR_GPIOARST_Msk                (0x1U << RCC_AHB2RSTR_GPIOARST_Pos)
#define RCC_AHB2RSTR_GPIOARST                    RCC_AHB2RSTR_GPIOARST_Msk
#define RCC_AHB2RSTR_GPIOBRST_Pos                1U
#define RCC_AHB2RSTR_GPIOBRST_Msk                (0x1U << RCC_AHB2RSTR_GPIOBRST_Pos)
#define RCC_AHB2RSTR_GPIOBRST                    RCC_AHB2RSTR_GPIOBRST_Msk
#define RCC_AHB2RSTR_GPIOCRST_Pos                2U
#define RCC_AHB2RSTR_GPIOCRST_Msk                (0x1U << RCC_AHB2RSTR_GPIOCRST_Pos)
#define RCC_AHB2RSTR_GPIOCRST                    RCC_AHB2RSTR_GPIOCRST_Msk
#define RCC_AHB2RSTR_GPIODRST_Pos                3U
#define RCC_AHB2RSTR_GPIODRST_Msk                (0x1U << RCC_AHB2RSTR_GPIODRST_Pos)
#define RCC_AHB2RSTR_GPIODRST                    RCC_AHB2RSTR_GPIODRST_Msk
#define RCC_AHB2RSTR_GPIOERST_Pos                4U
#define RCC_AHB2RSTR_GPIOERST_Msk                (0x1U << RCC_AHB2RSTR_GPIOERST_Pos)
#define RCC_AHB2RSTR_GPIOERST                    RCC_AHB2RSTR_GPIOERST_Msk
// Bit 7, since H is the eighth letter; bits 5 and 6 would be ports F and G, which have no
// definition here.
#define RCC_AHB2RSTR_GPIOHRST_Pos                7U
#define RCC_AHB2RSTR_GPIOHRST_Msk                (0x1U << RCC_AHB2RSTR_GPIOHRST_Pos)
#define RCC_AHB2RSTR_GPIOHRST                    RCC_AHB2RSTR_GPIOHRST_Msk
#define RCC_AHB2RSTR_ADCRST_Pos                  13U
#define RCC_AHB2RSTR_ADCRST_Msk                  (0x1U << RCC_AHB2RSTR_ADCRST_Pos)
#define RCC_AHB2RSTR_ADCRST                      RCC_AHB2RSTR_ADCRST_Msk
#define RCC_AHB2RSTR_AESRST_Pos                  16U
#define RCC_AHB2RSTR_AESRST_Msk                  (0x1U << RCC_AHB2RSTR_AESRST_Pos)
#define RCC_AHB2RSTR_AESRST                      RCC_AHB2RSTR_AESRST_Msk
#define RCC_AHB2RSTR_RNGRST_Pos                  18U
#define RCC_AHB2RSTR_RNGRST_Msk                  (0x1U << RCC_AHB2RSTR_RNGRST_Pos)
#define RCC_AHB2RSTR_RNGRST                      RCC_AHB2RSTR_RNGRST_Msk

// AHB3RSTR
#define RCC_AHB3RSTR_QSPIRST_Pos                 8U
#define RCC_AHB3RSTR_QSPIRST_Msk                 (0x1U << RCC_AHB3RSTR_QSPIRST_Pos)
#define RCC_AHB3RSTR_QSPIRST                     RCC_AHB3RSTR_QSPIRST_Msk

// APB1RSTR1
#define RCC_APB1RSTR1_TIM2RST_Pos                0U
// Resets TIM2 as a whole: counter, compare values and pending flags. The interrupt line in the
// NVIC has its own pending bit, which may have to be cleared in addition.
#define RCC_APB1RSTR1_TIM2RST_Msk                (0x1U << RCC_APB1RSTR1_TIM2RST_Pos)
#define RCC_APB1RSTR1_TIM2RST                    RCC_APB1RSTR1_TIM2RST_Msk
#define RCC_APB1RSTR1_TIM6RST_Pos                4U
#define RCC_APB1RSTR1_TIM6RST_Msk                (0x1U << RCC_APB1RSTR1_TIM6RST_Pos)
#define RCC_APB1RSTR1_TIM6RST                    RCC_APB1RSTR1_TIM6RST_Msk
#define RCC_APB1RSTR1_TIM7RST_Pos                5U
#define RCC_APB1RSTR1_TIM7RST_Msk                (0x1U << RCC_APB1RSTR1_TIM7RST_Pos)
#define RCC_APB1RSTR1_TIM7RST                    RCC_APB1RSTR1_TIM7RST_Msk
#define RCC_APB1RSTR1_LCDRST_Pos                 9U
#define RCC_APB1RSTR1_LCDRST_Msk                 (0x1U << RCC_APB1RSTR1_LCDRST_Pos)
#define RCC_APB1RSTR1_LCDRST                     RCC_APB1RSTR1_LCDRST_Msk
#define RCC_APB1RSTR1_SPI2RST_Pos                14U
#define RCC_APB1RSTR1_SPI2RST_Msk                (0x1U << RCC_APB1RSTR1_SPI2RST_Pos)
#define RCC_APB1RSTR1_SPI2RST                    RCC_APB1RSTR1_SPI2RST_Msk
#define RCC_APB1RSTR1_SPI3RST_Pos                15U
#define RCC_APB1RSTR1_SPI3RST_Msk                (0x1U << RCC_APB1RSTR1_SPI3RST_Pos)
#define RCC_APB1RSTR1_SPI3RST                    RCC_APB1RSTR1_SPI3RST_Msk
// Bit 17 in both the reset and the enable register. The reset aborts a character in transmission,
// so wait for TC before using it on a running port.
#define RCC_APB1RSTR1_USART2RST_Pos              17U
#define RCC_APB1RSTR1_USART2RST_Msk              (0x1U << RCC_APB1RSTR1_USART2RST_Pos)
#define RCC_APB1RSTR1_USART2RST                  RCC_APB1RSTR1_USART2RST_Msk
// Bit 18 resets USART3 (the SVD calls it USART1RST; USART1 resets from APB2RSTR).
#define RCC_APB1RSTR1_USART3RST_Pos              18U
#define RCC_APB1RSTR1_USART3RST_Msk              (0x1U << RCC_APB1RSTR1_USART3RST_Pos)
#define RCC_APB1RSTR1_USART3RST                  RCC_APB1RSTR1_USART3RST_Msk
#define RCC_APB1RSTR1_UART4RST_Pos               19U
#define RCC_APB1RSTR1_UART4RST_Msk               (0x1U << RCC_APB1RSTR1_UART4RST_Pos)
#define RCC_APB1RSTR1_UART4RST                   RCC_APB1RSTR1_UART4RST_Msk
#define RCC_APB1RSTR1_I2C1RST_Pos                21U
#define RCC_APB1RSTR1_I2C1RST_Msk                (0x1U << RCC_APB1RSTR1_I2C1RST_Pos)
#define RCC_APB1RSTR1_I2C1RST                    RCC_APB1RSTR1_I2C1RST_Msk
#define RCC_APB1RSTR1_I2C2RST_Pos                22U
#define RCC_APB1RSTR1_I2C2RST_Msk                (0x1U << RCC_APB1RSTR1_I2C2RST_Pos)
#define RCC_APB1RSTR1_I2C2RST                    RCC_APB1RSTR1_I2C2RST_Msk
#define RCC_APB1RSTR1_I2C3RST_Pos                23U
#define RCC_APB1RSTR1_I2C3RST_Msk                (0x1U << RCC_APB1RSTR1_I2C3RST_Pos)
#define RCC_APB1RSTR1_I2C3RST                    RCC_APB1RSTR1_I2C3RST_Msk
#define RCC_APB1RSTR1_CRSRST_Pos                 24U
#define RCC_APB1RSTR1_CRSRST_Msk                 (0x1U << RCC_APB1RSTR1_CRSRST_Pos)
#define RCC_APB1RSTR1_CRSRST                     RCC_APB1RSTR1_CRSRST_Msk
#define RCC_APB1RSTR1_CAN1RST_Pos                25U
#define RCC_APB1RSTR1_CAN1RST_Msk                (0x1U << RCC_APB1RSTR1_CAN1RST_Pos)
#define RCC_APB1RSTR1_CAN1RST                    RCC_APB1RSTR1_CAN1RST_Msk
#define RCC_APB1RSTR1_USBFSRST_Pos               26U
#define RCC_APB1RSTR1_USBFSRST_Msk               (0x1U << RCC_APB1RSTR1_USBFSRST_Pos)
#define RCC_APB1RSTR1_USBFSRST                   RCC_APB1RSTR1_USBFSRST_Msk
// Returns the voltage scaling and low-power settings to their reset values. With the core running
// fast that also changes the conditions the flash wait states were chosen for.
#define RCC_APB1RSTR1_PWRRST_Pos                 28U
#define RCC_APB1RSTR1_PWRRST_Msk                 (0x1U << RCC_APB1RSTR1_PWRRST_Pos)
#define RCC_APB1RSTR1_PWRRST                     RCC_APB1RSTR1_PWRRST_Msk
#define RCC_APB1RSTR1_DAC1RST_Pos                29U
#define RCC_APB1RSTR1_DAC1RST_Msk                (0x1U << RCC_APB1RSTR1_DAC1RST_Pos)
#define RCC_APB1RSTR1_DAC1RST                    RCC_APB1RSTR1_DAC1RST_Msk
#define RCC_APB1RSTR1_OPAMPRST_Pos               30U
#define RCC_APB1RSTR1_OPAMPRST_Msk               (0x1U << RCC_APB1RSTR1_OPAMPRST_Pos)
#define RCC_APB1RSTR1_OPAMPRST                   RCC_APB1RSTR1_OPAMPRST_Msk
#define RCC_APB1RSTR1_LPTIM1RST_Pos              31U
#define RCC_APB1RSTR1_LPTIM1RST_Msk              (0x1U << RCC_APB1RSTR1_LPTIM1RST_Pos)
#define RCC_APB1RSTR1_LPTIM1RST                  RCC_APB1RSTR1_LPTIM1RST_Msk

// APB1RSTR2
#define RCC_APB1RSTR2_LPUART1RST_Pos             0U
// The numbering starts again at 0 in the second APB1 register. Written to APB1RSTR1 by mistake,
// this mask would reset TIM2.
#define RCC_APB1RSTR2_LPUART1RST_Msk             (0x1U << RCC_APB1RSTR2_LPUART1RST_Pos)
#define RCC_APB1RSTR2_LPUART1RST                 RCC_APB1RSTR2_LPUART1RST_Msk
#define RCC_APB1RSTR2_I2C4RST_Pos                1U
#define RCC_APB1RSTR2_I2C4RST_Msk                (0x1U << RCC_APB1RSTR2_I2C4RST_Pos)
#define RCC_APB1RSTR2_I2C4RST                    RCC_APB1RSTR2_I2C4RST_Msk
#define RCC_APB1RSTR2_SWPMI1RST_Pos              2U
#define RCC_APB1RSTR2_SWPMI1RST_Msk              (0x1U << RCC_APB1RSTR2_SWPMI1RST_Pos)
#define RCC_APB1RSTR2_SWPMI1RST                  RCC_APB1RSTR2_SWPMI1RST_Msk
#define RCC_APB1RSTR2_LPTIM2RST_Pos              5U
#define RCC_APB1RSTR2_LPTIM2RST_Msk              (0x1U << RCC_APB1RSTR2_LPTIM2RST_Pos)
#define RCC_APB1RSTR2_LPTIM2RST                  RCC_APB1RSTR2_LPTIM2RST_Msk

// APB2RSTR
#define RCC_APB2RSTR_SYSCFGRST_Pos               0U
// Resets the interrupt routing in EXTICR together with the rest of the block, so lines set up by
// other drivers fall back to port A.
#define RCC_APB2RSTR_SYSCFGRST_Msk               (0x1U << RCC_APB2RSTR_SYSCFGRST_Pos)
#define RCC_APB2RSTR_SYSCFGRST                   RCC_APB2RSTR_SYSCFGRST_Msk
#define RCC_APB2RSTR_SDMMCRST_Pos                10U
#define RCC_APB2RSTR_SDMMCRST_Msk                (0x1U << RCC_APB2RSTR_SDMMCRST_Pos)
#define RCC_APB2RSTR_SDMMCRST                    RCC_APB2RSTR_SDMMCRST_Msk
// Bit 11, the same as TIM1EN and as the TIM1 freeze bit in DBGMCU APB2FZ.
#define RCC_APB2RSTR_TIM1RST_Pos                 11U
#define RCC_APB2RSTR_TIM1RST_Msk                 (0x1U << RCC_APB2RSTR_TIM1RST_Pos)
#define RCC_APB2RSTR_TIM1RST                     RCC_APB2RSTR_TIM1RST_Msk
#define RCC_APB2RSTR_SPI1RST_Pos                 12U
#define RCC_APB2RSTR_SPI1RST_Msk                 (0x1U << RCC_APB2RSTR_SPI1RST_Pos)
#define RCC_APB2RSTR_SPI1RST                     RCC_APB2RSTR_SPI1RST_Msk
// Bit 14 of the APB2 register. USART1 has no bit in the APB1 registers, although the names in the
// SVD suggest one.
#define RCC_APB2RSTR_USART1RST_Pos               14U
#define RCC_APB2RSTR_USART1RST_Msk               (0x1U << RCC_APB2RSTR_USART1RST_Pos)
#define RCC_APB2RSTR_USART1RST                   RCC_APB2RSTR_USART1RST_Msk
#define RCC_APB2RSTR_TIM15RST_Pos                16U
#define RCC_APB2RSTR_TIM15RST_Msk                (0x1U << RCC_APB2RSTR_TIM15RST_Pos)
#define RCC_APB2RSTR_TIM15RST                    RCC_APB2RSTR_TIM15RST_Msk
#define RCC_APB2RSTR_TIM16RST_Pos                17U
#define RCC_APB2RSTR_TIM16RST_Msk                (0x1U << RCC_APB2RSTR_TIM16RST_Pos)
#define RCC_APB2RSTR_TIM16RST                    RCC_APB2RSTR_TIM16RST_Msk
#define RCC_APB2RSTR_SAI1RST_Pos                 21U
#define RCC_APB2RSTR_SAI1RST_Msk                 (0x1U << RCC_APB2RSTR_SAI1RST_Pos)
#define RCC_APB2RSTR_SAI1RST                     RCC_APB2RSTR_SAI1RST_Msk
#define RCC_APB2RSTR_DFSDMRST_Pos                24U
#define RCC_APB2RSTR_DFSDMRST_Msk                (0x1U << RCC_APB2RSTR_DFSDMRST_Pos)
#define RCC_APB2RSTR_DFSDMRST                    RCC_APB2RSTR_DFSDMRST_Msk

// AHB1ENR
#define RCC_AHB1ENR_DMA1EN_Pos                   0U
// Needed before the channel registers or CSELR are written. Without the clock such writes are lost
// and the channel later appears never to have been set up.
#define RCC_AHB1ENR_DMA1EN_Msk                   (0x1U << RCC_AHB1ENR_DMA1EN_Pos)
#define RCC_AHB1ENR_DMA1EN                       RCC_AHB1ENR_DMA1EN_Msk
#define RCC_AHB1ENR_DMA2EN_Pos                   1U
#define RCC_AHB1ENR_DMA2EN_Msk                   (0x1U << RCC_AHB1ENR_DMA2EN_Pos)
#define RCC_AHB1ENR_DMA2EN                       RCC_AHB1ENR_DMA2EN_Msk
// On after reset, because the processor fetches its instructions through this interface. It must
// stay set while the program runs from flash.
#define RCC_AHB1ENR_FLASHEN_Pos                  8U
#define RCC_AHB1ENR_FLASHEN_Msk                  (0x1U << RCC_AHB1ENR_FLASHEN_Pos)
#define RCC_AHB1ENR_FLASHEN                      RCC_AHB1ENR_FLASHEN_Msk
#define RCC_AHB1ENR_CRCEN_Pos                    12U
#define RCC_AHB1ENR_CRCEN_Msk                    (0x1U << RCC_AHB1ENR_CRCEN_Pos)
#define RCC_AHB1ENR_CRCEN                        RCC_AHB1ENR_CRCEN_Msk
#define RCC_AHB1ENR_TSCEN_Pos                    16U
#define RCC_AHB1ENR_TSCEN_Msk                    (0x1U << RCC_AHB1ENR_TSCEN_Pos)
#define RCC_AHB1ENR_TSCEN                        RCC_AHB1ENR_TSCEN_Msk

// AHB2ENR
#define RCC_AHB2ENR_GPIOAEN_Pos                  0U
// Needed for the mode, alternate function and data registers of port A. A peripheral such as a
// USART that uses pins of the port needs this bit as well as its own.
#define RCC_AHB2ENR_GPIOAEN_Msk                  (0x1U << RCC_AHB2ENR_GPIOAEN_Pos)
#define RCC_AHB2ENR_GPIOAEN                      RCC_AHB2ENR_GPIOAEN_Msk
#define RCC_AHB2ENR_GPIOBEN_Pos                  1U
#define RCC_AHB2ENR_GPIOBEN_Msk                  (0x1U << RCC_AHB2ENR_GPIOBEN_Pos)
#define RCC_AHB2ENR_GPIOBEN                      RCC_AHB2ENR_GPIOBEN_Msk
#define RCC_AHB2ENR_GPIOCEN_Pos                  2U
#define RCC_AHB2ENR_GPIOCEN_Msk                  (0x1U << RCC_AHB2ENR_GPIOCEN_Pos)
#define RCC_AHB2ENR_GPIOCEN                      RCC_AHB2ENR_GPIOCEN_Msk
#define RCC_AHB2ENR_GPIODEN_Pos                  3U
#define RCC_AHB2ENR_GPIODEN_Msk                  (0x1U << RCC_AHB2ENR_GPIODEN_Pos)
#define RCC_AHB2ENR_GPIODEN                      RCC_AHB2ENR_GPIODEN_Msk
#define RCC_AHB2ENR_GPIOEEN_Pos                  4U
#define RCC_AHB2ENR_GPIOEEN_Msk                  (0x1U << RCC_AHB2ENR_GPIOEEN_Pos)
#define RCC_AHB2ENR_GPIOEEN                      RCC_AHB2ENR_GPIOEEN_Msk
// Port H carries the pins of the HSE oscillator. The clock is needed only when they are used as
// ordinary I/O.
#define RCC_AHB2ENR_GPIOHEN_Pos                  7U
#define RCC_AHB2ENR_GPIOHEN_Msk                  (0x1U << RCC_AHB2ENR_GPIOHEN_Pos)
#define RCC_AHB2ENR_GPIOHEN                      RCC_AHB2ENR_GPIOHEN_Msk
#define RCC_AHB2ENR_ADCEN_Pos                    13U
#define RCC_AHB2ENR_ADCEN_Msk                    (0x1U << RCC_AHB2ENR_ADCEN_Pos)
#define RCC_AHB2ENR_ADCEN                        RCC_AHB2ENR_ADCEN_Msk
#define RCC_AHB2ENR_AESEN_Pos                    16U
#define RCC_AHB2ENR_AESEN_Msk                    (0x1U << RCC_AHB2ENR_AESEN_Pos)
#define RCC_AHB2ENR_AESEN                        RCC_AHB2ENR_AESEN_Msk
// The generator also needs a running 48 MHz clock chosen through CLK48SEL; with this bus clock
// alone its registers can be read but no numbers appear.
#define RCC_AHB2ENR_RNGEN_Pos                    18U
#define RCC_AHB2ENR_RNGEN_Msk                    (0x1U << RCC_AHB2ENR_RNGEN_Pos)
#define RCC_AHB2ENR_RNGEN                        RCC_AHB2ENR_RNGEN_Msk

// AHB3ENR
#define RCC_AHB3ENR_QSPIEN_Pos                   8U
#define RCC_AHB3ENR_QSPIEN_Msk                   (0x1U << RCC_AHB3ENR_QSPIEN_Pos)
#define RCC_AHB3ENR_QSPIEN                       RCC_AHB3ENR_QSPIEN_Msk

// APB1ENR1
#define RCC_APB1ENR1_TIM2EN_Pos                  0U
// Clocks the registers and the counter of TIM2. Clearing it freezes the counter at its value and
// makes the registers unreachable, so it is not a substitute for clearing CEN.
#define RCC_APB1ENR1_TIM2EN_Msk                  (0x1U << RCC_APB1ENR1_TIM2EN_Pos)
#define RCC_APB1ENR1_TIM2EN                      RCC_APB1ENR1_TIM2EN_Msk
#define RCC_APB1ENR1_TIM3EN_Pos                  1U
#define RCC_APB1ENR1_TIM3EN_Msk                  (0x1U << RCC_APB1ENR1_TIM3EN_Pos)
#define RCC_APB1ENR1_TIM3EN                      RCC_APB1ENR1_TIM3EN_Msk
#define RCC_APB1ENR1_TIM6EN_Pos                  4U
#define RCC_APB1ENR1_TIM6EN_Msk                  (0x1U << RCC_APB1ENR1_TIM6EN_Pos)
#define RCC_APB1ENR1_TIM6EN                      RCC_APB1ENR1_TIM6EN_Msk
#define RCC_APB1ENR1_TIM7EN_Pos                  5U
#define RCC_APB1ENR1_TIM7EN_Msk                  (0x1U << RCC_APB1ENR1_TIM7EN_Pos)
#define RCC_APB1ENR1_TIM7EN                      RCC_APB1ENR1_TIM7EN_Msk
#define RCC_APB1ENR1_LCDEN_Pos                   9U
#define RCC_APB1ENR1_LCDEN_Msk                   (0x1U << RCC_APB1ENR1_LCDEN_Pos)
#define RCC_APB1ENR1_LCDEN                       RCC_APB1ENR1_LCDEN_Msk
// Gives access to the RTC registers over the bus. The RTC itself runs from the clock chosen in
// BDCR whether or not this bit is set.
#define RCC_APB1ENR1_RTCAPBEN_Pos                10U
#define RCC_APB1ENR1_RTCAPBEN_Msk                (0x1U << RCC_APB1ENR1_RTCAPBEN_Pos)
#define RCC_APB1ENR1_RTCAPBEN                    RCC_APB1ENR1_RTCAPBEN_Msk
// Can be set by software and is cleared by a reset only, so that a runaway program cannot silence
// the window watchdog through its clock.
#define RCC_APB1ENR1_WWDGEN_Pos                  11U
#define RCC_APB1ENR1_WWDGEN_Msk                  (0x1U << RCC_APB1ENR1_WWDGEN_Pos)
#define RCC_APB1ENR1_WWDGEN                      RCC_APB1ENR1_WWDGEN_Msk
// The SVD names bits 14, 18 and 26 of APB1ENR1 after the clocks of other parts of
// the family (SPI1EN, USART1EN, USBF): they gate SPI2, USART3 and USB FS.
// SPI1 and USART1 are on APB2 (RCC_APB2ENR). Bit 17 is USART2EN, as the SVD has it.
#define RCC_APB1ENR1_SPI2EN_Pos                  14U
#define RCC_APB1ENR1_SPI2EN_Msk                  (0x1U << RCC_APB1ENR1_SPI2EN_Pos)
#define RCC_APB1ENR1_SPI2EN                      RCC_APB1ENR1_SPI2EN_Msk
#define RCC_APB1ENR1_SPI3EN_Pos                  15U
#define RCC_APB1ENR1_SPI3EN_Msk                  (0x1U << RCC_APB1ENR1_SPI3EN_Pos)
#define RCC_APB1ENR1_SPI3EN                      RCC_APB1ENR1_SPI3EN_Msk
// Clock of the USART2 registers, and by default also its baud clock. The selection in CCIPR can
// move the baud clock elsewhere, but this bit is needed in either case.
#define RCC_APB1ENR1_USART2EN_Pos                17U
#define RCC_APB1ENR1_USART2EN_Msk                (0x1U << RCC_APB1ENR1_USART2EN_Pos)
#define RCC_APB1ENR1_USART2EN                    RCC_APB1ENR1_USART2EN_Msk
#define RCC_APB1ENR1_USART3EN_Pos                18U
#define RCC_APB1ENR1_USART3EN_Msk                (0x1U << RCC_APB1ENR1_USART3EN_Pos)
#define RCC_APB1ENR1_USART3EN                    RCC_APB1ENR1_USART3EN_Msk
#define RCC_APB1ENR1_UART4EN_Pos                 19U
#define RCC_APB1ENR1_UART4EN_Msk                 (0x1U << RCC_APB1ENR1_UART4EN_Pos)
#define RCC_APB1ENR1_UART4EN                     RCC_APB1ENR1_UART4EN_Msk
#define RCC_APB1ENR1_I2C1EN_Pos                  21U
#define RCC_APB1ENR1_I2C1EN_Msk                  (0x1U << RCC_APB1ENR1_I2C1EN_Pos)
#define RCC_APB1ENR1_I2C1EN                      RCC_APB1ENR1_I2C1EN_Msk
#define RCC_APB1ENR1_I2C2EN_Pos                  22U
#define RCC_APB1ENR1_I2C2EN_Msk                  (0x1U << RCC_APB1ENR1_I2C2EN_Pos)
#define RCC_APB1ENR1_I2C2EN                      RCC_APB1ENR1_I2C2EN_Msk
#define RCC_APB1ENR1_I2C3EN_Pos                  23U
#define RCC_APB1ENR1_I2C3EN_Msk                  (0x1U << RCC_APB1ENR1_I2C3EN_Pos)
#define RCC_APB1ENR1_I2C3EN                      RCC_APB1ENR1_I2C3EN_Msk
#define RCC_APB1ENR1_CRSEN_Pos                   24U
#define RCC_APB1ENR1_CRSEN_Msk                   (0x1U << RCC_APB1ENR1_CRSEN_Pos)
#define RCC_APB1ENR1_CRSEN                       RCC_APB1ENR1_CRSEN_Msk
#define RCC_APB1ENR1_CAN1EN_Pos                  25U
#define RCC_APB1ENR1_CAN1EN_Msk                  (0x1U << RCC_APB1ENR1_CAN1EN_Pos)
#define RCC_APB1ENR1_CAN1EN                      RCC_APB1ENR1_CAN1EN_Msk
#define RCC_APB1ENR1_USBFSEN_Pos                 26U
#define RCC_APB1ENR1_USBFSEN_Msk                 (0x1U << RCC_APB1ENR1_USBFSEN_Pos)
#define RCC_APB1ENR1_USBFSEN                     RCC_APB1ENR1_USBFSEN_Msk
// Condition for reaching the PWR registers. Changing the voltage range and opening the backup
// domain both begin with this bit.
#define RCC_APB1ENR1_PWREN_Pos                   28U
#define RCC_APB1ENR1_PWREN_Msk                   (0x1U << RCC_APB1ENR1_PWREN_Pos)
#define RCC_APB1ENR1_PWREN                       RCC_APB1ENR1_PWREN_Msk
#define RCC_APB1ENR1_DAC1EN_Pos                  29U
#define RCC_APB1ENR1_DAC1EN_Msk                  (0x1U << RCC_APB1ENR1_DAC1EN_Pos)
#define RCC_APB1ENR1_DAC1EN                      RCC_APB1ENR1_DAC1EN_Msk
#define RCC_APB1ENR1_OPAMPEN_Pos                 30U
#define RCC_APB1ENR1_OPAMPEN_Msk                 (0x1U << RCC_APB1ENR1_OPAMPEN_Pos)
#define RCC_APB1ENR1_OPAMPEN                     RCC_APB1ENR1_OPAMPEN_Msk
#define RCC_APB1ENR1_LPTIM1EN_Pos                31U
#define RCC_APB1ENR1_LPTIM1EN_Msk                (0x1U << RCC_APB1ENR1_LPTIM1EN_Pos)
#define RCC_APB1ENR1_LPTIM1EN                    RCC_APB1ENR1_LPTIM1EN_Msk

// APB1ENR2
#define RCC_APB1ENR2_LPUART1EN_Pos               0U
// Bits of the second APB1 enable register. The prefix of the mask names the register it belongs
// to, and the compiler does not check that they match.
#define RCC_APB1ENR2_LPUART1EN_Msk               (0x1U << RCC_APB1ENR2_LPUART1EN_Pos)
#define RCC_APB1ENR2_LPUART1EN                   RCC_APB1ENR2_LPUART1EN_Msk
#define RCC_APB1ENR2_I2C4EN_Pos                  1U
#define RCC_APB1ENR2_I2C4EN_Msk                  (0x1U << RCC_APB1ENR2_I2C4EN_Pos)
#define RCC_APB1ENR2_I2C4EN                      RCC_APB1ENR2_I2C4EN_Msk
#define RCC_APB1ENR2_SWPMI1EN_Pos                2U
#define RCC_APB1ENR2_SWPMI1EN_Msk                (0x1U << RCC_APB1ENR2_SWPMI1EN_Pos)
#define RCC_APB1ENR2_SWPMI1EN                    RCC_APB1ENR2_SWPMI1EN_Msk
#define RCC_APB1ENR2_LPTIM2EN_Pos                5U
#define RCC_APB1ENR2_LPTIM2EN_Msk                (0x1U << RCC_APB1ENR2_LPTIM2EN_Pos)
#define RCC_APB1ENR2_LPTIM2EN                    RCC_APB1ENR2_LPTIM2EN_Msk
#define RCC_APB1ENR2_DFSDMEN_Pos                 24U
#define RCC_APB1ENR2_DFSDMEN_Msk                 (0x1U << RCC_APB1ENR2_DFSDMEN_Pos)
#define RCC_APB1ENR2_DFSDMEN                     RCC_APB1ENR2_DFSDMEN_Msk

// APB2ENR
#define RCC_APB2ENR_SYSCFGEN_Pos                 0U
// Needed to route external interrupts through EXTICR. Once the routing is written the clock may be
// turned off again, since the setting is kept.
#define RCC_APB2ENR_SYSCFGEN_Msk                 (0x1U << RCC_APB2ENR_SYSCFGEN_Pos)
#define RCC_APB2ENR_SYSCFGEN                     RCC_APB2ENR_SYSCFGEN_Msk
// Set-only: after it is written, just a reset turns it off again. It clocks the firewall registers
// that guard a region of code and data.
#define RCC_APB2ENR_FIREWALLEN_Pos               7U
#define RCC_APB2ENR_FIREWALLEN_Msk               (0x1U << RCC_APB2ENR_FIREWALLEN_Pos)
#define RCC_APB2ENR_FIREWALLEN                   RCC_APB2ENR_FIREWALLEN_Msk
#define RCC_APB2ENR_SDMMCEN_Pos                  10U
#define RCC_APB2ENR_SDMMCEN_Msk                  (0x1U << RCC_APB2ENR_SDMMCEN_Pos)
#define RCC_APB2ENR_SDMMCEN                      RCC_APB2ENR_SDMMCEN_Msk
// TIM1 is on APB2 and TIM2 on APB1. To start the two together, enable both clocks first, then let
// one timer trigger the other; two separate writes to CEN are some cycles apart.
#define RCC_APB2ENR_TIM1EN_Pos                   11U
#define RCC_APB2ENR_TIM1EN_Msk                   (0x1U << RCC_APB2ENR_TIM1EN_Pos)
#define RCC_APB2ENR_TIM1EN                       RCC_APB2ENR_TIM1EN_Msk
// Clock for SPI1. The data rate is PCLK2 divided by the BR field in SPI CR1, so the APB2 prescaler
// affects the SPI speed.
#define RCC_APB2ENR_SPI1EN_Pos                   12U
#define RCC_APB2ENR_SPI1EN_Msk                   (0x1U << RCC_APB2ENR_SPI1EN_Pos)
#define RCC_APB2ENR_SPI1EN                       RCC_APB2ENR_SPI1EN_Msk
#define RCC_APB2ENR_USART1EN_Pos                 14U
#define RCC_APB2ENR_USART1EN_Msk                 (0x1U << RCC_APB2ENR_USART1EN_Pos)
#define RCC_APB2ENR_USART1EN                     RCC_APB2ENR_USART1EN_Msk
#define RCC_APB2ENR_TIM15EN_Pos                  16U
#define RCC_APB2ENR_TIM15EN_Msk                  (0x1U << RCC_APB2ENR_TIM15EN_Pos)
#define RCC_APB2ENR_TIM15EN                      RCC_APB2ENR_TIM15EN_Msk
#define RCC_APB2ENR_TIM16EN_Pos                  17U
#define RCC_APB2ENR_TIM16EN_Msk                  (0x1U << RCC_APB2ENR_TIM16EN_Pos)
#define RCC_APB2ENR_TIM16EN                      RCC_APB2ENR_TIM16EN_Msk
#define RCC_APB2ENR_SAI1EN_Pos                   21U
#define RCC_APB2ENR_SAI1EN_Msk                   (0x1U << RCC_APB2ENR_SAI1EN_Pos)
#define RCC_APB2ENR_SAI1EN                       RCC_APB2ENR_SAI1EN_Msk

// CCIPR
#define RCC_CCIPR_USART1SEL_Pos                  0U
// Most fields here have two bits and default to 00, the APB clock. Change one while the peripheral
// is disabled, since the clock can glitch during the switch.
#define RCC_CCIPR_USART1SEL_Msk                  (0x3U << RCC_CCIPR_USART1SEL_Pos)
#define RCC_CCIPR_USART1SEL                      RCC_CCIPR_USART1SEL_Msk
#define RCC_CCIPR_USART1SEL_0                    (0x1U << RCC_CCIPR_USART1SEL_Pos)
#define RCC_CCIPR_USART1SEL_1                    (0x1U << (RCC_CCIPR_USART1SEL_Pos + 1))
// The choice decides which frequency goes into BRR. HSI (10) keeps the baud rate steady when the
// system clock changes, and together with LSE (11) it allows reception in Stop mode.
#define RCC_CCIPR_USART2SEL_Pos                  2U
#define RCC_CCIPR_USART2SEL_Msk                  (0x3U << RCC_CCIPR_USART2SEL_Pos)
#define RCC_CCIPR_USART2SEL                      RCC_CCIPR_USART2SEL_Msk
#define RCC_CCIPR_USART2SEL_0                    (0x1U << RCC_CCIPR_USART2SEL_Pos)
#define RCC_CCIPR_USART2SEL_1                    (0x1U << (RCC_CCIPR_USART2SEL_Pos + 1))
#define RCC_CCIPR_USART3SEL_Pos                  4U
#define RCC_CCIPR_USART3SEL_Msk                  (0x3U << RCC_CCIPR_USART3SEL_Pos)
#define RCC_CCIPR_USART3SEL                      RCC_CCIPR_USART3SEL_Msk
#define RCC_CCIPR_USART3SEL_0                    (0x1U << RCC_CCIPR_USART3SEL_Pos)
#define RCC_CCIPR_USART3SEL_1                    (0x1U << (RCC_CCIPR_USART3SEL_Pos + 1))
#define RCC_CCIPR_UART4SEL_Pos                   6U
#define RCC_CCIPR_UART4SEL_Msk                   (0x3U << RCC_CCIPR_UART4SEL_Pos)
#define RCC_CCIPR_UART4SEL                       RCC_CCIPR_UART4SEL_Msk
#define RCC_CCIPR_UART4SEL_0                     (0x1U << RCC_CCIPR_UART4SEL_Pos)
#define RCC_CCIPR_UART4SEL_1                     (0x1U << (RCC_CCIPR_UART4SEL_Pos + 1))
// Bits 8 and 9 are unused, so the step of two bits per UART breaks between UART4 at 6 and this
// field at 10. Positions should come from the macros and not from arithmetic.
#define RCC_CCIPR_LPUART1SEL_Pos                 10U
#define RCC_CCIPR_LPUART1SEL_Msk                 (0x3U << RCC_CCIPR_LPUART1SEL_Pos)
#define RCC_CCIPR_LPUART1SEL                     RCC_CCIPR_LPUART1SEL_Msk
#define RCC_CCIPR_LPUART1SEL_0                   (0x1U << RCC_CCIPR_LPUART1SEL_Pos)
#define RCC_CCIPR_LPUART1SEL_1                   (0x1U << (RCC_CCIPR_LPUART1SEL_Pos + 1))
#define RCC_CCIPR_I2C1SEL_Pos                    12U
#define RCC_CCIPR_I2C1SEL_Msk                    (0x3U << RCC_CCIPR_I2C1SEL_Pos)
#define RCC_CCIPR_I2C1SEL                        RCC_CCIPR_I2C1SEL_Msk
#define RCC_CCIPR_I2C1SEL_0                      (0x1U << RCC_CCIPR_I2C1SEL_Pos)
#define RCC_CCIPR_I2C1SEL_1                      (0x1U << (RCC_CCIPR_I2C1SEL_Pos + 1))
#define RCC_CCIPR_I2C2SEL_Pos                    14U
#define RCC_CCIPR_I2C2SEL_Msk                    (0x3U << RCC_CCIPR_I2C2SEL_Pos)
#define RCC_CCIPR_I2C2SEL                        RCC_CCIPR_I2C2SEL_Msk
#define RCC_CCIPR_I2C2SEL_0                      (0x1U << RCC_CCIPR_I2C2SEL_Pos)
#define RCC_CCIPR_I2C2SEL_1                      (0x1U << (RCC_CCIPR_I2C2SEL_Pos + 1))
#define RCC_CCIPR_I2C3SEL_Pos                    16U
#define RCC_CCIPR_I2C3SEL_Msk                    (0x3U << RCC_CCIPR_I2C3SEL_Pos)
#define RCC_CCIPR_I2C3SEL                        RCC_CCIPR_I2C3SEL_Msk
#define RCC_CCIPR_I2C3SEL_0                      (0x1U << RCC_CCIPR_I2C3SEL_Pos)
#define RCC_CCIPR_I2C3SEL_1                      (0x1U << (RCC_CCIPR_I2C3SEL_Pos + 1))
#define RCC_CCIPR_LPTIM1SEL_Pos                  18U
#define RCC_CCIPR_LPTIM1SEL_Msk                  (0x3U << RCC_CCIPR_LPTIM1SEL_Pos)
#define RCC_CCIPR_LPTIM1SEL                      RCC_CCIPR_LPTIM1SEL_Msk
#define RCC_CCIPR_LPTIM1SEL_0                    (0x1U << RCC_CCIPR_LPTIM1SEL_Pos)
#define RCC_CCIPR_LPTIM1SEL_1                    (0x1U << (RCC_CCIPR_LPTIM1SEL_Pos + 1))
#define RCC_CCIPR_LPTIM2SEL_Pos                  20U
#define RCC_CCIPR_LPTIM2SEL_Msk                  (0x3U << RCC_CCIPR_LPTIM2SEL_Pos)
#define RCC_CCIPR_LPTIM2SEL                      RCC_CCIPR_LPTIM2SEL_Msk
#define RCC_CCIPR_LPTIM2SEL_0                    (0x1U << RCC_CCIPR_LPTIM2SEL_Pos)
#define RCC_CCIPR_LPTIM2SEL_1                    (0x1U << (RCC_CCIPR_LPTIM2SEL_Pos + 1))
#define RCC_CCIPR_SAI1SEL_Pos                    22U
#define RCC_CCIPR_SAI1SEL_Msk                    (0x3U << RCC_CCIPR_SAI1SEL_Pos)
#define RCC_CCIPR_SAI1SEL                        RCC_CCIPR_SAI1SEL_Msk
#define RCC_CCIPR_SAI1SEL_0                      (0x1U << RCC_CCIPR_SAI1SEL_Pos)
#define RCC_CCIPR_SAI1SEL_1                      (0x1U << (RCC_CCIPR_SAI1SEL_Pos + 1))
// One 48 MHz clock for USB, random number generator and SD card: 00 HSI48, 01 the Q output of
// PLLSAI1, 10 the Q output of the main PLL, 11 MSI. Whoever changes it affects the other users
// too.
#define RCC_CCIPR_CLK48SEL_Pos                   26U
#define RCC_CCIPR_CLK48SEL_Msk                   (0x3U << RCC_CCIPR_CLK48SEL_Pos)
#define RCC_CCIPR_CLK48SEL                       RCC_CCIPR_CLK48SEL_Msk
#define RCC_CCIPR_CLK48SEL_0                     (0x1U << RCC_CCIPR_CLK48SEL_Pos)
#define RCC_CCIPR_CLK48SEL_1                     (0x1U << (RCC_CCIPR_CLK48SEL_Pos + 1))
// With 00 the ADC has no asynchronous clock and can convert only with the clock derived from the
// bus in its own registers.
#define RCC_CCIPR_ADCSEL_Pos                     28U
#define RCC_CCIPR_ADCSEL_Msk                     (0x3U << RCC_CCIPR_ADCSEL_Pos)
#define RCC_CCIPR_ADCSEL                         RCC_CCIPR_ADCSEL_Msk
#define RCC_CCIPR_ADCSEL_0                       (0x1U << RCC_CCIPR_ADCSEL_Pos)
#define RCC_CCIPR_ADCSEL_1                       (0x1U << (RCC_CCIPR_ADCSEL_Pos + 1))
// The one field in this register with a single bit, hence the mask 0x1 and no _0 and _1 forms.
#define RCC_CCIPR_SWPMI1SEL_Pos                  30U
#define RCC_CCIPR_SWPMI1SEL_Msk                  (0x1U << RCC_CCIPR_SWPMI1SEL_Pos)
#define RCC_CCIPR_SWPMI1SEL                      RCC_CCIPR_SWPMI1SEL_Msk

// BDCR
#define RCC_BDCR_LSEON_Pos                       0U
// Starts the 32 kHz crystal. The write is ignored until DBP is set in PWR CR1. The crystal can
// take a second or more to start, so a wait for LSERDY needs a generous limit.
#define RCC_BDCR_LSEON_Msk                       (0x1U << RCC_BDCR_LSEON_Pos)
#define RCC_BDCR_LSEON                           RCC_BDCR_LSEON_Msk
#define RCC_BDCR_LSERDY_Pos                      1U
#define RCC_BDCR_LSERDY_Msk                      (0x1U << RCC_BDCR_LSERDY_Pos)
#define RCC_BDCR_LSERDY                          RCC_BDCR_LSERDY_Msk
#define RCC_BDCR_LSEBYP_Pos                      2U
#define RCC_BDCR_LSEBYP_Msk                      (0x1U << RCC_BDCR_LSEBYP_Pos)
#define RCC_BDCR_LSEBYP                          RCC_BDCR_LSEBYP_Msk
// Drive strength of the crystal oscillator, from low (00) to high (11). It has to be chosen before
// LSEON is set; too little drive may keep the crystal from starting, too much only costs current.
#define RCC_BDCR_LSEDRV_Pos                      3U
#define RCC_BDCR_LSEDRV_Msk                      (0x3U << RCC_BDCR_LSEDRV_Pos)
#define RCC_BDCR_LSEDRV                          RCC_BDCR_LSEDRV_Msk
#define RCC_BDCR_LSEDRV_0                        (0x1U << RCC_BDCR_LSEDRV_Pos)
#define RCC_BDCR_LSEDRV_1                        (0x1U << (RCC_BDCR_LSEDRV_Pos + 1))
// Monitors the LSE. It may be set once the crystal is running and the RTC clock has been chosen,
// and it stays on until a failure is reported or the backup domain is reset.
#define RCC_BDCR_LSECSSON_Pos                    5U
#define RCC_BDCR_LSECSSON_Msk                    (0x1U << RCC_BDCR_LSECSSON_Pos)
#define RCC_BDCR_LSECSSON                        RCC_BDCR_LSECSSON_Msk
#define RCC_BDCR_LSECSSD_Pos                     6U
#define RCC_BDCR_LSECSSD_Msk                     (0x1U << RCC_BDCR_LSECSSD_Pos)
#define RCC_BDCR_LSECSSD                         RCC_BDCR_LSECSSD_Msk
// Clock of the RTC: 00 none, 01 LSE, 10 LSI, 11 HSE divided by 32. Once written, the choice is
// final until the backup domain is reset, so a program that finds the wrong source has to go
// through BDRST and loses the time.
#define RCC_BDCR_RTCSEL_Pos                      8U
#define RCC_BDCR_RTCSEL_Msk                      (0x3U << RCC_BDCR_RTCSEL_Pos)
#define RCC_BDCR_RTCSEL                          RCC_BDCR_RTCSEL_Msk
#define RCC_BDCR_RTCSEL_0                        (0x1U << RCC_BDCR_RTCSEL_Pos)
#define RCC_BDCR_RTCSEL_1                        (0x1U << (RCC_BDCR_RTCSEL_Pos + 1))
// Switches the RTC on. As part of the backup domain the bit survives a system reset, and finding
// it set at start-up means that the clock may still be running.
#define RCC_BDCR_RTCEN_Pos                       15U
#define RCC_BDCR_RTCEN_Msk                       (0x1U << RCC_BDCR_RTCEN_Pos)
#define RCC_BDCR_RTCEN                           RCC_BDCR_RTCEN_Msk
// Resets the RTC and this register. It has to be set and then cleared by software; left at 1 it
// keeps the domain in reset and later settings do not stick.
#define RCC_BDCR_BDRST_Pos                       16U
#define RCC_BDCR_BDRST_Msk                       (0x1U << RCC_BDCR_BDRST_Pos)
#define RCC_BDCR_BDRST                           RCC_BDCR_BDRST_Msk
// Outputs the LSI or LSE on a pin, even in Standby. The next bit chooses which of the two.
#define RCC_BDCR_LSCOEN_Pos                      24U
#define RCC_BDCR_LSCOEN_Msk                      (0x1U << RCC_BDCR_LSCOEN_Pos)
#define RCC_BDCR_LSCOEN                          RCC_BDCR_LSCOEN_Msk
#define RCC_BDCR_LSCOSEL_Pos                     25U
#define RCC_BDCR_LSCOSEL_Msk                     (0x1U << RCC_BDCR_LSCOSEL_Pos)
#define RCC_BDCR_LSCOSEL                         RCC_BDCR_LSCOSEL_Msk

// CSR
#define RCC_CSR_LSION_Pos                        0U
// Switches on the internal low-speed oscillator. Starting the independent watchdog forces the LSI
// on regardless of this bit, and it then cannot be switched off.
#define RCC_CSR_LSION_Msk                        (0x1U << RCC_CSR_LSION_Pos)
#define RCC_CSR_LSION                            RCC_CSR_LSION_Msk
#define RCC_CSR_LSIRDY_Pos                       1U
#define RCC_CSR_LSIRDY_Msk                       (0x1U << RCC_CSR_LSIRDY_Pos)
#define RCC_CSR_LSIRDY                           RCC_CSR_LSIRDY_Msk
// MSI frequency after Standby and after reset, used by msiHz while MSIRGSEL is clear. The valid
// values are 4 to 7, which are 1, 2, 4 and 8 MHz in the same table as MSIRANGE. A new value takes
// effect after the next Standby and not at once.
#define RCC_CSR_MSISRANGE_Pos                    8U
#define RCC_CSR_MSISRANGE_Msk                    (0xFU << RCC_CSR_MSISRANGE_Pos)
#define RCC_CSR_MSISRANGE                        RCC_CSR_MSISRANGE_Msk
// Reset flags add up over several resets until this bit is written. A program that wants the cause
// of the latest reset reads the flags early, stores them and then sets this bit.
#define RCC_CSR_RMVF_Pos                         23U
#define RCC_CSR_RMVF_Msk                         (0x1U << RCC_CSR_RMVF_Pos)
#define RCC_CSR_RMVF                             RCC_CSR_RMVF_Msk
#define RCC_CSR_FIREWALLRSTF_Pos                 24U
#define RCC_CSR_FIREWALLRSTF_Msk                 (0x1U << RCC_CSR_FIREWALLRSTF_Pos)
#define RCC_CSR_FIREWALLRSTF                     RCC_CSR_FIREWALLRSTF_Msk
#define RCC_CSR_OBLRSTF_Pos                      25U
#define RCC_CSR_OBLRSTF_Msk                      (0x1U << RCC_CSR_OBLRSTF_Pos)
#define RCC_CSR_OBLRSTF                          RCC_CSR_OBLRSTF_Msk
// Internal resets also pull the reset pin low, so this flag is set along with the more specific
// ones. Test it last: alone it means the pin, together with IWDGRSTF it means the watchdog.
#define RCC_CSR_PINRSTF_Pos                      26U
#define RCC_CSR_PINRSTF_Msk                      (0x1U << RCC_CSR_PINRSTF_Pos)
#define RCC_CSR_PINRSTF                          RCC_CSR_PINRSTF_Msk
#define RCC_CSR_BORRSTF_Pos                      27U
#define RCC_CSR_BORRSTF_Msk                      (0x1U << RCC_CSR_BORRSTF_Pos)
#define RCC_CSR_BORRSTF                          RCC_CSR_BORRSTF_Msk
// Set after NVIC_SystemReset, which requests the reset through SYSRESETREQ in SCB AIRCR.
#define RCC_CSR_SFTRSTF_Pos                      28U
#define RCC_CSR_SFTRSTF_Msk                      (0x1U << RCC_CSR_SFTRSTF_Pos)
#define RCC_CSR_SFTRSTF                          RCC_CSR_SFTRSTF_Msk
// The independent watchdog ran out, or was refreshed while its counter was still above the window.
// The flag does not tell which of the two happened.
#define RCC_CSR_IWDGRSTF_Pos                     29U
#define RCC_CSR_IWDGRSTF_Msk                     (0x1U << RCC_CSR_IWDGRSTF_Pos)
#define RCC_CSR_IWDGRSTF                         RCC_CSR_IWDGRSTF_Msk
#define RCC_CSR_WWDGRSTF_Pos                     30U
#define RCC_CSR_WWDGRSTF_Msk                     (0x1U << RCC_CSR_WWDGRSTF_Pos)
#define RCC_CSR_WWDGRSTF                         RCC_CSR_WWDGRSTF_Msk
// Reset caused by entering a low-power mode that the option bytes forbid. It points to a
// configuration conflict rather than to a program crash.
#define RCC_CSR_LPWRSTF_Pos                      31U
#define RCC_CSR_LPWRSTF_Msk                      (0x1U << RCC_CSR_LPWRSTF_Pos)
#define RCC_CSR_LPWRSTF                          RCC_CSR_LPWRSTF_Msk

// CRRCR
#define RCC_CRRCR_HSI48ON_Pos                    0U
// The 48 MHz oscillator is controlled here and not in CR. Its accuracy is enough for USB when the
// clock recovery system trims it.
#define RCC_CRRCR_HSI48ON_Msk                    (0x1U << RCC_CRRCR_HSI48ON_Pos)
#define RCC_CRRCR_HSI48ON                        RCC_CRRCR_HSI48ON_Msk
#define RCC_CRRCR_HSI48RDY_Pos                   1U
#define RCC_CRRCR_HSI48RDY_Msk                   (0x1U << RCC_CRRCR_HSI48RDY_Pos)
#define RCC_CRRCR_HSI48RDY                       RCC_CRRCR_HSI48RDY_Msk
// Factory calibration, nine bits from bit 7 to bit 15. It is read-only.
#define RCC_CRRCR_HSI48CAL_Pos                   7U
#define RCC_CRRCR_HSI48CAL_Msk                   (0x1FFU << RCC_CRRCR_HSI48CAL_Pos)
#define RCC_CRRCR_HSI48CAL                       RCC_CRRCR_HSI48CAL_Msk

// Values of the multi-bit clock fields
#define RCC_CR_MSIRANGE_0                        (0x0U << RCC_CR_MSIRANGE_Pos)  // 100 kHz
// Here the suffix is the value of the field, unlike the _0 and _1 names elsewhere in this table
// that stand for single bits. RCC_CR_MSIRANGE_3 is the value 3, 800 kHz, and must not be OR-ed
// with another range: 2 | 4 would be 6, which is 4 MHz.
#define RCC_CR_MSIRANGE_1                        (0x1U << RCC_CR_MSIRANGE_Pos)  // 200 kHz
#define RCC_CR_MSIRANGE_2                        (0x2U << RCC_CR_MSIRANGE_Pos)  // 400 kHz
#define RCC_CR_MSIRANGE_3                        (0x3U << RCC_CR_MSIRANGE_Pos)  // 800 kHz
#define RCC_CR_MSIRANGE_4                        (0x4U << RCC_CR_MSIRANGE_Pos)  // 1 MHz
#define RCC_CR_MSIRANGE_5                        (0x5U << RCC_CR_MSIRANGE_Pos)  // 2 MHz
// 6 << 4 = 0x60. It agrees with kMsiRangeHz[6] = 4000000 and with the initial value of
// SystemCoreClock.
#define RCC_CR_MSIRANGE_6                        (0x6U << RCC_CR_MSIRANGE_Pos)  // 4 MHz, the reset range
#define RCC_CR_MSIRANGE_7                        (0x7U << RCC_CR_MSIRANGE_Pos)  // 8 MHz
#define RCC_CR_MSIRANGE_8                        (0x8U << RCC_CR_MSIRANGE_Pos)  // 16 MHz
#define RCC_CR_MSIRANGE_9                        (0x9U << RCC_CR_MSIRANGE_Pos)  // 24 MHz
#define RCC_CR_MSIRANGE_10                       (0xAU << RCC_CR_MSIRANGE_Pos)  // 32 MHz
// Largest valid range, index 11 of the table in the start-up code. At 48 MHz the flash needs two
// wait states in voltage range 1, to be set before the switch.
#define RCC_CR_MSIRANGE_11                       (0xBU << RCC_CR_MSIRANGE_Pos)  // 48 MHz

// These names count in MHz, not in field values: MSISRANGE_1 is the value 4 and means 1 MHz, and
// MSISRANGE_8 is the value 7. The corresponding MSIRANGE names for 1 and 8 MHz end in 4 and 7.
#define RCC_CSR_MSISRANGE_1                      (0x4U << RCC_CSR_MSISRANGE_Pos)  // 1 MHz
#define RCC_CSR_MSISRANGE_2                      (0x5U << RCC_CSR_MSISRANGE_Pos)  // 2 MHz
#define RCC_CSR_MSISRANGE_4                      (0x6U << RCC_CSR_MSISRANGE_Pos)  // 4 MHz, the reset range
#define RCC_CSR_MSISRANGE_8                      (0x7U << RCC_CSR_MSISRANGE_Pos)  // 8 MHz

// Values for the request field at bit 0. To wait for the switch, compare SWS with the SWS macro of
// the same source and not with this one.
#define RCC_CFGR_SW_MSI                          (0x0U << RCC_CFGR_SW_Pos)
#define RCC_CFGR_SW_HSI                          (0x1U << RCC_CFGR_SW_Pos)
#define RCC_CFGR_SW_HSE                          (0x2U << RCC_CFGR_SW_Pos)
#define RCC_CFGR_SW_PLL                          (0x3U << RCC_CFGR_SW_Pos)
// Same source numbers as above, two bits higher: the PLL is 3 as a request and 0xC as a status.
#define RCC_CFGR_SWS_MSI                         (0x0U << RCC_CFGR_SWS_Pos)
#define RCC_CFGR_SWS_HSI                         (0x1U << RCC_CFGR_SWS_Pos)
#define RCC_CFGR_SWS_HSE                         (0x2U << RCC_CFGR_SWS_Pos)
#define RCC_CFGR_SWS_PLL                         (0x3U << RCC_CFGR_SWS_Pos)

// The divider codes start at 8, since the values 0 to 7 do not divide. The zero in this macro
// clears nothing when OR-ed in; the old field has to be masked out first, as MODIFY_REG does.
#define RCC_CFGR_HPRE_DIV1                       (0x0U << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV2                       (0x8U << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV4                       (0x9U << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV8                       (0xAU << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV16                      (0xBU << RCC_CFGR_HPRE_Pos)
// There is no division by 32: the code after 16 is 64. That is why kAhbShift goes from 4 straight
// to 6, and why the shift cannot be computed from the code by a subtraction.
#define RCC_CFGR_HPRE_DIV64                      (0xCU << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV128                     (0xDU << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV256                     (0xEU << RCC_CFGR_HPRE_Pos)
#define RCC_CFGR_HPRE_DIV512                     (0xFU << RCC_CFGR_HPRE_Pos)

// Three-bit codes with the top bit as the on switch, so DIV2 is 4 and DIV16 is 7. The divider is 2
// to the power of code - 3 for the codes 4 to 7; code 6 gives 8.
#define RCC_CFGR_PPRE1_DIV1                      (0x0U << RCC_CFGR_PPRE1_Pos)
#define RCC_CFGR_PPRE1_DIV2                      (0x4U << RCC_CFGR_PPRE1_Pos)
#define RCC_CFGR_PPRE1_DIV4                      (0x5U << RCC_CFGR_PPRE1_Pos)
#define RCC_CFGR_PPRE1_DIV8                      (0x6U << RCC_CFGR_PPRE1_Pos)
#define RCC_CFGR_PPRE1_DIV16                     (0x7U << RCC_CFGR_PPRE1_Pos)
// The codes are those of PPRE1, three bits higher: PPRE1_DIV2 is 0x400 and PPRE2_DIV2 is 0x2000.
// Swapping the two changes the clock of the wrong bus without a warning.
#define RCC_CFGR_PPRE2_DIV1                      (0x0U << RCC_CFGR_PPRE2_Pos)
#define RCC_CFGR_PPRE2_DIV2                      (0x4U << RCC_CFGR_PPRE2_Pos)
#define RCC_CFGR_PPRE2_DIV4                      (0x5U << RCC_CFGR_PPRE2_Pos)
#define RCC_CFGR_PPRE2_DIV8                      (0x6U << RCC_CFGR_PPRE2_Pos)
#define RCC_CFGR_PPRE2_DIV16                     (0x7U << RCC_CFGR_PPRE2_Pos)

// Saves a little current while both PLLs are off. It must be replaced by a real source before
// PLLON is set.
#define RCC_PLLCFGR_PLLSRC_NONE                  (0x0U << RCC_PLLCFGR_PLLSRC_Pos)
#define RCC_PLLCFGR_PLLSRC_MSI                   (0x1U << RCC_PLLCFGR_PLLSRC_Pos)
#define RCC_PLLCFGR_PLLSRC_HSI                   (0x2U << RCC_PLLCFGR_PLLSRC_Pos)
#define RCC_PLLCFGR_PLLSRC_HSE                   (0x3U << RCC_PLLCFGR_PLLSRC_Pos)

// 16 << 8 = 0x1000. SystemInit writes it after PLLON has been cleared, so that later code can rely
// on M, Q and R being 0 and on the outputs being disabled.
#define RCC_PLLCFGR_RESET_VALUE                  0x00001000U  // PLLN = 16, everything else off

// Kernel clock selection of the two USARTs: 00 PCLK, 01 SYSCLK, 10 HSI16, 11 LSE
#define RCC_CCIPR_USART1SEL_PCLK2                (0x0U << RCC_CCIPR_USART1SEL_Pos)
// Zero, so OR-ing it in documents the choice without changing anything. With it BRR has to be
// computed from PCLK1, that is SystemCoreClock divided by the APB1 prescaler.
#define RCC_CCIPR_USART2SEL_PCLK1                (0x0U << RCC_CCIPR_USART2SEL_Pos)

// ---------------------------------------------------------------------------
// Flash interface: bit fields
// ---------------------------------------------------------------------------
// ACR
#define FLASH_ACR_LATENCY_Pos                    0U
// Number of wait states for a flash read. Raise it before the clock is raised and lower it after
// the clock has been lowered; in the wrong order the core reads instructions faster than the flash
// delivers them. Read the field back to be sure that the new value is in force before the clock
// changes.
#define FLASH_ACR_LATENCY_Msk                    (0x7U << FLASH_ACR_LATENCY_Pos)
#define FLASH_ACR_LATENCY                        FLASH_ACR_LATENCY_Msk
// Single bits of the field with weights 1, 2 and 4. LATENCY_1 is therefore the value 2, that is
// two wait states, whereas LATENCY_1WS further down is one wait state.
#define FLASH_ACR_LATENCY_0                      (0x1U << FLASH_ACR_LATENCY_Pos)
#define FLASH_ACR_LATENCY_1                      (0x1U << (FLASH_ACR_LATENCY_Pos + 1))
#define FLASH_ACR_LATENCY_2                      (0x1U << (FLASH_ACR_LATENCY_Pos + 2))
// Fetches the next flash line ahead of time, which helps straight-line code once there are wait
// states. With none it brings nothing.
#define FLASH_ACR_PRFTEN_Pos                     8U
#define FLASH_ACR_PRFTEN_Msk                     (0x1U << FLASH_ACR_PRFTEN_Pos)
#define FLASH_ACR_PRFTEN                         FLASH_ACR_PRFTEN_Msk
// The instruction cache hides most wait states in loops. It can be switched on at any time but
// must be off while it is being reset.
#define FLASH_ACR_ICEN_Pos                       9U
#define FLASH_ACR_ICEN_Msk                       (0x1U << FLASH_ACR_ICEN_Pos)
#define FLASH_ACR_ICEN                           FLASH_ACR_ICEN_Msk
// Caches constants read from flash. After an erase or a program operation the old contents may
// still be in the cache, so it has to be reset before the new data is read.
#define FLASH_ACR_DCEN_Pos                       10U
#define FLASH_ACR_DCEN_Msk                       (0x1U << FLASH_ACR_DCEN_Pos)
#define FLASH_ACR_DCEN                           FLASH_ACR_DCEN_Msk
// Takes effect only with ICEN clear. The order is: clear ICEN, set this bit, clear it again, set
// ICEN.
#define FLASH_ACR_ICRST_Pos                      11U
#define FLASH_ACR_ICRST_Msk                      (0x1U << FLASH_ACR_ICRST_Pos)
#define FLASH_ACR_ICRST                          FLASH_ACR_ICRST_Msk
#define FLASH_ACR_DCRST_Pos                      12U
#define FLASH_ACR_DCRST_Msk                      (0x1U << FLASH_ACR_DCRST_Pos)
#define FLASH_ACR_DCRST                          FLASH_ACR_DCRST_Msk
// Powers the flash down while the core is running, so the code doing this has to run from RAM. The
// bit is locked behind the key register PDKEYR.
#define FLASH_ACR_RUN_PD_Pos                     13U
#define FLASH_ACR_RUN_PD_Msk                     (0x1U << FLASH_ACR_RUN_PD_Pos)
#define FLASH_ACR_RUN_PD                         FLASH_ACR_RUN_PD_Msk
// Powers the flash down in Sleep. It saves current but adds the wake-up time of the flash to the
// interrupt latency.
#define FLASH_ACR_SLEEP_PD_Pos                   14U
#define FLASH_ACR_SLEEP_PD_Msk                   (0x1U << FLASH_ACR_SLEEP_PD_Pos)
#define FLASH_ACR_SLEEP_PD                       FLASH_ACR_SLEEP_PD_Msk

// SR
#define FLASH_SR_EOP_Pos                         0U
// Set at the end of an operation only if EOPIE is on. A polling driver therefore waits for BSY to
// drop and looks at the error flags. Like the errors it is cleared by writing 1.
#define FLASH_SR_EOP_Msk                         (0x1U << FLASH_SR_EOP_Pos)
#define FLASH_SR_EOP                             FLASH_SR_EOP_Msk
#define FLASH_SR_OPERR_Pos                       1U
#define FLASH_SR_OPERR_Msk                       (0x1U << FLASH_SR_OPERR_Pos)
#define FLASH_SR_OPERR                           FLASH_SR_OPERR_Msk
// The target was not erased. The check applies to a whole double word; writing all zeros over
// existing data is the exception that is allowed.
#define FLASH_SR_PROGERR_Pos                     3U
#define FLASH_SR_PROGERR_Msk                     (0x1U << FLASH_SR_PROGERR_Pos)
#define FLASH_SR_PROGERR                         FLASH_SR_PROGERR_Msk
// The address lies in a write-protected area, as set by the WRP registers. Nothing has been
// changed in the flash.
#define FLASH_SR_WRPERR_Pos                      4U
#define FLASH_SR_WRPERR_Msk                      (0x1U << FLASH_SR_WRPERR_Pos)
#define FLASH_SR_WRPERR                          FLASH_SR_WRPERR_Msk
#define FLASH_SR_PGAERR_Pos                      5U
#define FLASH_SR_PGAERR_Msk                      (0x1U << FLASH_SR_PGAERR_Pos)
#define FLASH_SR_PGAERR                          FLASH_SR_PGAERR_Msk
// The flash is programmed in units of 64 bits, written as two consecutive 32-bit words. A byte or
// half-word write ends with this error.
#define FLASH_SR_SIZERR_Pos                      6U
#define FLASH_SR_SIZERR_Msk                      (0x1U << FLASH_SR_SIZERR_Pos)
#define FLASH_SR_SIZERR                          FLASH_SR_SIZERR_Msk
// Sequence error, raised for example when programming starts while an earlier error flag is still
// set. Clear the error flags before each operation, or the first failure makes the following ones
// fail too.
#define FLASH_SR_PGSERR_Pos                      7U
#define FLASH_SR_PGSERR_Msk                      (0x1U << FLASH_SR_PGSERR_Pos)
#define FLASH_SR_PGSERR                          FLASH_SR_PGSERR_Msk
// This and the next flag belong to fast programming of a whole row: the data did not arrive in
// time, or the sequence was interrupted.
#define FLASH_SR_MISERR_Pos                      8U
#define FLASH_SR_MISERR_Msk                      (0x1U << FLASH_SR_MISERR_Pos)
#define FLASH_SR_MISERR                          FLASH_SR_MISERR_Msk
#define FLASH_SR_FASTERR_Pos                     9U
#define FLASH_SR_FASTERR_Msk                     (0x1U << FLASH_SR_FASTERR_Pos)
#define FLASH_SR_FASTERR                         FLASH_SR_FASTERR_Msk
// A data read touched the area protected against readout. Fetching instructions from it is still
// allowed.
#define FLASH_SR_RDERR_Pos                       14U
#define FLASH_SR_RDERR_Msk                       (0x1U << FLASH_SR_RDERR_Pos)
#define FLASH_SR_RDERR                           FLASH_SR_RDERR_Msk
#define FLASH_SR_OPTVERR_Pos                     15U
#define FLASH_SR_OPTVERR_Msk                     (0x1U << FLASH_SR_OPTVERR_Pos)
#define FLASH_SR_OPTVERR                         FLASH_SR_OPTVERR_Msk
// An erase or program operation is in progress. Wait for 0 before starting another one or changing
// CR. Code running from the flash stalls meanwhile, so interrupts can be late by the duration of a
// page erase.
#define FLASH_SR_BSY_Pos                         16U
#define FLASH_SR_BSY_Msk                         (0x1U << FLASH_SR_BSY_Pos)
#define FLASH_SR_BSY                             FLASH_SR_BSY_Msk

// CR
#define FLASH_CR_PG_Pos                          0U
// Opens the flash for programming: while it is set, a write to a flash address starts a program
// operation. Clear it afterwards so that a stray write is reported as an error.
#define FLASH_CR_PG_Msk                          (0x1U << FLASH_CR_PG_Pos)
#define FLASH_CR_PG                              FLASH_CR_PG_Msk
// Selects page erase. It only chooses the kind of operation; PNB names the page and START begins.
#define FLASH_CR_PER_Pos                         1U
#define FLASH_CR_PER_Msk                         (0x1U << FLASH_CR_PER_Pos)
#define FLASH_CR_PER                             FLASH_CR_PER_Msk
// Erases the whole bank, including the running program, so the code that uses it must not be in
// the flash itself if it wants to continue.
#define FLASH_CR_MER1_Pos                        2U
#define FLASH_CR_MER1_Msk                        (0x1U << FLASH_CR_MER1_Pos)
#define FLASH_CR_MER1                            FLASH_CR_MER1_Msk
// Page number, eight bits from bit 3. Page 5 is written as 5 << 3 = 0x28. With pages of 2 KB it is
// the offset from FLASH_BASE divided by 2048: offset 0x2800 is page 5. Clear the old number first,
// or the two are OR-ed together and another page is erased.
#define FLASH_CR_PNB_Pos                         3U
#define FLASH_CR_PNB_Msk                         (0xFFU << FLASH_CR_PNB_Pos)
#define FLASH_CR_PNB                             FLASH_CR_PNB_Msk
#define FLASH_CR_BKER_Pos                        11U
#define FLASH_CR_BKER_Msk                        (0x1U << FLASH_CR_BKER_Pos)
#define FLASH_CR_BKER                            FLASH_CR_BKER_Msk
#define FLASH_CR_MER2_Pos                        15U
#define FLASH_CR_MER2_Msk                        (0x1U << FLASH_CR_MER2_Pos)
#define FLASH_CR_MER2                            FLASH_CR_MER2_Msk
// Begins the erase chosen by PER or MER1. The hardware clears it when BSY drops. Set it in a
// separate write after the page has been selected.
#define FLASH_CR_START_Pos                       16U
#define FLASH_CR_START_Msk                       (0x1U << FLASH_CR_START_Pos)
#define FLASH_CR_START                           FLASH_CR_START_Msk
// Begins programming the option bytes. It requires OPTLOCK to be open, which in turn requires LOCK
// to be open.
#define FLASH_CR_OPTSTRT_Pos                     17U
#define FLASH_CR_OPTSTRT_Msk                     (0x1U << FLASH_CR_OPTSTRT_Pos)
#define FLASH_CR_OPTSTRT                         FLASH_CR_OPTSTRT_Msk
#define FLASH_CR_FSTPG_Pos                       18U
#define FLASH_CR_FSTPG_Msk                       (0x1U << FLASH_CR_FSTPG_Pos)
#define FLASH_CR_FSTPG                           FLASH_CR_FSTPG_Msk
// The interrupt comes on FLASH_IRQn. The handler has to be in RAM if it is to run during the
// operation, because a fetch from flash waits for the end.
#define FLASH_CR_EOPIE_Pos                       24U
#define FLASH_CR_EOPIE_Msk                       (0x1U << FLASH_CR_EOPIE_Pos)
#define FLASH_CR_EOPIE                           FLASH_CR_EOPIE_Msk
#define FLASH_CR_ERRIE_Pos                       25U
#define FLASH_CR_ERRIE_Msk                       (0x1U << FLASH_CR_ERRIE_Pos)
#define FLASH_CR_ERRIE                           FLASH_CR_ERRIE_Msk
#define FLASH_CR_RDERRIE_Pos                     26U
#define FLASH_CR_RDERRIE_Msk                     (0x1U << FLASH_CR_RDERRIE_Pos)
#define FLASH_CR_RDERRIE                         FLASH_CR_RDERRIE_Msk
// Loads the option bytes anew, which resets the chip. Nothing after this write is executed, so
// pending output should be completed before it.
#define FLASH_CR_OBL_LAUNCH_Pos                  27U
#define FLASH_CR_OBL_LAUNCH_Msk                  (0x1U << FLASH_CR_OBL_LAUNCH_Pos)
#define FLASH_CR_OBL_LAUNCH                      FLASH_CR_OBL_LAUNCH_Msk
// Second lock, for the option bytes. It can be opened through OPTKEYR only after LOCK has been
// opened.
#define FLASH_CR_OPTLOCK_Pos                     30U
#define FLASH_CR_OPTLOCK_Msk                     (0x1U << FLASH_CR_OPTLOCK_Pos)
#define FLASH_CR_OPTLOCK                         FLASH_CR_OPTLOCK_Msk
// Set to close the control register again. Software can set it but cannot clear it directly; that
// takes the key sequence in KEYR, so a stray write to CR has no effect while it is set.
#define FLASH_CR_LOCK_Pos                        31U
#define FLASH_CR_LOCK_Msk                        (0x1U << FLASH_CR_LOCK_Pos)
#define FLASH_CR_LOCK                            FLASH_CR_LOCK_Msk

// Enough up to 16 MHz in voltage range 1, which includes the 4 MHz after reset.
#define FLASH_ACR_LATENCY_0WS                    (0x0U << FLASH_ACR_LATENCY_Pos)
#define FLASH_ACR_LATENCY_1WS                    (0x1U << FLASH_ACR_LATENCY_Pos)
#define FLASH_ACR_LATENCY_2WS                    (0x2U << FLASH_ACR_LATENCY_Pos)
#define FLASH_ACR_LATENCY_3WS                    (0x3U << FLASH_ACR_LATENCY_Pos)
// In voltage range 1 one wait state is due for each further 16 MHz: 80 MHz / 16 MHz = 5 cycles per
// read, that is 4 waits. Range 2 needs the wait states at much lower frequencies.
#define FLASH_ACR_LATENCY_4WS                    (0x4U << FLASH_ACR_LATENCY_Pos)

// ---------------------------------------------------------------------------
// Power control: bit fields
// ---------------------------------------------------------------------------
// CR1
#define PWR_CR1_LPMS_Pos                         0U
// Chooses the mode entered by WFI when SLEEPDEEP is set in SCB SCR: 000, 001 and 010 are Stop 0, 1
// and 2, 011 is Standby, 1xx Shutdown. With SLEEPDEEP clear the field has no effect and WFI is an
// ordinary sleep.
#define PWR_CR1_LPMS_Msk                         (0x7U << PWR_CR1_LPMS_Pos)
#define PWR_CR1_LPMS                             PWR_CR1_LPMS_Msk
#define PWR_CR1_LPMS_0                           (0x1U << PWR_CR1_LPMS_Pos)
#define PWR_CR1_LPMS_1                           (0x1U << (PWR_CR1_LPMS_Pos + 1))
#define PWR_CR1_LPMS_2                           (0x1U << (PWR_CR1_LPMS_Pos + 2))
// Opens the backup domain for writing, a condition for changes to RCC BDCR and the RTC. Clear it
// when done to protect the clock from stray writes.
#define PWR_CR1_DBP_Pos                          8U
#define PWR_CR1_DBP_Msk                          (0x1U << PWR_CR1_DBP_Pos)
#define PWR_CR1_DBP                              PWR_CR1_DBP_Msk
// Core voltage: 01 is range 1, up to 80 MHz, and 10 is range 2, up to 26 MHz. The values 00 and 11
// must not be written, so replace the field in one step. Going up, raise the voltage, wait for
// VOSF to clear and then raise the clock; going down, lower the clock first.
#define PWR_CR1_VOS_Pos                          9U
#define PWR_CR1_VOS_Msk                          (0x3U << PWR_CR1_VOS_Pos)
#define PWR_CR1_VOS                              PWR_CR1_VOS_Msk
#define PWR_CR1_VOS_0                            (0x1U << PWR_CR1_VOS_Pos)
#define PWR_CR1_VOS_1                            (0x1U << (PWR_CR1_VOS_Pos + 1))
// Runs the core from the low-power regulator, which is allowed only at 2 MHz or less. On the way
// back clear the bit and wait for REGLPF to clear before the clock goes up.
#define PWR_CR1_LPR_Pos                          14U
#define PWR_CR1_LPR_Msk                          (0x1U << PWR_CR1_LPR_Pos)
#define PWR_CR1_LPR                              PWR_CR1_LPR_Msk

// CR2
#define PWR_CR2_PVDE_Pos                         0U
// Switches on the supply supervisor whose threshold is in PLS. Its output is PVDO in SR2, and it
// reaches the program through an EXTI line on PVD_PVM_IRQn.
#define PWR_CR2_PVDE_Msk                         (0x1U << PWR_CR2_PVDE_Pos)
#define PWR_CR2_PVDE                             PWR_CR2_PVDE_Msk
// Set the threshold before PVDE is switched on. Once the lock bit PVDL in SYSCFG CFGR2 is set,
// neither can be changed until the next reset.
#define PWR_CR2_PLS_Pos                          1U
#define PWR_CR2_PLS_Msk                          (0x7U << PWR_CR2_PLS_Pos)
#define PWR_CR2_PLS                              PWR_CR2_PLS_Msk
#define PWR_CR2_PLS_0                            (0x1U << PWR_CR2_PLS_Pos)
#define PWR_CR2_PLS_1                            (0x1U << (PWR_CR2_PLS_Pos + 1))
#define PWR_CR2_PLS_2                            (0x1U << (PWR_CR2_PLS_Pos + 2))
// The numbers of the monitors have a gap: 1, 3 and 4 are defined, and their bits are 4, 6 and 7.
// The same gap appears in the PVMO flags of SR2.
#define PWR_CR2_PVME1_Pos                        4U
#define PWR_CR2_PVME1_Msk                        (0x1U << PWR_CR2_PVME1_Pos)
#define PWR_CR2_PVME1                            PWR_CR2_PVME1_Msk
#define PWR_CR2_PVME3_Pos                        6U
#define PWR_CR2_PVME3_Msk                        (0x1U << PWR_CR2_PVME3_Pos)
#define PWR_CR2_PVME3                            PWR_CR2_PVME3_Msk
#define PWR_CR2_PVME4_Pos                        7U
#define PWR_CR2_PVME4_Msk                        (0x1U << PWR_CR2_PVME4_Pos)
#define PWR_CR2_PVME4                            PWR_CR2_PVME4_Msk
// Declares the USB supply valid. Until it is set the USB transceiver is isolated from the rest of
// the chip, so USB does not work even with its clock on.
#define PWR_CR2_USV_Pos                          10U
#define PWR_CR2_USV_Msk                          (0x1U << PWR_CR2_USV_Pos)
#define PWR_CR2_USV                              PWR_CR2_USV_Msk

// CR3
#define PWR_CR3_EWUP1_Pos                        0U
// Enables wake-up pins for Standby and Shutdown, pin n at bit n - 1. The edge is chosen at the
// same position in CR4, and the flag to be cleared first is in SR1: a flag still set wakes the
// chip again at once.
#define PWR_CR3_EWUP1_Msk                        (0x1U << PWR_CR3_EWUP1_Pos)
#define PWR_CR3_EWUP1                            PWR_CR3_EWUP1_Msk
#define PWR_CR3_EWUP2_Pos                        1U
#define PWR_CR3_EWUP2_Msk                        (0x1U << PWR_CR3_EWUP2_Pos)
#define PWR_CR3_EWUP2                            PWR_CR3_EWUP2_Msk
#define PWR_CR3_EWUP3_Pos                        2U
#define PWR_CR3_EWUP3_Msk                        (0x1U << PWR_CR3_EWUP3_Pos)
#define PWR_CR3_EWUP3                            PWR_CR3_EWUP3_Msk
#define PWR_CR3_EWUP4_Pos                        3U
#define PWR_CR3_EWUP4_Msk                        (0x1U << PWR_CR3_EWUP4_Pos)
#define PWR_CR3_EWUP4                            PWR_CR3_EWUP4_Msk
#define PWR_CR3_EWUP5_Pos                        4U
#define PWR_CR3_EWUP5_Msk                        (0x1U << PWR_CR3_EWUP5_Pos)
#define PWR_CR3_EWUP5                            PWR_CR3_EWUP5_Msk
// Keeps SRAM2 powered in Standby. The rest of the RAM is lost, so data that has to survive belongs
// in SRAM2.
#define PWR_CR3_RRS_Pos                          8U
#define PWR_CR3_RRS_Msk                          (0x1U << PWR_CR3_RRS_Pos)
#define PWR_CR3_RRS                              PWR_CR3_RRS_Msk
// Applies the pull-ups and pull-downs from the PUCR and PDCR registers. Without it pins float in
// Standby, as GPIO PUPDR is not in force there.
#define PWR_CR3_APC_Pos                          10U
#define PWR_CR3_APC_Msk                          (0x1U << PWR_CR3_APC_Pos)
#define PWR_CR3_APC                              PWR_CR3_APC_Msk
#define PWR_CR3_ENULP_Pos                        11U
#define PWR_CR3_ENULP_Msk                        (0x1U << PWR_CR3_ENULP_Pos)
#define PWR_CR3_ENULP                            PWR_CR3_ENULP_Msk
// Lets internal sources such as the RTC wake the chip from Standby. Its flag is WUFI in SR1, which
// goes away when the source itself is cleared.
#define PWR_CR3_EIWUL_Pos                        15U
#define PWR_CR3_EIWUL_Msk                        (0x1U << PWR_CR3_EIWUL_Pos)
#define PWR_CR3_EIWUL                            PWR_CR3_EIWUL_Msk

// CR4
#define PWR_CR4_WP1_Pos                          0U
// Polarity of the wake-up pins: 0 for a rising edge and 1 for a falling one. Change it while the
// pin is disabled in CR3, since the change can itself look like an edge.
#define PWR_CR4_WP1_Msk                          (0x1U << PWR_CR4_WP1_Pos)
#define PWR_CR4_WP1                              PWR_CR4_WP1_Msk
#define PWR_CR4_WP2_Pos                          1U
#define PWR_CR4_WP2_Msk                          (0x1U << PWR_CR4_WP2_Pos)
#define PWR_CR4_WP2                              PWR_CR4_WP2_Msk
#define PWR_CR4_WP3_Pos                          2U
#define PWR_CR4_WP3_Msk                          (0x1U << PWR_CR4_WP3_Pos)
#define PWR_CR4_WP3                              PWR_CR4_WP3_Msk
#define PWR_CR4_WP4_Pos                          3U
#define PWR_CR4_WP4_Msk                          (0x1U << PWR_CR4_WP4_Pos)
#define PWR_CR4_WP4                              PWR_CR4_WP4_Msk
#define PWR_CR4_WP5_Pos                          4U
#define PWR_CR4_WP5_Msk                          (0x1U << PWR_CR4_WP5_Pos)
#define PWR_CR4_WP5                              PWR_CR4_WP5_Msk
// Charges a backup battery or capacitor from the main supply. The resistor is chosen with the next
// bit, and charging must stay off for a battery that is not rechargeable.
#define PWR_CR4_VBE_Pos                          8U
#define PWR_CR4_VBE_Msk                          (0x1U << PWR_CR4_VBE_Pos)
#define PWR_CR4_VBE                              PWR_CR4_VBE_Msk
#define PWR_CR4_VBRS_Pos                         9U
#define PWR_CR4_VBRS_Msk                         (0x1U << PWR_CR4_VBRS_Pos)
#define PWR_CR4_VBRS                             PWR_CR4_VBRS_Msk
#define PWR_CR4_EXT_SMPS_ON_Pos                  13U
#define PWR_CR4_EXT_SMPS_ON_Msk                  (0x1U << PWR_CR4_EXT_SMPS_ON_Pos)
#define PWR_CR4_EXT_SMPS_ON                      PWR_CR4_EXT_SMPS_ON_Msk

// SR1
#define PWR_SR1_WUF1_Pos                         0U
// Wake-up flags at the same positions as the enables in CR3. They are read-only here and are
// cleared through the CWUF bits in SCR.
#define PWR_SR1_WUF1_Msk                         (0x1U << PWR_SR1_WUF1_Pos)
#define PWR_SR1_WUF1                             PWR_SR1_WUF1_Msk
#define PWR_SR1_WUF2_Pos                         1U
#define PWR_SR1_WUF2_Msk                         (0x1U << PWR_SR1_WUF2_Pos)
#define PWR_SR1_WUF2                             PWR_SR1_WUF2_Msk
#define PWR_SR1_WUF3_Pos                         2U
#define PWR_SR1_WUF3_Msk                         (0x1U << PWR_SR1_WUF3_Pos)
#define PWR_SR1_WUF3                             PWR_SR1_WUF3_Msk
#define PWR_SR1_WUF4_Pos                         3U
#define PWR_SR1_WUF4_Msk                         (0x1U << PWR_SR1_WUF4_Pos)
#define PWR_SR1_WUF4                             PWR_SR1_WUF4_Msk
#define PWR_SR1_WUF5_Pos                         4U
#define PWR_SR1_WUF5_Msk                         (0x1U << PWR_SR1_WUF5_Pos)
#define PWR_SR1_WUF5                             PWR_SR1_WUF5_Msk
// Tells at start-up that the chip comes from Standby. The program begins at the reset vector in
// that case too, so this flag is the way to tell it from a cold start.
#define PWR_SR1_SBF_Pos                          8U
#define PWR_SR1_SBF_Msk                          (0x1U << PWR_SR1_SBF_Pos)
#define PWR_SR1_SBF                              PWR_SR1_SBF_Msk
#define PWR_SR1_EXT_SMPS_RDY_Pos                 13U
#define PWR_SR1_EXT_SMPS_RDY_Msk                 (0x1U << PWR_SR1_EXT_SMPS_RDY_Pos)
#define PWR_SR1_EXT_SMPS_RDY                     PWR_SR1_EXT_SMPS_RDY_Msk
#define PWR_SR1_WUFI_Pos                         15U
#define PWR_SR1_WUFI_Msk                         (0x1U << PWR_SR1_WUFI_Pos)
#define PWR_SR1_WUFI                             PWR_SR1_WUFI_Msk

// SR2
#define PWR_SR2_REGLPS_Pos                       8U
// The low-power regulator is ready. It matters when the program wants to return to low-power run
// soon after the regulator was switched on.
#define PWR_SR2_REGLPS_Msk                       (0x1U << PWR_SR2_REGLPS_Pos)
#define PWR_SR2_REGLPS                           PWR_SR2_REGLPS_Msk
// Set while the core is on the low-power regulator. After LPR has been cleared, the clock may go
// above 2 MHz only once this has dropped.
#define PWR_SR2_REGLPF_Pos                       9U
#define PWR_SR2_REGLPF_Msk                       (0x1U << PWR_SR2_REGLPF_Pos)
#define PWR_SR2_REGLPF                           PWR_SR2_REGLPF_Msk
// Set while the voltage is still on its way after VOS has been changed upwards. The polarity is
// the point to watch: wait for 0, not for 1.
#define PWR_SR2_VOSF_Pos                         10U
#define PWR_SR2_VOSF_Msk                         (0x1U << PWR_SR2_VOSF_Pos)
#define PWR_SR2_VOSF                             PWR_SR2_VOSF_Msk
// 1 means that the supply is below the threshold in PLS. It shows the present state and is not
// latched, so a short dip can be over before the program reads it.
#define PWR_SR2_PVDO_Pos                         11U
#define PWR_SR2_PVDO_Msk                         (0x1U << PWR_SR2_PVDO_Pos)
#define PWR_SR2_PVDO                             PWR_SR2_PVDO_Msk
#define PWR_SR2_PVMO1_Pos                        12U
#define PWR_SR2_PVMO1_Msk                        (0x1U << PWR_SR2_PVMO1_Pos)
#define PWR_SR2_PVMO1                            PWR_SR2_PVMO1_Msk
#define PWR_SR2_PVMO3_Pos                        14U
#define PWR_SR2_PVMO3_Msk                        (0x1U << PWR_SR2_PVMO3_Pos)
#define PWR_SR2_PVMO3                            PWR_SR2_PVMO3_Msk
#define PWR_SR2_PVMO4_Pos                        15U
#define PWR_SR2_PVMO4_Msk                        (0x1U << PWR_SR2_PVMO4_Pos)
#define PWR_SR2_PVMO4                            PWR_SR2_PVMO4_Msk

// SCR
#define PWR_SCR_CWUF1_Pos                        0U
// Writing 1 clears the wake-up flag at the same position in SR1. Do it right before entering
// Standby, together with CSBF.
#define PWR_SCR_CWUF1_Msk                        (0x1U << PWR_SCR_CWUF1_Pos)
#define PWR_SCR_CWUF1                            PWR_SCR_CWUF1_Msk
#define PWR_SCR_CWUF2_Pos                        1U
#define PWR_SCR_CWUF2_Msk                        (0x1U << PWR_SCR_CWUF2_Pos)
#define PWR_SCR_CWUF2                            PWR_SCR_CWUF2_Msk
#define PWR_SCR_CWUF3_Pos                        2U
#define PWR_SCR_CWUF3_Msk                        (0x1U << PWR_SCR_CWUF3_Pos)
#define PWR_SCR_CWUF3                            PWR_SCR_CWUF3_Msk
#define PWR_SCR_CWUF4_Pos                        3U
#define PWR_SCR_CWUF4_Msk                        (0x1U << PWR_SCR_CWUF4_Pos)
#define PWR_SCR_CWUF4                            PWR_SCR_CWUF4_Msk
#define PWR_SCR_CWUF5_Pos                        4U
#define PWR_SCR_CWUF5_Msk                        (0x1U << PWR_SCR_CWUF5_Pos)
#define PWR_SCR_CWUF5                            PWR_SCR_CWUF5_Msk
// Clears the standby flag SBF. If it is left set, the next start after an ordinary reset is
// mistaken for a wake-up.
#define PWR_SCR_CSBF_Pos                         8U
#define PWR_SCR_CSBF_Msk                         (0x1U << PWR_SCR_CSBF_Pos)
#define PWR_SCR_CSBF                             PWR_SCR_CSBF_Msk

// ---------------------------------------------------------------------------
// General-purpose I/O: bit fields
// ---------------------------------------------------------------------------
// MODER
#define GPIO_MODER_MODER0_Pos                    0U
// Pin n has its field at bit 2n with the values 00 input, 01 output, 10 alternate function, 11
// analog. A generic driver can compute the mask as 3U << (2 * n); the named macros here are for
// code with fixed pins.
#define GPIO_MODER_MODER0_Msk                    (0x3U << GPIO_MODER_MODER0_Pos)
#define GPIO_MODER_MODER0                        GPIO_MODER_MODER0_Msk
// The _0 and _1 forms are the two bits of the field. MODER0_0 alone makes the pin an output and
// MODER0_1 alone gives it to the alternate function. Both have to be cleared first, because the
// reset state of an ordinary pin is 11.
#define GPIO_MODER_MODER0_0                      (0x1U << GPIO_MODER_MODER0_Pos)
#define GPIO_MODER_MODER0_1                      (0x1U << (GPIO_MODER_MODER0_Pos + 1))
#define GPIO_MODER_MODER1_Pos                    2U
#define GPIO_MODER_MODER1_Msk                    (0x3U << GPIO_MODER_MODER1_Pos)
#define GPIO_MODER_MODER1                        GPIO_MODER_MODER1_Msk
#define GPIO_MODER_MODER1_0                      (0x1U << GPIO_MODER_MODER1_Pos)
#define GPIO_MODER_MODER1_1                      (0x1U << (GPIO_MODER_MODER1_Pos + 1))
#define GPIO_MODER_MODER2_Pos                    4U
#define GPIO_MODER_MODER2_Msk                    (0x3U << GPIO_MODER_MODER2_Pos)
#define GPIO_MODER_MODER2                        GPIO_MODER_MODER2_Msk
#define GPIO_MODER_MODER2_0                      (0x1U << GPIO_MODER_MODER2_Pos)
#define GPIO_MODER_MODER2_1                      (0x1U << (GPIO_MODER_MODER2_Pos + 1))
#define GPIO_MODER_MODER3_Pos                    6U
#define GPIO_MODER_MODER3_Msk                    (0x3U << GPIO_MODER_MODER3_Pos)
#define GPIO_MODER_MODER3                        GPIO_MODER_MODER3_Msk
#define GPIO_MODER_MODER3_0                      (0x1U << GPIO_MODER_MODER3_Pos)
#define GPIO_MODER_MODER3_1                      (0x1U << (GPIO_MODER_MODER3_Pos + 1))
// Example for the arithmetic: pin 4, position 8, mask 0x300. Output mode is 0x100 and alternate
// mode 0x200.
#define GPIO_MODER_MODER4_Pos                    8U
#define GPIO_MODER_MODER4_Msk                    (0x3U << GPIO_MODER_MODER4_Pos)
#define GPIO_MODER_MODER4                        GPIO_MODER_MODER4_Msk
#define GPIO_MODER_MODER4_0                      (0x1U << GPIO_MODER_MODER4_Pos)
#define GPIO_MODER_MODER4_1                      (0x1U << (GPIO_MODER_MODER4_Pos + 1))
#define GPIO_MODER_MODER5_Pos                    10U
#define GPIO_MODER_MODER5_Msk                    (0x3U << GPIO_MODER_MODER5_Pos)
#define GPIO_MODER_MODER5                        GPIO_MODER_MODER5_Msk
#define GPIO_MODER_MODER5_0                      (0x1U << GPIO_MODER_MODER5_Pos)
#define GPIO_MODER_MODER5_1                      (0x1U << (GPIO_MODER_MODER5_Pos + 1))
#define GPIO_MODER_MODER6_Pos                    12U
#define GPIO_MODER_MODER6_Msk                    (0x3U << GPIO_MODER_MODER6_Pos)
#define GPIO_MODER_MODER6                        GPIO_MODER_MODER6_Msk
#define GPIO_MODER_MODER6_0                      (0x1U << GPIO_MODER_MODER6_Pos)
#define GPIO_MODER_MODER6_1                      (0x1U << (GPIO_MODER_MODER6_Pos + 1))
#define GPIO_MODER_MODER7_Pos                    14U
#define GPIO_MODER_MODER7_Msk                    (0x3U << GPIO_MODER_MODER7_Pos)
#define GPIO_MODER_MODER7                        GPIO_MODER_MODER7_Msk
#define GPIO_MODER_MODER7_0                      (0x1U << GPIO_MODER_MODER7_Pos)
#define GPIO_MODER_MODER7_1                      (0x1U << (GPIO_MODER_MODER7_Pos + 1))
// Pins 8 and up use the upper half of this register, although the alternate function of the same
// pins starts again at bit 0 in a second register, AFR[1].
#define GPIO_MODER_MODER8_Pos                    16U
#define GPIO_MODER_MODER8_Msk                    (0x3U << GPIO_MODER_MODER8_Pos)
#define GPIO_MODER_MODER8                        GPIO_MODER_MODER8_Msk
#define GPIO_MODER_MODER8_0                      (0x1U << GPIO_MODER_MODER8_Pos)
#define GPIO_MODER_MODER8_1                      (0x1U << (GPIO_MODER_MODER8_Pos + 1))
#define GPIO_MODER_MODER9_Pos                    18U
#define GPIO_MODER_MODER9_Msk                    (0x3U << GPIO_MODER_MODER9_Pos)
#define GPIO_MODER_MODER9                        GPIO_MODER_MODER9_Msk
#define GPIO_MODER_MODER9_0                      (0x1U << GPIO_MODER_MODER9_Pos)
#define GPIO_MODER_MODER9_1                      (0x1U << (GPIO_MODER_MODER9_Pos + 1))
#define GPIO_MODER_MODER10_Pos                   20U
#define GPIO_MODER_MODER10_Msk                   (0x3U << GPIO_MODER_MODER10_Pos)
#define GPIO_MODER_MODER10                       GPIO_MODER_MODER10_Msk
#define GPIO_MODER_MODER10_0                     (0x1U << GPIO_MODER_MODER10_Pos)
#define GPIO_MODER_MODER10_1                     (0x1U << (GPIO_MODER_MODER10_Pos + 1))
#define GPIO_MODER_MODER11_Pos                   22U
#define GPIO_MODER_MODER11_Msk                   (0x3U << GPIO_MODER_MODER11_Pos)
#define GPIO_MODER_MODER11                       GPIO_MODER_MODER11_Msk
#define GPIO_MODER_MODER11_0                     (0x1U << GPIO_MODER_MODER11_Pos)
#define GPIO_MODER_MODER11_1                     (0x1U << (GPIO_MODER_MODER11_Pos + 1))
#define GPIO_MODER_MODER12_Pos                   24U
#define GPIO_MODER_MODER12_Msk                   (0x3U << GPIO_MODER_MODER12_Pos)
#define GPIO_MODER_MODER12                       GPIO_MODER_MODER12_Msk
#define GPIO_MODER_MODER12_0                     (0x1U << GPIO_MODER_MODER12_Pos)
#define GPIO_MODER_MODER12_1                     (0x1U << (GPIO_MODER_MODER12_Pos + 1))
// On port A pins 13 and 14 carry the serial debug signals and are in alternate mode after reset. A
// write of the whole MODER of that port that does not preserve these two fields cuts off the
// debugger until the next reset.
#define GPIO_MODER_MODER13_Pos                   26U
#define GPIO_MODER_MODER13_Msk                   (0x3U << GPIO_MODER_MODER13_Pos)
#define GPIO_MODER_MODER13                       GPIO_MODER_MODER13_Msk
#define GPIO_MODER_MODER13_0                     (0x1U << GPIO_MODER_MODER13_Pos)
#define GPIO_MODER_MODER13_1                     (0x1U << (GPIO_MODER_MODER13_Pos + 1))
#define GPIO_MODER_MODER14_Pos                   28U
#define GPIO_MODER_MODER14_Msk                   (0x3U << GPIO_MODER_MODER14_Pos)
#define GPIO_MODER_MODER14                       GPIO_MODER_MODER14_Msk
#define GPIO_MODER_MODER14_0                     (0x1U << GPIO_MODER_MODER14_Pos)
#define GPIO_MODER_MODER14_1                     (0x1U << (GPIO_MODER_MODER14_Pos + 1))
// Top field, mask 0xC0000000. The constants are unsigned, so the shift into bit 31 is well
// defined; with a plain 3 it would overflow a signed int.
#define GPIO_MODER_MODER15_Pos                   30U
#define GPIO_MODER_MODER15_Msk                   (0x3U << GPIO_MODER_MODER15_Pos)
#define GPIO_MODER_MODER15                       GPIO_MODER_MODER15_Msk
#define GPIO_MODER_MODER15_0                     (0x1U << GPIO_MODER_MODER15_Pos)
#define GPIO_MODER_MODER15_1                     (0x1U << (GPIO_MODER_MODER15_Pos + 1))

// OTYPER
#define GPIO_OTYPER_OT0_Pos                      0U
// One bit per pin, so the position is the pin number and not twice the pin number as in MODER. The
// upper 16 bits are reserved.
#define GPIO_OTYPER_OT0_Msk                      (0x1U << GPIO_OTYPER_OT0_Pos)
#define GPIO_OTYPER_OT0                          GPIO_OTYPER_OT0_Msk
// Set for lines that several devices may pull low, such as I2C. The high level then needs a
// pull-up, internal or on the board.
#define GPIO_OTYPER_OT1_Pos                      1U
#define GPIO_OTYPER_OT1_Msk                      (0x1U << GPIO_OTYPER_OT1_Pos)
#define GPIO_OTYPER_OT1                          GPIO_OTYPER_OT1_Msk
#define GPIO_OTYPER_OT2_Pos                      2U
#define GPIO_OTYPER_OT2_Msk                      (0x1U << GPIO_OTYPER_OT2_Pos)
#define GPIO_OTYPER_OT2                          GPIO_OTYPER_OT2_Msk
#define GPIO_OTYPER_OT3_Pos                      3U
#define GPIO_OTYPER_OT3_Msk                      (0x1U << GPIO_OTYPER_OT3_Pos)
#define GPIO_OTYPER_OT3                          GPIO_OTYPER_OT3_Msk
#define GPIO_OTYPER_OT4_Pos                      4U
#define GPIO_OTYPER_OT4_Msk                      (0x1U << GPIO_OTYPER_OT4_Pos)
#define GPIO_OTYPER_OT4                          GPIO_OTYPER_OT4_Msk
#define GPIO_OTYPER_OT5_Pos                      5U
#define GPIO_OTYPER_OT5_Msk                      (0x1U << GPIO_OTYPER_OT5_Pos)
#define GPIO_OTYPER_OT5                          GPIO_OTYPER_OT5_Msk
#define GPIO_OTYPER_OT6_Pos                      6U
#define GPIO_OTYPER_OT6_Msk                      (0x1U << GPIO_OTYPER_OT6_Pos)
#define GPIO_OTYPER_OT6                          GPIO_OTYPER_OT6_Msk
#define GPIO_OTYPER_OT7_Pos                      7U
#define GPIO_OTYPER_OT7_Msk                      (0x1U << GPIO_OTYPER_OT7_Pos)
#define GPIO_OTYPER_OT7                          GPIO_OTYPER_OT7_Msk
#define GPIO_OTYPER_OT8_Pos                      8U
#define GPIO_OTYPER_OT8_Msk                      (0x1U << GPIO_OTYPER_OT8_Pos)
#define GPIO_OTYPER_OT8                          GPIO_OTYPER_OT8_Msk
#define GPIO_OTYPER_OT9_Pos                      9U
#define GPIO_OTYPER_OT9_Msk                      (0x1U << GPIO_OTYPER_OT9_Pos)
#define GPIO_OTYPER_OT9                          GPIO_OTYPER_OT9_Msk
// From here to pin 15 the bit is still the pin number. There is no second register for the upper
// eight pins, unlike in the alternate function selection.
#define GPIO_OTYPER_OT10_Pos                     10U
#define GPIO_OTYPER_OT10_Msk                     (0x1U << GPIO_OTYPER_OT10_Pos)
#define GPIO_OTYPER_OT10                         GPIO_OTYPER_OT10_Msk
#define GPIO_OTYPER_OT11_Pos                     11U
#define GPIO_OTYPER_OT11_Msk                     (0x1U << GPIO_OTYPER_OT11_Pos)
#define GPIO_OTYPER_OT11                         GPIO_OTYPER_OT11_Msk
#define GPIO_OTYPER_OT12_Pos                     12U
#define GPIO_OTYPER_OT12_Msk                     (0x1U << GPIO_OTYPER_OT12_Pos)
#define GPIO_OTYPER_OT12                         GPIO_OTYPER_OT12_Msk
#define GPIO_OTYPER_OT13_Pos                     13U
#define GPIO_OTYPER_OT13_Msk                     (0x1U << GPIO_OTYPER_OT13_Pos)
#define GPIO_OTYPER_OT13                         GPIO_OTYPER_OT13_Msk
#define GPIO_OTYPER_OT14_Pos                     14U
#define GPIO_OTYPER_OT14_Msk                     (0x1U << GPIO_OTYPER_OT14_Pos)
#define GPIO_OTYPER_OT14                         GPIO_OTYPER_OT14_Msk
#define GPIO_OTYPER_OT15_Pos                     15U
#define GPIO_OTYPER_OT15_Msk                     (0x1U << GPIO_OTYPER_OT15_Pos)
#define GPIO_OTYPER_OT15                         GPIO_OTYPER_OT15_Msk

// OSPEEDR
#define GPIO_OSPEEDR_OSPEEDR0_Pos                0U
// Edge speed of the output, 00 slowest and 11 fastest, at bit 2n. It limits the rate a signal can
// reach, not the rate at which software can write. Faster edges cause more ringing and supply
// noise, so use the lowest setting that serves the signal.
#define GPIO_OSPEEDR_OSPEEDR0_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR0_Pos)
#define GPIO_OSPEEDR_OSPEEDR0                    GPIO_OSPEEDR_OSPEEDR0_Msk
#define GPIO_OSPEEDR_OSPEEDR0_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR0_Pos)
#define GPIO_OSPEEDR_OSPEEDR0_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR0_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR1_Pos                2U
#define GPIO_OSPEEDR_OSPEEDR1_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR1_Pos)
#define GPIO_OSPEEDR_OSPEEDR1                    GPIO_OSPEEDR_OSPEEDR1_Msk
#define GPIO_OSPEEDR_OSPEEDR1_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR1_Pos)
#define GPIO_OSPEEDR_OSPEEDR1_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR1_Pos + 1))
// Pins that carry a clocked bus should be set alike: different speeds on clock and data shift the
// edges against each other.
#define GPIO_OSPEEDR_OSPEEDR2_Pos                4U
#define GPIO_OSPEEDR_OSPEEDR2_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR2_Pos)
#define GPIO_OSPEEDR_OSPEEDR2                    GPIO_OSPEEDR_OSPEEDR2_Msk
#define GPIO_OSPEEDR_OSPEEDR2_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR2_Pos)
#define GPIO_OSPEEDR_OSPEEDR2_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR2_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR3_Pos                6U
#define GPIO_OSPEEDR_OSPEEDR3_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR3_Pos)
#define GPIO_OSPEEDR_OSPEEDR3                    GPIO_OSPEEDR_OSPEEDR3_Msk
#define GPIO_OSPEEDR_OSPEEDR3_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR3_Pos)
#define GPIO_OSPEEDR_OSPEEDR3_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR3_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR4_Pos                8U
#define GPIO_OSPEEDR_OSPEEDR4_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR4_Pos)
#define GPIO_OSPEEDR_OSPEEDR4                    GPIO_OSPEEDR_OSPEEDR4_Msk
#define GPIO_OSPEEDR_OSPEEDR4_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR4_Pos)
#define GPIO_OSPEEDR_OSPEEDR4_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR4_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR5_Pos                10U
#define GPIO_OSPEEDR_OSPEEDR5_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR5_Pos)
#define GPIO_OSPEEDR_OSPEEDR5                    GPIO_OSPEEDR_OSPEEDR5_Msk
#define GPIO_OSPEEDR_OSPEEDR5_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR5_Pos)
#define GPIO_OSPEEDR_OSPEEDR5_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR5_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR6_Pos                12U
#define GPIO_OSPEEDR_OSPEEDR6_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR6_Pos)
#define GPIO_OSPEEDR_OSPEEDR6                    GPIO_OSPEEDR_OSPEEDR6_Msk
#define GPIO_OSPEEDR_OSPEEDR6_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR6_Pos)
#define GPIO_OSPEEDR_OSPEEDR6_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR6_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR7_Pos                14U
#define GPIO_OSPEEDR_OSPEEDR7_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR7_Pos)
#define GPIO_OSPEEDR_OSPEEDR7                    GPIO_OSPEEDR_OSPEEDR7_Msk
#define GPIO_OSPEEDR_OSPEEDR7_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR7_Pos)
#define GPIO_OSPEEDR_OSPEEDR7_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR7_Pos + 1))
// Pin 8 at bit 16, the start of the upper half word. The two bits have the weights 0x10000 and
// 0x20000.
#define GPIO_OSPEEDR_OSPEEDR8_Pos                16U
#define GPIO_OSPEEDR_OSPEEDR8_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR8_Pos)
#define GPIO_OSPEEDR_OSPEEDR8                    GPIO_OSPEEDR_OSPEEDR8_Msk
#define GPIO_OSPEEDR_OSPEEDR8_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR8_Pos)
#define GPIO_OSPEEDR_OSPEEDR8_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR8_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR9_Pos                18U
#define GPIO_OSPEEDR_OSPEEDR9_Msk                (0x3U << GPIO_OSPEEDR_OSPEEDR9_Pos)
#define GPIO_OSPEEDR_OSPEEDR9                    GPIO_OSPEEDR_OSPEEDR9_Msk
#define GPIO_OSPEEDR_OSPEEDR9_0                  (0x1U << GPIO_OSPEEDR_OSPEEDR9_Pos)
#define GPIO_OSPEEDR_OSPEEDR9_1                  (0x1U << (GPIO_OSPEEDR_OSPEEDR9_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR10_Pos               20U
#define GPIO_OSPEEDR_OSPEEDR10_Msk               (0x3U << GPIO_OSPEEDR_OSPEEDR10_Pos)
#define GPIO_OSPEEDR_OSPEEDR10                   GPIO_OSPEEDR_OSPEEDR10_Msk
#define GPIO_OSPEEDR_OSPEEDR10_0                 (0x1U << GPIO_OSPEEDR_OSPEEDR10_Pos)
#define GPIO_OSPEEDR_OSPEEDR10_1                 (0x1U << (GPIO_OSPEEDR_OSPEEDR10_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR11_Pos               22U
#define GPIO_OSPEEDR_OSPEEDR11_Msk               (0x3U << GPIO_OSPEEDR_OSPEEDR11_Pos)
#define GPIO_OSPEEDR_OSPEEDR11                   GPIO_OSPEEDR_OSPEEDR11_Msk
#define GPIO_OSPEEDR_OSPEEDR11_0                 (0x1U << GPIO_OSPEEDR_OSPEEDR11_Pos)
#define GPIO_OSPEEDR_OSPEEDR11_1                 (0x1U << (GPIO_OSPEEDR_OSPEEDR11_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR12_Pos               24U
#define GPIO_OSPEEDR_OSPEEDR12_Msk               (0x3U << GPIO_OSPEEDR_OSPEEDR12_Pos)
#define GPIO_OSPEEDR_OSPEEDR12                   GPIO_OSPEEDR_OSPEEDR12_Msk
#define GPIO_OSPEEDR_OSPEEDR12_0                 (0x1U << GPIO_OSPEEDR_OSPEEDR12_Pos)
#define GPIO_OSPEEDR_OSPEEDR12_1                 (0x1U << (GPIO_OSPEEDR_OSPEEDR12_Pos + 1))
// Pins 13 and 14 of port A belong to the debug port. Pin 13 starts at the highest speed after
// reset, so the field is not zero there and a whole-register write would change it.
#define GPIO_OSPEEDR_OSPEEDR13_Pos               26U
#define GPIO_OSPEEDR_OSPEEDR13_Msk               (0x3U << GPIO_OSPEEDR_OSPEEDR13_Pos)
#define GPIO_OSPEEDR_OSPEEDR13                   GPIO_OSPEEDR_OSPEEDR13_Msk
#define GPIO_OSPEEDR_OSPEEDR13_0                 (0x1U << GPIO_OSPEEDR_OSPEEDR13_Pos)
#define GPIO_OSPEEDR_OSPEEDR13_1                 (0x1U << (GPIO_OSPEEDR_OSPEEDR13_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR14_Pos               28U
#define GPIO_OSPEEDR_OSPEEDR14_Msk               (0x3U << GPIO_OSPEEDR_OSPEEDR14_Pos)
#define GPIO_OSPEEDR_OSPEEDR14                   GPIO_OSPEEDR_OSPEEDR14_Msk
#define GPIO_OSPEEDR_OSPEEDR14_0                 (0x1U << GPIO_OSPEEDR_OSPEEDR14_Pos)
#define GPIO_OSPEEDR_OSPEEDR14_1                 (0x1U << (GPIO_OSPEEDR_OSPEEDR14_Pos + 1))
#define GPIO_OSPEEDR_OSPEEDR15_Pos               30U
#define GPIO_OSPEEDR_OSPEEDR15_Msk               (0x3U << GPIO_OSPEEDR_OSPEEDR15_Pos)
#define GPIO_OSPEEDR_OSPEEDR15                   GPIO_OSPEEDR_OSPEEDR15_Msk
#define GPIO_OSPEEDR_OSPEEDR15_0                 (0x1U << GPIO_OSPEEDR_OSPEEDR15_Pos)
#define GPIO_OSPEEDR_OSPEEDR15_1                 (0x1U << (GPIO_OSPEEDR_OSPEEDR15_Pos + 1))

// PUPDR
#define GPIO_PUPDR_PUPDR0_Pos                    0U
// Values 01 pull-up and 10 pull-down at bit 2n. An open input without a pull takes an undefined
// level and draws extra current while it hovers between the thresholds.
#define GPIO_PUPDR_PUPDR0_Msk                    (0x3U << GPIO_PUPDR_PUPDR0_Pos)
#define GPIO_PUPDR_PUPDR0                        GPIO_PUPDR_PUPDR0_Msk
// PUPDR0_0 is the pull-up and PUPDR0_1 the pull-down. Setting both is the reserved combination, so
// clear the field before changing from one to the other.
#define GPIO_PUPDR_PUPDR0_0                      (0x1U << GPIO_PUPDR_PUPDR0_Pos)
#define GPIO_PUPDR_PUPDR0_1                      (0x1U << (GPIO_PUPDR_PUPDR0_Pos + 1))
#define GPIO_PUPDR_PUPDR1_Pos                    2U
#define GPIO_PUPDR_PUPDR1_Msk                    (0x3U << GPIO_PUPDR_PUPDR1_Pos)
#define GPIO_PUPDR_PUPDR1                        GPIO_PUPDR_PUPDR1_Msk
#define GPIO_PUPDR_PUPDR1_0                      (0x1U << GPIO_PUPDR_PUPDR1_Pos)
#define GPIO_PUPDR_PUPDR1_1                      (0x1U << (GPIO_PUPDR_PUPDR1_Pos + 1))
#define GPIO_PUPDR_PUPDR2_Pos                    4U
#define GPIO_PUPDR_PUPDR2_Msk                    (0x3U << GPIO_PUPDR_PUPDR2_Pos)
#define GPIO_PUPDR_PUPDR2                        GPIO_PUPDR_PUPDR2_Msk
#define GPIO_PUPDR_PUPDR2_0                      (0x1U << GPIO_PUPDR_PUPDR2_Pos)
#define GPIO_PUPDR_PUPDR2_1                      (0x1U << (GPIO_PUPDR_PUPDR2_Pos + 1))
#define GPIO_PUPDR_PUPDR3_Pos                    6U
#define GPIO_PUPDR_PUPDR3_Msk                    (0x3U << GPIO_PUPDR_PUPDR3_Pos)
#define GPIO_PUPDR_PUPDR3                        GPIO_PUPDR_PUPDR3_Msk
#define GPIO_PUPDR_PUPDR3_0                      (0x1U << GPIO_PUPDR_PUPDR3_Pos)
#define GPIO_PUPDR_PUPDR3_1                      (0x1U << (GPIO_PUPDR_PUPDR3_Pos + 1))
#define GPIO_PUPDR_PUPDR4_Pos                    8U
#define GPIO_PUPDR_PUPDR4_Msk                    (0x3U << GPIO_PUPDR_PUPDR4_Pos)
#define GPIO_PUPDR_PUPDR4                        GPIO_PUPDR_PUPDR4_Msk
#define GPIO_PUPDR_PUPDR4_0                      (0x1U << GPIO_PUPDR_PUPDR4_Pos)
#define GPIO_PUPDR_PUPDR4_1                      (0x1U << (GPIO_PUPDR_PUPDR4_Pos + 1))
#define GPIO_PUPDR_PUPDR5_Pos                    10U
#define GPIO_PUPDR_PUPDR5_Msk                    (0x3U << GPIO_PUPDR_PUPDR5_Pos)
#define GPIO_PUPDR_PUPDR5                        GPIO_PUPDR_PUPDR5_Msk
#define GPIO_PUPDR_PUPDR5_0                      (0x1U << GPIO_PUPDR_PUPDR5_Pos)
#define GPIO_PUPDR_PUPDR5_1                      (0x1U << (GPIO_PUPDR_PUPDR5_Pos + 1))
#define GPIO_PUPDR_PUPDR6_Pos                    12U
#define GPIO_PUPDR_PUPDR6_Msk                    (0x3U << GPIO_PUPDR_PUPDR6_Pos)
#define GPIO_PUPDR_PUPDR6                        GPIO_PUPDR_PUPDR6_Msk
#define GPIO_PUPDR_PUPDR6_0                      (0x1U << GPIO_PUPDR_PUPDR6_Pos)
#define GPIO_PUPDR_PUPDR6_1                      (0x1U << (GPIO_PUPDR_PUPDR6_Pos + 1))
#define GPIO_PUPDR_PUPDR7_Pos                    14U
#define GPIO_PUPDR_PUPDR7_Msk                    (0x3U << GPIO_PUPDR_PUPDR7_Pos)
#define GPIO_PUPDR_PUPDR7                        GPIO_PUPDR_PUPDR7_Msk
#define GPIO_PUPDR_PUPDR7_0                      (0x1U << GPIO_PUPDR_PUPDR7_Pos)
#define GPIO_PUPDR_PUPDR7_1                      (0x1U << (GPIO_PUPDR_PUPDR7_Pos + 1))
// For pins 8 to 15 the same coding continues in the upper half of the register, pin n still at bit
// 2n.
#define GPIO_PUPDR_PUPDR8_Pos                    16U
#define GPIO_PUPDR_PUPDR8_Msk                    (0x3U << GPIO_PUPDR_PUPDR8_Pos)
#define GPIO_PUPDR_PUPDR8                        GPIO_PUPDR_PUPDR8_Msk
#define GPIO_PUPDR_PUPDR8_0                      (0x1U << GPIO_PUPDR_PUPDR8_Pos)
#define GPIO_PUPDR_PUPDR8_1                      (0x1U << (GPIO_PUPDR_PUPDR8_Pos + 1))
#define GPIO_PUPDR_PUPDR9_Pos                    18U
#define GPIO_PUPDR_PUPDR9_Msk                    (0x3U << GPIO_PUPDR_PUPDR9_Pos)
#define GPIO_PUPDR_PUPDR9                        GPIO_PUPDR_PUPDR9_Msk
#define GPIO_PUPDR_PUPDR9_0                      (0x1U << GPIO_PUPDR_PUPDR9_Pos)
#define GPIO_PUPDR_PUPDR9_1                      (0x1U << (GPIO_PUPDR_PUPDR9_Pos + 1))
#define GPIO_PUPDR_PUPDR10_Pos                   20U
#define GPIO_PUPDR_PUPDR10_Msk                   (0x3U << GPIO_PUPDR_PUPDR10_Pos)
#define GPIO_PUPDR_PUPDR10                       GPIO_PUPDR_PUPDR10_Msk
#define GPIO_PUPDR_PUPDR10_0                     (0x1U << GPIO_PUPDR_PUPDR10_Pos)
#define GPIO_PUPDR_PUPDR10_1                     (0x1U << (GPIO_PUPDR_PUPDR10_Pos + 1))
#define GPIO_PUPDR_PUPDR11_Pos                   22U
#define GPIO_PUPDR_PUPDR11_Msk                   (0x3U << GPIO_PUPDR_PUPDR11_Pos)
#define GPIO_PUPDR_PUPDR11                       GPIO_PUPDR_PUPDR11_Msk
#define GPIO_PUPDR_PUPDR11_0                     (0x1U << GPIO_PUPDR_PUPDR11_Pos)
#define GPIO_PUPDR_PUPDR11_1                     (0x1U << (GPIO_PUPDR_PUPDR11_Pos + 1))
#define GPIO_PUPDR_PUPDR12_Pos                   24U
#define GPIO_PUPDR_PUPDR12_Msk                   (0x3U << GPIO_PUPDR_PUPDR12_Pos)
#define GPIO_PUPDR_PUPDR12                       GPIO_PUPDR_PUPDR12_Msk
#define GPIO_PUPDR_PUPDR12_0                     (0x1U << GPIO_PUPDR_PUPDR12_Pos)
#define GPIO_PUPDR_PUPDR12_1                     (0x1U << (GPIO_PUPDR_PUPDR12_Pos + 1))
// After reset pins 13 and 15 of port A have a pull-up and pin 14 a pull-down, for the debug port.
// Assigning the whole register removes them, which can leave the debug lines floating.
#define GPIO_PUPDR_PUPDR13_Pos                   26U
#define GPIO_PUPDR_PUPDR13_Msk                   (0x3U << GPIO_PUPDR_PUPDR13_Pos)
#define GPIO_PUPDR_PUPDR13                       GPIO_PUPDR_PUPDR13_Msk
#define GPIO_PUPDR_PUPDR13_0                     (0x1U << GPIO_PUPDR_PUPDR13_Pos)
#define GPIO_PUPDR_PUPDR13_1                     (0x1U << (GPIO_PUPDR_PUPDR13_Pos + 1))
#define GPIO_PUPDR_PUPDR14_Pos                   28U
#define GPIO_PUPDR_PUPDR14_Msk                   (0x3U << GPIO_PUPDR_PUPDR14_Pos)
#define GPIO_PUPDR_PUPDR14                       GPIO_PUPDR_PUPDR14_Msk
#define GPIO_PUPDR_PUPDR14_0                     (0x1U << GPIO_PUPDR_PUPDR14_Pos)
#define GPIO_PUPDR_PUPDR14_1                     (0x1U << (GPIO_PUPDR_PUPDR14_Pos + 1))
#define GPIO_PUPDR_PUPDR15_Pos                   30U
#define GPIO_PUPDR_PUPDR15_Msk                   (0x3U << GPIO_PUPDR_PUPDR15_Pos)
#define GPIO_PUPDR_PUPDR15                       GPIO_PUPDR_PUPDR15_Msk
#define GPIO_PUPDR_PUPDR15_0                     (0x1U << GPIO_PUPDR_PUPDR15_Pos)
#define GPIO_PUPDR_PUPDR15_1                     (0x1U << (GPIO_PUPDR_PUPDR15_Pos + 1))

// IDR
#define GPIO_IDR_IDR0_Pos                        0U
// Level at the pin, sampled once per AHB clock. It shows the real level also for an output, so
// comparing it with ODR reveals an open-drain line that is held low from outside. In analog mode
// it reads 0.
#define GPIO_IDR_IDR0_Msk                        (0x1U << GPIO_IDR_IDR0_Pos)
#define GPIO_IDR_IDR0                            GPIO_IDR_IDR0_Msk
// The mask picks one pin without a shift, so a test against zero is enough. Comparing the masked
// value with 1 is right for pin 0 only.
#define GPIO_IDR_IDR1_Pos                        1U
#define GPIO_IDR_IDR1_Msk                        (0x1U << GPIO_IDR_IDR1_Pos)
#define GPIO_IDR_IDR1                            GPIO_IDR_IDR1_Msk
#define GPIO_IDR_IDR2_Pos                        2U
#define GPIO_IDR_IDR2_Msk                        (0x1U << GPIO_IDR_IDR2_Pos)
#define GPIO_IDR_IDR2                            GPIO_IDR_IDR2_Msk
#define GPIO_IDR_IDR3_Pos                        3U
#define GPIO_IDR_IDR3_Msk                        (0x1U << GPIO_IDR_IDR3_Pos)
#define GPIO_IDR_IDR3                            GPIO_IDR_IDR3_Msk
#define GPIO_IDR_IDR4_Pos                        4U
#define GPIO_IDR_IDR4_Msk                        (0x1U << GPIO_IDR_IDR4_Pos)
#define GPIO_IDR_IDR4                            GPIO_IDR_IDR4_Msk
#define GPIO_IDR_IDR5_Pos                        5U
#define GPIO_IDR_IDR5_Msk                        (0x1U << GPIO_IDR_IDR5_Pos)
#define GPIO_IDR_IDR5                            GPIO_IDR_IDR5_Msk
#define GPIO_IDR_IDR6_Pos                        6U
#define GPIO_IDR_IDR6_Msk                        (0x1U << GPIO_IDR_IDR6_Pos)
#define GPIO_IDR_IDR6                            GPIO_IDR_IDR6_Msk
#define GPIO_IDR_IDR7_Pos                        7U
#define GPIO_IDR_IDR7_Msk                        (0x1U << GPIO_IDR_IDR7_Pos)
#define GPIO_IDR_IDR7                            GPIO_IDR_IDR7_Msk
#define GPIO_IDR_IDR8_Pos                        8U
#define GPIO_IDR_IDR8_Msk                        (0x1U << GPIO_IDR_IDR8_Pos)
#define GPIO_IDR_IDR8                            GPIO_IDR_IDR8_Msk
#define GPIO_IDR_IDR9_Pos                        9U
#define GPIO_IDR_IDR9_Msk                        (0x1U << GPIO_IDR_IDR9_Pos)
#define GPIO_IDR_IDR9                            GPIO_IDR_IDR9_Msk
#define GPIO_IDR_IDR10_Pos                       10U
#define GPIO_IDR_IDR10_Msk                       (0x1U << GPIO_IDR_IDR10_Pos)
#define GPIO_IDR_IDR10                           GPIO_IDR_IDR10_Msk
#define GPIO_IDR_IDR11_Pos                       11U
#define GPIO_IDR_IDR11_Msk                       (0x1U << GPIO_IDR_IDR11_Pos)
#define GPIO_IDR_IDR11                           GPIO_IDR_IDR11_Msk
#define GPIO_IDR_IDR12_Pos                       12U
#define GPIO_IDR_IDR12_Msk                       (0x1U << GPIO_IDR_IDR12_Pos)
#define GPIO_IDR_IDR12                           GPIO_IDR_IDR12_Msk
#define GPIO_IDR_IDR13_Pos                       13U
#define GPIO_IDR_IDR13_Msk                       (0x1U << GPIO_IDR_IDR13_Pos)
#define GPIO_IDR_IDR13                           GPIO_IDR_IDR13_Msk
#define GPIO_IDR_IDR14_Pos                       14U
#define GPIO_IDR_IDR14_Msk                       (0x1U << GPIO_IDR_IDR14_Pos)
#define GPIO_IDR_IDR14                           GPIO_IDR_IDR14_Msk
#define GPIO_IDR_IDR15_Pos                       15U
#define GPIO_IDR_IDR15_Msk                       (0x1U << GPIO_IDR_IDR15_Pos)
#define GPIO_IDR_IDR15                           GPIO_IDR_IDR15_Msk

// ODR
#define GPIO_ODR_ODR0_Pos                        0U
// The level the program wants to drive. Reading it tells the last setting; to change single pins
// BSRR is the better way, because an update through ODR is a read and a write that an interrupt
// can split.
#define GPIO_ODR_ODR0_Msk                        (0x1U << GPIO_ODR_ODR0_Pos)
#define GPIO_ODR_ODR0                            GPIO_ODR_ODR0_Msk
// Toggling a pin needs the old state from here: read ODR and write the pin to the set half or the
// reset half of BSRR accordingly. The final write then touches this pin alone.
#define GPIO_ODR_ODR1_Pos                        1U
#define GPIO_ODR_ODR1_Msk                        (0x1U << GPIO_ODR_ODR1_Pos)
#define GPIO_ODR_ODR1                            GPIO_ODR_ODR1_Msk
#define GPIO_ODR_ODR2_Pos                        2U
#define GPIO_ODR_ODR2_Msk                        (0x1U << GPIO_ODR_ODR2_Pos)
#define GPIO_ODR_ODR2                            GPIO_ODR_ODR2_Msk
#define GPIO_ODR_ODR3_Pos                        3U
#define GPIO_ODR_ODR3_Msk                        (0x1U << GPIO_ODR_ODR3_Pos)
#define GPIO_ODR_ODR3                            GPIO_ODR_ODR3_Msk
#define GPIO_ODR_ODR4_Pos                        4U
#define GPIO_ODR_ODR4_Msk                        (0x1U << GPIO_ODR_ODR4_Pos)
#define GPIO_ODR_ODR4                            GPIO_ODR_ODR4_Msk
#define GPIO_ODR_ODR5_Pos                        5U
#define GPIO_ODR_ODR5_Msk                        (0x1U << GPIO_ODR_ODR5_Pos)
#define GPIO_ODR_ODR5                            GPIO_ODR_ODR5_Msk
#define GPIO_ODR_ODR6_Pos                        6U
#define GPIO_ODR_ODR6_Msk                        (0x1U << GPIO_ODR_ODR6_Pos)
#define GPIO_ODR_ODR6                            GPIO_ODR_ODR6_Msk
#define GPIO_ODR_ODR7_Pos                        7U
#define GPIO_ODR_ODR7_Msk                        (0x1U << GPIO_ODR_ODR7_Pos)
#define GPIO_ODR_ODR7                            GPIO_ODR_ODR7_Msk
// Bits 8 to 15 can be used as a byte-wide output together, but the write has to go through BSRR or
// keep the lower eight pins unchanged.
#define GPIO_ODR_ODR8_Pos                        8U
#define GPIO_ODR_ODR8_Msk                        (0x1U << GPIO_ODR_ODR8_Pos)
#define GPIO_ODR_ODR8                            GPIO_ODR_ODR8_Msk
#define GPIO_ODR_ODR9_Pos                        9U
#define GPIO_ODR_ODR9_Msk                        (0x1U << GPIO_ODR_ODR9_Pos)
#define GPIO_ODR_ODR9                            GPIO_ODR_ODR9_Msk
#define GPIO_ODR_ODR10_Pos                       10U
#define GPIO_ODR_ODR10_Msk                       (0x1U << GPIO_ODR_ODR10_Pos)
#define GPIO_ODR_ODR10                           GPIO_ODR_ODR10_Msk
#define GPIO_ODR_ODR11_Pos                       11U
#define GPIO_ODR_ODR11_Msk                       (0x1U << GPIO_ODR_ODR11_Pos)
#define GPIO_ODR_ODR11                           GPIO_ODR_ODR11_Msk
#define GPIO_ODR_ODR12_Pos                       12U
#define GPIO_ODR_ODR12_Msk                       (0x1U << GPIO_ODR_ODR12_Pos)
#define GPIO_ODR_ODR12                           GPIO_ODR_ODR12_Msk
#define GPIO_ODR_ODR13_Pos                       13U
#define GPIO_ODR_ODR13_Msk                       (0x1U << GPIO_ODR_ODR13_Pos)
#define GPIO_ODR_ODR13                           GPIO_ODR_ODR13_Msk
#define GPIO_ODR_ODR14_Pos                       14U
#define GPIO_ODR_ODR14_Msk                       (0x1U << GPIO_ODR_ODR14_Pos)
#define GPIO_ODR_ODR14                           GPIO_ODR_ODR14_Msk
#define GPIO_ODR_ODR15_Pos                       15U
#define GPIO_ODR_ODR15_Msk                       (0x1U << GPIO_ODR_ODR15_Pos)
#define GPIO_ODR_ODR15                           GPIO_ODR_ODR15_Msk

// BSRR
#define GPIO_BSRR_BS0_Pos                        0U
// Set half. Several pins can be combined in one write and change in the same clock cycle, which
// matters for parallel signals.
#define GPIO_BSRR_BS0_Msk                        (0x1U << GPIO_BSRR_BS0_Pos)
#define GPIO_BSRR_BS0                            GPIO_BSRR_BS0_Msk
#define GPIO_BSRR_BS1_Pos                        1U
#define GPIO_BSRR_BS1_Msk                        (0x1U << GPIO_BSRR_BS1_Pos)
#define GPIO_BSRR_BS1                            GPIO_BSRR_BS1_Msk
#define GPIO_BSRR_BS2_Pos                        2U
#define GPIO_BSRR_BS2_Msk                        (0x1U << GPIO_BSRR_BS2_Pos)
#define GPIO_BSRR_BS2                            GPIO_BSRR_BS2_Msk
#define GPIO_BSRR_BS3_Pos                        3U
#define GPIO_BSRR_BS3_Msk                        (0x1U << GPIO_BSRR_BS3_Pos)
#define GPIO_BSRR_BS3                            GPIO_BSRR_BS3_Msk
#define GPIO_BSRR_BS4_Pos                        4U
#define GPIO_BSRR_BS4_Msk                        (0x1U << GPIO_BSRR_BS4_Pos)
#define GPIO_BSRR_BS4                            GPIO_BSRR_BS4_Msk
#define GPIO_BSRR_BS5_Pos                        5U
#define GPIO_BSRR_BS5_Msk                        (0x1U << GPIO_BSRR_BS5_Pos)
#define GPIO_BSRR_BS5                            GPIO_BSRR_BS5_Msk
#define GPIO_BSRR_BS6_Pos                        6U
#define GPIO_BSRR_BS6_Msk                        (0x1U << GPIO_BSRR_BS6_Pos)
#define GPIO_BSRR_BS6                            GPIO_BSRR_BS6_Msk
#define GPIO_BSRR_BS7_Pos                        7U
#define GPIO_BSRR_BS7_Msk                        (0x1U << GPIO_BSRR_BS7_Pos)
#define GPIO_BSRR_BS7                            GPIO_BSRR_BS7_Msk
#define GPIO_BSRR_BS8_Pos                        8U
#define GPIO_BSRR_BS8_Msk                        (0x1U << GPIO_BSRR_BS8_Pos)
#define GPIO_BSRR_BS8                            GPIO_BSRR_BS8_Msk
#define GPIO_BSRR_BS9_Pos                        9U
#define GPIO_BSRR_BS9_Msk                        (0x1U << GPIO_BSRR_BS9_Pos)
#define GPIO_BSRR_BS9                            GPIO_BSRR_BS9_Msk
#define GPIO_BSRR_BS10_Pos                       10U
#define GPIO_BSRR_BS10_Msk                       (0x1U << GPIO_BSRR_BS10_Pos)
#define GPIO_BSRR_BS10                           GPIO_BSRR_BS10_Msk
#define GPIO_BSRR_BS11_Pos                       11U
#define GPIO_BSRR_BS11_Msk                       (0x1U << GPIO_BSRR_BS11_Pos)
#define GPIO_BSRR_BS11                           GPIO_BSRR_BS11_Msk
#define GPIO_BSRR_BS12_Pos                       12U
#define GPIO_BSRR_BS12_Msk                       (0x1U << GPIO_BSRR_BS12_Pos)
#define GPIO_BSRR_BS12                           GPIO_BSRR_BS12_Msk
#define GPIO_BSRR_BS13_Pos                       13U
#define GPIO_BSRR_BS13_Msk                       (0x1U << GPIO_BSRR_BS13_Pos)
#define GPIO_BSRR_BS13                           GPIO_BSRR_BS13_Msk
#define GPIO_BSRR_BS14_Pos                       14U
#define GPIO_BSRR_BS14_Msk                       (0x1U << GPIO_BSRR_BS14_Pos)
#define GPIO_BSRR_BS14                           GPIO_BSRR_BS14_Msk
#define GPIO_BSRR_BS15_Pos                       15U
#define GPIO_BSRR_BS15_Msk                       (0x1U << GPIO_BSRR_BS15_Pos)
#define GPIO_BSRR_BS15                           GPIO_BSRR_BS15_Msk
// Reset half, pin + 16. Raising pin 3 and lowering pin 5 at once is (1 << 3) | (1 << 21) =
// 0x00200008. To put a value v on pins 0 to 7, write (0xFF << 16) | v: for pins in v the set bit
// wins over the reset bit.
#define GPIO_BSRR_BR0_Pos                        16U
#define GPIO_BSRR_BR0_Msk                        (0x1U << GPIO_BSRR_BR0_Pos)
#define GPIO_BSRR_BR0                            GPIO_BSRR_BR0_Msk
#define GPIO_BSRR_BR1_Pos                        17U
#define GPIO_BSRR_BR1_Msk                        (0x1U << GPIO_BSRR_BR1_Pos)
#define GPIO_BSRR_BR1                            GPIO_BSRR_BR1_Msk
#define GPIO_BSRR_BR2_Pos                        18U
#define GPIO_BSRR_BR2_Msk                        (0x1U << GPIO_BSRR_BR2_Pos)
#define GPIO_BSRR_BR2                            GPIO_BSRR_BR2_Msk
#define GPIO_BSRR_BR3_Pos                        19U
#define GPIO_BSRR_BR3_Msk                        (0x1U << GPIO_BSRR_BR3_Pos)
#define GPIO_BSRR_BR3                            GPIO_BSRR_BR3_Msk
#define GPIO_BSRR_BR4_Pos                        20U
#define GPIO_BSRR_BR4_Msk                        (0x1U << GPIO_BSRR_BR4_Pos)
#define GPIO_BSRR_BR4                            GPIO_BSRR_BR4_Msk
#define GPIO_BSRR_BR5_Pos                        21U
#define GPIO_BSRR_BR5_Msk                        (0x1U << GPIO_BSRR_BR5_Pos)
#define GPIO_BSRR_BR5                            GPIO_BSRR_BR5_Msk
#define GPIO_BSRR_BR6_Pos                        22U
#define GPIO_BSRR_BR6_Msk                        (0x1U << GPIO_BSRR_BR6_Pos)
#define GPIO_BSRR_BR6                            GPIO_BSRR_BR6_Msk
#define GPIO_BSRR_BR7_Pos                        23U
#define GPIO_BSRR_BR7_Msk                        (0x1U << GPIO_BSRR_BR7_Pos)
#define GPIO_BSRR_BR7                            GPIO_BSRR_BR7_Msk
#define GPIO_BSRR_BR8_Pos                        24U
#define GPIO_BSRR_BR8_Msk                        (0x1U << GPIO_BSRR_BR8_Pos)
#define GPIO_BSRR_BR8                            GPIO_BSRR_BR8_Msk
#define GPIO_BSRR_BR9_Pos                        25U
#define GPIO_BSRR_BR9_Msk                        (0x1U << GPIO_BSRR_BR9_Pos)
#define GPIO_BSRR_BR9                            GPIO_BSRR_BR9_Msk
#define GPIO_BSRR_BR10_Pos                       26U
#define GPIO_BSRR_BR10_Msk                       (0x1U << GPIO_BSRR_BR10_Pos)
#define GPIO_BSRR_BR10                           GPIO_BSRR_BR10_Msk
#define GPIO_BSRR_BR11_Pos                       27U
#define GPIO_BSRR_BR11_Msk                       (0x1U << GPIO_BSRR_BR11_Pos)
#define GPIO_BSRR_BR11                           GPIO_BSRR_BR11_Msk
#define GPIO_BSRR_BR12_Pos                       28U
#define GPIO_BSRR_BR12_Msk                       (0x1U << GPIO_BSRR_BR12_Pos)
#define GPIO_BSRR_BR12                           GPIO_BSRR_BR12_Msk
#define GPIO_BSRR_BR13_Pos                       29U
#define GPIO_BSRR_BR13_Msk                       (0x1U << GPIO_BSRR_BR13_Pos)
#define GPIO_BSRR_BR13                           GPIO_BSRR_BR13_Msk
#define GPIO_BSRR_BR14_Pos                       30U
#define GPIO_BSRR_BR14_Msk                       (0x1U << GPIO_BSRR_BR14_Pos)
#define GPIO_BSRR_BR14                           GPIO_BSRR_BR14_Msk
// Bit 31, mask 0x80000000, still an unsigned int. Converted to a wider type it is not
// sign-extended.
#define GPIO_BSRR_BR15_Pos                       31U
#define GPIO_BSRR_BR15_Msk                       (0x1U << GPIO_BSRR_BR15_Pos)
#define GPIO_BSRR_BR15                           GPIO_BSRR_BR15_Msk

// LCKR
#define GPIO_LCKR_LCK0_Pos                       0U
// Freezes the configuration of the pin (mode, type, speed, pulls and alternate function) until the
// next reset. The output level can still be changed. The bit takes effect with the key sequence on
// LCKK only.
#define GPIO_LCKR_LCK0_Msk                       (0x1U << GPIO_LCKR_LCK0_Pos)
#define GPIO_LCKR_LCK0                           GPIO_LCKR_LCK0_Msk
#define GPIO_LCKR_LCK1_Pos                       1U
#define GPIO_LCKR_LCK1_Msk                       (0x1U << GPIO_LCKR_LCK1_Pos)
#define GPIO_LCKR_LCK1                           GPIO_LCKR_LCK1_Msk
#define GPIO_LCKR_LCK2_Pos                       2U
#define GPIO_LCKR_LCK2_Msk                       (0x1U << GPIO_LCKR_LCK2_Pos)
#define GPIO_LCKR_LCK2                           GPIO_LCKR_LCK2_Msk
#define GPIO_LCKR_LCK3_Pos                       3U
#define GPIO_LCKR_LCK3_Msk                       (0x1U << GPIO_LCKR_LCK3_Pos)
#define GPIO_LCKR_LCK3                           GPIO_LCKR_LCK3_Msk
#define GPIO_LCKR_LCK4_Pos                       4U
#define GPIO_LCKR_LCK4_Msk                       (0x1U << GPIO_LCKR_LCK4_Pos)
#define GPIO_LCKR_LCK4                           GPIO_LCKR_LCK4_Msk
#define GPIO_LCKR_LCK5_Pos                       5U
#define GPIO_LCKR_LCK5_Msk                       (0x1U << GPIO_LCKR_LCK5_Pos)
#define GPIO_LCKR_LCK5                           GPIO_LCKR_LCK5_Msk
#define GPIO_LCKR_LCK6_Pos                       6U
#define GPIO_LCKR_LCK6_Msk                       (0x1U << GPIO_LCKR_LCK6_Pos)
#define GPIO_LCKR_LCK6                           GPIO_LCKR_LCK6_Msk
#define GPIO_LCKR_LCK7_Pos                       7U
#define GPIO_LCKR_LCK7_Msk                       (0x1U << GPIO_LCKR_LCK7_Pos)
#define GPIO_LCKR_LCK7                           GPIO_LCKR_LCK7_Msk
#define GPIO_LCKR_LCK8_Pos                       8U
#define GPIO_LCKR_LCK8_Msk                       (0x1U << GPIO_LCKR_LCK8_Pos)
#define GPIO_LCKR_LCK8                           GPIO_LCKR_LCK8_Msk
#define GPIO_LCKR_LCK9_Pos                       9U
#define GPIO_LCKR_LCK9_Msk                       (0x1U << GPIO_LCKR_LCK9_Pos)
#define GPIO_LCKR_LCK9                           GPIO_LCKR_LCK9_Msk
#define GPIO_LCKR_LCK10_Pos                      10U
#define GPIO_LCKR_LCK10_Msk                      (0x1U << GPIO_LCKR_LCK10_Pos)
#define GPIO_LCKR_LCK10                          GPIO_LCKR_LCK10_Msk
#define GPIO_LCKR_LCK11_Pos                      11U
#define GPIO_LCKR_LCK11_Msk                      (0x1U << GPIO_LCKR_LCK11_Pos)
#define GPIO_LCKR_LCK11                          GPIO_LCKR_LCK11_Msk
#define GPIO_LCKR_LCK12_Pos                      12U
#define GPIO_LCKR_LCK12_Msk                      (0x1U << GPIO_LCKR_LCK12_Pos)
#define GPIO_LCKR_LCK12                          GPIO_LCKR_LCK12_Msk
#define GPIO_LCKR_LCK13_Pos                      13U
#define GPIO_LCKR_LCK13_Msk                      (0x1U << GPIO_LCKR_LCK13_Pos)
#define GPIO_LCKR_LCK13                          GPIO_LCKR_LCK13_Msk
#define GPIO_LCKR_LCK14_Pos                      14U
#define GPIO_LCKR_LCK14_Msk                      (0x1U << GPIO_LCKR_LCK14_Pos)
#define GPIO_LCKR_LCK14                          GPIO_LCKR_LCK14_Msk
#define GPIO_LCKR_LCK15_Pos                      15U
#define GPIO_LCKR_LCK15_Msk                      (0x1U << GPIO_LCKR_LCK15_Pos)
#define GPIO_LCKR_LCK15                          GPIO_LCKR_LCK15_Msk
// The lock is set by a sequence: write the pin bits with this bit at 1, then 0, then 1, then read
// the register. The pin bits must stay the same throughout, and an interrupt that touches the
// register in between breaks the sequence. When it has worked, this bit reads 1.
#define GPIO_LCKR_LCKK_Pos                       16U
#define GPIO_LCKR_LCKK_Msk                       (0x1U << GPIO_LCKR_LCKK_Pos)
#define GPIO_LCKR_LCKK                           GPIO_LCKR_LCKK_Msk

// AFRL
#define GPIO_AFRL_AFRL0_Pos                      0U
// Function number 0 to 15 for pin 0. Which signal a number stands for depends on the pin and is
// given in the data sheet of the part. The macros reach the register as AFR[0], since GPIO_TypeDef
// has no member called AFRL.
#define GPIO_AFRL_AFRL0_Msk                      (0xFU << GPIO_AFRL_AFRL0_Pos)
#define GPIO_AFRL_AFRL0                          GPIO_AFRL_AFRL0_Msk
// Four single bits with the weights 1, 2, 4 and 8. Function 7 is _0 | _1 | _2, and it is easier to
// read as 7U << GPIO_AFRL_AFRL0_Pos.
#define GPIO_AFRL_AFRL0_0                        (0x1U << GPIO_AFRL_AFRL0_Pos)
#define GPIO_AFRL_AFRL0_1                        (0x1U << (GPIO_AFRL_AFRL0_Pos + 1))
#define GPIO_AFRL_AFRL0_2                        (0x1U << (GPIO_AFRL_AFRL0_Pos + 2))
#define GPIO_AFRL_AFRL0_3                        (0x1U << (GPIO_AFRL_AFRL0_Pos + 3))
#define GPIO_AFRL_AFRL1_Pos                      4U
#define GPIO_AFRL_AFRL1_Msk                      (0xFU << GPIO_AFRL_AFRL1_Pos)
#define GPIO_AFRL_AFRL1                          GPIO_AFRL_AFRL1_Msk
#define GPIO_AFRL_AFRL1_0                        (0x1U << GPIO_AFRL_AFRL1_Pos)
#define GPIO_AFRL_AFRL1_1                        (0x1U << (GPIO_AFRL_AFRL1_Pos + 1))
#define GPIO_AFRL_AFRL1_2                        (0x1U << (GPIO_AFRL_AFRL1_Pos + 2))
#define GPIO_AFRL_AFRL1_3                        (0x1U << (GPIO_AFRL_AFRL1_Pos + 3))
#define GPIO_AFRL_AFRL2_Pos                      8U
#define GPIO_AFRL_AFRL2_Msk                      (0xFU << GPIO_AFRL_AFRL2_Pos)
#define GPIO_AFRL_AFRL2                          GPIO_AFRL_AFRL2_Msk
#define GPIO_AFRL_AFRL2_0                        (0x1U << GPIO_AFRL_AFRL2_Pos)
#define GPIO_AFRL_AFRL2_1                        (0x1U << (GPIO_AFRL_AFRL2_Pos + 1))
#define GPIO_AFRL_AFRL2_2                        (0x1U << (GPIO_AFRL_AFRL2_Pos + 2))
#define GPIO_AFRL_AFRL2_3                        (0x1U << (GPIO_AFRL_AFRL2_Pos + 3))
#define GPIO_AFRL_AFRL3_Pos                      12U
#define GPIO_AFRL_AFRL3_Msk                      (0xFU << GPIO_AFRL_AFRL3_Pos)
#define GPIO_AFRL_AFRL3                          GPIO_AFRL_AFRL3_Msk
#define GPIO_AFRL_AFRL3_0                        (0x1U << GPIO_AFRL_AFRL3_Pos)
#define GPIO_AFRL_AFRL3_1                        (0x1U << (GPIO_AFRL_AFRL3_Pos + 1))
#define GPIO_AFRL_AFRL3_2                        (0x1U << (GPIO_AFRL_AFRL3_Pos + 2))
#define GPIO_AFRL_AFRL3_3                        (0x1U << (GPIO_AFRL_AFRL3_Pos + 3))
#define GPIO_AFRL_AFRL4_Pos                      16U
#define GPIO_AFRL_AFRL4_Msk                      (0xFU << GPIO_AFRL_AFRL4_Pos)
#define GPIO_AFRL_AFRL4                          GPIO_AFRL_AFRL4_Msk
#define GPIO_AFRL_AFRL4_0                        (0x1U << GPIO_AFRL_AFRL4_Pos)
#define GPIO_AFRL_AFRL4_1                        (0x1U << (GPIO_AFRL_AFRL4_Pos + 1))
#define GPIO_AFRL_AFRL4_2                        (0x1U << (GPIO_AFRL_AFRL4_Pos + 2))
#define GPIO_AFRL_AFRL4_3                        (0x1U << (GPIO_AFRL_AFRL4_Pos + 3))
#define GPIO_AFRL_AFRL5_Pos                      20U
#define GPIO_AFRL_AFRL5_Msk                      (0xFU << GPIO_AFRL_AFRL5_Pos)
#define GPIO_AFRL_AFRL5                          GPIO_AFRL_AFRL5_Msk
#define GPIO_AFRL_AFRL5_0                        (0x1U << GPIO_AFRL_AFRL5_Pos)
#define GPIO_AFRL_AFRL5_1                        (0x1U << (GPIO_AFRL_AFRL5_Pos + 1))
#define GPIO_AFRL_AFRL5_2                        (0x1U << (GPIO_AFRL_AFRL5_Pos + 2))
#define GPIO_AFRL_AFRL5_3                        (0x1U << (GPIO_AFRL_AFRL5_Pos + 3))
#define GPIO_AFRL_AFRL6_Pos                      24U
#define GPIO_AFRL_AFRL6_Msk                      (0xFU << GPIO_AFRL_AFRL6_Pos)
#define GPIO_AFRL_AFRL6                          GPIO_AFRL_AFRL6_Msk
#define GPIO_AFRL_AFRL6_0                        (0x1U << GPIO_AFRL_AFRL6_Pos)
#define GPIO_AFRL_AFRL6_1                        (0x1U << (GPIO_AFRL_AFRL6_Pos + 1))
#define GPIO_AFRL_AFRL6_2                        (0x1U << (GPIO_AFRL_AFRL6_Pos + 2))
#define GPIO_AFRL_AFRL6_3                        (0x1U << (GPIO_AFRL_AFRL6_Pos + 3))
// Last pin of the first word: bits 28 to 31, mask 0xF0000000. Pin 8 continues at bit 0 of the
// second word.
#define GPIO_AFRL_AFRL7_Pos                      28U
#define GPIO_AFRL_AFRL7_Msk                      (0xFU << GPIO_AFRL_AFRL7_Pos)
#define GPIO_AFRL_AFRL7                          GPIO_AFRL_AFRL7_Msk
#define GPIO_AFRL_AFRL7_0                        (0x1U << GPIO_AFRL_AFRL7_Pos)
#define GPIO_AFRL_AFRL7_1                        (0x1U << (GPIO_AFRL_AFRL7_Pos + 1))
#define GPIO_AFRL_AFRL7_2                        (0x1U << (GPIO_AFRL_AFRL7_Pos + 2))
#define GPIO_AFRL_AFRL7_3                        (0x1U << (GPIO_AFRL_AFRL7_Pos + 3))

// AFRH
#define GPIO_AFRH_AFRH8_Pos                      0U
// Pins 8 to 15, to be used with AFR[1]. The macro carries the pin number, but its position counts
// from pin 8, so pin 8 is at 0.
#define GPIO_AFRH_AFRH8_Msk                      (0xFU << GPIO_AFRH_AFRH8_Pos)
#define GPIO_AFRH_AFRH8                          GPIO_AFRH_AFRH8_Msk
#define GPIO_AFRH_AFRH8_0                        (0x1U << GPIO_AFRH_AFRH8_Pos)
#define GPIO_AFRH_AFRH8_1                        (0x1U << (GPIO_AFRH_AFRH8_Pos + 1))
#define GPIO_AFRH_AFRH8_2                        (0x1U << (GPIO_AFRH_AFRH8_Pos + 2))
#define GPIO_AFRH_AFRH8_3                        (0x1U << (GPIO_AFRH_AFRH8_Pos + 3))
// Pin 9: (9 - 8) * 4 = 4. Used by mistake with AFR[0] this mask would change the function of pin
// 1.
#define GPIO_AFRH_AFRH9_Pos                      4U
#define GPIO_AFRH_AFRH9_Msk                      (0xFU << GPIO_AFRH_AFRH9_Pos)
#define GPIO_AFRH_AFRH9                          GPIO_AFRH_AFRH9_Msk
#define GPIO_AFRH_AFRH9_0                        (0x1U << GPIO_AFRH_AFRH9_Pos)
#define GPIO_AFRH_AFRH9_1                        (0x1U << (GPIO_AFRH_AFRH9_Pos + 1))
#define GPIO_AFRH_AFRH9_2                        (0x1U << (GPIO_AFRH_AFRH9_Pos + 2))
#define GPIO_AFRH_AFRH9_3                        (0x1U << (GPIO_AFRH_AFRH9_Pos + 3))
#define GPIO_AFRH_AFRH10_Pos                     8U
#define GPIO_AFRH_AFRH10_Msk                     (0xFU << GPIO_AFRH_AFRH10_Pos)
#define GPIO_AFRH_AFRH10                         GPIO_AFRH_AFRH10_Msk
#define GPIO_AFRH_AFRH10_0                       (0x1U << GPIO_AFRH_AFRH10_Pos)
#define GPIO_AFRH_AFRH10_1                       (0x1U << (GPIO_AFRH_AFRH10_Pos + 1))
#define GPIO_AFRH_AFRH10_2                       (0x1U << (GPIO_AFRH_AFRH10_Pos + 2))
#define GPIO_AFRH_AFRH10_3                       (0x1U << (GPIO_AFRH_AFRH10_Pos + 3))
#define GPIO_AFRH_AFRH11_Pos                     12U
#define GPIO_AFRH_AFRH11_Msk                     (0xFU << GPIO_AFRH_AFRH11_Pos)
#define GPIO_AFRH_AFRH11                         GPIO_AFRH_AFRH11_Msk
#define GPIO_AFRH_AFRH11_0                       (0x1U << GPIO_AFRH_AFRH11_Pos)
#define GPIO_AFRH_AFRH11_1                       (0x1U << (GPIO_AFRH_AFRH11_Pos + 1))
#define GPIO_AFRH_AFRH11_2                       (0x1U << (GPIO_AFRH_AFRH11_Pos + 2))
#define GPIO_AFRH_AFRH11_3                       (0x1U << (GPIO_AFRH_AFRH11_Pos + 3))
#define GPIO_AFRH_AFRH12_Pos                     16U
#define GPIO_AFRH_AFRH12_Msk                     (0xFU << GPIO_AFRH_AFRH12_Pos)
#define GPIO_AFRH_AFRH12                         GPIO_AFRH_AFRH12_Msk
#define GPIO_AFRH_AFRH12_0                       (0x1U << GPIO_AFRH_AFRH12_Pos)
#define GPIO_AFRH_AFRH12_1                       (0x1U << (GPIO_AFRH_AFRH12_Pos + 1))
#define GPIO_AFRH_AFRH12_2                       (0x1U << (GPIO_AFRH_AFRH12_Pos + 2))
#define GPIO_AFRH_AFRH12_3                       (0x1U << (GPIO_AFRH_AFRH12_Pos + 3))
#define GPIO_AFRH_AFRH13_Pos                     20U
#define GPIO_AFRH_AFRH13_Msk                     (0xFU << GPIO_AFRH_AFRH13_Pos)
#define GPIO_AFRH_AFRH13                         GPIO_AFRH_AFRH13_Msk
#define GPIO_AFRH_AFRH13_0                       (0x1U << GPIO_AFRH_AFRH13_Pos)
#define GPIO_AFRH_AFRH13_1                       (0x1U << (GPIO_AFRH_AFRH13_Pos + 1))
#define GPIO_AFRH_AFRH13_2                       (0x1U << (GPIO_AFRH_AFRH13_Pos + 2))
#define GPIO_AFRH_AFRH13_3                       (0x1U << (GPIO_AFRH_AFRH13_Pos + 3))
#define GPIO_AFRH_AFRH14_Pos                     24U
#define GPIO_AFRH_AFRH14_Msk                     (0xFU << GPIO_AFRH_AFRH14_Pos)
#define GPIO_AFRH_AFRH14                         GPIO_AFRH_AFRH14_Msk
#define GPIO_AFRH_AFRH14_0                       (0x1U << GPIO_AFRH_AFRH14_Pos)
#define GPIO_AFRH_AFRH14_1                       (0x1U << (GPIO_AFRH_AFRH14_Pos + 1))
#define GPIO_AFRH_AFRH14_2                       (0x1U << (GPIO_AFRH_AFRH14_Pos + 2))
#define GPIO_AFRH_AFRH14_3                       (0x1U << (GPIO_AFRH_AFRH14_Pos + 3))
// Pin 15 at (15 - 8) * 4 = 28. On port A its default function 0 is a debug signal, which is unused
// when only the two-wire debug port is connected.
#define GPIO_AFRH_AFRH15_Pos                     28U
#define GPIO_AFRH_AFRH15_Msk                     (0xFU << GPIO_AFRH_AFRH15_Pos)
#define GPIO_AFRH_AFRH15                         GPIO_AFRH_AFRH15_Msk
#define GPIO_AFRH_AFRH15_0                       (0x1U << GPIO_AFRH_AFRH15_Pos)
#define GPIO_AFRH_AFRH15_1                       (0x1U << (GPIO_AFRH_AFRH15_Pos + 1))
#define GPIO_AFRH_AFRH15_2                       (0x1U << (GPIO_AFRH_AFRH15_Pos + 2))
#define GPIO_AFRH_AFRH15_3                       (0x1U << (GPIO_AFRH_AFRH15_Pos + 3))

// BRR: write 1 to drive the pin low. Not in the SVD; same bit order as BSRR's BSx.
#define GPIO_BRR_BR0_Pos                         0U
// Only pin 0 is spelled out. For another pin n use 1U << n and check it against the mask below.
#define GPIO_BRR_BR0_Msk                         (0x1U << GPIO_BRR_BR0_Pos)
#define GPIO_BRR_BR0                             GPIO_BRR_BR0_Msk
// Limits a computed pin mask to the 16 valid bits. The upper half of the register is reserved.
#define GPIO_BRR_BR_Msk                          0x0000FFFFU  // pin n is bit n

// ---------------------------------------------------------------------------
// System configuration: bit fields
// ---------------------------------------------------------------------------
// MEMRMP
#define SYSCFG_MEMRMP_MEM_MODE_Pos               0U
// Selects which memory appears at address 0: 000 main flash, 001 system memory, 011 SRAM1. The
// start value comes from the boot configuration. VTOR points to the flash by its own address, so
// the vector table does not depend on this field.
#define SYSCFG_MEMRMP_MEM_MODE_Msk               (0x7U << SYSCFG_MEMRMP_MEM_MODE_Pos)
#define SYSCFG_MEMRMP_MEM_MODE                   SYSCFG_MEMRMP_MEM_MODE_Msk
#define SYSCFG_MEMRMP_MEM_MODE_0                 (0x1U << SYSCFG_MEMRMP_MEM_MODE_Pos)
#define SYSCFG_MEMRMP_MEM_MODE_1                 (0x1U << (SYSCFG_MEMRMP_MEM_MODE_Pos + 1))
#define SYSCFG_MEMRMP_MEM_MODE_2                 (0x1U << (SYSCFG_MEMRMP_MEM_MODE_Pos + 2))
#define SYSCFG_MEMRMP_QFS_Pos                    3U
#define SYSCFG_MEMRMP_QFS_Msk                    (0x1U << SYSCFG_MEMRMP_QFS_Pos)
#define SYSCFG_MEMRMP_QFS                        SYSCFG_MEMRMP_QFS_Msk
#define SYSCFG_MEMRMP_FB_MODE_Pos                8U
#define SYSCFG_MEMRMP_FB_MODE_Msk                (0x1U << SYSCFG_MEMRMP_FB_MODE_Pos)
#define SYSCFG_MEMRMP_FB_MODE                    SYSCFG_MEMRMP_FB_MODE_Msk

// CFGR1
#define SYSCFG_CFGR1_FWDIS_Pos                   0U
// Inverted sense: 1 after reset means that the firewall is off, and clearing the bit switches it
// on. It cannot be set again by software.
#define SYSCFG_CFGR1_FWDIS_Msk                   (0x1U << SYSCFG_CFGR1_FWDIS_Pos)
#define SYSCFG_CFGR1_FWDIS                       SYSCFG_CFGR1_FWDIS_Msk
// Supplies the analog switches from a boosted voltage, which keeps their resistance low when the
// analog supply is low. It costs current otherwise.
#define SYSCFG_CFGR1_BOOSTEN_Pos                 8U
#define SYSCFG_CFGR1_BOOSTEN_Msk                 (0x1U << SYSCFG_CFGR1_BOOSTEN_Pos)
#define SYSCFG_CFGR1_BOOSTEN                     SYSCFG_CFGR1_BOOSTEN_Msk
// Stronger drive for fast-mode-plus I2C at 1 MHz. The four bits from 16 to 19 act on single pins
// of port B, pin n at bit n + 10.
#define SYSCFG_CFGR1_I2C_PB6_FMP_Pos             16U
#define SYSCFG_CFGR1_I2C_PB6_FMP_Msk             (0x1U << SYSCFG_CFGR1_I2C_PB6_FMP_Pos)
#define SYSCFG_CFGR1_I2C_PB6_FMP                 SYSCFG_CFGR1_I2C_PB6_FMP_Msk
#define SYSCFG_CFGR1_I2C_PB7_FMP_Pos             17U
#define SYSCFG_CFGR1_I2C_PB7_FMP_Msk             (0x1U << SYSCFG_CFGR1_I2C_PB7_FMP_Pos)
#define SYSCFG_CFGR1_I2C_PB7_FMP                 SYSCFG_CFGR1_I2C_PB7_FMP_Msk
#define SYSCFG_CFGR1_I2C_PB8_FMP_Pos             18U
#define SYSCFG_CFGR1_I2C_PB8_FMP_Msk             (0x1U << SYSCFG_CFGR1_I2C_PB8_FMP_Pos)
#define SYSCFG_CFGR1_I2C_PB8_FMP                 SYSCFG_CFGR1_I2C_PB8_FMP_Msk
#define SYSCFG_CFGR1_I2C_PB9_FMP_Pos             19U
#define SYSCFG_CFGR1_I2C_PB9_FMP_Msk             (0x1U << SYSCFG_CFGR1_I2C_PB9_FMP_Pos)
#define SYSCFG_CFGR1_I2C_PB9_FMP                 SYSCFG_CFGR1_I2C_PB9_FMP_Msk
// Acts on the pins that are in use by I2C1, whichever they are, in contrast to the per-pin bits
// before it.
#define SYSCFG_CFGR1_I2C1_FMP_Pos                20U
#define SYSCFG_CFGR1_I2C1_FMP_Msk                (0x1U << SYSCFG_CFGR1_I2C1_FMP_Pos)
#define SYSCFG_CFGR1_I2C1_FMP                    SYSCFG_CFGR1_I2C1_FMP_Msk
#define SYSCFG_CFGR1_I2C2_FMP_Pos                21U
#define SYSCFG_CFGR1_I2C2_FMP_Msk                (0x1U << SYSCFG_CFGR1_I2C2_FMP_Pos)
#define SYSCFG_CFGR1_I2C2_FMP                    SYSCFG_CFGR1_I2C2_FMP_Msk
#define SYSCFG_CFGR1_I2C3_FMP_Pos                22U
#define SYSCFG_CFGR1_I2C3_FMP_Msk                (0x1U << SYSCFG_CFGR1_I2C3_FMP_Pos)
#define SYSCFG_CFGR1_I2C3_FMP                    SYSCFG_CFGR1_I2C3_FMP_Msk
// Six enables, one for each floating-point exception, from bit 26 to 31. Inexact results happen in
// almost any calculation, so enabling that one floods the line.
#define SYSCFG_CFGR1_FPU_IE_Pos                  26U
#define SYSCFG_CFGR1_FPU_IE_Msk                  (0x3FU << SYSCFG_CFGR1_FPU_IE_Pos)
#define SYSCFG_CFGR1_FPU_IE                      SYSCFG_CFGR1_FPU_IE_Msk

// SCSR
#define SYSCFG_SCSR_SRAM2ER_Pos                  0U
// Starts a hardware erase of SRAM2. It is write-protected through SKR. The memory must not be used
// until SRAM2BSY is clear, so the stack cannot be there.
#define SYSCFG_SCSR_SRAM2ER_Msk                  (0x1U << SYSCFG_SCSR_SRAM2ER_Pos)
#define SYSCFG_SCSR_SRAM2ER                      SYSCFG_SCSR_SRAM2ER_Msk
#define SYSCFG_SCSR_SRAM2BSY_Pos                 1U
#define SYSCFG_SCSR_SRAM2BSY_Msk                 (0x1U << SYSCFG_SCSR_SRAM2BSY_Pos)
#define SYSCFG_SCSR_SRAM2BSY                     SYSCFG_SCSR_SRAM2BSY_Msk

// CFGR2
#define SYSCFG_CFGR2_CLL_Pos                     0U
// The lock bits connect a fault signal to the break input of TIM1, so that the outputs go to their
// idle state without software. They can be set but only a reset clears them. This one reacts to a
// locked-up core.
#define SYSCFG_CFGR2_CLL_Msk                     (0x1U << SYSCFG_CFGR2_CLL_Pos)
#define SYSCFG_CFGR2_CLL                         SYSCFG_CFGR2_CLL_Msk
#define SYSCFG_CFGR2_SPL_Pos                     1U
#define SYSCFG_CFGR2_SPL_Msk                     (0x1U << SYSCFG_CFGR2_SPL_Pos)
#define SYSCFG_CFGR2_SPL                         SYSCFG_CFGR2_SPL_Msk
// Connects the supply supervisor to the break input and at the same time write-protects PVDE and
// PLS in PWR CR2. Set the threshold before this bit.
#define SYSCFG_CFGR2_PVDL_Pos                    2U
#define SYSCFG_CFGR2_PVDL_Msk                    (0x1U << SYSCFG_CFGR2_PVDL_Pos)
#define SYSCFG_CFGR2_PVDL                        SYSCFG_CFGR2_PVDL_Msk
#define SYSCFG_CFGR2_ECCL_Pos                    3U
#define SYSCFG_CFGR2_ECCL_Msk                    (0x1U << SYSCFG_CFGR2_ECCL_Pos)
#define SYSCFG_CFGR2_ECCL                        SYSCFG_CFGR2_ECCL_Msk
// Parity error flag of SRAM2, cleared by writing 1. A read-modify-write on this register for one
// of the lock bits would clear it as a side effect.
#define SYSCFG_CFGR2_SPF_Pos                     8U
#define SYSCFG_CFGR2_SPF_Msk                     (0x1U << SYSCFG_CFGR2_SPF_Pos)
#define SYSCFG_CFGR2_SPF                         SYSCFG_CFGR2_SPF_Msk

// ---------------------------------------------------------------------------
// Debug support: bit fields
// ---------------------------------------------------------------------------
// IDCODE
#define DBGMCU_IDCODE_DEV_ID_Pos                 0U
// Twelve bits that identify the die and not the exact part: devices sold under different names can
// share a value.
#define DBGMCU_IDCODE_DEV_ID_Msk                 (0xFFFU << DBGMCU_IDCODE_DEV_ID_Pos)
#define DBGMCU_IDCODE_DEV_ID                     DBGMCU_IDCODE_DEV_ID_Msk
// Revision of the silicon in the upper half word. Compare it for equality; the codes do not have
// to rise in the order of the revisions.
#define DBGMCU_IDCODE_REV_ID_Pos                 16U
#define DBGMCU_IDCODE_REV_ID_Msk                 (0xFFFFU << DBGMCU_IDCODE_REV_ID_Pos)
#define DBGMCU_IDCODE_REV_ID                     DBGMCU_IDCODE_REV_ID_Msk

// CR
#define DBGMCU_CR_DBG_SLEEP_Pos                  0U
// Keeps the core clock on in Sleep so that the debugger stays connected. Useful during
// development, but it raises the current, so measure without it.
#define DBGMCU_CR_DBG_SLEEP_Msk                  (0x1U << DBGMCU_CR_DBG_SLEEP_Pos)
#define DBGMCU_CR_DBG_SLEEP                      DBGMCU_CR_DBG_SLEEP_Msk
// The same for Stop mode. The clocks then stay on, fed by the internal oscillator, and timing
// after wake-up differs from the normal case.
#define DBGMCU_CR_DBG_STOP_Pos                   1U
#define DBGMCU_CR_DBG_STOP_Msk                   (0x1U << DBGMCU_CR_DBG_STOP_Pos)
#define DBGMCU_CR_DBG_STOP                       DBGMCU_CR_DBG_STOP_Msk
#define DBGMCU_CR_DBG_STANDBY_Pos                2U
#define DBGMCU_CR_DBG_STANDBY_Msk                (0x1U << DBGMCU_CR_DBG_STANDBY_Pos)
#define DBGMCU_CR_DBG_STANDBY                    DBGMCU_CR_DBG_STANDBY_Msk
// Gives the trace pins to the debug unit. The pins are then not available to the program, whatever
// MODER says.
#define DBGMCU_CR_TRACE_IOEN_Pos                 5U
#define DBGMCU_CR_TRACE_IOEN_Msk                 (0x1U << DBGMCU_CR_TRACE_IOEN_Pos)
#define DBGMCU_CR_TRACE_IOEN                     DBGMCU_CR_TRACE_IOEN_Msk
#define DBGMCU_CR_TRACE_MODE_Pos                 6U
#define DBGMCU_CR_TRACE_MODE_Msk                 (0x3U << DBGMCU_CR_TRACE_MODE_Pos)
#define DBGMCU_CR_TRACE_MODE                     DBGMCU_CR_TRACE_MODE_Msk
#define DBGMCU_CR_TRACE_MODE_0                   (0x1U << DBGMCU_CR_TRACE_MODE_Pos)
#define DBGMCU_CR_TRACE_MODE_1                   (0x1U << (DBGMCU_CR_TRACE_MODE_Pos + 1))

// APB1FZR1
#define DBGMCU_APB1FZR1_DBG_TIM2_STOP_Pos        0U
// The positions are those of the clock enables in APB1ENR1: TIM2 at 0, RTC at 10, LPTIM1 at 31.
// The bits matter only while the debugger has halted the core.
#define DBGMCU_APB1FZR1_DBG_TIM2_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_TIM2_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_TIM2_STOP            DBGMCU_APB1FZR1_DBG_TIM2_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_TIM6_STOP_Pos        4U
#define DBGMCU_APB1FZR1_DBG_TIM6_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_TIM6_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_TIM6_STOP            DBGMCU_APB1FZR1_DBG_TIM6_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_TIM7_STOP_Pos        5U
#define DBGMCU_APB1FZR1_DBG_TIM7_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_TIM7_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_TIM7_STOP            DBGMCU_APB1FZR1_DBG_TIM7_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_RTC_STOP_Pos         10U
#define DBGMCU_APB1FZR1_DBG_RTC_STOP_Msk         (0x1U << DBGMCU_APB1FZR1_DBG_RTC_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_RTC_STOP             DBGMCU_APB1FZR1_DBG_RTC_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_WWDG_STOP_Pos        11U
#define DBGMCU_APB1FZR1_DBG_WWDG_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_WWDG_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_WWDG_STOP            DBGMCU_APB1FZR1_DBG_WWDG_STOP_Msk
// Bit 12 has no partner in APB1ENR1, as the watchdog has no clock enable. Without this bit the
// watchdog resets the chip soon after a breakpoint is hit, since nothing refreshes it.
#define DBGMCU_APB1FZR1_DBG_IWDG_STOP_Pos        12U
#define DBGMCU_APB1FZR1_DBG_IWDG_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_IWDG_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_IWDG_STOP            DBGMCU_APB1FZR1_DBG_IWDG_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_I2C1_STOP_Pos        21U
#define DBGMCU_APB1FZR1_DBG_I2C1_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_I2C1_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_I2C1_STOP            DBGMCU_APB1FZR1_DBG_I2C1_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_I2C2_STOP_Pos        22U
#define DBGMCU_APB1FZR1_DBG_I2C2_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_I2C2_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_I2C2_STOP            DBGMCU_APB1FZR1_DBG_I2C2_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_I2C3_STOP_Pos        23U
#define DBGMCU_APB1FZR1_DBG_I2C3_STOP_Msk        (0x1U << DBGMCU_APB1FZR1_DBG_I2C3_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_I2C3_STOP            DBGMCU_APB1FZR1_DBG_I2C3_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_CAN_STOP_Pos         25U
#define DBGMCU_APB1FZR1_DBG_CAN_STOP_Msk         (0x1U << DBGMCU_APB1FZR1_DBG_CAN_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_CAN_STOP             DBGMCU_APB1FZR1_DBG_CAN_STOP_Msk
#define DBGMCU_APB1FZR1_DBG_LPTIM1_STOP_Pos      31U
#define DBGMCU_APB1FZR1_DBG_LPTIM1_STOP_Msk      (0x1U << DBGMCU_APB1FZR1_DBG_LPTIM1_STOP_Pos)
#define DBGMCU_APB1FZR1_DBG_LPTIM1_STOP          DBGMCU_APB1FZR1_DBG_LPTIM1_STOP_Msk

// APB1FZR2
#define DBGMCU_APB1FZR2_DBG_LPTIM2_STOP_Pos      5U
// Bit 5, as LPTIM2EN in APB1ENR2. The split into two registers follows that of the clock enables.
#define DBGMCU_APB1FZR2_DBG_LPTIM2_STOP_Msk      (0x1U << DBGMCU_APB1FZR2_DBG_LPTIM2_STOP_Pos)
#define DBGMCU_APB1FZR2_DBG_LPTIM2_STOP          DBGMCU_APB1FZR2_DBG_LPTIM2_STOP_Msk

// APB2FZ
// The firmware calls this register APB2FZ (the SVD: APB2FZR).
#define DBGMCU_APB2FZ_DBG_TIM1_STOP_Pos          11U
// Freezes TIM1 while the core is halted. For outputs that drive power electronics, consider that a
// frozen timer may hold its last level.
#define DBGMCU_APB2FZ_DBG_TIM1_STOP_Msk          (0x1U << DBGMCU_APB2FZ_DBG_TIM1_STOP_Pos)
#define DBGMCU_APB2FZ_DBG_TIM1_STOP              DBGMCU_APB2FZ_DBG_TIM1_STOP_Msk
#define DBGMCU_APB2FZ_DBG_TIM15_STOP_Pos         16U
#define DBGMCU_APB2FZ_DBG_TIM15_STOP_Msk         (0x1U << DBGMCU_APB2FZ_DBG_TIM15_STOP_Pos)
#define DBGMCU_APB2FZ_DBG_TIM15_STOP             DBGMCU_APB2FZ_DBG_TIM15_STOP_Msk
#define DBGMCU_APB2FZ_DBG_TIM16_STOP_Pos         17U
#define DBGMCU_APB2FZ_DBG_TIM16_STOP_Msk         (0x1U << DBGMCU_APB2FZ_DBG_TIM16_STOP_Pos)
#define DBGMCU_APB2FZ_DBG_TIM16_STOP             DBGMCU_APB2FZ_DBG_TIM16_STOP_Msk

// ---------------------------------------------------------------------------
// Independent watchdog: bit fields
// ---------------------------------------------------------------------------
// KR
#define IWDG_KR_KEY_Pos                          0U
// The key is 16 bits wide and the register reads as 0. A write has to carry the complete key, so
// SET_BIT on this register is of no use.
#define IWDG_KR_KEY_Msk                          (0xFFFFU << IWDG_KR_KEY_Pos)
#define IWDG_KR_KEY                              IWDG_KR_KEY_Msk
// PR
#define IWDG_PR_PR_Pos                           0U
// The divider is 4 << PR: 0 gives 4, 3 gives 32 and 6 gives 256; 7 also gives 256. Wait until PVU
// is clear before changing it again.
#define IWDG_PR_PR_Msk                           (0x7U << IWDG_PR_PR_Pos)
#define IWDG_PR_PR                               IWDG_PR_PR_Msk
// RLR
#define IWDG_RLR_RL_Pos                          0U
// Twelve bits, so the largest value is 4095. With a divider of 256 and 32 kHz the longest time is
// 4096 * 256 / 32000 = 32.8 s.
#define IWDG_RLR_RL_Msk                          (0xFFFU << IWDG_RLR_RL_Pos)
#define IWDG_RLR_RL                              IWDG_RLR_RL_Msk
// SR
#define IWDG_SR_PVU_Pos                          0U
// Bit 0 belongs to PR. The flag needs several LSI periods to drop, which is a long time in core
// cycles, and with a stopped LSI it would not drop at all, so the order of starting the watchdog
// and waiting matters.
#define IWDG_SR_PVU_Msk                          (0x1U << IWDG_SR_PVU_Pos)
#define IWDG_SR_PVU                              IWDG_SR_PVU_Msk
#define IWDG_SR_RVU_Pos                          1U
#define IWDG_SR_RVU_Msk                          (0x1U << IWDG_SR_RVU_Pos)
#define IWDG_SR_RVU                              IWDG_SR_RVU_Msk
// Covers WINR. A write to the window register also refreshes the counter, so the window should be
// the last thing to be set up.
#define IWDG_SR_WVU_Pos                          2U
#define IWDG_SR_WVU_Msk                          (0x1U << IWDG_SR_WVU_Pos)
#define IWDG_SR_WVU                              IWDG_SR_WVU_Msk
// WINR
#define IWDG_WINR_WIN_Pos                        0U
// At its reset value of 0xFFF the counter can never be above it, so the window is off and an early
// refresh is allowed. A smaller value makes a refresh that comes too soon cause a reset.
#define IWDG_WINR_WIN_Msk                        (0xFFFU << IWDG_WINR_WIN_Pos)
#define IWDG_WINR_WIN                            IWDG_WINR_WIN_Msk

// ---------------------------------------------------------------------------
// Timers: bit fields
// ---------------------------------------------------------------------------
// CR1
#define TIM_CR1_CEN_Pos                          0U
// Starts the counter. Set it last, after PSC, ARR and the compare registers have been written and
// loaded with UG, so the first period is already right.
#define TIM_CR1_CEN_Msk                          (0x1U << TIM_CR1_CEN_Pos)
#define TIM_CR1_CEN                              TIM_CR1_CEN_Msk
// Holds back update events, so that several preloaded registers can be rewritten and then take
// effect together at the next update after the bit is cleared. The counter goes on meanwhile.
#define TIM_CR1_UDIS_Pos                         1U
#define TIM_CR1_UDIS_Msk                         (0x1U << TIM_CR1_UDIS_Pos)
#define TIM_CR1_UDIS                             TIM_CR1_UDIS_Msk
// Restricts the update flag and request to real overflows. With it set, UG can load the registers
// without raising UIF and starting the interrupt handler once too early.
#define TIM_CR1_URS_Pos                          2U
#define TIM_CR1_URS_Msk                          (0x1U << TIM_CR1_URS_Pos)
#define TIM_CR1_URS                              TIM_CR1_URS_Msk
// Stops the counter at the next update by clearing CEN, which gives a single pulse or a one-shot
// delay.
#define TIM_CR1_OPM_Pos                          3U
#define TIM_CR1_OPM_Msk                          (0x1U << TIM_CR1_OPM_Pos)
#define TIM_CR1_OPM                              TIM_CR1_OPM_Msk
// 1 counts down. In the centre-aligned modes the bit is read-only and shows the present direction.
#define TIM_CR1_DIR_Pos                          4U
#define TIM_CR1_DIR_Msk                          (0x1U << TIM_CR1_DIR_Pos)
#define TIM_CR1_DIR                              TIM_CR1_DIR_Msk
// 00 counts in one direction as set by DIR, other values count up and down. A full period then
// takes 2 * ARR ticks. Do not switch from edge to centre alignment while the counter runs.
#define TIM_CR1_CMS_Pos                          5U
#define TIM_CR1_CMS_Msk                          (0x3U << TIM_CR1_CMS_Pos)
#define TIM_CR1_CMS                              TIM_CR1_CMS_Msk
#define TIM_CR1_CMS_0                            (0x1U << TIM_CR1_CMS_Pos)
#define TIM_CR1_CMS_1                            (0x1U << (TIM_CR1_CMS_Pos + 1))
// Buffers ARR until the next update event. With it a new period begins cleanly; without it the
// change hits the running period.
#define TIM_CR1_ARPE_Pos                         7U
#define TIM_CR1_ARPE_Msk                         (0x1U << TIM_CR1_ARPE_Pos)
#define TIM_CR1_ARPE                             TIM_CR1_ARPE_Msk
// Divides the timer clock by 1, 2 or 4 for the dead-time generator and the input filters. The
// counter itself is not affected.
#define TIM_CR1_CKD_Pos                          8U
#define TIM_CR1_CKD_Msk                          (0x3U << TIM_CR1_CKD_Pos)
#define TIM_CR1_CKD                              TIM_CR1_CKD_Msk
#define TIM_CR1_CKD_0                            (0x1U << TIM_CR1_CKD_Pos)
#define TIM_CR1_CKD_1                            (0x1U << (TIM_CR1_CKD_Pos + 1))
// Copies the update flag into bit 31 of CNT, so one read returns the count and tells whether it
// has wrapped. This avoids the race between reading CNT and UIF separately.
#define TIM_CR1_UIFREMAP_Pos                     11U
#define TIM_CR1_UIFREMAP_Msk                     (0x1U << TIM_CR1_UIFREMAP_Pos)
#define TIM_CR1_UIFREMAP                         TIM_CR1_UIFREMAP_Msk

// CR2
#define TIM_CR2_CCPC_Pos                         0U
// Preloads the channel enable and mode bits, so that a whole set changes at a single commutation
// event, as needed to step a motor. The event comes from COMG or, with the next bit, from a
// trigger.
#define TIM_CR2_CCPC_Msk                         (0x1U << TIM_CR2_CCPC_Pos)
#define TIM_CR2_CCPC                             TIM_CR2_CCPC_Msk
#define TIM_CR2_CCUS_Pos                         2U
#define TIM_CR2_CCUS_Msk                         (0x1U << TIM_CR2_CCUS_Pos)
#define TIM_CR2_CCUS                             TIM_CR2_CCUS_Msk
// Chooses when the capture/compare DMA request is sent: 0 at the compare match, 1 at the update
// event. It moves the moment of the transfer and leaves the number of enables in DIER unchanged.
#define TIM_CR2_CCDS_Pos                         3U
#define TIM_CR2_CCDS_Msk                         (0x1U << TIM_CR2_CCDS_Pos)
#define TIM_CR2_CCDS                             TIM_CR2_CCDS_Msk
// Selects what the timer sends to others on TRGO. That is how one timer starts or clocks another,
// and the values used for it are named further down.
#define TIM_CR2_MMS_Pos                          4U
#define TIM_CR2_MMS_Msk                          (0x7U << TIM_CR2_MMS_Pos)
#define TIM_CR2_MMS                              TIM_CR2_MMS_Msk
#define TIM_CR2_MMS_0                            (0x1U << TIM_CR2_MMS_Pos)
#define TIM_CR2_MMS_1                            (0x1U << (TIM_CR2_MMS_Pos + 1))
#define TIM_CR2_MMS_2                            (0x1U << (TIM_CR2_MMS_Pos + 2))
// Feeds the XOR of the first three channels to input 1, which turns three Hall sensor signals into
// one edge stream.
#define TIM_CR2_TI1S_Pos                         7U
#define TIM_CR2_TI1S_Msk                         (0x1U << TIM_CR2_TI1S_Pos)
#define TIM_CR2_TI1S                             TIM_CR2_TI1S_Msk
// Level of output 1 while MOE is off. Together with OIS1N it decides what a power stage sees after
// a break, so it has to match the inactive level of the driver.
#define TIM_CR2_OIS1_Pos                         8U
#define TIM_CR2_OIS1_Msk                         (0x1U << TIM_CR2_OIS1_Pos)
#define TIM_CR2_OIS1                             TIM_CR2_OIS1_Msk
#define TIM_CR2_OIS1N_Pos                        9U
#define TIM_CR2_OIS1N_Msk                        (0x1U << TIM_CR2_OIS1N_Pos)
#define TIM_CR2_OIS1N                            TIM_CR2_OIS1N_Msk
#define TIM_CR2_OIS2_Pos                         10U
#define TIM_CR2_OIS2_Msk                         (0x1U << TIM_CR2_OIS2_Pos)
#define TIM_CR2_OIS2                             TIM_CR2_OIS2_Msk
#define TIM_CR2_OIS2N_Pos                        11U
#define TIM_CR2_OIS2N_Msk                        (0x1U << TIM_CR2_OIS2N_Pos)
#define TIM_CR2_OIS2N                            TIM_CR2_OIS2N_Msk
#define TIM_CR2_OIS3_Pos                         12U
#define TIM_CR2_OIS3_Msk                         (0x1U << TIM_CR2_OIS3_Pos)
#define TIM_CR2_OIS3                             TIM_CR2_OIS3_Msk
#define TIM_CR2_OIS3N_Pos                        13U
#define TIM_CR2_OIS3N_Msk                        (0x1U << TIM_CR2_OIS3N_Pos)
#define TIM_CR2_OIS3N                            TIM_CR2_OIS3N_Msk
#define TIM_CR2_OIS4_Pos                         14U
#define TIM_CR2_OIS4_Msk                         (0x1U << TIM_CR2_OIS4_Pos)
#define TIM_CR2_OIS4                             TIM_CR2_OIS4_Msk
// Channels 5 and 6 have no pins of their own. The gaps at bits 15, 17 and 19 are unused, so the
// positions do not continue by a fixed step.
#define TIM_CR2_OIS5_Pos                         16U
#define TIM_CR2_OIS5_Msk                         (0x1U << TIM_CR2_OIS5_Pos)
#define TIM_CR2_OIS5                             TIM_CR2_OIS5_Msk
#define TIM_CR2_OIS6_Pos                         18U
#define TIM_CR2_OIS6_Msk                         (0x1U << TIM_CR2_OIS6_Pos)
#define TIM_CR2_OIS6                             TIM_CR2_OIS6_Msk
// Second trigger output with four bits, meant for the ADC. It is independent of MMS.
#define TIM_CR2_MMS2_Pos                         20U
#define TIM_CR2_MMS2_Msk                         (0xFU << TIM_CR2_MMS2_Pos)
#define TIM_CR2_MMS2                             TIM_CR2_MMS2_Msk
#define TIM_CR2_MMS2_0                           (0x1U << TIM_CR2_MMS2_Pos)
#define TIM_CR2_MMS2_1                           (0x1U << (TIM_CR2_MMS2_Pos + 1))
#define TIM_CR2_MMS2_2                           (0x1U << (TIM_CR2_MMS2_Pos + 2))
#define TIM_CR2_MMS2_3                           (0x1U << (TIM_CR2_MMS2_Pos + 3))

// SMCR
#define TIM_SMCR_TS_Pos                          4U
// Trigger input of the slave controller. Change it only while SMS is 0, otherwise the switch
// itself can be taken for an edge.
#define TIM_SMCR_TS_Msk                          (0x7U << TIM_SMCR_TS_Pos)
#define TIM_SMCR_TS                              TIM_SMCR_TS_Msk
#define TIM_SMCR_TS_0                            (0x1U << TIM_SMCR_TS_Pos)
#define TIM_SMCR_TS_1                            (0x1U << (TIM_SMCR_TS_Pos + 1))
#define TIM_SMCR_TS_2                            (0x1U << (TIM_SMCR_TS_Pos + 2))
// Delays the reaction of this timer to its trigger so that it stays in step with the slave timer
// started through TRGO.
#define TIM_SMCR_MSM_Pos                         7U
#define TIM_SMCR_MSM_Msk                         (0x1U << TIM_SMCR_MSM_Pos)
#define TIM_SMCR_MSM                             TIM_SMCR_MSM_Msk
// Digital filter of the external trigger: the number of equal samples needed before an edge
// counts. Zero takes the signal unfiltered.
#define TIM_SMCR_ETF_Pos                         8U
#define TIM_SMCR_ETF_Msk                         (0xFU << TIM_SMCR_ETF_Pos)
#define TIM_SMCR_ETF                             TIM_SMCR_ETF_Msk
// Divides the external trigger by 1, 2, 4 or 8. The signal behind the divider must be at most a
// quarter of the timer clock.
#define TIM_SMCR_ETPS_Pos                        12U
#define TIM_SMCR_ETPS_Msk                        (0x3U << TIM_SMCR_ETPS_Pos)
#define TIM_SMCR_ETPS                            TIM_SMCR_ETPS_Msk
#define TIM_SMCR_ETPS_0                          (0x1U << TIM_SMCR_ETPS_Pos)
#define TIM_SMCR_ETPS_1                          (0x1U << (TIM_SMCR_ETPS_Pos + 1))
// External clock mode 2: the counter advances on edges of the external trigger, while the slave
// controller remains free for another job.
#define TIM_SMCR_ECE_Pos                         14U
#define TIM_SMCR_ECE_Msk                         (0x1U << TIM_SMCR_ECE_Pos)
#define TIM_SMCR_ECE                             TIM_SMCR_ECE_Msk
#define TIM_SMCR_ETP_Pos                         15U
#define TIM_SMCR_ETP_Msk                         (0x1U << TIM_SMCR_ETP_Pos)
#define TIM_SMCR_ETP                             TIM_SMCR_ETP_Msk

// DIER
#define TIM_DIER_UIE_Pos                         0U
// The low byte holds interrupt enables and the next one DMA request enables for the same events,
// eight bits higher: UIE is bit 0 and UDE bit 8. The flags in SR are set with or without them.
#define TIM_DIER_UIE_Msk                         (0x1U << TIM_DIER_UIE_Pos)
#define TIM_DIER_UIE                             TIM_DIER_UIE_Msk
#define TIM_DIER_CC1IE_Pos                       1U
#define TIM_DIER_CC1IE_Msk                       (0x1U << TIM_DIER_CC1IE_Pos)
#define TIM_DIER_CC1IE                           TIM_DIER_CC1IE_Msk
#define TIM_DIER_CC2IE_Pos                       2U
#define TIM_DIER_CC2IE_Msk                       (0x1U << TIM_DIER_CC2IE_Pos)
#define TIM_DIER_CC2IE                           TIM_DIER_CC2IE_Msk
#define TIM_DIER_CC3IE_Pos                       3U
#define TIM_DIER_CC3IE_Msk                       (0x1U << TIM_DIER_CC3IE_Pos)
#define TIM_DIER_CC3IE                           TIM_DIER_CC3IE_Msk
#define TIM_DIER_CC4IE_Pos                       4U
#define TIM_DIER_CC4IE_Msk                       (0x1U << TIM_DIER_CC4IE_Pos)
#define TIM_DIER_CC4IE                           TIM_DIER_CC4IE_Msk
// Commutation exists in TIM1 only, and its interrupt arrives on the line shared with the trigger.
#define TIM_DIER_COMIE_Pos                       5U
#define TIM_DIER_COMIE_Msk                       (0x1U << TIM_DIER_COMIE_Pos)
#define TIM_DIER_COMIE                           TIM_DIER_COMIE_Msk
#define TIM_DIER_TIE_Pos                         6U
#define TIM_DIER_TIE_Msk                         (0x1U << TIM_DIER_TIE_Pos)
#define TIM_DIER_TIE                             TIM_DIER_TIE_Msk
#define TIM_DIER_BIE_Pos                         7U
#define TIM_DIER_BIE_Msk                         (0x1U << TIM_DIER_BIE_Pos)
#define TIM_DIER_BIE                             TIM_DIER_BIE_Msk
// Sends a DMA request at each update event. It needs no interrupt enable, and the flag UIF is set
// in addition, so UIE should be off if no handler is to run.
#define TIM_DIER_UDE_Pos                         8U
#define TIM_DIER_UDE_Msk                         (0x1U << TIM_DIER_UDE_Pos)
#define TIM_DIER_UDE                             TIM_DIER_UDE_Msk
// The compare requests of different channels go to different DMA channels. Together with CCDS they
// can all be moved to the update event.
#define TIM_DIER_CC1DE_Pos                       9U
#define TIM_DIER_CC1DE_Msk                       (0x1U << TIM_DIER_CC1DE_Pos)
#define TIM_DIER_CC1DE                           TIM_DIER_CC1DE_Msk
#define TIM_DIER_CC2DE_Pos                       10U
#define TIM_DIER_CC2DE_Msk                       (0x1U << TIM_DIER_CC2DE_Pos)
#define TIM_DIER_CC2DE                           TIM_DIER_CC2DE_Msk
#define TIM_DIER_CC3DE_Pos                       11U
#define TIM_DIER_CC3DE_Msk                       (0x1U << TIM_DIER_CC3DE_Pos)
#define TIM_DIER_CC3DE                           TIM_DIER_CC3DE_Msk
#define TIM_DIER_CC4DE_Pos                       12U
#define TIM_DIER_CC4DE_Msk                       (0x1U << TIM_DIER_CC4DE_Pos)
#define TIM_DIER_CC4DE                           TIM_DIER_CC4DE_Msk
#define TIM_DIER_COMDE_Pos                       13U
#define TIM_DIER_COMDE_Msk                       (0x1U << TIM_DIER_COMDE_Pos)
#define TIM_DIER_COMDE                           TIM_DIER_COMDE_Msk
// Last of the DMA enables; bit 14 sits above COMDE as TIE sits above COMIE, again with a distance
// of 8.
#define TIM_DIER_TDE_Pos                         14U
#define TIM_DIER_TDE_Msk                         (0x1U << TIM_DIER_TDE_Pos)
#define TIM_DIER_TDE                             TIM_DIER_TDE_Msk

// SR
#define TIM_SR_UIF_Pos                           0U
// Timer flags are cleared by writing 0, the opposite of the DMA and USART flags. Writing a 1 has
// no effect, so the right form is SR = ~TIM_SR_UIF. With SR &= ~UIF a flag that is set between the
// read and the write is lost.
#define TIM_SR_UIF_Msk                           (0x1U << TIM_SR_UIF_Pos)
#define TIM_SR_UIF                               TIM_SR_UIF_Msk
// In capture mode reading CCR1 clears this flag too. In compare mode it is set at each match,
// including those of a channel whose output is disabled.
#define TIM_SR_CC1IF_Pos                         1U
#define TIM_SR_CC1IF_Msk                         (0x1U << TIM_SR_CC1IF_Pos)
#define TIM_SR_CC1IF                             TIM_SR_CC1IF_Msk
#define TIM_SR_CC2IF_Pos                         2U
#define TIM_SR_CC2IF_Msk                         (0x1U << TIM_SR_CC2IF_Pos)
#define TIM_SR_CC2IF                             TIM_SR_CC2IF_Msk
#define TIM_SR_CC3IF_Pos                         3U
#define TIM_SR_CC3IF_Msk                         (0x1U << TIM_SR_CC3IF_Pos)
#define TIM_SR_CC3IF                             TIM_SR_CC3IF_Msk
#define TIM_SR_CC4IF_Pos                         4U
#define TIM_SR_CC4IF_Msk                         (0x1U << TIM_SR_CC4IF_Pos)
#define TIM_SR_CC4IF                             TIM_SR_CC4IF_Msk
#define TIM_SR_COMIF_Pos                         5U
#define TIM_SR_COMIF_Msk                         (0x1U << TIM_SR_COMIF_Pos)
#define TIM_SR_COMIF                             TIM_SR_COMIF_Msk
#define TIM_SR_TIF_Pos                           6U
#define TIM_SR_TIF_Msk                           (0x1U << TIM_SR_TIF_Pos)
#define TIM_SR_TIF                               TIM_SR_TIF_Msk
#define TIM_SR_BIF_Pos                           7U
#define TIM_SR_BIF_Msk                           (0x1U << TIM_SR_BIF_Pos)
#define TIM_SR_BIF                               TIM_SR_BIF_Msk
#define TIM_SR_B2IF_Pos                          8U
#define TIM_SR_B2IF_Msk                          (0x1U << TIM_SR_B2IF_Pos)
#define TIM_SR_B2IF                              TIM_SR_B2IF_Msk
// A second capture arrived before the first was read, so one time stamp is missing. It is cleared
// by writing 0 and does not go away when CCR1 is read.
#define TIM_SR_CC1OF_Pos                         9U
#define TIM_SR_CC1OF_Msk                         (0x1U << TIM_SR_CC1OF_Pos)
#define TIM_SR_CC1OF                             TIM_SR_CC1OF_Msk
#define TIM_SR_CC2OF_Pos                         10U
#define TIM_SR_CC2OF_Msk                         (0x1U << TIM_SR_CC2OF_Pos)
#define TIM_SR_CC2OF                             TIM_SR_CC2OF_Msk
#define TIM_SR_CC3OF_Pos                         11U
#define TIM_SR_CC3OF_Msk                         (0x1U << TIM_SR_CC3OF_Pos)
#define TIM_SR_CC3OF                             TIM_SR_CC3OF_Msk
#define TIM_SR_CC4OF_Pos                         12U
#define TIM_SR_CC4OF_Msk                         (0x1U << TIM_SR_CC4OF_Pos)
#define TIM_SR_CC4OF                             TIM_SR_CC4OF_Msk
#define TIM_SR_SBIF_Pos                          13U
#define TIM_SR_SBIF_Msk                          (0x1U << TIM_SR_SBIF_Pos)
#define TIM_SR_SBIF                              TIM_SR_SBIF_Msk
// Channels 5 and 6 continue at bit 16, not after CC4IF, because the bits in between were taken.
// They have no enables in DIER.
#define TIM_SR_CC5IF_Pos                         16U
#define TIM_SR_CC5IF_Msk                         (0x1U << TIM_SR_CC5IF_Pos)
#define TIM_SR_CC5IF                             TIM_SR_CC5IF_Msk
#define TIM_SR_CC6IF_Pos                         17U
#define TIM_SR_CC6IF_Msk                         (0x1U << TIM_SR_CC6IF_Pos)
#define TIM_SR_CC6IF                             TIM_SR_CC6IF_Msk

// EGR
#define TIM_EGR_UG_Pos                           0U
// Restarts the counter and loads the prescaler and preloaded registers. It also sets UIF unless
// URS is set, so clear UIF before enabling the interrupt. The bit clears itself.
#define TIM_EGR_UG_Msk                           (0x1U << TIM_EGR_UG_Pos)
#define TIM_EGR_UG                               TIM_EGR_UG_Msk
// Forces a capture or a compare event by software. In compare mode only the flag and requests
// appear; the output is not changed by it.
#define TIM_EGR_CC1G_Pos                         1U
#define TIM_EGR_CC1G_Msk                         (0x1U << TIM_EGR_CC1G_Pos)
#define TIM_EGR_CC1G                             TIM_EGR_CC1G_Msk
#define TIM_EGR_CC2G_Pos                         2U
#define TIM_EGR_CC2G_Msk                         (0x1U << TIM_EGR_CC2G_Pos)
#define TIM_EGR_CC2G                             TIM_EGR_CC2G_Msk
#define TIM_EGR_CC3G_Pos                         3U
#define TIM_EGR_CC3G_Msk                         (0x1U << TIM_EGR_CC3G_Pos)
#define TIM_EGR_CC3G                             TIM_EGR_CC3G_Msk
#define TIM_EGR_CC4G_Pos                         4U
#define TIM_EGR_CC4G_Msk                         (0x1U << TIM_EGR_CC4G_Pos)
#define TIM_EGR_CC4G                             TIM_EGR_CC4G_Msk
// Issues the commutation event when CCPC is set, and the preloaded channel settings become active
// together.
#define TIM_EGR_COMG_Pos                         5U
#define TIM_EGR_COMG_Msk                         (0x1U << TIM_EGR_COMG_Pos)
#define TIM_EGR_COMG                             TIM_EGR_COMG_Msk
#define TIM_EGR_TG_Pos                           6U
#define TIM_EGR_TG_Msk                           (0x1U << TIM_EGR_TG_Pos)
#define TIM_EGR_TG                               TIM_EGR_TG_Msk
// Triggers a break by software: MOE is cleared and the outputs go idle, as with a signal on the
// break pin. A way to test the shutdown path.
#define TIM_EGR_BG_Pos                           7U
#define TIM_EGR_BG_Msk                           (0x1U << TIM_EGR_BG_Pos)
#define TIM_EGR_BG                               TIM_EGR_BG_Msk
#define TIM_EGR_B2G_Pos                          8U
#define TIM_EGR_B2G_Msk                          (0x1U << TIM_EGR_B2G_Pos)
#define TIM_EGR_B2G                              TIM_EGR_B2G_Msk

// CCMR1 (output compare and input capture views of the same register)
#define TIM_CCMR1_CC1S_Pos                       0U
// 00 makes channel 1 an output; the other values make it an input from pin 1 (01), pin 2 (10) or
// the trigger (11). It decides how the rest of the byte is read, and it can be written only while
// CC1E is off.
#define TIM_CCMR1_CC1S_Msk                       (0x3U << TIM_CCMR1_CC1S_Pos)
#define TIM_CCMR1_CC1S                           TIM_CCMR1_CC1S_Msk
#define TIM_CCMR1_CC1S_0                         (0x1U << TIM_CCMR1_CC1S_Pos)
#define TIM_CCMR1_CC1S_1                         (0x1U << (TIM_CCMR1_CC1S_Pos + 1))
// Speeds up the reaction of the output to a trigger in PWM mode. It has no influence on ordinary
// compare matches.
#define TIM_CCMR1_OC1FE_Pos                      2U
#define TIM_CCMR1_OC1FE_Msk                      (0x1U << TIM_CCMR1_OC1FE_Pos)
#define TIM_CCMR1_OC1FE                          TIM_CCMR1_OC1FE_Msk
// Buffers CCR1 until the next update. PWM needs it: without it a duty cycle written in mid-period
// can give a pulse that is too long or missing. After setting it, UG is needed to load the first
// value.
#define TIM_CCMR1_OC1PE_Pos                      3U
#define TIM_CCMR1_OC1PE_Msk                      (0x1U << TIM_CCMR1_OC1PE_Pos)
#define TIM_CCMR1_OC1PE                          TIM_CCMR1_OC1PE_Msk
// Lets the external trigger input switch the output off until the next update, a cycle-by-cycle
// current limit without software.
#define TIM_CCMR1_OC1CE_Pos                      7U
#define TIM_CCMR1_OC1CE_Msk                      (0x1U << TIM_CCMR1_OC1CE_Pos)
#define TIM_CCMR1_OC1CE                          TIM_CCMR1_OC1CE_Msk
// Channel 2 repeats the fields of channel 1 eight bits higher. A change to one channel has to
// preserve the other byte.
#define TIM_CCMR1_CC2S_Pos                       8U
#define TIM_CCMR1_CC2S_Msk                       (0x3U << TIM_CCMR1_CC2S_Pos)
#define TIM_CCMR1_CC2S                           TIM_CCMR1_CC2S_Msk
#define TIM_CCMR1_CC2S_0                         (0x1U << TIM_CCMR1_CC2S_Pos)
#define TIM_CCMR1_CC2S_1                         (0x1U << (TIM_CCMR1_CC2S_Pos + 1))
#define TIM_CCMR1_OC2FE_Pos                      10U
#define TIM_CCMR1_OC2FE_Msk                      (0x1U << TIM_CCMR1_OC2FE_Pos)
#define TIM_CCMR1_OC2FE                          TIM_CCMR1_OC2FE_Msk
#define TIM_CCMR1_OC2PE_Pos                      11U
#define TIM_CCMR1_OC2PE_Msk                      (0x1U << TIM_CCMR1_OC2PE_Pos)
#define TIM_CCMR1_OC2PE                          TIM_CCMR1_OC2PE_Msk
#define TIM_CCMR1_OC2CE_Pos                      15U
#define TIM_CCMR1_OC2CE_Msk                      (0x1U << TIM_CCMR1_OC2CE_Pos)
#define TIM_CCMR1_OC2CE                          TIM_CCMR1_OC2CE_Msk
// The input view uses the same bits as OC1FE and OC1PE. Which of the two applies depends on CC1S,
// so a value left over from output mode must be cleared when the channel becomes an input.
#define TIM_CCMR1_IC1PSC_Pos                     2U
#define TIM_CCMR1_IC1PSC_Msk                     (0x3U << TIM_CCMR1_IC1PSC_Pos)
#define TIM_CCMR1_IC1PSC                         TIM_CCMR1_IC1PSC_Msk
#define TIM_CCMR1_IC1PSC_0                       (0x1U << TIM_CCMR1_IC1PSC_Pos)
#define TIM_CCMR1_IC1PSC_1                       (0x1U << (TIM_CCMR1_IC1PSC_Pos + 1))
// Input filter, four bits at 4 to 7, where the output view has the mode and OC1CE. A larger value
// rejects longer glitches and delays the edge by the same time.
#define TIM_CCMR1_IC1F_Pos                       4U
#define TIM_CCMR1_IC1F_Msk                       (0xFU << TIM_CCMR1_IC1F_Pos)
#define TIM_CCMR1_IC1F                           TIM_CCMR1_IC1F_Msk
#define TIM_CCMR1_IC2PSC_Pos                     10U
#define TIM_CCMR1_IC2PSC_Msk                     (0x3U << TIM_CCMR1_IC2PSC_Pos)
#define TIM_CCMR1_IC2PSC                         TIM_CCMR1_IC2PSC_Msk
#define TIM_CCMR1_IC2PSC_0                       (0x1U << TIM_CCMR1_IC2PSC_Pos)
#define TIM_CCMR1_IC2PSC_1                       (0x1U << (TIM_CCMR1_IC2PSC_Pos + 1))
#define TIM_CCMR1_IC2F_Pos                       12U
#define TIM_CCMR1_IC2F_Msk                       (0xFU << TIM_CCMR1_IC2F_Pos)
#define TIM_CCMR1_IC2F                           TIM_CCMR1_IC2F_Msk

// CCMR2
#define TIM_CCMR2_CC3S_Pos                       0U
// The same layout for channels 3 and 4. Channel 3 is the low byte, so masks for channel 1 have the
// same numeric values but belong to the other register.
#define TIM_CCMR2_CC3S_Msk                       (0x3U << TIM_CCMR2_CC3S_Pos)
#define TIM_CCMR2_CC3S                           TIM_CCMR2_CC3S_Msk
#define TIM_CCMR2_CC3S_0                         (0x1U << TIM_CCMR2_CC3S_Pos)
#define TIM_CCMR2_CC3S_1                         (0x1U << (TIM_CCMR2_CC3S_Pos + 1))
#define TIM_CCMR2_OC3FE_Pos                      2U
#define TIM_CCMR2_OC3FE_Msk                      (0x1U << TIM_CCMR2_OC3FE_Pos)
#define TIM_CCMR2_OC3FE                          TIM_CCMR2_OC3FE_Msk
#define TIM_CCMR2_OC3PE_Pos                      3U
#define TIM_CCMR2_OC3PE_Msk                      (0x1U << TIM_CCMR2_OC3PE_Pos)
#define TIM_CCMR2_OC3PE                          TIM_CCMR2_OC3PE_Msk
#define TIM_CCMR2_OC3CE_Pos                      7U
#define TIM_CCMR2_OC3CE_Msk                      (0x1U << TIM_CCMR2_OC3CE_Pos)
#define TIM_CCMR2_OC3CE                          TIM_CCMR2_OC3CE_Msk
// Channel 4 in the second byte. It is often used without a pin, as a compare event that triggers
// the ADC or a DMA transfer.
#define TIM_CCMR2_CC4S_Pos                       8U
#define TIM_CCMR2_CC4S_Msk                       (0x3U << TIM_CCMR2_CC4S_Pos)
#define TIM_CCMR2_CC4S                           TIM_CCMR2_CC4S_Msk
#define TIM_CCMR2_CC4S_0                         (0x1U << TIM_CCMR2_CC4S_Pos)
#define TIM_CCMR2_CC4S_1                         (0x1U << (TIM_CCMR2_CC4S_Pos + 1))
#define TIM_CCMR2_OC4FE_Pos                      10U
#define TIM_CCMR2_OC4FE_Msk                      (0x1U << TIM_CCMR2_OC4FE_Pos)
#define TIM_CCMR2_OC4FE                          TIM_CCMR2_OC4FE_Msk
#define TIM_CCMR2_OC4PE_Pos                      11U
#define TIM_CCMR2_OC4PE_Msk                      (0x1U << TIM_CCMR2_OC4PE_Pos)
#define TIM_CCMR2_OC4PE                          TIM_CCMR2_OC4PE_Msk
#define TIM_CCMR2_OC4CE_Pos                      15U
#define TIM_CCMR2_OC4CE_Msk                      (0x1U << TIM_CCMR2_OC4CE_Pos)
#define TIM_CCMR2_OC4CE                          TIM_CCMR2_OC4CE_Msk
// Captures on every edge, or on every second, fourth or eighth one. It lowers the interrupt rate
// when a fast signal is measured over several periods.
#define TIM_CCMR2_IC3PSC_Pos                     2U
#define TIM_CCMR2_IC3PSC_Msk                     (0x3U << TIM_CCMR2_IC3PSC_Pos)
#define TIM_CCMR2_IC3PSC                         TIM_CCMR2_IC3PSC_Msk
#define TIM_CCMR2_IC3PSC_0                       (0x1U << TIM_CCMR2_IC3PSC_Pos)
#define TIM_CCMR2_IC3PSC_1                       (0x1U << (TIM_CCMR2_IC3PSC_Pos + 1))
#define TIM_CCMR2_IC3F_Pos                       4U
#define TIM_CCMR2_IC3F_Msk                       (0xFU << TIM_CCMR2_IC3F_Pos)
#define TIM_CCMR2_IC3F                           TIM_CCMR2_IC3F_Msk
#define TIM_CCMR2_IC4PSC_Pos                     10U
#define TIM_CCMR2_IC4PSC_Msk                     (0x3U << TIM_CCMR2_IC4PSC_Pos)
#define TIM_CCMR2_IC4PSC                         TIM_CCMR2_IC4PSC_Msk
#define TIM_CCMR2_IC4PSC_0                       (0x1U << TIM_CCMR2_IC4PSC_Pos)
#define TIM_CCMR2_IC4PSC_1                       (0x1U << (TIM_CCMR2_IC4PSC_Pos + 1))
#define TIM_CCMR2_IC4F_Pos                       12U
#define TIM_CCMR2_IC4F_Msk                       (0xFU << TIM_CCMR2_IC4F_Pos)
#define TIM_CCMR2_IC4F                           TIM_CCMR2_IC4F_Msk

// CCER
#define TIM_CCER_CC1E_Pos                        0U
// Connects channel 1 to its pin. For TIM1 this is not enough for an output: MOE in BDTR has to be
// set as well.
#define TIM_CCER_CC1E_Msk                        (0x1U << TIM_CCER_CC1E_Pos)
#define TIM_CCER_CC1E                            TIM_CCER_CC1E_Msk
// Output: 1 inverts the active level. Input: together with CC1NP it chooses the edge, 00 rising,
// 01 falling and 11 both.
#define TIM_CCER_CC1P_Pos                        1U
#define TIM_CCER_CC1P_Msk                        (0x1U << TIM_CCER_CC1P_Pos)
#define TIM_CCER_CC1P                            TIM_CCER_CC1P_Msk
// Enable of the complementary output, available on TIM1 for channels 1 to 3. With both outputs on,
// the dead time from BDTR is inserted between them.
#define TIM_CCER_CC1NE_Pos                       2U
#define TIM_CCER_CC1NE_Msk                       (0x1U << TIM_CCER_CC1NE_Pos)
#define TIM_CCER_CC1NE                           TIM_CCER_CC1NE_Msk
#define TIM_CCER_CC1NP_Pos                       3U
#define TIM_CCER_CC1NP_Msk                       (0x1U << TIM_CCER_CC1NP_Pos)
#define TIM_CCER_CC1NP                           TIM_CCER_CC1NP_Msk
// The four bits of a channel repeat at a distance of 4, so channel n starts at 4 * (n - 1).
// Channel 2 is enabled by bit 4.
#define TIM_CCER_CC2E_Pos                        4U
#define TIM_CCER_CC2E_Msk                        (0x1U << TIM_CCER_CC2E_Pos)
#define TIM_CCER_CC2E                            TIM_CCER_CC2E_Msk
#define TIM_CCER_CC2P_Pos                        5U
#define TIM_CCER_CC2P_Msk                        (0x1U << TIM_CCER_CC2P_Pos)
#define TIM_CCER_CC2P                            TIM_CCER_CC2P_Msk
#define TIM_CCER_CC2NE_Pos                       6U
#define TIM_CCER_CC2NE_Msk                       (0x1U << TIM_CCER_CC2NE_Pos)
#define TIM_CCER_CC2NE                           TIM_CCER_CC2NE_Msk
#define TIM_CCER_CC2NP_Pos                       7U
#define TIM_CCER_CC2NP_Msk                       (0x1U << TIM_CCER_CC2NP_Pos)
#define TIM_CCER_CC2NP                           TIM_CCER_CC2NP_Msk
#define TIM_CCER_CC3E_Pos                        8U
#define TIM_CCER_CC3E_Msk                        (0x1U << TIM_CCER_CC3E_Pos)
#define TIM_CCER_CC3E                            TIM_CCER_CC3E_Msk
#define TIM_CCER_CC3P_Pos                        9U
#define TIM_CCER_CC3P_Msk                        (0x1U << TIM_CCER_CC3P_Pos)
#define TIM_CCER_CC3P                            TIM_CCER_CC3P_Msk
#define TIM_CCER_CC3NE_Pos                       10U
#define TIM_CCER_CC3NE_Msk                       (0x1U << TIM_CCER_CC3NE_Pos)
#define TIM_CCER_CC3NE                           TIM_CCER_CC3NE_Msk
#define TIM_CCER_CC3NP_Pos                       11U
#define TIM_CCER_CC3NP_Msk                       (0x1U << TIM_CCER_CC3NP_Pos)
#define TIM_CCER_CC3NP                           TIM_CCER_CC3NP_Msk
#define TIM_CCER_CC4E_Pos                        12U
#define TIM_CCER_CC4E_Msk                        (0x1U << TIM_CCER_CC4E_Pos)
#define TIM_CCER_CC4E                            TIM_CCER_CC4E_Msk
#define TIM_CCER_CC4P_Pos                        13U
#define TIM_CCER_CC4P_Msk                        (0x1U << TIM_CCER_CC4P_Pos)
#define TIM_CCER_CC4P                            TIM_CCER_CC4P_Msk
// Channel 4 has a second polarity bit but no complementary enable: bit 14 is missing from the
// table. The bit is there for choosing the edge in capture mode.
#define TIM_CCER_CC4NP_Pos                       15U
#define TIM_CCER_CC4NP_Msk                       (0x1U << TIM_CCER_CC4NP_Pos)
#define TIM_CCER_CC4NP                           TIM_CCER_CC4NP_Msk
// The step of 4 also holds for channels 5 and 6, bits 16 and 20. They have an enable and a
// polarity and no complementary part.
#define TIM_CCER_CC5E_Pos                        16U
#define TIM_CCER_CC5E_Msk                        (0x1U << TIM_CCER_CC5E_Pos)
#define TIM_CCER_CC5E                            TIM_CCER_CC5E_Msk
#define TIM_CCER_CC5P_Pos                        17U
#define TIM_CCER_CC5P_Msk                        (0x1U << TIM_CCER_CC5P_Pos)
#define TIM_CCER_CC5P                            TIM_CCER_CC5P_Msk
#define TIM_CCER_CC6E_Pos                        20U
#define TIM_CCER_CC6E_Msk                        (0x1U << TIM_CCER_CC6E_Pos)
#define TIM_CCER_CC6E                            TIM_CCER_CC6E_Msk
#define TIM_CCER_CC6P_Pos                        21U
#define TIM_CCER_CC6P_Msk                        (0x1U << TIM_CCER_CC6P_Pos)
#define TIM_CCER_CC6P                            TIM_CCER_CC6P_Msk

// BDTR
#define TIM_BDTR_DTG_Pos                         0U
// Dead time with a piecewise scale in units of the clock chosen by CKD. Up to 127 the value counts
// single units; from 0x80 it is (64 + low 6 bits) * 2, so 0x80 stands for 128 units; above that
// steps of 8 and 16 follow. At 80 MHz the value 80 gives 1 microsecond.
#define TIM_BDTR_DTG_Msk                         (0xFFU << TIM_BDTR_DTG_Pos)
#define TIM_BDTR_DTG                             TIM_BDTR_DTG_Msk
// Protects the break and output settings from later changes. It can be written once after a reset,
// so everything else in this register has to be right before or in the same write.
#define TIM_BDTR_LOCK_Pos                        8U
#define TIM_BDTR_LOCK_Msk                        (0x3U << TIM_BDTR_LOCK_Pos)
#define TIM_BDTR_LOCK                            TIM_BDTR_LOCK_Msk
#define TIM_BDTR_LOCK_0                          (0x1U << TIM_BDTR_LOCK_Pos)
#define TIM_BDTR_LOCK_1                          (0x1U << (TIM_BDTR_LOCK_Pos + 1))
// Keeps the outputs driven at their idle level while MOE is off. Without it the pins are released,
// and a power stage needs resistors to stay off.
#define TIM_BDTR_OSSI_Pos                        10U
#define TIM_BDTR_OSSI_Msk                        (0x1U << TIM_BDTR_OSSI_Pos)
#define TIM_BDTR_OSSI                            TIM_BDTR_OSSI_Msk
#define TIM_BDTR_OSSR_Pos                        11U
#define TIM_BDTR_OSSR_Msk                        (0x1U << TIM_BDTR_OSSR_Pos)
#define TIM_BDTR_OSSR                            TIM_BDTR_OSSR_Msk
// Switches the break input on. Its polarity is the next bit and should be set first or together
// with it, or the resting level is taken for a fault at once.
#define TIM_BDTR_BKE_Pos                         12U
#define TIM_BDTR_BKE_Msk                         (0x1U << TIM_BDTR_BKE_Pos)
#define TIM_BDTR_BKE                             TIM_BDTR_BKE_Msk
#define TIM_BDTR_BKP_Pos                         13U
#define TIM_BDTR_BKP_Msk                         (0x1U << TIM_BDTR_BKP_Pos)
#define TIM_BDTR_BKP                             TIM_BDTR_BKP_Msk
// Sets MOE again by itself at the next update once the break has gone. Without it the program has
// to turn the outputs on again, the better choice after a real fault.
#define TIM_BDTR_AOE_Pos                         14U
#define TIM_BDTR_AOE_Msk                         (0x1U << TIM_BDTR_AOE_Pos)
#define TIM_BDTR_AOE                             TIM_BDTR_AOE_Msk
// Main switch for the outputs of TIM1. A break clears it in hardware, so a program that finds its
// PWM dead should look here and at BIF.
#define TIM_BDTR_MOE_Pos                         15U
#define TIM_BDTR_MOE_Msk                         (0x1U << TIM_BDTR_MOE_Pos)
#define TIM_BDTR_MOE                             TIM_BDTR_MOE_Msk
// Filter of the break input, coded like the capture filters. With 0 the break works without any
// clock, so it is still effective when the timer clock has failed.
#define TIM_BDTR_BKF_Pos                         16U
#define TIM_BDTR_BKF_Msk                         (0xFU << TIM_BDTR_BKF_Pos)
#define TIM_BDTR_BKF                             TIM_BDTR_BKF_Msk
#define TIM_BDTR_BK2F_Pos                        20U
#define TIM_BDTR_BK2F_Msk                        (0xFU << TIM_BDTR_BK2F_Pos)
#define TIM_BDTR_BK2F                            TIM_BDTR_BK2F_Msk
// Second break input with its own enable, polarity and filter. It has lower priority than the
// first.
#define TIM_BDTR_BK2E_Pos                        24U
#define TIM_BDTR_BK2E_Msk                        (0x1U << TIM_BDTR_BK2E_Pos)
#define TIM_BDTR_BK2E                            TIM_BDTR_BK2E_Msk
#define TIM_BDTR_BK2P_Pos                        25U
#define TIM_BDTR_BK2P_Msk                        (0x1U << TIM_BDTR_BK2P_Pos)
#define TIM_BDTR_BK2P                            TIM_BDTR_BK2P_Msk

// DCR
#define TIM_DCR_DBA_Pos                          0U
// First register of the burst as an index in words from the start of the timer block: CCR1 at 0x34
// is 0x34 / 4 = 13.
#define TIM_DCR_DBA_Msk                          (0x1FU << TIM_DCR_DBA_Pos)
#define TIM_DCR_DBA                              TIM_DCR_DBA_Msk
// Number of transfers minus one. Rewriting CCR1 to CCR3 in one go needs 2 here, and three DMA
// items per event.
#define TIM_DCR_DBL_Pos                          8U
#define TIM_DCR_DBL_Msk                          (0x1FU << TIM_DCR_DBL_Pos)
#define TIM_DCR_DBL                              TIM_DCR_DBL_Msk

// CCMR3
#define TIM_CCMR3_OC5FE_Pos                      2U
// Output fields of channels 5 and 6, laid out as in CCMR1. There is no input view, because the two
// channels have no pins to capture from.
#define TIM_CCMR3_OC5FE_Msk                      (0x1U << TIM_CCMR3_OC5FE_Pos)
#define TIM_CCMR3_OC5FE                          TIM_CCMR3_OC5FE_Msk
#define TIM_CCMR3_OC5PE_Pos                      3U
#define TIM_CCMR3_OC5PE_Msk                      (0x1U << TIM_CCMR3_OC5PE_Pos)
#define TIM_CCMR3_OC5PE                          TIM_CCMR3_OC5PE_Msk
#define TIM_CCMR3_OC5CE_Pos                      7U
#define TIM_CCMR3_OC5CE_Msk                      (0x1U << TIM_CCMR3_OC5CE_Pos)
#define TIM_CCMR3_OC5CE                          TIM_CCMR3_OC5CE_Msk
#define TIM_CCMR3_OC6FE_Pos                      10U
#define TIM_CCMR3_OC6FE_Msk                      (0x1U << TIM_CCMR3_OC6FE_Pos)
#define TIM_CCMR3_OC6FE                          TIM_CCMR3_OC6FE_Msk
#define TIM_CCMR3_OC6PE_Pos                      11U
#define TIM_CCMR3_OC6PE_Msk                      (0x1U << TIM_CCMR3_OC6PE_Pos)
#define TIM_CCMR3_OC6PE                          TIM_CCMR3_OC6PE_Msk
#define TIM_CCMR3_OC6CE_Pos                      15U
#define TIM_CCMR3_OC6CE_Msk                      (0x1U << TIM_CCMR3_OC6CE_Pos)
#define TIM_CCMR3_OC6CE                          TIM_CCMR3_OC6CE_Msk

// Fields split across non-adjacent bits: the mode selectors have a fourth bit
// far above the other three (the SVD lists only the low three).
#define TIM_SMCR_SMS_Pos                         0U
// The mask has a hole: 0x10007 is bits 0, 1, 2 and 16. A value cannot be placed with a simple
// shift. Value 8 is bit 16 alone (SMS_3), and writing 8 << 0 would set bit 3, which lies outside
// the field.
#define TIM_SMCR_SMS_Msk                         (0x10007U << TIM_SMCR_SMS_Pos)
#define TIM_SMCR_SMS                             TIM_SMCR_SMS_Msk
// Build a value from its bits: external clock mode 1 is 7, that is SMS_0 | SMS_1 | SMS_2, and
// trigger mode is 6, that is SMS_1 | SMS_2.
#define TIM_SMCR_SMS_0                           (0x00001U << TIM_SMCR_SMS_Pos)
#define TIM_SMCR_SMS_1                           (0x00002U << TIM_SMCR_SMS_Pos)
#define TIM_SMCR_SMS_2                           (0x00004U << TIM_SMCR_SMS_Pos)
#define TIM_SMCR_SMS_3                           (0x10000U << TIM_SMCR_SMS_Pos)

#define TIM_CCMR1_OC1M_Pos                       4U
// 0x1007 << 4 = 0x10070: bits 4 to 6 and bit 16. Clearing with the full mask matters, because a
// fourth bit left set turns PWM mode 1 into a combined mode.
#define TIM_CCMR1_OC1M_Msk                       (0x1007U << TIM_CCMR1_OC1M_Pos)
#define TIM_CCMR1_OC1M                           TIM_CCMR1_OC1M_Msk
// PWM mode 1 is 110, so OC1M_2 | OC1M_1 = 0x60, and PWM mode 2 with the inverse output is 111 =
// 0x70. Active on match is 001 and inactive on match 010.
#define TIM_CCMR1_OC1M_0                         (0x0001U << TIM_CCMR1_OC1M_Pos)
#define TIM_CCMR1_OC1M_1                         (0x0002U << TIM_CCMR1_OC1M_Pos)
#define TIM_CCMR1_OC1M_2                         (0x0004U << TIM_CCMR1_OC1M_Pos)
#define TIM_CCMR1_OC1M_3                         (0x1000U << TIM_CCMR1_OC1M_Pos)
#define TIM_CCMR1_OC2M_Pos                       12U
// Same pattern moved by 8: 0x1007 << 12 = 0x01007000, bits 12 to 14 and bit 24.
#define TIM_CCMR1_OC2M_Msk                       (0x1007U << TIM_CCMR1_OC2M_Pos)
#define TIM_CCMR1_OC2M                           TIM_CCMR1_OC2M_Msk
#define TIM_CCMR1_OC2M_0                         (0x0001U << TIM_CCMR1_OC2M_Pos)
#define TIM_CCMR1_OC2M_1                         (0x0002U << TIM_CCMR1_OC2M_Pos)
#define TIM_CCMR1_OC2M_2                         (0x0004U << TIM_CCMR1_OC2M_Pos)
#define TIM_CCMR1_OC2M_3                         (0x1000U << TIM_CCMR1_OC2M_Pos)
#define TIM_CCMR2_OC3M_Pos                       4U
// Channels 3 and 4 use the positions of channels 1 and 2 in CCMR2, split bits included.
#define TIM_CCMR2_OC3M_Msk                       (0x1007U << TIM_CCMR2_OC3M_Pos)
#define TIM_CCMR2_OC3M                           TIM_CCMR2_OC3M_Msk
#define TIM_CCMR2_OC3M_0                         (0x0001U << TIM_CCMR2_OC3M_Pos)
#define TIM_CCMR2_OC3M_1                         (0x0002U << TIM_CCMR2_OC3M_Pos)
#define TIM_CCMR2_OC3M_2                         (0x0004U << TIM_CCMR2_OC3M_Pos)
#define TIM_CCMR2_OC3M_3                         (0x1000U << TIM_CCMR2_OC3M_Pos)
#define TIM_CCMR2_OC4M_Pos                       12U
#define TIM_CCMR2_OC4M_Msk                       (0x1007U << TIM_CCMR2_OC4M_Pos)
#define TIM_CCMR2_OC4M                           TIM_CCMR2_OC4M_Msk
#define TIM_CCMR2_OC4M_0                         (0x0001U << TIM_CCMR2_OC4M_Pos)
#define TIM_CCMR2_OC4M_1                         (0x0002U << TIM_CCMR2_OC4M_Pos)
#define TIM_CCMR2_OC4M_2                         (0x0004U << TIM_CCMR2_OC4M_Pos)
#define TIM_CCMR2_OC4M_3                         (0x1000U << TIM_CCMR2_OC4M_Pos)
#define TIM_CCMR3_OC5M_Pos                       4U
// For channels 5 and 6 only the mask is given. A mode is placed by hand: PWM mode 1 for channel 5
// is 6U << TIM_CCMR3_OC5M_Pos.
#define TIM_CCMR3_OC5M_Msk                       (0x1007U << TIM_CCMR3_OC5M_Pos)
#define TIM_CCMR3_OC5M                           TIM_CCMR3_OC5M_Msk
#define TIM_CCMR3_OC6M_Pos                       12U
#define TIM_CCMR3_OC6M_Msk                       (0x1007U << TIM_CCMR3_OC6M_Pos)
#define TIM_CCMR3_OC6M                           TIM_CCMR3_OC6M_Msk

// Values of the master mode selection (TRGO)
#define TIM_CR2_MMS_RESET                        (0x0U << TIM_CR2_MMS_Pos)
// TRGO follows the counter enable, which lets one timer start another in the same moment: the
// slave is set to trigger mode and waits for the master.
#define TIM_CR2_MMS_ENABLE                       (0x1U << TIM_CR2_MMS_Pos)
// TRGO at each update. The master then acts as a prescaler for a slave in external clock mode 1:
// two timers form one long counter.
#define TIM_CR2_MMS_UPDATE                       (0x2U << TIM_CR2_MMS_Pos)

// Whole-register counters and compare values (TIM2 counts 32 bits, TIM1 16)
#define TIM_CNT_CNT_Pos                          0U
// Full 32-bit mask, right for TIM2. In TIM1 the counter has 16 bits, and bit 31 can be the copy of
// UIF, so mask a TIM1 reading with 0xFFFF before doing arithmetic with it.
#define TIM_CNT_CNT_Msk                          (0xFFFFFFFFU << TIM_CNT_CNT_Pos)
#define TIM_CNT_CNT                              TIM_CNT_CNT_Msk
// Overlaps the top bit of TIM_CNT_CNT. Which meaning applies depends on UIFREMAP in CR1.
#define TIM_CNT_UIFCPY_Pos                       31U  // TIM1 with UIFREMAP set
#define TIM_CNT_UIFCPY_Msk                       (0x1U << TIM_CNT_UIFCPY_Pos)
#define TIM_CNT_UIFCPY                           TIM_CNT_UIFCPY_Msk
#define TIM_PSC_PSC_Pos                          0U
// Sixteen bits in both timers, so the largest division is 65536. Longer periods on TIM1 need RCR
// or a second timer.
#define TIM_PSC_PSC_Msk                          (0xFFFFU << TIM_PSC_PSC_Pos)
#define TIM_PSC_PSC                              TIM_PSC_PSC_Msk
#define TIM_ARR_ARR_Pos                          0U
// As with the counter, the mask covers 32 bits and TIM1 uses the lower 16. A longer value written
// to TIM1 loses its upper half without an error.
#define TIM_ARR_ARR_Msk                          (0xFFFFFFFFU << TIM_ARR_ARR_Pos)
#define TIM_ARR_ARR                              TIM_ARR_ARR_Msk
#define TIM_RCR_REP_Pos                          0U
// Sixteen bits, counting periods. A new value is taken over at the next update event, so a change
// is late by up to one full repetition cycle.
#define TIM_RCR_REP_Msk                          (0xFFFFU << TIM_RCR_REP_Pos)
#define TIM_RCR_REP                              TIM_RCR_REP_Msk
#define TIM_CCR1_CCR1_Pos                        0U
// The macro repeats the register name because register and field are called the same. The width
// follows the counter: 32 bits in TIM2, 16 in TIM1.
#define TIM_CCR1_CCR1_Msk                        (0xFFFFFFFFU << TIM_CCR1_CCR1_Pos)
#define TIM_CCR1_CCR1                            TIM_CCR1_CCR1_Msk
#define TIM_CCR2_CCR2_Pos                        0U
#define TIM_CCR2_CCR2_Msk                        (0xFFFFFFFFU << TIM_CCR2_CCR2_Pos)
#define TIM_CCR2_CCR2                            TIM_CCR2_CCR2_Msk
#define TIM_CCR3_CCR3_Pos                        0U
#define TIM_CCR3_CCR3_Msk                        (0xFFFFFFFFU << TIM_CCR3_CCR3_Pos)
#define TIM_CCR3_CCR3                            TIM_CCR3_CCR3_Msk
#define TIM_CCR4_CCR4_Pos                        0U
#define TIM_CCR4_CCR4_Msk                        (0xFFFFFFFFU << TIM_CCR4_CCR4_Pos)
#define TIM_CCR4_CCR4                            TIM_CCR4_CCR4_Msk
#define TIM_CCR5_CCR5_Pos                        0U
#define TIM_CCR5_CCR5_Msk                        (0xFFFFU << TIM_CCR5_CCR5_Pos)
#define TIM_CCR5_CCR5                            TIM_CCR5_CCR5_Msk
// Combines channel 5 with channel 1: the output of channel 1 becomes the logical AND of both. Bits
// 30 and 31 do the same for channels 2 and 3, so a write of CCR5 has to keep these three bits.
#define TIM_CCR5_GC5C1_Pos                       29U
#define TIM_CCR5_GC5C1_Msk                       (0x1U << TIM_CCR5_GC5C1_Pos)
#define TIM_CCR5_GC5C1                           TIM_CCR5_GC5C1_Msk
#define TIM_CCR5_GC5C2_Pos                       30U
#define TIM_CCR5_GC5C2_Msk                       (0x1U << TIM_CCR5_GC5C2_Pos)
#define TIM_CCR5_GC5C2                           TIM_CCR5_GC5C2_Msk
#define TIM_CCR5_GC5C3_Pos                       31U
#define TIM_CCR5_GC5C3_Msk                       (0x1U << TIM_CCR5_GC5C3_Pos)
#define TIM_CCR5_GC5C3                           TIM_CCR5_GC5C3_Msk
#define TIM_CCR6_CCR6_Pos                        0U
#define TIM_CCR6_CCR6_Msk                        (0xFFFFU << TIM_CCR6_CCR6_Pos)
#define TIM_CCR6_CCR6                            TIM_CCR6_CCR6_Msk
#define TIM_DMAR_DMAB_Pos                        0U
// Data of a timer DMA burst passes through here. The field has 16 bits, so burst values for a
// 32-bit timer register need attention.
#define TIM_DMAR_DMAB_Msk                        (0xFFFFU << TIM_DMAR_DMAB_Pos)
#define TIM_DMAR_DMAB                            TIM_DMAR_DMAB_Msk

// ---------------------------------------------------------------------------
// SPI: bit fields
// ---------------------------------------------------------------------------
// CR1
#define SPI_CR1_CPHA_Pos                         0U
// Clock phase: 0 samples on the first edge, 1 on the second. With CPOL it makes up the four SPI
// modes, mode = CPOL * 2 + CPHA. Both sides have to agree, and a wrong phase typically shows as
// data shifted by one bit.
#define SPI_CR1_CPHA_Msk                         (0x1U << SPI_CR1_CPHA_Pos)
#define SPI_CR1_CPHA                             SPI_CR1_CPHA_Msk
// Idle level of the clock. Set it before SPE, otherwise the change of the idle level is an extra
// edge for the other side.
#define SPI_CR1_CPOL_Pos                         1U
#define SPI_CR1_CPOL_Msk                         (0x1U << SPI_CR1_CPOL_Pos)
#define SPI_CR1_CPOL                             SPI_CR1_CPOL_Msk
// Makes the block generate the clock. The hardware clears it on a mode fault, so check it when a
// master has stopped sending.
#define SPI_CR1_MSTR_Pos                         2U
#define SPI_CR1_MSTR_Msk                         (0x1U << SPI_CR1_MSTR_Pos)
#define SPI_CR1_MSTR                             SPI_CR1_MSTR_Msk
// Divides the APB clock by 2 to the power of BR + 1: 0 is 2 and 7 is 256. At 80 MHz the value 2
// gives 10 MHz. Change it while no transfer is running.
#define SPI_CR1_BR_Pos                           3U
#define SPI_CR1_BR_Msk                           (0x7U << SPI_CR1_BR_Pos)
#define SPI_CR1_BR                               SPI_CR1_BR_Msk
#define SPI_CR1_BR_0                             (0x1U << SPI_CR1_BR_Pos)
#define SPI_CR1_BR_1                             (0x1U << (SPI_CR1_BR_Pos + 1))
#define SPI_CR1_BR_2                             (0x1U << (SPI_CR1_BR_Pos + 2))
// Switches the SPI on. Before it is cleared, the last frame has to be out: wait for FTLVL to be 0
// and then for BSY to be 0, or the frame is cut short.
#define SPI_CR1_SPE_Pos                          6U
#define SPI_CR1_SPE_Msk                          (0x1U << SPI_CR1_SPE_Pos)
#define SPI_CR1_SPE                              SPI_CR1_SPE_Msk
// Sends the least significant bit first. The order inside memory is not affected: bytes still
// leave in address order.
#define SPI_CR1_LSBFIRST_Pos                     7U
#define SPI_CR1_LSBFIRST_Msk                     (0x1U << SPI_CR1_LSBFIRST_Pos)
#define SPI_CR1_LSBFIRST                         SPI_CR1_LSBFIRST_Msk
// Stands in for the select pin when SSM is set. A master needs it at 1, because a 0 looks like
// another master taking the bus and causes a mode fault.
#define SPI_CR1_SSI_Pos                          8U
#define SPI_CR1_SSI_Msk                          (0x1U << SPI_CR1_SSI_Pos)
#define SPI_CR1_SSI                              SPI_CR1_SSI_Msk
// Takes the select signal from SSI instead of from the pin. Chip select is then an ordinary GPIO
// output under control of the program.
#define SPI_CR1_SSM_Pos                          9U
#define SPI_CR1_SSM_Msk                          (0x1U << SPI_CR1_SSM_Pos)
#define SPI_CR1_SSM                              SPI_CR1_SSM_Msk
// Turns off the transmitter of a full-duplex port. A master in this mode clocks continuously from
// the moment SPE is set, so it has to be stopped within the last frame.
#define SPI_CR1_RXONLY_Pos                       10U
#define SPI_CR1_RXONLY_Msk                       (0x1U << SPI_CR1_RXONLY_Pos)
#define SPI_CR1_RXONLY                           SPI_CR1_RXONLY_Msk
// Bit 11 is the CRC length of this SPI (the SVD still calls it DFF, the data frame
// bit of older SPIs; the frame size lives in CR2 DS).
#define SPI_CR1_CRCL_Pos                         11U
#define SPI_CR1_CRCL_Msk                         (0x1U << SPI_CR1_CRCL_Pos)
#define SPI_CR1_CRCL                             SPI_CR1_CRCL_Msk
// Marks the next frame as the checksum. It has to be set while the last data frame is being
// written; with DMA the hardware does this by itself.
#define SPI_CR1_CRCNEXT_Pos                      12U
#define SPI_CR1_CRCNEXT_Msk                      (0x1U << SPI_CR1_CRCNEXT_Pos)
#define SPI_CR1_CRCNEXT                          SPI_CR1_CRCNEXT_Msk
// Switches on the CRC. Change it only while SPE is off. Turning it off and on again is the way to
// reset the running checksums.
#define SPI_CR1_CRCEN_Pos                        13U
#define SPI_CR1_CRCEN_Msk                        (0x1U << SPI_CR1_CRCEN_Pos)
#define SPI_CR1_CRCEN                            SPI_CR1_CRCEN_Msk
// Direction when BIDIMODE uses one data line for both ways: 1 sends and 0 receives. Wait for the
// end of the transfer before turning round.
#define SPI_CR1_BIDIOE_Pos                       14U
#define SPI_CR1_BIDIOE_Msk                       (0x1U << SPI_CR1_BIDIOE_Pos)
#define SPI_CR1_BIDIOE                           SPI_CR1_BIDIOE_Msk
#define SPI_CR1_BIDIMODE_Pos                     15U
#define SPI_CR1_BIDIMODE_Msk                     (0x1U << SPI_CR1_BIDIMODE_Pos)
#define SPI_CR1_BIDIMODE                         SPI_CR1_BIDIMODE_Msk

// CR2
#define SPI_CR2_RXDMAEN_Pos                      0U
// Requests a DMA transfer when a frame has been received. Set it before the transmit side is
// enabled, so that the first received frame is not missed.
#define SPI_CR2_RXDMAEN_Msk                      (0x1U << SPI_CR2_RXDMAEN_Pos)
#define SPI_CR2_RXDMAEN                          SPI_CR2_RXDMAEN_Msk
// Requests a DMA transfer whenever the transmit FIFO has room. As the FIFO is empty at the start,
// requests begin as soon as this bit and SPE are set, so the DMA channel must be ready by then.
#define SPI_CR2_TXDMAEN_Pos                      1U
#define SPI_CR2_TXDMAEN_Msk                      (0x1U << SPI_CR2_TXDMAEN_Pos)
#define SPI_CR2_TXDMAEN                          SPI_CR2_TXDMAEN_Msk
#define SPI_CR2_SSOE_Pos                         2U
#define SPI_CR2_SSOE_Msk                         (0x1U << SPI_CR2_SSOE_Pos)
#define SPI_CR2_SSOE                             SPI_CR2_SSOE_Msk
// Pulses the select line between frames. It works only with CPHA = 0 and hardware select, and it
// suits slaves that latch on each frame.
#define SPI_CR2_NSSP_Pos                         3U
#define SPI_CR2_NSSP_Msk                         (0x1U << SPI_CR2_NSSP_Pos)
#define SPI_CR2_NSSP                             SPI_CR2_NSSP_Msk
#define SPI_CR2_FRF_Pos                          4U
#define SPI_CR2_FRF_Msk                          (0x1U << SPI_CR2_FRF_Pos)
#define SPI_CR2_FRF                              SPI_CR2_FRF_Msk
#define SPI_CR2_ERRIE_Pos                        5U
#define SPI_CR2_ERRIE_Msk                        (0x1U << SPI_CR2_ERRIE_Pos)
#define SPI_CR2_ERRIE                            SPI_CR2_ERRIE_Msk
#define SPI_CR2_RXNEIE_Pos                       6U
#define SPI_CR2_RXNEIE_Msk                       (0x1U << SPI_CR2_RXNEIE_Pos)
#define SPI_CR2_RXNEIE                           SPI_CR2_RXNEIE_Msk
#define SPI_CR2_TXEIE_Pos                        7U
#define SPI_CR2_TXEIE_Msk                        (0x1U << SPI_CR2_TXEIE_Pos)
#define SPI_CR2_TXEIE                            SPI_CR2_TXEIE_Msk
// Frame length minus one: 8 bits is 7 and 16 bits is 15. Values below 3 are not valid and are
// turned into 8 bits. With frames of up to 8 bits the width of the write to DR counts: a byte
// write sends one frame and a half-word write sends two.
#define SPI_CR2_DS_Pos                           8U
#define SPI_CR2_DS_Msk                           (0xFU << SPI_CR2_DS_Pos)
#define SPI_CR2_DS                               SPI_CR2_DS_Msk
#define SPI_CR2_DS_0                             (0x1U << SPI_CR2_DS_Pos)
#define SPI_CR2_DS_1                             (0x1U << (SPI_CR2_DS_Pos + 1))
#define SPI_CR2_DS_2                             (0x1U << (SPI_CR2_DS_Pos + 2))
#define SPI_CR2_DS_3                             (0x1U << (SPI_CR2_DS_Pos + 3))
// Level at which RXNE is raised: 0 with 16 bits in the FIFO and 1 with 8. For frames of 8 bits
// read one at a time it must be 1, otherwise RXNE waits for a second byte and a single last byte
// is never reported.
#define SPI_CR2_FRXTH_Pos                        12U
#define SPI_CR2_FRXTH_Msk                        (0x1U << SPI_CR2_FRXTH_Pos)
#define SPI_CR2_FRXTH                            SPI_CR2_FRXTH_Msk
// LDMARX/LDMATX (the SVD writes LDMA_RX/LDMA_TX): odd transfer count for packed data.
#define SPI_CR2_LDMARX_Pos                       13U
// Tells the SPI that the number of bytes is odd when the DMA moves two bytes at a time. Otherwise
// the receiver waits for a partner for the last byte.
#define SPI_CR2_LDMARX_Msk                       (0x1U << SPI_CR2_LDMARX_Pos)
#define SPI_CR2_LDMARX                           SPI_CR2_LDMARX_Msk
// The same for sending: without it one extra byte follows the last. It is written while the SPI is
// disabled, before the transfer.
#define SPI_CR2_LDMATX_Pos                       14U
#define SPI_CR2_LDMATX_Msk                       (0x1U << SPI_CR2_LDMATX_Pos)
#define SPI_CR2_LDMATX                           SPI_CR2_LDMATX_Msk

// SR
#define SPI_SR_RXNE_Pos                          0U
// Data is waiting. The flag follows the FIFO level set by FRXTH and goes away when enough has been
// read, so it is not cleared by a write.
#define SPI_SR_RXNE_Msk                          (0x1U << SPI_SR_RXNE_Pos)
#define SPI_SR_RXNE                              SPI_SR_RXNE_Msk
// Room in the transmit FIFO, not the end of transmission. When it is set, up to two bytes can
// still be queued and another on its way, so the chip select must not be released on this flag.
#define SPI_SR_TXE_Pos                           1U
#define SPI_SR_TXE_Msk                           (0x1U << SPI_SR_TXE_Pos)
#define SPI_SR_TXE                               SPI_SR_TXE_Msk
// Cleared by writing 0. It compares the received checksum with the computed one at the end of the
// transfer.
#define SPI_SR_CRCERR_Pos                        4U
#define SPI_SR_CRCERR_Msk                        (0x1U << SPI_SR_CRCERR_Pos)
#define SPI_SR_CRCERR                            SPI_SR_CRCERR_Msk
// A master found its select input low. The hardware has cleared SPE and MSTR; to recover, read SR
// and then write CR1.
#define SPI_SR_MODF_Pos                          5U
#define SPI_SR_MODF_Msk                          (0x1U << SPI_SR_MODF_Pos)
#define SPI_SR_MODF                              SPI_SR_MODF_Msk
// A frame arrived while the receive FIFO was full and was dropped. A user that only sends gets
// this as a matter of course. It is cleared by reading DR and then SR.
#define SPI_SR_OVR_Pos                           6U
#define SPI_SR_OVR_Msk                           (0x1U << SPI_SR_OVR_Pos)
#define SPI_SR_OVR                               SPI_SR_OVR_Msk
// Set while a frame is being shifted. Used alone it can be 0 for a moment between frames, so test
// FTLVL first: FIFO empty, then not busy, means that the last bit is out.
#define SPI_SR_BSY_Pos                           7U
#define SPI_SR_BSY_Msk                           (0x1U << SPI_SR_BSY_Pos)
#define SPI_SR_BSY                               SPI_SR_BSY_Msk
// Bit 8 is the frame format error flag (the SVD calls it TIFRFE).
#define SPI_SR_FRE_Pos                           8U
#define SPI_SR_FRE_Msk                           (0x1U << SPI_SR_FRE_Pos)
#define SPI_SR_FRE                               SPI_SR_FRE_Msk
// Filling of the receive FIFO in quarters, 00 empty to 11 full. After a transfer, read until it is
// 0 so that old data does not open the next one.
#define SPI_SR_FRLVL_Pos                         9U
#define SPI_SR_FRLVL_Msk                         (0x3U << SPI_SR_FRLVL_Pos)
#define SPI_SR_FRLVL                             SPI_SR_FRLVL_Msk
#define SPI_SR_FRLVL_0                           (0x1U << SPI_SR_FRLVL_Pos)
#define SPI_SR_FRLVL_1                           (0x1U << (SPI_SR_FRLVL_Pos + 1))
// Filling of the transmit FIFO with the same coding. The value 11 counts as full once more than
// half is used.
#define SPI_SR_FTLVL_Pos                         11U
#define SPI_SR_FTLVL_Msk                         (0x3U << SPI_SR_FTLVL_Pos)
#define SPI_SR_FTLVL                             SPI_SR_FTLVL_Msk
#define SPI_SR_FTLVL_0                           (0x1U << SPI_SR_FTLVL_Pos)
#define SPI_SR_FTLVL_1                           (0x1U << (SPI_SR_FTLVL_Pos + 1))

#define SPI_DR_DR_Pos                            0U
// Sixteen bits wide. A read and a write reach different FIFOs, so reading back does not return
// what was written, and a read-modify-write here would take a received frame away.
#define SPI_DR_DR_Msk                            (0xFFFFU << SPI_DR_DR_Pos)
#define SPI_DR_DR                                SPI_DR_DR_Msk
#define SPI_CRCPR_CRCPOLY_Pos                    0U
// Only odd polynomials are valid. The reset value is 7, the common CRC-8 polynomial x^8 + x^2 + x
// + 1.
#define SPI_CRCPR_CRCPOLY_Msk                    (0xFFFFU << SPI_CRCPR_CRCPOLY_Pos)
#define SPI_CRCPR_CRCPOLY                        SPI_CRCPR_CRCPOLY_Msk
#define SPI_RXCRCR_RXCRC_Pos                     0U
#define SPI_RXCRCR_RXCRC_Msk                     (0xFFFFU << SPI_RXCRCR_RXCRC_Pos)
#define SPI_RXCRCR_RXCRC                         SPI_RXCRCR_RXCRC_Msk
#define SPI_TXCRCR_TXCRC_Pos                     0U
#define SPI_TXCRCR_TXCRC_Msk                     (0xFFFFU << SPI_TXCRCR_TXCRC_Pos)
#define SPI_TXCRCR_TXCRC                         SPI_TXCRCR_TXCRC_Msk

// ---------------------------------------------------------------------------
// DMA controller: bit fields
// ---------------------------------------------------------------------------
// ISR
#define DMA_ISR_GIF1_Pos                         0U
// Set when at least one of the other three flags of the channel is set. It carries no information
// of its own, but clearing it through CGIF1 clears the other three as well.
#define DMA_ISR_GIF1_Msk                         (0x1U << DMA_ISR_GIF1_Pos)
#define DMA_ISR_GIF1                             DMA_ISR_GIF1_Msk
// CNDTR has reached 0. The DMA has delivered its last item to the peripheral, which may still be
// sending it: for a USART wait for TC in addition.
#define DMA_ISR_TCIF1_Pos                        1U
#define DMA_ISR_TCIF1_Msk                        (0x1U << DMA_ISR_TCIF1_Pos)
#define DMA_ISR_TCIF1                            DMA_ISR_TCIF1_Msk
// Half of the items are done. In circular mode this and TCIF1 divide the buffer in two: the half
// just finished may be touched while the DMA works on the other.
#define DMA_ISR_HTIF1_Pos                        2U
#define DMA_ISR_HTIF1_Msk                        (0x1U << DMA_ISR_HTIF1_Pos)
#define DMA_ISR_HTIF1                            DMA_ISR_HTIF1_Msk
// Bus error on an access to a reserved address. The hardware clears EN, and the channel stays off
// until the flag is cleared and it is set up again.
#define DMA_ISR_TEIF1_Pos                        3U
#define DMA_ISR_TEIF1_Msk                        (0x1U << DMA_ISR_TEIF1_Pos)
#define DMA_ISR_TEIF1                            DMA_ISR_TEIF1_Msk
// Channel 2 begins at bit 4. In general a channel-1 mask shifted by 4 * (n - 1) is the mask for
// channel n, so one driver can serve the seven channels.
#define DMA_ISR_GIF2_Pos                         4U
#define DMA_ISR_GIF2_Msk                         (0x1U << DMA_ISR_GIF2_Pos)
#define DMA_ISR_GIF2                             DMA_ISR_GIF2_Msk
#define DMA_ISR_TCIF2_Pos                        5U
#define DMA_ISR_TCIF2_Msk                        (0x1U << DMA_ISR_TCIF2_Pos)
#define DMA_ISR_TCIF2                            DMA_ISR_TCIF2_Msk
#define DMA_ISR_HTIF2_Pos                        6U
#define DMA_ISR_HTIF2_Msk                        (0x1U << DMA_ISR_HTIF2_Pos)
#define DMA_ISR_HTIF2                            DMA_ISR_HTIF2_Msk
#define DMA_ISR_TEIF2_Pos                        7U
#define DMA_ISR_TEIF2_Msk                        (0x1U << DMA_ISR_TEIF2_Pos)
#define DMA_ISR_TEIF2                            DMA_ISR_TEIF2_Msk
#define DMA_ISR_GIF3_Pos                         8U
#define DMA_ISR_GIF3_Msk                         (0x1U << DMA_ISR_GIF3_Pos)
#define DMA_ISR_GIF3                             DMA_ISR_GIF3_Msk
#define DMA_ISR_TCIF3_Pos                        9U
#define DMA_ISR_TCIF3_Msk                        (0x1U << DMA_ISR_TCIF3_Pos)
#define DMA_ISR_TCIF3                            DMA_ISR_TCIF3_Msk
#define DMA_ISR_HTIF3_Pos                        10U
#define DMA_ISR_HTIF3_Msk                        (0x1U << DMA_ISR_HTIF3_Pos)
#define DMA_ISR_HTIF3                            DMA_ISR_HTIF3_Msk
#define DMA_ISR_TEIF3_Pos                        11U
#define DMA_ISR_TEIF3_Msk                        (0x1U << DMA_ISR_TEIF3_Pos)
#define DMA_ISR_TEIF3                            DMA_ISR_TEIF3_Msk
// Channel 4: 4 * 3 = 12. The complete flag is one higher, bit 13.
#define DMA_ISR_GIF4_Pos                         12U
#define DMA_ISR_GIF4_Msk                         (0x1U << DMA_ISR_GIF4_Pos)
#define DMA_ISR_GIF4                             DMA_ISR_GIF4_Msk
#define DMA_ISR_TCIF4_Pos                        13U
#define DMA_ISR_TCIF4_Msk                        (0x1U << DMA_ISR_TCIF4_Pos)
#define DMA_ISR_TCIF4                            DMA_ISR_TCIF4_Msk
#define DMA_ISR_HTIF4_Pos                        14U
#define DMA_ISR_HTIF4_Msk                        (0x1U << DMA_ISR_HTIF4_Pos)
#define DMA_ISR_HTIF4                            DMA_ISR_HTIF4_Msk
#define DMA_ISR_TEIF4_Pos                        15U
#define DMA_ISR_TEIF4_Msk                        (0x1U << DMA_ISR_TEIF4_Pos)
#define DMA_ISR_TEIF4                            DMA_ISR_TEIF4_Msk
#define DMA_ISR_GIF5_Pos                         16U
#define DMA_ISR_GIF5_Msk                         (0x1U << DMA_ISR_GIF5_Pos)
#define DMA_ISR_GIF5                             DMA_ISR_GIF5_Msk
#define DMA_ISR_TCIF5_Pos                        17U
#define DMA_ISR_TCIF5_Msk                        (0x1U << DMA_ISR_TCIF5_Pos)
#define DMA_ISR_TCIF5                            DMA_ISR_TCIF5_Msk
#define DMA_ISR_HTIF5_Pos                        18U
#define DMA_ISR_HTIF5_Msk                        (0x1U << DMA_ISR_HTIF5_Pos)
#define DMA_ISR_HTIF5                            DMA_ISR_HTIF5_Msk
#define DMA_ISR_TEIF5_Pos                        19U
#define DMA_ISR_TEIF5_Msk                        (0x1U << DMA_ISR_TEIF5_Pos)
#define DMA_ISR_TEIF5                            DMA_ISR_TEIF5_Msk
#define DMA_ISR_GIF6_Pos                         20U
#define DMA_ISR_GIF6_Msk                         (0x1U << DMA_ISR_GIF6_Pos)
#define DMA_ISR_GIF6                             DMA_ISR_GIF6_Msk
#define DMA_ISR_TCIF6_Pos                        21U
#define DMA_ISR_TCIF6_Msk                        (0x1U << DMA_ISR_TCIF6_Pos)
#define DMA_ISR_TCIF6                            DMA_ISR_TCIF6_Msk
#define DMA_ISR_HTIF6_Pos                        22U
#define DMA_ISR_HTIF6_Msk                        (0x1U << DMA_ISR_HTIF6_Pos)
#define DMA_ISR_HTIF6                            DMA_ISR_HTIF6_Msk
#define DMA_ISR_TEIF6_Pos                        23U
#define DMA_ISR_TEIF6_Msk                        (0x1U << DMA_ISR_TEIF6_Pos)
#define DMA_ISR_TEIF6                            DMA_ISR_TEIF6_Msk
// Channel 7 ends at bit 27, so the top four bits of the register are unused.
#define DMA_ISR_GIF7_Pos                         24U
#define DMA_ISR_GIF7_Msk                         (0x1U << DMA_ISR_GIF7_Pos)
#define DMA_ISR_GIF7                             DMA_ISR_GIF7_Msk
#define DMA_ISR_TCIF7_Pos                        25U
#define DMA_ISR_TCIF7_Msk                        (0x1U << DMA_ISR_TCIF7_Pos)
#define DMA_ISR_TCIF7                            DMA_ISR_TCIF7_Msk
#define DMA_ISR_HTIF7_Pos                        26U
#define DMA_ISR_HTIF7_Msk                        (0x1U << DMA_ISR_HTIF7_Pos)
#define DMA_ISR_HTIF7                            DMA_ISR_HTIF7_Msk
#define DMA_ISR_TEIF7_Pos                        27U
#define DMA_ISR_TEIF7_Msk                        (0x1U << DMA_ISR_TEIF7_Pos)
#define DMA_ISR_TEIF7                            DMA_ISR_TEIF7_Msk

// IFCR
#define DMA_IFCR_CGIF1_Pos                       0U
// Clears the four flags of channel 1 at once. Convenient before a channel is started, but in a
// handler it can remove an error or half-transfer flag that has just been set and not been looked
// at.
#define DMA_IFCR_CGIF1_Msk                       (0x1U << DMA_IFCR_CGIF1_Pos)
#define DMA_IFCR_CGIF1                           DMA_IFCR_CGIF1_Msk
// Clear the flag before leaving the handler, and early in it: the write takes a moment to reach
// the DMA, and a handler that returns right after it can be entered a second time.
#define DMA_IFCR_CTCIF1_Pos                      1U
#define DMA_IFCR_CTCIF1_Msk                      (0x1U << DMA_IFCR_CTCIF1_Pos)
#define DMA_IFCR_CTCIF1                          DMA_IFCR_CTCIF1_Msk
#define DMA_IFCR_CHTIF1_Pos                      2U
#define DMA_IFCR_CHTIF1_Msk                      (0x1U << DMA_IFCR_CHTIF1_Pos)
#define DMA_IFCR_CHTIF1                          DMA_IFCR_CHTIF1_Msk
#define DMA_IFCR_CTEIF1_Pos                      3U
#define DMA_IFCR_CTEIF1_Msk                      (0x1U << DMA_IFCR_CTEIF1_Pos)
#define DMA_IFCR_CTEIF1                          DMA_IFCR_CTEIF1_Msk
// The clear bits have the positions of the flags in ISR, so a value read from ISR, limited to the
// channel, can be written here as it is.
#define DMA_IFCR_CGIF2_Pos                       4U
#define DMA_IFCR_CGIF2_Msk                       (0x1U << DMA_IFCR_CGIF2_Pos)
#define DMA_IFCR_CGIF2                           DMA_IFCR_CGIF2_Msk
#define DMA_IFCR_CTCIF2_Pos                      5U
#define DMA_IFCR_CTCIF2_Msk                      (0x1U << DMA_IFCR_CTCIF2_Pos)
#define DMA_IFCR_CTCIF2                          DMA_IFCR_CTCIF2_Msk
#define DMA_IFCR_CHTIF2_Pos                      6U
#define DMA_IFCR_CHTIF2_Msk                      (0x1U << DMA_IFCR_CHTIF2_Pos)
#define DMA_IFCR_CHTIF2                          DMA_IFCR_CHTIF2_Msk
#define DMA_IFCR_CTEIF2_Pos                      7U
#define DMA_IFCR_CTEIF2_Msk                      (0x1U << DMA_IFCR_CTEIF2_Pos)
#define DMA_IFCR_CTEIF2                          DMA_IFCR_CTEIF2_Msk
#define DMA_IFCR_CGIF3_Pos                       8U
#define DMA_IFCR_CGIF3_Msk                       (0x1U << DMA_IFCR_CGIF3_Pos)
#define DMA_IFCR_CGIF3                           DMA_IFCR_CGIF3_Msk
#define DMA_IFCR_CTCIF3_Pos                      9U
#define DMA_IFCR_CTCIF3_Msk                      (0x1U << DMA_IFCR_CTCIF3_Pos)
#define DMA_IFCR_CTCIF3                          DMA_IFCR_CTCIF3_Msk
#define DMA_IFCR_CHTIF3_Pos                      10U
#define DMA_IFCR_CHTIF3_Msk                      (0x1U << DMA_IFCR_CHTIF3_Pos)
#define DMA_IFCR_CHTIF3                          DMA_IFCR_CHTIF3_Msk
#define DMA_IFCR_CTEIF3_Pos                      11U
#define DMA_IFCR_CTEIF3_Msk                      (0x1U << DMA_IFCR_CTEIF3_Pos)
#define DMA_IFCR_CTEIF3                          DMA_IFCR_CTEIF3_Msk
#define DMA_IFCR_CGIF4_Pos                       12U
#define DMA_IFCR_CGIF4_Msk                       (0x1U << DMA_IFCR_CGIF4_Pos)
#define DMA_IFCR_CGIF4                           DMA_IFCR_CGIF4_Msk
#define DMA_IFCR_CTCIF4_Pos                      13U
#define DMA_IFCR_CTCIF4_Msk                      (0x1U << DMA_IFCR_CTCIF4_Pos)
#define DMA_IFCR_CTCIF4                          DMA_IFCR_CTCIF4_Msk
#define DMA_IFCR_CHTIF4_Pos                      14U
#define DMA_IFCR_CHTIF4_Msk                      (0x1U << DMA_IFCR_CHTIF4_Pos)
#define DMA_IFCR_CHTIF4                          DMA_IFCR_CHTIF4_Msk
#define DMA_IFCR_CTEIF4_Pos                      15U
#define DMA_IFCR_CTEIF4_Msk                      (0x1U << DMA_IFCR_CTEIF4_Pos)
#define DMA_IFCR_CTEIF4                          DMA_IFCR_CTEIF4_Msk
#define DMA_IFCR_CGIF5_Pos                       16U
#define DMA_IFCR_CGIF5_Msk                       (0x1U << DMA_IFCR_CGIF5_Pos)
#define DMA_IFCR_CGIF5                           DMA_IFCR_CGIF5_Msk
#define DMA_IFCR_CTCIF5_Pos                      17U
#define DMA_IFCR_CTCIF5_Msk                      (0x1U << DMA_IFCR_CTCIF5_Pos)
#define DMA_IFCR_CTCIF5                          DMA_IFCR_CTCIF5_Msk
#define DMA_IFCR_CHTIF5_Pos                      18U
#define DMA_IFCR_CHTIF5_Msk                      (0x1U << DMA_IFCR_CHTIF5_Pos)
#define DMA_IFCR_CHTIF5                          DMA_IFCR_CHTIF5_Msk
#define DMA_IFCR_CTEIF5_Pos                      19U
#define DMA_IFCR_CTEIF5_Msk                      (0x1U << DMA_IFCR_CTEIF5_Pos)
#define DMA_IFCR_CTEIF5                          DMA_IFCR_CTEIF5_Msk
#define DMA_IFCR_CGIF6_Pos                       20U
#define DMA_IFCR_CGIF6_Msk                       (0x1U << DMA_IFCR_CGIF6_Pos)
#define DMA_IFCR_CGIF6                           DMA_IFCR_CGIF6_Msk
#define DMA_IFCR_CTCIF6_Pos                      21U
#define DMA_IFCR_CTCIF6_Msk                      (0x1U << DMA_IFCR_CTCIF6_Pos)
#define DMA_IFCR_CTCIF6                          DMA_IFCR_CTCIF6_Msk
#define DMA_IFCR_CHTIF6_Pos                      22U
#define DMA_IFCR_CHTIF6_Msk                      (0x1U << DMA_IFCR_CHTIF6_Pos)
#define DMA_IFCR_CHTIF6                          DMA_IFCR_CHTIF6_Msk
#define DMA_IFCR_CTEIF6_Pos                      23U
#define DMA_IFCR_CTEIF6_Msk                      (0x1U << DMA_IFCR_CTEIF6_Pos)
#define DMA_IFCR_CTEIF6                          DMA_IFCR_CTEIF6_Msk
// Bits 24 to 27 belong to channel 7. To clear the flags of a whole controller, write 0x0FFFFFFF.
#define DMA_IFCR_CGIF7_Pos                       24U
#define DMA_IFCR_CGIF7_Msk                       (0x1U << DMA_IFCR_CGIF7_Pos)
#define DMA_IFCR_CGIF7                           DMA_IFCR_CGIF7_Msk
#define DMA_IFCR_CTCIF7_Pos                      25U
#define DMA_IFCR_CTCIF7_Msk                      (0x1U << DMA_IFCR_CTCIF7_Pos)
#define DMA_IFCR_CTCIF7                          DMA_IFCR_CTCIF7_Msk
#define DMA_IFCR_CHTIF7_Pos                      26U
#define DMA_IFCR_CHTIF7_Msk                      (0x1U << DMA_IFCR_CHTIF7_Pos)
#define DMA_IFCR_CHTIF7                          DMA_IFCR_CHTIF7_Msk
#define DMA_IFCR_CTEIF7_Pos                      27U
#define DMA_IFCR_CTEIF7_Msk                      (0x1U << DMA_IFCR_CTEIF7_Pos)
#define DMA_IFCR_CTEIF7                          DMA_IFCR_CTEIF7_Msk

// CCR
#define DMA_CCR_EN_Pos                           0U
// Starts the channel. A memory-to-memory transfer begins at once, others with the next request.
// After the last item the bit stays set in normal mode although nothing moves any more; clear it
// before loading a new count.
#define DMA_CCR_EN_Msk                           (0x1U << DMA_CCR_EN_Pos)
#define DMA_CCR_EN                               DMA_CCR_EN_Msk
// Interrupts at the end of the transfer, in circular mode at the end of each round. The flag in
// ISR appears without it too, for code that polls.
#define DMA_CCR_TCIE_Pos                         1U
#define DMA_CCR_TCIE_Msk                         (0x1U << DMA_CCR_TCIE_Pos)
#define DMA_CCR_TCIE                             DMA_CCR_TCIE_Msk
// Half-transfer interrupt, useful with two half buffers. Without such a scheme it only doubles the
// number of interrupts.
#define DMA_CCR_HTIE_Pos                         2U
#define DMA_CCR_HTIE_Msk                         (0x1U << DMA_CCR_HTIE_Pos)
#define DMA_CCR_HTIE                             DMA_CCR_HTIE_Msk
// Worth enabling wherever an interrupt waits for completion: after an error TCIF does not come,
// and the waiting code would hang.
#define DMA_CCR_TEIE_Pos                         3U
#define DMA_CCR_TEIE_Msk                         (0x1U << DMA_CCR_TEIE_Pos)
#define DMA_CCR_TEIE                             DMA_CCR_TEIE_Msk
// 1 reads from memory and writes to the peripheral, 0 the other way round. The two address
// registers keep their roles; only the flow changes.
#define DMA_CCR_DIR_Pos                          4U
#define DMA_CCR_DIR_Msk                          (0x1U << DMA_CCR_DIR_Pos)
#define DMA_CCR_DIR                              DMA_CCR_DIR_Msk
// Reloads count and addresses at the end and goes on without software. A receiver that runs all
// the time uses this. It must not be combined with MEM2MEM.
#define DMA_CCR_CIRC_Pos                         5U
#define DMA_CCR_CIRC_Msk                         (0x1U << DMA_CCR_CIRC_Pos)
#define DMA_CCR_CIRC                             DMA_CCR_CIRC_Msk
// Advances the peripheral address. It stays 0 for a data register, which has a fixed address; with
// it on, the second item would go to the neighbouring register.
#define DMA_CCR_PINC_Pos                         6U
#define DMA_CCR_PINC_Msk                         (0x1U << DMA_CCR_PINC_Pos)
#define DMA_CCR_PINC                             DMA_CCR_PINC_Msk
// Advances the memory address by the item size. With it off the same item is sent over and over, a
// cheap way to fill or to send dummy bytes.
#define DMA_CCR_MINC_Pos                         7U
#define DMA_CCR_MINC_Msk                         (0x1U << DMA_CCR_MINC_Pos)
#define DMA_CCR_MINC                             DMA_CCR_MINC_Msk
// Access width at the peripheral: 00 byte, 01 half word, 10 word. For an SPI it decides how many
// frames one access carries.
#define DMA_CCR_PSIZE_Pos                        8U
#define DMA_CCR_PSIZE_Msk                        (0x3U << DMA_CCR_PSIZE_Pos)
#define DMA_CCR_PSIZE                            DMA_CCR_PSIZE_Msk
#define DMA_CCR_PSIZE_0                          (0x1U << DMA_CCR_PSIZE_Pos)
#define DMA_CCR_PSIZE_1                          (0x1U << (DMA_CCR_PSIZE_Pos + 1))
// Access width in memory with the same coding. If it differs from PSIZE, items are zero-extended
// or cut, not packed, so both are normally equal.
#define DMA_CCR_MSIZE_Pos                        10U
#define DMA_CCR_MSIZE_Msk                        (0x3U << DMA_CCR_MSIZE_Pos)
#define DMA_CCR_MSIZE                            DMA_CCR_MSIZE_Msk
#define DMA_CCR_MSIZE_0                          (0x1U << DMA_CCR_MSIZE_Pos)
#define DMA_CCR_MSIZE_1                          (0x1U << (DMA_CCR_MSIZE_Pos + 1))
// Priority between channels of one controller, 00 low to 11 very high. With equal values the lower
// channel number wins. A receiver deserves more than a sender: a late byte is lost there, whereas
// a sender only pauses.
#define DMA_CCR_PL_Pos                           12U
#define DMA_CCR_PL_Msk                           (0x3U << DMA_CCR_PL_Pos)
#define DMA_CCR_PL                               DMA_CCR_PL_Msk
#define DMA_CCR_PL_0                             (0x1U << DMA_CCR_PL_Pos)
#define DMA_CCR_PL_1                             (0x1U << (DMA_CCR_PL_Pos + 1))
// Runs without requests, as fast as the bus allows. It can occupy the bus and slow down other
// channels, and it excludes CIRC.
#define DMA_CCR_MEM2MEM_Pos                      14U
#define DMA_CCR_MEM2MEM_Msk                      (0x1U << DMA_CCR_MEM2MEM_Pos)
#define DMA_CCR_MEM2MEM                          DMA_CCR_MEM2MEM_Msk

// CSELR
#define DMA_CSELR_C1S_Pos                        0U
// Request number for channel 1, 0 to 15. The number has no meaning without the channel: the same
// number selects different peripherals on different channels.
#define DMA_CSELR_C1S_Msk                        (0xFU << DMA_CSELR_C1S_Pos)
#define DMA_CSELR_C1S                            DMA_CSELR_C1S_Msk
// Bit weights 1 to 8 of the request number. The sum of the bits is the number, so C1S_0 alone is
// request 1 and C1S_1 alone request 2.
#define DMA_CSELR_C1S_0                          (0x1U << DMA_CSELR_C1S_Pos)
#define DMA_CSELR_C1S_1                          (0x1U << (DMA_CSELR_C1S_Pos + 1))
#define DMA_CSELR_C1S_2                          (0x1U << (DMA_CSELR_C1S_Pos + 2))
#define DMA_CSELR_C1S_3                          (0x1U << (DMA_CSELR_C1S_Pos + 3))
// Channel n has its field at 4 * (n - 1). Request 2 on channel 6 is 2 << 20 = 0x00200000. Set the
// field before the channel is enabled.
#define DMA_CSELR_C2S_Pos                        4U
#define DMA_CSELR_C2S_Msk                        (0xFU << DMA_CSELR_C2S_Pos)
#define DMA_CSELR_C2S                            DMA_CSELR_C2S_Msk
#define DMA_CSELR_C2S_0                          (0x1U << DMA_CSELR_C2S_Pos)
#define DMA_CSELR_C2S_1                          (0x1U << (DMA_CSELR_C2S_Pos + 1))
#define DMA_CSELR_C2S_2                          (0x1U << (DMA_CSELR_C2S_Pos + 2))
#define DMA_CSELR_C2S_3                          (0x1U << (DMA_CSELR_C2S_Pos + 3))
#define DMA_CSELR_C3S_Pos                        8U
#define DMA_CSELR_C3S_Msk                        (0xFU << DMA_CSELR_C3S_Pos)
#define DMA_CSELR_C3S                            DMA_CSELR_C3S_Msk
#define DMA_CSELR_C3S_0                          (0x1U << DMA_CSELR_C3S_Pos)
#define DMA_CSELR_C3S_1                          (0x1U << (DMA_CSELR_C3S_Pos + 1))
#define DMA_CSELR_C3S_2                          (0x1U << (DMA_CSELR_C3S_Pos + 2))
#define DMA_CSELR_C3S_3                          (0x1U << (DMA_CSELR_C3S_Pos + 3))
#define DMA_CSELR_C4S_Pos                        12U
#define DMA_CSELR_C4S_Msk                        (0xFU << DMA_CSELR_C4S_Pos)
#define DMA_CSELR_C4S                            DMA_CSELR_C4S_Msk
#define DMA_CSELR_C4S_0                          (0x1U << DMA_CSELR_C4S_Pos)
#define DMA_CSELR_C4S_1                          (0x1U << (DMA_CSELR_C4S_Pos + 1))
#define DMA_CSELR_C4S_2                          (0x1U << (DMA_CSELR_C4S_Pos + 2))
#define DMA_CSELR_C4S_3                          (0x1U << (DMA_CSELR_C4S_Pos + 3))
#define DMA_CSELR_C5S_Pos                        16U
#define DMA_CSELR_C5S_Msk                        (0xFU << DMA_CSELR_C5S_Pos)
#define DMA_CSELR_C5S                            DMA_CSELR_C5S_Msk
#define DMA_CSELR_C5S_0                          (0x1U << DMA_CSELR_C5S_Pos)
#define DMA_CSELR_C5S_1                          (0x1U << (DMA_CSELR_C5S_Pos + 1))
#define DMA_CSELR_C5S_2                          (0x1U << (DMA_CSELR_C5S_Pos + 2))
#define DMA_CSELR_C5S_3                          (0x1U << (DMA_CSELR_C5S_Pos + 3))
#define DMA_CSELR_C6S_Pos                        20U
#define DMA_CSELR_C6S_Msk                        (0xFU << DMA_CSELR_C6S_Pos)
#define DMA_CSELR_C6S                            DMA_CSELR_C6S_Msk
#define DMA_CSELR_C6S_0                          (0x1U << DMA_CSELR_C6S_Pos)
#define DMA_CSELR_C6S_1                          (0x1U << (DMA_CSELR_C6S_Pos + 1))
#define DMA_CSELR_C6S_2                          (0x1U << (DMA_CSELR_C6S_Pos + 2))
#define DMA_CSELR_C6S_3                          (0x1U << (DMA_CSELR_C6S_Pos + 3))
// Last field, bits 24 to 27. The remaining four bits are reserved.
#define DMA_CSELR_C7S_Pos                        24U
#define DMA_CSELR_C7S_Msk                        (0xFU << DMA_CSELR_C7S_Pos)
#define DMA_CSELR_C7S                            DMA_CSELR_C7S_Msk
#define DMA_CSELR_C7S_0                          (0x1U << DMA_CSELR_C7S_Pos)
#define DMA_CSELR_C7S_1                          (0x1U << (DMA_CSELR_C7S_Pos + 1))
#define DMA_CSELR_C7S_2                          (0x1U << (DMA_CSELR_C7S_Pos + 2))
#define DMA_CSELR_C7S_3                          (0x1U << (DMA_CSELR_C7S_Pos + 3))

#define DMA_CNDTR_NDT_Pos                        0U
// Sixteen bits: 65535 items at most, and a longer buffer has to be split. With 0 the channel does
// nothing even when enabled. Writing is possible only while EN is off.
#define DMA_CNDTR_NDT_Msk                        (0xFFFFU << DMA_CNDTR_NDT_Pos)
#define DMA_CNDTR_NDT                            DMA_CNDTR_NDT_Msk
#define DMA_CPAR_PA_Pos                          0U
// The mask covers the whole register, as any address may be needed. The alignment has to fit
// PSIZE; the hardware ignores the low bits otherwise.
#define DMA_CPAR_PA_Msk                          (0xFFFFFFFFU << DMA_CPAR_PA_Pos)
#define DMA_CPAR_PA                              DMA_CPAR_PA_Msk
#define DMA_CMAR_MA_Pos                          0U
// As for CPAR, with the alignment given by MSIZE. The buffer must stay valid until the transfer is
// over, so a local array is a risk if the function returns before that.
#define DMA_CMAR_MA_Msk                          (0xFFFFFFFFU << DMA_CMAR_MA_Pos)
#define DMA_CMAR_MA                              DMA_CMAR_MA_Msk

// ---------------------------------------------------------------------------
// USART: bit fields
// ---------------------------------------------------------------------------
// CR1
#define USART_CR1_UE_Pos                         0U
// Switches the USART on. Word length, stop bits, baud rate and most other settings can be written
// only while it is 0, so it is set after them. Clearing it aborts the transfer in progress.
#define USART_CR1_UE_Msk                         (0x1U << USART_CR1_UE_Pos)
#define USART_CR1_UE                             USART_CR1_UE_Msk
// Lets the USART wake the chip from Stop. It requires a kernel clock that runs there, HSI or LSE.
#define USART_CR1_UESM_Pos                       1U
#define USART_CR1_UESM_Msk                       (0x1U << USART_CR1_UESM_Pos)
#define USART_CR1_UESM                           USART_CR1_UESM_Msk
// Enables the receiver, which begins to look for a start bit. The hardware confirms with REACK.
#define USART_CR1_RE_Pos                         2U
#define USART_CR1_RE_Msk                         (0x1U << USART_CR1_RE_Pos)
#define USART_CR1_RE                             USART_CR1_RE_Msk
// Enables the transmitter. It first sends one idle character, so there is a short delay before the
// first byte. Clear it only after TC.
#define USART_CR1_TE_Pos                         3U
#define USART_CR1_TE_Msk                         (0x1U << USART_CR1_TE_Pos)
#define USART_CR1_TE                             USART_CR1_TE_Msk
// Interrupts when the line has been idle for one character time. Together with a circular DMA this
// detects the end of a message of unknown length: the count left in CNDTR then tells how much has
// come.
#define USART_CR1_IDLEIE_Pos                     4U
#define USART_CR1_IDLEIE_Msk                     (0x1U << USART_CR1_IDLEIE_Pos)
#define USART_CR1_IDLEIE                         USART_CR1_IDLEIE_Msk
// Interrupts on a received byte and on an overrun. The handler has to clear ORE too, or it is
// entered again and again although there is no byte to read.
#define USART_CR1_RXNEIE_Pos                     5U
#define USART_CR1_RXNEIE_Msk                     (0x1U << USART_CR1_RXNEIE_Pos)
#define USART_CR1_RXNEIE                         USART_CR1_RXNEIE_Msk
// Interrupts after the last stop bit. Needed to turn round a half-duplex line. TC is set after
// reset, so clear it before the enable or the interrupt comes at once.
#define USART_CR1_TCIE_Pos                       6U
#define USART_CR1_TCIE_Msk                       (0x1U << USART_CR1_TCIE_Pos)
#define USART_CR1_TCIE                           USART_CR1_TCIE_Msk
// Interrupts while the transmit register is empty. Enable it when there is data and disable it in
// the handler when the queue is empty, otherwise the interrupt never ends.
#define USART_CR1_TXEIE_Pos                      7U
#define USART_CR1_TXEIE_Msk                      (0x1U << USART_CR1_TXEIE_Pos)
#define USART_CR1_TXEIE                          USART_CR1_TXEIE_Msk
// Interrupts on a parity error, which has an enable of its own and is not included in EIE.
#define USART_CR1_PEIE_Pos                       8U
#define USART_CR1_PEIE_Msk                       (0x1U << USART_CR1_PEIE_Pos)
#define USART_CR1_PEIE                           USART_CR1_PEIE_Msk
#define USART_CR1_PS_Pos                         9U
#define USART_CR1_PS_Msk                         (0x1U << USART_CR1_PS_Pos)
#define USART_CR1_PS                             USART_CR1_PS_Msk
// Switches parity on. The parity bit takes the place of the last data bit, so 8 data bits with
// parity need a word length of 9. PS chooses even (0) or odd (1).
#define USART_CR1_PCE_Pos                        10U
#define USART_CR1_PCE_Msk                        (0x1U << USART_CR1_PCE_Pos)
#define USART_CR1_PCE                            USART_CR1_PCE_Msk
#define USART_CR1_WAKE_Pos                       11U
#define USART_CR1_WAKE_Msk                       (0x1U << USART_CR1_WAKE_Pos)
#define USART_CR1_WAKE                           USART_CR1_WAKE_Msk
// Low bit of the word length. The high bit M1 is far away at bit 28, so both have to be handled
// when the length changes.
#define USART_CR1_M0_Pos                         12U
#define USART_CR1_M0_Msk                         (0x1U << USART_CR1_M0_Pos)
#define USART_CR1_M0                             USART_CR1_M0_Msk
// Lets the receiver ignore traffic for other nodes on a shared line, until an idle line or an
// address mark wakes it, as set by WAKE.
#define USART_CR1_MME_Pos                        13U
#define USART_CR1_MME_Msk                        (0x1U << USART_CR1_MME_Pos)
#define USART_CR1_MME                            USART_CR1_MME_Msk
#define USART_CR1_CMIE_Pos                       14U
#define USART_CR1_CMIE_Msk                       (0x1U << USART_CR1_CMIE_Pos)
#define USART_CR1_CMIE                           USART_CR1_CMIE_Msk
// Samples 8 instead of 16 times per bit, which doubles the highest baud rate and lowers the
// tolerance to clock error. BRR has a different format in that case.
#define USART_CR1_OVER8_Pos                      15U
#define USART_CR1_OVER8_Msk                      (0x1U << USART_CR1_OVER8_Pos)
#define USART_CR1_OVER8                          USART_CR1_OVER8_Msk
// Driver enable timing for RS-485, spelled out bit by bit in the following lines. The combined
// fields USART_CR1_DEDT and USART_CR1_DEAT near the end of the table are easier to use.
#define USART_CR1_DEDT0_Pos                      16U
#define USART_CR1_DEDT0_Msk                      (0x1U << USART_CR1_DEDT0_Pos)
#define USART_CR1_DEDT0                          USART_CR1_DEDT0_Msk
#define USART_CR1_DEDT1_Pos                      17U
#define USART_CR1_DEDT1_Msk                      (0x1U << USART_CR1_DEDT1_Pos)
#define USART_CR1_DEDT1                          USART_CR1_DEDT1_Msk
#define USART_CR1_DEDT2_Pos                      18U
#define USART_CR1_DEDT2_Msk                      (0x1U << USART_CR1_DEDT2_Pos)
#define USART_CR1_DEDT2                          USART_CR1_DEDT2_Msk
#define USART_CR1_DEDT3_Pos                      19U
#define USART_CR1_DEDT3_Msk                      (0x1U << USART_CR1_DEDT3_Pos)
#define USART_CR1_DEDT3                          USART_CR1_DEDT3_Msk
#define USART_CR1_DEDT4_Pos                      20U
#define USART_CR1_DEDT4_Msk                      (0x1U << USART_CR1_DEDT4_Pos)
#define USART_CR1_DEDT4                          USART_CR1_DEDT4_Msk
#define USART_CR1_DEAT0_Pos                      21U
#define USART_CR1_DEAT0_Msk                      (0x1U << USART_CR1_DEAT0_Pos)
#define USART_CR1_DEAT0                          USART_CR1_DEAT0_Msk
#define USART_CR1_DEAT1_Pos                      22U
#define USART_CR1_DEAT1_Msk                      (0x1U << USART_CR1_DEAT1_Pos)
#define USART_CR1_DEAT1                          USART_CR1_DEAT1_Msk
#define USART_CR1_DEAT2_Pos                      23U
#define USART_CR1_DEAT2_Msk                      (0x1U << USART_CR1_DEAT2_Pos)
#define USART_CR1_DEAT2                          USART_CR1_DEAT2_Msk
#define USART_CR1_DEAT3_Pos                      24U
#define USART_CR1_DEAT3_Msk                      (0x1U << USART_CR1_DEAT3_Pos)
#define USART_CR1_DEAT3                          USART_CR1_DEAT3_Msk
#define USART_CR1_DEAT4_Pos                      25U
#define USART_CR1_DEAT4_Msk                      (0x1U << USART_CR1_DEAT4_Pos)
#define USART_CR1_DEAT4                          USART_CR1_DEAT4_Msk
// Interrupts when nothing has arrived for the time set in RTOR. It is finer than IDLE, which has a
// fixed length.
#define USART_CR1_RTOIE_Pos                      26U
#define USART_CR1_RTOIE_Msk                      (0x1U << USART_CR1_RTOIE_Pos)
#define USART_CR1_RTOIE                          USART_CR1_RTOIE_Msk
#define USART_CR1_EOBIE_Pos                      27U
#define USART_CR1_EOBIE_Msk                      (0x1U << USART_CR1_EOBIE_Pos)
#define USART_CR1_EOBIE                          USART_CR1_EOBIE_Msk
// High bit of the word length. Setting it alone gives 7 bits; both bits together are not valid.
#define USART_CR1_M1_Pos                         28U
#define USART_CR1_M1_Msk                         (0x1U << USART_CR1_M1_Pos)
#define USART_CR1_M1                             USART_CR1_M1_Msk

// CR2
#define USART_CR2_ADDM7_Pos                      4U
// Length of the address for character match and mute mode: 0 compares 4 bits and 1 compares 7.
#define USART_CR2_ADDM7_Msk                      (0x1U << USART_CR2_ADDM7_Pos)
#define USART_CR2_ADDM7                          USART_CR2_ADDM7_Msk
// These LIN settings act on break detection: its length, 10 or 11 bits, and the interrupt.
#define USART_CR2_LBDL_Pos                       5U
#define USART_CR2_LBDL_Msk                       (0x1U << USART_CR2_LBDL_Pos)
#define USART_CR2_LBDL                           USART_CR2_LBDL_Msk
#define USART_CR2_LBDIE_Pos                      6U
#define USART_CR2_LBDIE_Msk                      (0x1U << USART_CR2_LBDIE_Pos)
#define USART_CR2_LBDIE                          USART_CR2_LBDIE_Msk
#define USART_CR2_LBCL_Pos                       8U
#define USART_CR2_LBCL_Msk                       (0x1U << USART_CR2_LBCL_Pos)
#define USART_CR2_LBCL                           USART_CR2_LBCL_Msk
// The next three bits configure the synchronous mode with a clock output. They do nothing while
// CLKEN is 0.
#define USART_CR2_CPHA_Pos                       9U
#define USART_CR2_CPHA_Msk                       (0x1U << USART_CR2_CPHA_Pos)
#define USART_CR2_CPHA                           USART_CR2_CPHA_Msk
#define USART_CR2_CPOL_Pos                       10U
#define USART_CR2_CPOL_Msk                       (0x1U << USART_CR2_CPOL_Pos)
#define USART_CR2_CPOL                           USART_CR2_CPOL_Msk
#define USART_CR2_CLKEN_Pos                      11U
#define USART_CR2_CLKEN_Msk                      (0x1U << USART_CR2_CLKEN_Pos)
#define USART_CR2_CLKEN                          USART_CR2_CLKEN_Msk
// 00 is one stop bit and 10 is two. The half and one-and-a-half variants, 01 and 11, are for
// smartcards. A receiver checks only the first of two.
#define USART_CR2_STOP_Pos                       12U
#define USART_CR2_STOP_Msk                       (0x3U << USART_CR2_STOP_Pos)
#define USART_CR2_STOP                           USART_CR2_STOP_Msk
#define USART_CR2_STOP_0                         (0x1U << USART_CR2_STOP_Pos)
#define USART_CR2_STOP_1                         (0x1U << (USART_CR2_STOP_Pos + 1))
#define USART_CR2_LINEN_Pos                      14U
#define USART_CR2_LINEN_Msk                      (0x1U << USART_CR2_LINEN_Pos)
#define USART_CR2_LINEN                          USART_CR2_LINEN_Msk
// Exchanges the TX and RX pins, which can rescue a board with crossed lines. Set it before UE.
#define USART_CR2_SWAP_Pos                       15U
#define USART_CR2_SWAP_Msk                       (0x1U << USART_CR2_SWAP_Pos)
#define USART_CR2_SWAP                           USART_CR2_SWAP_Msk
// The three inversion bits act on different things: RXINV and TXINV on the level at the pin,
// including start and stop bits, TAINV on the data bits only.
#define USART_CR2_RXINV_Pos                      16U
#define USART_CR2_RXINV_Msk                      (0x1U << USART_CR2_RXINV_Pos)
#define USART_CR2_RXINV                          USART_CR2_RXINV_Msk
#define USART_CR2_TXINV_Pos                      17U
#define USART_CR2_TXINV_Msk                      (0x1U << USART_CR2_TXINV_Pos)
#define USART_CR2_TXINV                          USART_CR2_TXINV_Msk
#define USART_CR2_TAINV_Pos                      18U
#define USART_CR2_TAINV_Msk                      (0x1U << USART_CR2_TAINV_Pos)
#define USART_CR2_TAINV                          USART_CR2_TAINV_Msk
#define USART_CR2_MSBFIRST_Pos                   19U
#define USART_CR2_MSBFIRST_Msk                   (0x1U << USART_CR2_MSBFIRST_Pos)
#define USART_CR2_MSBFIRST                       USART_CR2_MSBFIRST_Msk
// Measures the baud rate from the first received character and writes BRR itself. The other side
// has to begin with a character that suits the mode in ABRMOD.
#define USART_CR2_ABREN_Pos                      20U
#define USART_CR2_ABREN_Msk                      (0x1U << USART_CR2_ABREN_Pos)
#define USART_CR2_ABREN                          USART_CR2_ABREN_Msk
#define USART_CR2_ABRMOD0_Pos                    21U
#define USART_CR2_ABRMOD0_Msk                    (0x1U << USART_CR2_ABRMOD0_Pos)
#define USART_CR2_ABRMOD0                        USART_CR2_ABRMOD0_Msk
#define USART_CR2_ABRMOD1_Pos                    22U
#define USART_CR2_ABRMOD1_Msk                    (0x1U << USART_CR2_ABRMOD1_Pos)
#define USART_CR2_ABRMOD1                        USART_CR2_ABRMOD1_Msk
// Switches the receiver timeout on. The time in RTOR counts from the last stop bit.
#define USART_CR2_RTOEN_Pos                      23U
#define USART_CR2_RTOEN_Msk                      (0x1U << USART_CR2_RTOEN_Pos)
#define USART_CR2_RTOEN                          USART_CR2_RTOEN_Msk
// Lower and upper half of the compare character. They are joined as USART_CR2_ADD further down,
// which takes a whole byte.
#define USART_CR2_ADD0_3_Pos                     24U
#define USART_CR2_ADD0_3_Msk                     (0xFU << USART_CR2_ADD0_3_Pos)
#define USART_CR2_ADD0_3                         USART_CR2_ADD0_3_Msk
#define USART_CR2_ADD4_7_Pos                     28U
#define USART_CR2_ADD4_7_Msk                     (0xFU << USART_CR2_ADD4_7_Pos)
#define USART_CR2_ADD4_7                         USART_CR2_ADD4_7_Msk

// CR3
#define USART_CR3_EIE_Pos                        0U
// One interrupt for framing error, noise and overrun. It matters with DMA reception, where RXNEIE
// is off and an error would otherwise pass unnoticed.
#define USART_CR3_EIE_Msk                        (0x1U << USART_CR3_EIE_Pos)
#define USART_CR3_EIE                            USART_CR3_EIE_Msk
#define USART_CR3_IREN_Pos                       1U
#define USART_CR3_IREN_Msk                       (0x1U << USART_CR3_IREN_Pos)
#define USART_CR3_IREN                           USART_CR3_IREN_Msk
#define USART_CR3_IRLP_Pos                       2U
#define USART_CR3_IRLP_Msk                       (0x1U << USART_CR3_IRLP_Pos)
#define USART_CR3_IRLP                           USART_CR3_IRLP_Msk
// Uses one wire for both directions. TX and RX are joined inside, the pin has to be open drain,
// and one's own characters are received too unless RE is off while sending.
#define USART_CR3_HDSEL_Pos                      3U
#define USART_CR3_HDSEL_Msk                      (0x1U << USART_CR3_HDSEL_Pos)
#define USART_CR3_HDSEL                          USART_CR3_HDSEL_Msk
#define USART_CR3_NACK_Pos                       4U
#define USART_CR3_NACK_Msk                       (0x1U << USART_CR3_NACK_Pos)
#define USART_CR3_NACK                           USART_CR3_NACK_Msk
#define USART_CR3_SCEN_Pos                       5U
#define USART_CR3_SCEN_Msk                       (0x1U << USART_CR3_SCEN_Pos)
#define USART_CR3_SCEN                           USART_CR3_SCEN_Msk
// Requests a DMA transfer for each received byte. Set it after the channel has been enabled. An
// overrun is still possible if the DMA is late, and reception then stands still until ORE is
// cleared.
#define USART_CR3_DMAR_Pos                       6U
#define USART_CR3_DMAR_Msk                       (0x1U << USART_CR3_DMAR_Pos)
#define USART_CR3_DMAR                           USART_CR3_DMAR_Msk
// Requests a DMA transfer whenever the transmit register is empty. Clear TC before starting, so
// that TC marks the end of the new block and not of the old one.
#define USART_CR3_DMAT_Pos                       7U
#define USART_CR3_DMAT_Msk                       (0x1U << USART_CR3_DMAT_Pos)
#define USART_CR3_DMAT                           USART_CR3_DMAT_Msk
// Hardware flow control for reception: the USART raises RTS when it cannot take another character.
// The pin has to be in the alternate function for it.
#define USART_CR3_RTSE_Pos                       8U
#define USART_CR3_RTSE_Msk                       (0x1U << USART_CR3_RTSE_Pos)
#define USART_CR3_RTSE                           USART_CR3_RTSE_Msk
// Flow control for sending: a character starts only while CTS is low. With an open CTS pin the
// transmitter may wait for ever.
#define USART_CR3_CTSE_Pos                       9U
#define USART_CR3_CTSE_Msk                       (0x1U << USART_CR3_CTSE_Pos)
#define USART_CR3_CTSE                           USART_CR3_CTSE_Msk
#define USART_CR3_CTSIE_Pos                      10U
#define USART_CR3_CTSIE_Msk                      (0x1U << USART_CR3_CTSIE_Pos)
#define USART_CR3_CTSIE                          USART_CR3_CTSIE_Msk
// Takes one sample per bit instead of three, which tolerates more clock error but no longer
// notices noise.
#define USART_CR3_ONEBIT_Pos                     11U
#define USART_CR3_ONEBIT_Msk                     (0x1U << USART_CR3_ONEBIT_Pos)
#define USART_CR3_ONEBIT                         USART_CR3_ONEBIT_Msk
// Switches overrun detection off: a new byte then replaces an unread one and ORE is not set.
// Suitable where only the latest byte counts.
#define USART_CR3_OVRDIS_Pos                     12U
#define USART_CR3_OVRDIS_Msk                     (0x1U << USART_CR3_OVRDIS_Pos)
#define USART_CR3_OVRDIS                         USART_CR3_OVRDIS_Msk
// Stops DMA requests after a reception error, so that the faulty byte is not followed by others
// before the program has reacted.
#define USART_CR3_DDRE_Pos                       13U
#define USART_CR3_DDRE_Msk                       (0x1U << USART_CR3_DDRE_Pos)
#define USART_CR3_DDRE                           USART_CR3_DDRE_Msk
// Drives an RS-485 transceiver from the RTS pin. The lead and lag times are DEAT and DEDT, and DEP
// gives the polarity.
#define USART_CR3_DEM_Pos                        14U
#define USART_CR3_DEM_Msk                        (0x1U << USART_CR3_DEM_Pos)
#define USART_CR3_DEM                            USART_CR3_DEM_Msk
#define USART_CR3_DEP_Pos                        15U
#define USART_CR3_DEP_Msk                        (0x1U << USART_CR3_DEP_Pos)
#define USART_CR3_DEP                            USART_CR3_DEP_Msk
#define USART_CR3_SCARCNT_Pos                    17U
#define USART_CR3_SCARCNT_Msk                    (0x7U << USART_CR3_SCARCNT_Pos)
#define USART_CR3_SCARCNT                        USART_CR3_SCARCNT_Msk
#define USART_CR3_SCARCNT_0                      (0x1U << USART_CR3_SCARCNT_Pos)
#define USART_CR3_SCARCNT_1                      (0x1U << (USART_CR3_SCARCNT_Pos + 1))
#define USART_CR3_SCARCNT_2                      (0x1U << (USART_CR3_SCARCNT_Pos + 2))
// Event that wakes the chip from Stop: 00 address match, 10 start bit, 11 byte received. It works
// with UESM and WUFIE.
#define USART_CR3_WUS_Pos                        20U
#define USART_CR3_WUS_Msk                        (0x3U << USART_CR3_WUS_Pos)
#define USART_CR3_WUS                            USART_CR3_WUS_Msk
#define USART_CR3_WUS_0                          (0x1U << USART_CR3_WUS_Pos)
#define USART_CR3_WUS_1                          (0x1U << (USART_CR3_WUS_Pos + 1))
#define USART_CR3_WUFIE_Pos                      22U
#define USART_CR3_WUFIE_Msk                      (0x1U << USART_CR3_WUFIE_Pos)
#define USART_CR3_WUFIE                          USART_CR3_WUFIE_Msk

// RQR
#define USART_RQR_ABRRQ_Pos                      0U
// Starts a new automatic baud rate measurement at the next character.
#define USART_RQR_ABRRQ_Msk                      (0x1U << USART_RQR_ABRRQ_Pos)
#define USART_RQR_ABRRQ                          USART_RQR_ABRRQ_Msk
// Sends a break after the character in progress. SBKF shows the request until the break has been
// sent.
#define USART_RQR_SBKRQ_Pos                      1U
#define USART_RQR_SBKRQ_Msk                      (0x1U << USART_RQR_SBKRQ_Pos)
#define USART_RQR_SBKRQ                          USART_RQR_SBKRQ_Msk
#define USART_RQR_MMRQ_Pos                       2U
#define USART_RQR_MMRQ_Msk                       (0x1U << USART_RQR_MMRQ_Pos)
#define USART_RQR_MMRQ                           USART_RQR_MMRQ_Msk
// Discards the received byte and clears RXNE without reading RDR. Useful to start from an empty
// receiver; ORE has to be cleared separately.
#define USART_RQR_RXFRQ_Pos                      3U
#define USART_RQR_RXFRQ_Msk                      (0x1U << USART_RQR_RXFRQ_Pos)
#define USART_RQR_RXFRQ                          USART_RQR_RXFRQ_Msk
// Throws away data that has not been sent yet and sets TXE. It is intended for smartcard mode,
// after an error.
#define USART_RQR_TXFRQ_Pos                      4U
#define USART_RQR_TXFRQ_Msk                      (0x1U << USART_RQR_TXFRQ_Pos)
#define USART_RQR_TXFRQ                          USART_RQR_TXFRQ_Msk

// ISR
#define USART_ISR_PE_Pos                         0U
// The error flags in bits 0 to 3 belong to the byte now in RDR, so read them before that byte.
// They are cleared through ICR at the same positions.
#define USART_ISR_PE_Msk                         (0x1U << USART_ISR_PE_Pos)
#define USART_ISR_PE                             USART_ISR_PE_Msk
// The stop bit was not there. The usual causes are a wrong baud rate and a break; a break arrives
// as a zero byte with this flag.
#define USART_ISR_FE_Pos                         1U
#define USART_ISR_FE_Msk                         (0x1U << USART_ISR_FE_Pos)
#define USART_ISR_FE                             USART_ISR_FE_Msk
#define USART_ISR_NF_Pos                         2U
#define USART_ISR_NF_Msk                         (0x1U << USART_ISR_NF_Pos)
#define USART_ISR_NF                             USART_ISR_NF_Msk
// A byte was lost because RDR had not been read in time. The byte in RDR is still good, and the
// new one is gone. Reception by DMA or interrupt goes on only after ORECF is written.
#define USART_ISR_ORE_Pos                        3U
#define USART_ISR_ORE_Msk                        (0x1U << USART_ISR_ORE_Pos)
#define USART_ISR_ORE                            USART_ISR_ORE_Msk
// Set once after a character when the line falls silent and not again until another has been
// received. It needs clearing by IDLECF; reading RDR does not do it.
#define USART_ISR_IDLE_Pos                       4U
#define USART_ISR_IDLE_Msk                       (0x1U << USART_ISR_IDLE_Pos)
#define USART_ISR_IDLE                           USART_ISR_IDLE_Msk
// Cleared by reading RDR or by RXFRQ, which is why ICR has no bit 5.
#define USART_ISR_RXNE_Pos                       5U
#define USART_ISR_RXNE_Msk                       (0x1U << USART_ISR_RXNE_Pos)
#define USART_ISR_RXNE                           USART_ISR_RXNE_Msk
// Shift register and TDR are both empty: the last stop bit is out. This, and not TXE, is the
// condition for releasing an RS-485 line, for entering Stop or for changing the baud rate.
#define USART_ISR_TC_Pos                         6U
#define USART_ISR_TC_Msk                         (0x1U << USART_ISR_TC_Pos)
#define USART_ISR_TC                             USART_ISR_TC_Msk
// TDR can take the next byte while the previous one is still being shifted. It is cleared by
// writing TDR, hence no bit 7 in ICR.
#define USART_ISR_TXE_Pos                        7U
#define USART_ISR_TXE_Msk                        (0x1U << USART_ISR_TXE_Pos)
#define USART_ISR_TXE                            USART_ISR_TXE_Msk
#define USART_ISR_LBDF_Pos                       8U
#define USART_ISR_LBDF_Msk                       (0x1U << USART_ISR_LBDF_Pos)
#define USART_ISR_LBDF                           USART_ISR_LBDF_Msk
// CTSIF reports a change of the CTS input, and CTS in the next bit the present state. CTS is
// inverted: 1 means that the pin is low and sending is allowed.
#define USART_ISR_CTSIF_Pos                      9U
#define USART_ISR_CTSIF_Msk                      (0x1U << USART_ISR_CTSIF_Pos)
#define USART_ISR_CTSIF                          USART_ISR_CTSIF_Msk
#define USART_ISR_CTS_Pos                        10U
#define USART_ISR_CTS_Msk                        (0x1U << USART_ISR_CTS_Pos)
#define USART_ISR_CTS                            USART_ISR_CTS_Msk
#define USART_ISR_RTOF_Pos                       11U
#define USART_ISR_RTOF_Msk                       (0x1U << USART_ISR_RTOF_Pos)
#define USART_ISR_RTOF                           USART_ISR_RTOF_Msk
#define USART_ISR_EOBF_Pos                       12U
#define USART_ISR_EOBF_Msk                       (0x1U << USART_ISR_EOBF_Pos)
#define USART_ISR_EOBF                           USART_ISR_EOBF_Msk
// The automatic measurement failed, the rate being out of range or the character unsuitable. ABRF
// is set in both cases, so test this flag as well.
#define USART_ISR_ABRE_Pos                       14U
#define USART_ISR_ABRE_Msk                       (0x1U << USART_ISR_ABRE_Pos)
#define USART_ISR_ABRE                           USART_ISR_ABRE_Msk
#define USART_ISR_ABRF_Pos                       15U
#define USART_ISR_ABRF_Msk                       (0x1U << USART_ISR_ABRF_Pos)
#define USART_ISR_ABRF                           USART_ISR_ABRF_Msk
// A reception is in progress. It becomes 0 at the end of the character and helps to decide whether
// the chip may enter Stop.
#define USART_ISR_BUSY_Pos                       16U
#define USART_ISR_BUSY_Msk                       (0x1U << USART_ISR_BUSY_Pos)
#define USART_ISR_BUSY                           USART_ISR_BUSY_Msk
// The character in ADD has been received. Useful for an end-of-line character, as it saves testing
// each byte in software.
#define USART_ISR_CMF_Pos                        17U
#define USART_ISR_CMF_Msk                        (0x1U << USART_ISR_CMF_Pos)
#define USART_ISR_CMF                            USART_ISR_CMF_Msk
#define USART_ISR_SBKF_Pos                       18U
#define USART_ISR_SBKF_Msk                       (0x1U << USART_ISR_SBKF_Pos)
#define USART_ISR_SBKF                           USART_ISR_SBKF_Msk
#define USART_ISR_RWU_Pos                        19U
#define USART_ISR_RWU_Msk                        (0x1U << USART_ISR_RWU_Pos)
#define USART_ISR_RWU                            USART_ISR_RWU_Msk
#define USART_ISR_WUF_Pos                        20U
#define USART_ISR_WUF_Msk                        (0x1U << USART_ISR_WUF_Pos)
#define USART_ISR_WUF                            USART_ISR_WUF_Msk
// Shows that the transmitter is really on. The delay after TE comes from the change of clock
// domain; wait for this before going on to a low-power mode.
#define USART_ISR_TEACK_Pos                      21U
#define USART_ISR_TEACK_Msk                      (0x1U << USART_ISR_TEACK_Pos)
#define USART_ISR_TEACK                          USART_ISR_TEACK_Msk
// The same for the receiver. Characters that start before it is set may be missed.
#define USART_ISR_REACK_Pos                      22U
#define USART_ISR_REACK_Msk                      (0x1U << USART_ISR_REACK_Pos)
#define USART_ISR_REACK                          USART_ISR_REACK_Msk

// ICR
#define USART_ICR_PECF_Pos                       0U
// Write-only, one bit for each flag in ISR that software clears. A plain assignment is enough;
// read-modify-write is not needed.
#define USART_ICR_PECF_Msk                       (0x1U << USART_ICR_PECF_Pos)
#define USART_ICR_PECF                           USART_ICR_PECF_Msk
#define USART_ICR_FECF_Pos                       1U
#define USART_ICR_FECF_Msk                       (0x1U << USART_ICR_FECF_Pos)
#define USART_ICR_FECF                           USART_ICR_FECF_Msk
#define USART_ICR_NCF_Pos                        2U
#define USART_ICR_NCF_Msk                        (0x1U << USART_ICR_NCF_Pos)
#define USART_ICR_NCF                            USART_ICR_NCF_Msk
// The one to remember in a receive handler: as long as ORE stands, RXNEIE keeps the interrupt
// active.
#define USART_ICR_ORECF_Pos                      3U
#define USART_ICR_ORECF_Msk                      (0x1U << USART_ICR_ORECF_Pos)
#define USART_ICR_ORECF                          USART_ICR_ORECF_Msk
// Clear it in the handler for the idle line before the DMA count is evaluated, so that a message
// that begins meanwhile sets the flag anew.
#define USART_ICR_IDLECF_Pos                     4U
#define USART_ICR_IDLECF_Msk                     (0x1U << USART_ICR_IDLECF_Pos)
#define USART_ICR_IDLECF                         USART_ICR_IDLECF_Msk
// Clears TC before a new block is sent. Writing TDR after reading ISR has the same effect, but
// with DMA this explicit form is needed.
#define USART_ICR_TCCF_Pos                       6U
#define USART_ICR_TCCF_Msk                       (0x1U << USART_ICR_TCCF_Pos)
#define USART_ICR_TCCF                           USART_ICR_TCCF_Msk
#define USART_ICR_LBDCF_Pos                      8U
#define USART_ICR_LBDCF_Msk                      (0x1U << USART_ICR_LBDCF_Pos)
#define USART_ICR_LBDCF                          USART_ICR_LBDCF_Msk
#define USART_ICR_CTSCF_Pos                      9U
#define USART_ICR_CTSCF_Msk                      (0x1U << USART_ICR_CTSCF_Pos)
#define USART_ICR_CTSCF                          USART_ICR_CTSCF_Msk
#define USART_ICR_RTOCF_Pos                      11U
#define USART_ICR_RTOCF_Msk                      (0x1U << USART_ICR_RTOCF_Pos)
#define USART_ICR_RTOCF                          USART_ICR_RTOCF_Msk
#define USART_ICR_EOBCF_Pos                      12U
#define USART_ICR_EOBCF_Msk                      (0x1U << USART_ICR_EOBCF_Pos)
#define USART_ICR_EOBCF                          USART_ICR_EOBCF_Msk
#define USART_ICR_CMCF_Pos                       17U
#define USART_ICR_CMCF_Msk                       (0x1U << USART_ICR_CMCF_Pos)
#define USART_ICR_CMCF                           USART_ICR_CMCF_Msk
// Clears the flag for wake-up from Stop. It has bit 20, as WUF has in ISR.
#define USART_ICR_WUCF_Pos                       20U
#define USART_ICR_WUCF_Msk                       (0x1U << USART_ICR_WUCF_Pos)
#define USART_ICR_WUCF                           USART_ICR_WUCF_Msk

// Fields that the SVD spells out bit by bit
#define USART_CR1_M                              (USART_CR1_M0 | USART_CR1_M1)  // word length: 00 8 bits, 01 9, 10 7
// Bits 16 to 20 as one number: time the driver stays on after the last stop bit, in sample
// periods, a sixteenth of a bit with 16-fold sampling. The value 16 is one bit time. The mask
// equals DEDT0 to DEDT4 joined together.
#define USART_CR1_DEDT_Pos                       16U
#define USART_CR1_DEDT_Msk                       (0x1FU << USART_CR1_DEDT_Pos)
#define USART_CR1_DEDT                           USART_CR1_DEDT_Msk
// Bits 21 to 25: time between switching the driver on and the start bit, in the same unit. It has
// to cover the switching time of the transceiver.
#define USART_CR1_DEAT_Pos                       21U
#define USART_CR1_DEAT_Msk                       (0x1FU << USART_CR1_DEAT_Pos)
#define USART_CR1_DEAT                           USART_CR1_DEAT_Msk
// 00 measures the start bit, so the character has to begin with a 1 bit; 01 measures between
// falling edges, for characters that begin with 10 in binary. The other two expect a fixed
// character, 0x7F or 0x55.
#define USART_CR2_ABRMOD_Pos                     21U
#define USART_CR2_ABRMOD_Msk                     (0x3U << USART_CR2_ABRMOD_Pos)
#define USART_CR2_ABRMOD                         USART_CR2_ABRMOD_Msk
// Whole compare character in the top byte, mask 0xFF000000. For a line feed write 0x0AU << 24.
// Change it while the receiver or the USART is off.
#define USART_CR2_ADD_Pos                        24U
#define USART_CR2_ADD_Msk                        (0xFFU << USART_CR2_ADD_Pos)
#define USART_CR2_ADD                            USART_CR2_ADD_Msk

// With 16-fold sampling the two parts together are simply the integer divider. 694 is 0x2B6:
// fraction 6, mantissa 0x2B = 43, and 43 + 6 / 16 = 43.375 samples' worth of division. A program
// can write 694 directly and need not split it.
#define USART_BRR_DIV_FRACTION_Pos               0U
#define USART_BRR_DIV_FRACTION_Msk               (0xFU << USART_BRR_DIV_FRACTION_Pos)
#define USART_BRR_DIV_FRACTION                   USART_BRR_DIV_FRACTION_Msk
// Twelve bits, so the largest divider is 0xFFFF and the smallest valid one 16. A kernel clock too
// slow for the wanted baud rate shows up as a quotient below 16.
#define USART_BRR_DIV_MANTISSA_Pos               4U
#define USART_BRR_DIV_MANTISSA_Msk               (0xFFFU << USART_BRR_DIV_MANTISSA_Pos)
#define USART_BRR_DIV_MANTISSA                   USART_BRR_DIV_MANTISSA_Msk
// Prescaler for infrared and smartcard mode. It does not take part in the normal baud rate.
#define USART_GTPR_PSC_Pos                       0U
#define USART_GTPR_PSC_Msk                       (0xFFU << USART_GTPR_PSC_Pos)
#define USART_GTPR_PSC                           USART_GTPR_PSC_Msk
#define USART_GTPR_GT_Pos                        8U
#define USART_GTPR_GT_Msk                        (0xFFU << USART_GTPR_GT_Pos)
#define USART_GTPR_GT                            USART_GTPR_GT_Msk
// Timeout in bit times, 24 bits. With 115200 baud a value of 115 is about 1 ms. It may be written
// while the receiver is running.
#define USART_RTOR_RTO_Pos                       0U
#define USART_RTOR_RTO_Msk                       (0xFFFFFFU << USART_RTOR_RTO_Pos)
#define USART_RTOR_RTO                           USART_RTOR_RTO_Msk
// Block length for smartcards in the upper byte. Setting RTO alone should leave it unchanged.
#define USART_RTOR_BLEN_Pos                      24U
#define USART_RTOR_BLEN_Msk                      (0xFFU << USART_RTOR_BLEN_Pos)
#define USART_RTOR_BLEN                          USART_RTOR_BLEN_Msk
// Nine bits, for a word length of 9. With parity on, the top bit of the word is the parity bit:
// with 8 data bits plus parity it is bit 8, so reduce the value to a byte before using it.
#define USART_RDR_RDR_Pos                        0U
#define USART_RDR_RDR_Msk                        (0x1FFU << USART_RDR_RDR_Pos)
#define USART_RDR_RDR                            USART_RDR_RDR_Msk
// Nine bits on the way out as well. With parity on, the hardware replaces the top bit of the word,
// and what the program wrote there is ignored. Write only when TXE is set, otherwise the waiting
// byte is overwritten.
#define USART_TDR_TDR_Pos                        0U
#define USART_TDR_TDR_Msk                        (0x1FFU << USART_TDR_TDR_Pos)
#define USART_TDR_TDR                            USART_TDR_TDR_Msk

#ifdef __cplusplus
}
#endif
// clang-format on
