@ What a peripheral access costs on each bus: between two reads of the
@ SysTick counter (the processor clock) lie eight reads of TIM2 (APB1),
@ eight reads of TIM1 (APB2), or eight writes of TIM2 each followed at once
@ by a read of it; each with the APB1 prescaler (RCC CFGR PPRE1) at /1, /2
@ and /4. Each figure is the counter's fall from the first read to the
@ second.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global results, unexpected_exception
  .equ results,              0x20000000  @ 3 figures per prescaler, 3 prescalers
  .equ unexpected_exception, 0x20000038

  .macro measure ppre1
  ldr r1, [r6]
  bic r1, r1, #(7 << 8)
  orr r1, r1, #(\ppre1 << 8)
  str r1, [r6]
  isb
  ldr r1, [r0, #8]
  .rept 8
  ldr r2, [r4]             @ TIM2 CNT
  .endr
  ldr r3, [r0, #8]
  subs r1, r1, r3
  str r1, [r7], #4
  ldr r1, [r0, #8]
  .rept 8
  ldr r2, [r5]             @ TIM1 CNT
  .endr
  ldr r3, [r0, #8]
  subs r1, r1, r3
  str r1, [r7], #4
  ldr r1, [r0, #8]
  .rept 8
  str r2, [r4, #0x18]      @ TIM2 CCR3, then at once
  ldr r2, [r4]             @ TIM2 CNT
  .endr
  ldr r3, [r0, #8]
  subs r1, r1, r3
  str r1, [r7], #4
  .endm

  .thumb_func
  .global reset_handler
reset_handler:
  ldr r0, =0x40021000      @ RCC: TIM2 (APB1ENR1 bit 0) and TIM1 (APB2ENR bit 11) clocks on
  ldr r1, [r0, #0x58]
  orr r1, r1, #1
  str r1, [r0, #0x58]
  ldr r1, [r0, #0x60]
  orr r1, r1, #(1 << 11)
  str r1, [r0, #0x60]
  ldr r0, =0xE000E010      @ SysTick: free-running at the processor clock
  ldr r1, =0x00FFFFFF
  str r1, [r0, #4]
  movs r1, #5
  str r1, [r0]
  ldr r4, =0x40000024
  ldr r5, =0x40012C24
  ldr r6, =0x40021008      @ RCC CFGR
  ldr r7, =results
  measure 0                @ /1
  measure 4                @ /2
  measure 5                @ /4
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
