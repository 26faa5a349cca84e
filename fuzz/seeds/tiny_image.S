@ The smallest image the loader accepts the way it accepts the firmware: a
@ vector table and code in flash, initialised data whose load address is in
@ flash and whose run address is in RAM, zeroed data in RAM, and a symbol
@ table with functions, objects and a weak alias.
    .syntax unified
    .cpu cortex-m4
    .thumb

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .word NMI_Handler
    .word HardFault_Handler

    .text
    .thumb_func
    .global Reset_Handler
Reset_Handler:
    ldr r0, =counter
    ldr r1, [r0]
1:  adds r1, r1, #1
    str r1, [r0]
    b 1b

    .thumb_func
    .global HardFault_Handler
HardFault_Handler:
    b HardFault_Handler
    .weak NMI_Handler
    .thumb_func
NMI_Handler:
    bx lr

    .data
    .global counter
    .type counter, %object
counter:
    .word 0x12345678
    .size counter, 4

    .bss
    .global scratch
    .type scratch, %object
scratch:
    .space 16
    .size scratch, 16
