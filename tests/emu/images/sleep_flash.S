@ The wake-up from a WFI sleep with the flash left idle, then powered down
@ during the sleep (FLASH_ACR.SLEEP_PD): SysTick (processor clock, reload
@ 999) wakes the core; its handler reads the counter first thing and keeps
@ the cycles since the reload, for the fiftieth wake-up and the last one.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global latency_idle, latency_powered_down, tick_count, unexpected_exception
  .equ latency_idle,         0x20000000
  .equ latency_powered_down, 0x20000004
  .equ tick_count,           0x20000008
  .equ unexpected_exception, 0x20000038
  .equ SYST_CSR,  0xE000E010
  .equ FLASH_ACR, 0x40022000
  .equ RELOAD,    999

  .thumb_func
  .global reset_handler
reset_handler:
  ldr r0, =SYST_CSR
  ldr r1, =RELOAD
  str r1, [r0, #4]
  str r1, [r0, #8]
  movs r1, #7              @ enable, interrupt, processor clock
  str r1, [r0]
  ldr r4, =tick_count
1:
  wfi
  ldr r0, [r4]
  cmp r0, #50
  blo 1b
  ldr r0, =FLASH_ACR
  ldr r1, [r0]
  orr r1, r1, #(1 << 14)   @ SLEEP_PD
  str r1, [r0]
2:
  wfi
  b 2b

  .thumb_func
systick_handler:
  ldr r0, =SYST_CSR
  ldr r1, [r0, #8]
  ldr r2, =RELOAD
  subs r1, r2, r1
  ldr r3, =tick_count
  ldr r2, [r3]
  adds r2, #1
  str r2, [r3]
  ldr r3, =latency_idle
  cmp r2, #50
  it hi
  addhi r3, #4
  str r1, [r3]
  bx lr

  .thumb_func
hardfault_handler:
  .thumb_func
irq0_handler:
  .thumb_func
irq1_handler:
  .thumb_func
irq2_handler:
  b unexpected
  .ltorg
