@ A store to 0x40005400, where this board has no peripheral model (I2C1 is
@ not used by the terminal): the emulator must stop and name it.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .thumb_func
  .global reset_handler
reset_handler:
  ldr r0, =0x40005400
  movs r1, #1
  .global bad_store
bad_store:
  str r1, [r0]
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
  .equ unexpected_exception, 0x20000038
  .ltorg
