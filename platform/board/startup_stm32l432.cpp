// Reset path and vector table of the board build.
//
// The core loads SP from word 0 of the table at 0x08000000 and jumps to word 1
// (Reset_Handler). Every other handler is a weak alias of Default_Handler, so
// that the firmware's own definitions (SysTick_Handler, TIM1_CC_IRQHandler,
// ...) replace them at link time and every line without one ends in a loop.
#include <stdint.h>

#include "stm32l432xx.h"

extern "C" {
// Symbols of the linker script (STM32L432KC.ld).
extern uint32_t _estack[];  // top of RAM: the initial stack pointer
extern uint32_t _sidata[];  // flash image of .data
extern uint32_t _sdata[];
extern uint32_t _edata[];
extern uint32_t _sbss[];
extern uint32_t _ebss[];
extern uint32_t _sivideo_code[];  // flash image of .video_code
extern uint32_t _svideo_code[];   // where it runs: SRAM2 at 0x10000000
extern uint32_t _evideo_code[];
extern uint32_t _ssram2_vectors[];  // room for a copy of the vector table in SRAM2
extern uint32_t _esram2_vectors[];

void __libc_init_array(void);
void Default_Handler(void);
void Reset_Handler(void);
void _init(void);
void _fini(void);
}

int main(void);

// An interrupt nobody handles, or a fault the firmware does not catch: stay
// here, where a debugger finds the processor.
extern "C" void Default_Handler(void) {
  for (;;) {
  }
}

// Reset_Handler is defined below; the rename keeps it out of the aliases.
#define Reset_Handler                  vgaterm_unused_reset_alias
#define VGATERM_VECTOR(position, name) extern "C" void name(void) __attribute__((weak, alias("Default_Handler")));
#include "stm32l432xx_vectors.def"
#undef VGATERM_VECTOR
#undef Reset_Handler

namespace {

typedef void (*Handler)(void);

constexpr uint32_t lastPosition() {
  uint32_t last = 0;
#define VGATERM_VECTOR(position, name) last = (position) > last ? (position) : last;
#include "stm32l432xx_vectors.def"
#undef VGATERM_VECTOR
  return last;
}

constexpr uint32_t kHandlerCount = lastPosition();  // words 1..last
static_assert(kHandlerCount == 15U + VGATERM_IRQ_COUNT, "vector list and interrupt count disagree");

struct Handlers {
  Handler at[kHandlerCount];  // at[position - 1]; reserved words stay 0
};

constexpr Handlers buildHandlers() {
  Handlers h{};
#define VGATERM_VECTOR(position, name) h.at[(position)-1] = name;
#include "stm32l432xx_vectors.def"
#undef VGATERM_VECTOR
  return h;
}

struct VectorTable {
  uint32_t* initialStack;
  Handlers handlers;
};

}  // namespace

// constexpr: the compiler builds the table and it is placed in flash as data;
// no code runs to fill it. The linker script keeps .isr_vector at 0x08000000.
__attribute__((section(".isr_vector"), used)) static constexpr VectorTable vectorTable = {_estack, buildHandlers()};

// Part of newlib's constructor walk; there is no .init code in this image.
extern "C" void _init(void) {}
extern "C" void _fini(void) {}

// Kept as plain loops: the compiler would otherwise turn the copy and the
// zero-fill into memcpy/memset calls, pulling both into the image.
extern "C" __attribute__((optimize("no-tree-loop-distribute-patterns"))) void Reset_Handler(void) {
  // Runs on the reset clock before any global holds its value: SystemInit
  // touches registers only.
  SystemInit();

  uint32_t* src = _sidata;
  for (uint32_t* dst = _sdata; dst < _edata;) {
    *dst++ = *src++;
  }
  for (uint32_t* dst = _sbss; dst < _ebss;) {
    *dst++ = 0U;
  }
  // The video handlers' code, before any interrupt can reach it.
  src = _sivideo_code;
  for (uint32_t* dst = _svideo_code; dst < _evideo_code;) {
    *dst++ = *src++;
  }
  // From here on exceptions take their vectors from the copy in SRAM2.
  const uint32_t* vector = reinterpret_cast<const uint32_t*>(&vectorTable);
  for (uint32_t* dst = _ssram2_vectors; dst < _esram2_vectors;) {
    *dst++ = *vector++;
  }
  SCB->VTOR = reinterpret_cast<uintptr_t>(_ssram2_vectors);
  __DSB();
  __ISB();

  __libc_init_array();
  main();
  for (;;) {
  }
}
