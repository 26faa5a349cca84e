/* Memory layout of the firmware image on the STM32L432KC: 256 KB flash at
 * 0x08000000, 64 KB RAM at 0x20000000 (SRAM1 48 KB followed by the SRAM2
 * alias, one contiguous block).
 *
 * The image has two loadable segments: everything in flash (vector table,
 * code, constants, the initial values of .data), and .data/.bss in RAM. The
 * RAM segment's file bytes sit at its physical address in flash; the reset
 * code copies them to RAM and zeroes .bss.
 *
 * The one stack, shared by the thread and every handler, grows down from the
 * top of RAM towards .bss. The link fails when data + bss leave it less than
 * VGATERM_MIN_STACK bytes.
 */

ENTRY(Reset_Handler)

VGATERM_MIN_STACK = 0x800;  /* 2 KB */

MEMORY
{
  FLASH (rx)  : ORIGIN = 0x08000000, LENGTH = 256K
  RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 64K
}

_estack = ORIGIN(RAM) + LENGTH(RAM);

PHDRS
{
  flash PT_LOAD;
  ram   PT_LOAD;
}

SECTIONS
{
  /* The core reads SP and the reset vector from the first two words. */
  .isr_vector ORIGIN(FLASH) :
  {
    KEEP(*(.isr_vector))
  } >FLASH :flash

  .text :
  {
    . = ALIGN(4);
    *(.text .text.*)
    *(.glue_7) *(.glue_7t)
    KEEP(*(.init))
    KEEP(*(.fini))
    . = ALIGN(4);
  } >FLASH :flash

  .rodata :
  {
    . = ALIGN(4);
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } >FLASH :flash

  .ARM.extab :
  {
    *(.ARM.extab* .gnu.linkonce.armextab.*)
  } >FLASH :flash

  .ARM.exidx :
  {
    __exidx_start = .;
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    __exidx_end = .;
  } >FLASH :flash

  /* Constructor and destructor tables walked by __libc_init_array. */
  .preinit_array :
  {
    . = ALIGN(4);
    PROVIDE_HIDDEN(__preinit_array_start = .);
    KEEP(*(.preinit_array*))
    PROVIDE_HIDDEN(__preinit_array_end = .);
  } >FLASH :flash

  .init_array :
  {
    . = ALIGN(4);
    PROVIDE_HIDDEN(__init_array_start = .);
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array*))
    PROVIDE_HIDDEN(__init_array_end = .);
  } >FLASH :flash

  .fini_array :
  {
    . = ALIGN(4);
    PROVIDE_HIDDEN(__fini_array_start = .);
    KEEP(*(SORT(.fini_array.*)))
    KEEP(*(.fini_array*))
    PROVIDE_HIDDEN(__fini_array_end = .);
    . = ALIGN(4);
  } >FLASH :flash

  /* Initialised globals: run from RAM, stored in flash right after the code. */
  _sidata = LOADADDR(.data);
  .data :
  {
    . = ALIGN(4);
    _sdata = .;
    *(.data .data.*)
    . = ALIGN(4);
    _edata = .;
  } >RAM AT>FLASH :ram

  .bss (NOLOAD) :
  {
    . = ALIGN(4);
    _sbss = .;
    __bss_start__ = _sbss;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    _ebss = .;
    __bss_end__ = _ebss;
  } >RAM :ram

  /* Room the stack is guaranteed; reserving it makes the RAM region overflow
   * (and the link fail) when globals grow into it. No heap: newlib's `end`
   * marks where one would start. */
  .stack_reserve (NOLOAD) : ALIGN(8)
  {
    PROVIDE(end = .);
    PROVIDE(_end = .);
    . = . + VGATERM_MIN_STACK;
  } >RAM :NONE

  ASSERT(_ebss + VGATERM_MIN_STACK <= _estack, "data + bss leave less than VGATERM_MIN_STACK bytes of stack")

  .ARM.attributes 0 : { *(.ARM.attributes) }
}
