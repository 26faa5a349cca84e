@ Two reads of the SysTick counter in one straight run of code, ten
@ single-cycle instructions apart: their difference shows where inside a
@ block the emulator puts each access.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global first_read, second_read, unexpected_exception
  .equ first_read,           0x20000000
  .equ second_read,          0x20000004
  .equ unexpected_exception, 0x20000038

  .thumb_func
  .global reset_handler
reset_handler:
  ldr r0, =0xE000E010
  ldr r1, =0x00FFFFFF
  str r1, [r0, #4]
  movs r1, #5              @ enable, processor clock, no interrupt
  str r1, [r0]
  ldr r3, =first_read
  ldr r1, [r0, #8]
  .rept 10
  adds r2, #1
  .endr
  ldr r2, [r0, #8]
  str r1, [r3]
  str r2, [r3, #4]
1:
  b 1b

  .thumb_func
hardfault_handler:
  .thumb_func
systick_handler:
  .thumb_func
irq0_handler:
  .thumb_func
irq1_handler:
  .thumb_func
irq2_handler:
  b unexpected
  .ltorg
