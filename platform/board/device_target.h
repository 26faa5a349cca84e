// Board build: registers are the silicon, reached through volatile memory.
#pragma once

#include <stdint.h>

typedef volatile uint32_t reg32_t;

#define VGATERM_PERIPH_BASE 0x40000000UL  // APB1, APB2, AHB1, AHB2
#define VGATERM_PPB_BASE    0xE0000000UL  // private peripheral bus: SCS, DBGMCU

// Placed in SRAM2 and run from its code-region address (the linker script's
// .video_code): no flash wait states, no dependence on the flash caches.
#define VGATERM_SRAM2_CODE __attribute__((section(".video_code")))

// Wait for interrupt: the core stops its clock until an exception is pending.
static inline void __WFI(void) { __asm volatile("wfi"); }
static inline void __NOP(void) { __asm volatile("nop"); }
static inline void __DSB(void) { __asm volatile("dsb 0xF" ::: "memory"); }
static inline void __ISB(void) { __asm volatile("isb 0xF" ::: "memory"); }
// A place where thread code may be interrupted; on the board every instruction is one.
static inline void VGATERM_YIELD(void) {}
