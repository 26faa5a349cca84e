/* Memory layout of the firmware image on the STM32L432KC: 256 KB flash at
 * 0x08000000; 64 KB of SRAM in two banks, separate slaves of the bus
 * matrix: SRAM1 (48 KB at 0x20000000) and SRAM2 (16 KB, at 0x2000C000 right
 * after SRAM1 and again at 0x10000000 in the code region, where the core's
 * I-Code and D-Code buses reach it).
 *
 * The image has three loadable segments: everything in flash (vector table,
 * code, constants, the initial values of .data), .data/.bss in SRAM1, and
 * the video handlers' code in SRAM2. The file bytes of the last two sit at
 * their physical addresses in flash; the reset code copies them and zeroes
 * .bss.
 *
 * SRAM2 holds the vector table the core uses after start-up and the code of
 * the video handlers and what they call (.video_code), both through the
 * code-region address: fetched over I-Code with no wait state, whatever the
 * flash accelerator's caches hold, so that the handlers' timing does not
 * depend on what the thread ran before them.
 *
 * The one stack, shared by the thread and every handler, grows down from the
 * top of SRAM1 towards .bss: exception stacking then goes to SRAM1 while the
 * handler's code is fetched from SRAM2, and the two never wait for each
 * other. The link fails when data + bss leave it less than
 * VGATERM_MIN_STACK bytes.
 */

ENTRY(Reset_Handler)

VGATERM_MIN_STACK = 0x800;  /* 2 KB */

MEMORY
{
  FLASH (rx)  : ORIGIN = 0x08000000, LENGTH = 256K
  RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 48K  /* SRAM1 */
  SRAM2 (rwx) : ORIGIN = 0x10000000, LENGTH = 16K  /* SRAM2 at its code-region address */
}

_estack = ORIGIN(RAM) + LENGTH(RAM);

PHDRS
{
  flash PT_LOAD;
  ram   PT_LOAD;
  sram2 PT_LOAD;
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

  /* The linker's build-id note, which names this build (vgaterm-emu --version). */
  .note.gnu.build-id :
  {
    KEEP(*(.note.gnu.build-id))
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

  /* The vector table the core uses once start-up has run: a copy of
   * .isr_vector in SRAM2, so that the vector fetch of an exception does not
   * wait for flash either (VTOR is aligned to the table's size rounded up to
   * a power of two: 512 bytes). */
  .sram2_vectors (NOLOAD) : ALIGN(512)
  {
    _ssram2_vectors = .;
    . = . + SIZEOF(.isr_vector);
    _esram2_vectors = .;
  } >SRAM2 :NONE

  /* Code that runs from SRAM2, stored in flash after the constructor
   * tables. Calls between it and flash code go through linker veneers (the
   * two are more than a branch's reach apart). */
  _sivideo_code = LOADADDR(.video_code);
  .video_code :
  {
    . = ALIGN(4);
    _svideo_code = .;
    *(.video_code .video_code.*)
    . = ALIGN(4);
    _evideo_code = .;
  } >SRAM2 AT>FLASH :sram2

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
