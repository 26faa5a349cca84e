@ An undefined instruction with the tick running: HardFault is entered
@ and loops; the tick, of lower priority, is no longer taken.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global tick_count, fault_loops, fault_here, unexpected_exception
  .equ tick_count,           0x20000000
  .equ fault_loops,          0x20000004
  .equ unexpected_exception, 0x20000038

  .thumb_func
  .global reset_handler
reset_handler:
  ldr r0, =0xE000E010
  movs r1, #255
  str r1, [r0, #4]
  movs r1, #7
  str r1, [r0]
1:
  ldr r0, =tick_count
  ldr r0, [r0]
  cmp r0, #10
  blo 1b
  .global fault_here
fault_here:
  udf #0

  .thumb_func
hardfault_handler:
  ldr r1, =fault_loops
  movs r0, #0
1:
  adds r0, #1
  str r0, [r1]
  b 1b

  .thumb_func
systick_handler:
  ldr r0, =tick_count
  ldr r1, [r0]
  adds r1, #1
  str r1, [r0]
  bx lr

  .thumb_func
irq0_handler:
  .thumb_func
irq1_handler:
  .thumb_func
irq2_handler:
  b unexpected
  .ltorg
