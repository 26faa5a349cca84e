@ An interrupt that becomes due in the middle of a long straight run of
@ thread code is taken at the instruction where it becomes due. SysTick
@ (processor clock, reload 999) interrupts a loop of 200 single-cycle
@ instructions; the handler reads the counter first thing, and the most
@ cycles seen between the reload and that read are left in RAM.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global worst_latency, tick_count, unexpected_exception
  .equ worst_latency,        0x20000000
  .equ tick_count,           0x20000004
  .equ unexpected_exception, 0x20000038
  .equ SYST_CSR,  0xE000E010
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
1:
  .rept 200
  adds r2, #1
  .endr
  b 1b

  .thumb_func
systick_handler:
  ldr r0, =SYST_CSR
  ldr r1, [r0, #8]
  ldr r2, =RELOAD
  subs r1, r2, r1          @ cycles since the reload
  ldr r3, =worst_latency
  ldr r2, [r3]
  cmp r1, r2
  it hi
  strhi r1, [r3]
  ldr r2, [r3, #4]
  adds r2, #1
  str r2, [r3, #4]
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
