@ A seed for the image target: the reset handler stores each (address,
@ value) pair of a table into the registers, then sleeps and stores the
@ table again from every interrupt. The fuzzer changes the pairs, so that any
@ value reaches any register; the table starts with the set-ups that real
@ images get wrong: every clock on, timers with a zero and an all-ones
@ reload, a DMA channel aimed where no memory answers, a master SPI
@ without slave management, a USART with a zero baud divider, SysTick with
@ a zero reload, every interrupt enabled, PendSV and SysTick pended.
    .syntax unified
    .cpu cortex-m4
    .thumb

    .text
vectors:
    .word 0x20010000
    .word reset
    .word handler           @ NMI
    .word hardfault         @ HardFault
    .rept 12
    .word handler           @ 4..15
    .endr
    .rept 84
    .word handler           @ device interrupts
    .endr

    .global reset
    .thumb_func
reset:
    bl store_table
1:  wfi
    b 1b

    .thumb_func
handler:
    push {r4, lr}
    bl store_table
    pop {r4, pc}

    @ A fault inside HardFault locks the core up.
    .thumb_func
hardfault:
    udf #0

    .thumb_func
store_table:
    ldr r0, =table
    ldr r3, =table_end
2:  ldr r1, [r0], #4
    ldr r2, [r0], #4
    str r2, [r1]
    cmp r0, r3
    bne 2b
    bx lr
    .ltorg

    .align 2
table:
    .word 0x40021048, 0xFFFFFFFF    @ RCC AHB1ENR
    .word 0x4002104C, 0xFFFFFFFF    @ RCC AHB2ENR
    .word 0x40021058, 0xFFFFFFFF    @ RCC APB1ENR1
    .word 0x40021060, 0xFFFFFFFF    @ RCC APB2ENR
    .word 0x40012C2C, 0x00000000    @ TIM1 ARR
    .word 0x40012C0C, 0x000000FF    @ TIM1 DIER
    .word 0x40012C00, 0x00000001    @ TIM1 CR1 CEN
    .word 0x4000002C, 0xFFFFFFFF    @ TIM2 ARR
    .word 0x4000000C, 0x000000FF    @ TIM2 DIER
    .word 0x40000000, 0x00000001    @ TIM2 CR1 CEN
    .word 0x40020010, 0x30000000    @ DMA1 channel 1 CPAR: no memory
    .word 0x40020014, 0x20000100    @ DMA1 channel 1 CMAR
    .word 0x4002000C, 0x00000010    @ DMA1 channel 1 CNDTR
    .word 0x40020008, 0x000040CF    @ DMA1 channel 1 CCR: memory to memory, TE/HT/TC interrupts, EN
    .word 0x40013004, 0x00000002    @ SPI1 CR2 TXDMAEN
    .word 0x40013000, 0x00000044    @ SPI1 CR1 MSTR SPE, NSS hardware
    .word 0x4000440C, 0x00000000    @ USART2 BRR
    .word 0x40004400, 0x0000000D    @ USART2 CR1 UE TE RE
    .word 0xE000E014, 0x00000000    @ SysTick LOAD
    .word 0xE000E010, 0x00000007    @ SysTick CTRL
    .word 0xE000E100, 0xFFFFFFFF    @ NVIC ISER0
    .word 0xE000E104, 0xFFFFFFFF    @ NVIC ISER1
    .word 0xE000E108, 0xFFFFFFFF    @ NVIC ISER2
    .word 0xE000ED04, 0x14000000    @ SCB ICSR PENDSVSET PENDSTSET
table_end:
