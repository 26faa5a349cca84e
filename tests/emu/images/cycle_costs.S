@ Instruction costs. The snippets between cost_* and cost_*_end labels are
@ never run: the test decodes each one and holds its cycles against the
@ manual's figures. The measurements at the end do run: each reads the
@ SysTick counter (processor clock) before and after a piece of code that
@ the decoder alone cannot price (a branch's refill, flash wait states) and
@ leaves the difference in RAM.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global refill_narrow, refill_wide_odd, flash_cold, flash_warm, unexpected_exception
  .global literals_cold, literals_warm, no_literals_cold, no_literals_warm
  .equ refill_narrow,        0x20000000
  .equ refill_wide_odd,      0x20000004
  .equ flash_cold,           0x20000008
  .equ flash_warm,           0x2000000C
  .equ literals_cold,        0x20000010
  .equ literals_warm,        0x20000014
  .equ no_literals_cold,     0x20000018
  .equ no_literals_warm,     0x2000001C
  .equ unexpected_exception, 0x20000038

  .equ SYST_CSR,  0xE000E010
  .equ FLASH_ACR, 0x40022000

  .thumb_func
  .global reset_handler
reset_handler:
  ldr r0, =SYST_CSR
  ldr r1, =0x00FFFFFF
  str r1, [r0, #4]
  movs r1, #5              @ enable, processor clock, no interrupt
  str r1, [r0]
  ldr r4, =refill_narrow

  @ Eight taken branches to a 16-bit target: 1 + P, P = 1.
  nop
  ldr r1, [r0, #8]
  .rept 8
  b.n 1f
  nop
1:
  .endr
  ldr r2, [r0, #8]
  subs r1, r1, r2
  str r1, [r4]

  @ Eight taken branches to a 32-bit target at an odd halfword: P = 2.
  nop
  ldr r1, [r0, #8]
  .rept 8
  b.w 1f
  .balign 4
  nop
1:
  add.w r6, r6, #1
  .endr
  ldr r2, [r0, #8]
  subs r1, r1, r2
  str r1, [r4, #4]

  @ Three wait states, caches on, prefetch off: the same code twice.
  ldr r3, =FLASH_ACR
  ldr r1, =0x00000603
  str r1, [r3]
  adds r4, #8
  bl flash_run
  bl flash_run
  @ Eight literal loads from eight data-cache lines, cold then warm, and the
  @ same code with 32-bit NOPs in their place.
  bl literal_run
  bl literal_run
  bl no_literal_run
  bl no_literal_run
1:
  b 1b

  .balign 32
literal_run:
  nop
  ldr r1, [r0, #8]
  b 1f
  .balign 8
1:
  .irp n, 0, 1, 2, 3, 4, 5, 6, 7
  ldr.w r5, literal\n
  .endr
  ldr r2, [r0, #8]
  b 2f
2:
  subs r1, r1, r2
  str r1, [r4], #4
  bx lr

  .balign 32
no_literal_run:
  nop
  ldr r1, [r0, #8]
  b 1f
  .balign 8
1:
  .rept 8
  nop.w
  .endr
  ldr r2, [r0, #8]
  b 2f
2:
  subs r1, r1, r2
  str r1, [r4], #4
  bx lr

  .balign 32
  .irp n, 0, 1, 2, 3, 4, 5, 6, 7
literal\n:
  .word 0x5A5A0000 + \n
  .space 28
  .endr

  .balign 8
flash_run:
  nop
  ldr r1, [r0, #8]
  b 1f
  .balign 8
1:
  .rept 32
  nop
  .endr
  ldr r2, [r0, #8]
  b 2f
2:
  subs r1, r1, r2
  str r1, [r4], #4
  bx lr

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

@ ---- snippets for the decoder ----
  .balign 4
cost_alu:        adds r0, r1, r2
cost_alu_end:
cost_mul:        mul r0, r1, r2
cost_mul_end:
cost_mla:        mla r0, r1, r2, r3
cost_mla_end:
cost_udiv:       udiv r0, r1, r2
cost_udiv_end:
cost_ldr:        ldr r0, [r1]
cost_ldr_end:
cost_ldr_ldr:    ldr r0, [r1]
                 ldr r2, [r1, #4]
cost_ldr_ldr_end:
cost_ldr_dep:    ldr r0, [r1]
                 ldr r2, [r0]
cost_ldr_dep_end:
cost_ldr_str:    ldr r0, [r1]
                 str r2, [r1, #4]
cost_ldr_str_end:
cost_str:        str r0, [r1]
cost_str_end:
cost_ldrd:       ldrd r0, r2, [r1]
cost_ldrd_end:
cost_ldm:        ldm r1, {r2, r3, r4, r5}
cost_ldm_end:
cost_push:       push {r4, r5, r6, r7, lr}
cost_push_end:
cost_pop_pc:     pop {r4, pc}
cost_pop_pc_end:
cost_ldr_pc:     ldr pc, [r1]
cost_ldr_pc_end:
cost_tbb:        tbb [r1, r2]
cost_tbb_end:
cost_b:          b.n cost_b
cost_b_end:
  .global cost_alu, cost_mul, cost_mla, cost_udiv, cost_ldr, cost_ldr_ldr, cost_ldr_dep, cost_ldr_str
  .global cost_str, cost_ldrd, cost_ldm, cost_push, cost_pop_pc, cost_ldr_pc, cost_tbb, cost_b
  .global cost_alu_end, cost_mul_end, cost_mla_end, cost_udiv_end, cost_ldr_end, cost_ldr_ldr_end
  .global cost_ldr_dep_end, cost_ldr_str_end, cost_str_end, cost_ldrd_end, cost_ldm_end, cost_push_end
  .global cost_pop_pc_end, cost_ldr_pc_end, cost_tbb_end, cost_b_end
