@ Exception entry, return, priorities, tail-chaining, WFI and sleep-on-exit.
@ Results are left in RAM at the addresses named below.
  .syntax unified
  .thumb
  .include "vectors.inc"

  .global tick_count, thread_loops, reg_failures, order_count, order_log
  .global order_thread_loops, resume_ticks, wfi_wakes, unexpected_exception
  .equ tick_count,           0x20000000
  .equ thread_loops,         0x20000004
  .equ reg_failures,         0x20000008  @ register checks that failed in the thread
  .equ order_count,          0x2000000C
  .equ order_log,            0x20000010  @ 3 words: device IRQ numbers in the order handled
  .equ order_thread_loops,   0x20000020  @ 3 words: thread_loops seen by each of them
  .equ resume_ticks,         0x20000030  @ ticks when the thread resumed after sleep-on-exit
  .equ wfi_wakes,            0x20000034
  .equ unexpected_exception, 0x20000038
  .equ sleep_until_ticks,    2000

  .equ SYST_CSR,  0xE000E010
  .equ NVIC_ISER, 0xE000E100
  .equ NVIC_ISPR, 0xE000E200
  .equ NVIC_IPR0, 0xE000E400
  .equ SCB_AIRCR, 0xE000ED0C
  .equ SCB_SCR,   0xE000ED10

  .thumb_func
  .global reset_handler
reset_handler:
  @ No pre-emption: PRIGROUP 7 (every bit is sub-priority).
  ldr r0, =SCB_AIRCR
  ldr r1, =0x05FA0700
  str r1, [r0]
  @ Priority values: IRQ0 2, IRQ1 0, IRQ2 1.
  ldr r0, =NVIC_IPR0
  ldr r1, =0x00100020
  str r1, [r0]
  ldr r0, =NVIC_ISER
  movs r1, #7
  str r1, [r0]
  @ All three pending at once: taken by priority, tail-chained.
  ldr r0, =NVIC_ISPR
  str r1, [r0]
  ldr r5, =thread_loops
  movs r6, #0
1:
  adds r6, #1
  str r6, [r5]
  ldr r0, =order_count
  ldr r0, [r0]
  cmp r0, #3
  bne 1b

  @ Registers survive exceptions: SysTick every 100 cycles while the thread
  @ checks the values it loaded.
  ldr r0, =SYST_CSR
  movs r1, #99
  str r1, [r0, #4]
  movs r1, #0
  str r1, [r0, #8]
  movs r1, #7              @ enable, interrupt, processor clock
  str r1, [r0]
  ldr r4, =0x44444444
  ldr r5, =0x55555555
  ldr r6, =0x66666666
  ldr r7, =0x77777777
  ldr r8, =0x88888888
  ldr r9, =0x99999999
  ldr r10, =0xAAAAAAAA
  ldr r11, =0xBBBBBBBB
check:
  movs r0, #0x10
  movs r1, #0x11
  movs r2, #0x12
  movs r3, #0x13
  mov r12, r3
  adds r0, #0              @ a few instructions for the tick to land between
  adds r1, #0
  adds r2, #0
  cmp r0, #0x10
  bne bad
  cmp r1, #0x11
  bne bad
  cmp r2, #0x12
  bne bad
  cmp r3, #0x13
  bne bad
  cmp r12, r3
  bne bad
  ldr r0, =0x44444444
  cmp r4, r0
  bne bad
  ldr r0, =0x77777777
  cmp r7, r0
  bne bad
  ldr r0, =0xBBBBBBBB
  cmp r11, r0
  bne bad
  ldr r0, =tick_count
  ldr r0, [r0]
  cmp r0, #1000
  blo check
  b sleep_phase
bad:
  ldr r0, =reg_failures
  ldr r1, [r0]
  adds r1, #1
  str r1, [r0]
  b check

  @ Sleep-on-exit: the thread stays asleep until the tick handler clears
  @ SLEEPONEXIT at sleep_until_ticks.
sleep_phase:
  ldr r0, =SCB_SCR
  movs r1, #2
  str r1, [r0]
  wfi
  ldr r0, =tick_count
  ldr r0, [r0]
  ldr r1, =resume_ticks
  str r0, [r1]
  @ Plain WFI: one wake per tick.
  ldr r2, =wfi_wakes
2:
  wfi
  ldr r1, [r2]
  adds r1, #1
  str r1, [r2]
  b 2b

  .thumb_func
systick_handler:
  ldr r0, =tick_count
  ldr r1, [r0]
  adds r1, #1
  str r1, [r0]
  @ Clobber what the frame restores.
  movs r2, #0
  movs r3, #0
  mov r12, r2
  ldr r0, =sleep_until_ticks
  cmp r1, r0
  bne 1f
  ldr r0, =SCB_SCR
  movs r1, #0
  str r1, [r0]
1:
  bx lr

@ Each device handler logs its IRQ number and the thread's loop count.
  .macro log_irq n
  ldr r0, =order_count
  ldr r1, [r0]
  ldr r2, =order_log
  movs r3, #\n
  str r3, [r2, r1, lsl #2]
  ldr r2, =order_thread_loops
  ldr r3, =thread_loops
  ldr r3, [r3]
  str r3, [r2, r1, lsl #2]
  adds r1, #1
  str r1, [r0]
  bx lr
  .endm

  .thumb_func
irq0_handler:
  log_irq 0
  .thumb_func
irq1_handler:
  log_irq 1
  .thumb_func
irq2_handler:
  log_irq 2

  .thumb_func
hardfault_handler:
  b unexpected
  .ltorg
