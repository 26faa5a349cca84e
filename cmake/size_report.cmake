# Size report of the firmware image, run after every link of firmware.elf:
#   cmake -DELF=<elf> -DSIZE=<size> -DNM=<nm> -DFLASH_LIMIT=<bytes> -DRAM_LIMIT=<bytes> -P size_report.cmake
# Flash use is everything stored in flash (code, constants, vector table, the
# initial values of .data and the image of the code that runs from SRAM2);
# RAM use is .data + .bss in SRAM1 (the stack is not counted: it takes what
# is left of SRAM1). The code in SRAM2 (at its code-region address
# 0x10000000) is reported on its own. Fails when either budget is passed.
foreach(var ELF SIZE NM FLASH_LIMIT RAM_LIMIT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "size_report.cmake: ${var} not set")
  endif()
endforeach()

execute_process(COMMAND ${SIZE} -A -d ${ELF} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "size_report.cmake: ${SIZE} failed on ${ELF}")
endif()

set(flash 0)
set(ram 0)
set(reserve 0)
set(sram2 0)
string(REPLACE "\n" ";" lines "${sections}")
foreach(line ${lines})
  if(line MATCHES "^([.A-Za-z0-9_]+)[ \t]+([0-9]+)[ \t]+([0-9]+)")
    set(name ${CMAKE_MATCH_1})
    set(bytes ${CMAKE_MATCH_2})
    set(addr ${CMAKE_MATCH_3})
    # 0x08000000 = 134217728, 0x10000000 = 268435456, 0x10004000 = 268451840,
    # 0x20000000 = 536870912, 0x20010000 = 536936448
    if(addr GREATER_EQUAL 268435456 AND addr LESS 268451840)
      math(EXPR sram2 "${sram2} + ${bytes}")
      if(NOT name STREQUAL ".sram2_vectors")
        math(EXPR flash "${flash} + ${bytes}")  # copied from flash at start-up (the vectors from the table itself)
      endif()
    elseif(addr GREATER_EQUAL 134217728 AND addr LESS 536870912 AND bytes GREATER 0)
      math(EXPR flash "${flash} + ${bytes}")
    elseif(addr GREATER_EQUAL 536870912 AND addr LESS 536936448)
      if(name STREQUAL ".stack_reserve")
        set(reserve ${bytes})
      else()
        math(EXPR ram "${ram} + ${bytes}")
        if(name STREQUAL ".data")
          math(EXPR flash "${flash} + ${bytes}")  # its initial values live in flash
        endif()
      endif()
    endif()
  endif()
endforeach()

execute_process(COMMAND ${NM} --size-sort -S -C ${ELF} OUTPUT_VARIABLE symbols)
set(fb "not found")
if(symbols MATCHES "[0-9a-fA-F]+ ([0-9a-fA-F]+) [bBdD] fb\n")
  math(EXPR fb "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
endif()

# The stack is at the top of SRAM1 (48 KB).
math(EXPR stack "49152 - ${ram}")
# The limits are the project's budgets; the chip (STM32L432KC) has 256 KB of
# flash and 64 KB of SRAM.
message(STATUS "firmware size: flash ${flash} bytes of the ${FLASH_LIMIT}-byte budget (the chip has 262144), "
               "RAM (data + bss) ${ram} bytes of the ${RAM_LIMIT}-byte budget (SRAM1 has 49152, the chip 65536)")
message(STATUS "firmware size: framebuffer fb ${fb} bytes; stack ${stack} bytes above bss in SRAM1 (at least ${reserve} reserved); "
               "SRAM2 (vector table copy and the video handlers' code) ${sram2} bytes of its 16384")

if(flash GREATER FLASH_LIMIT)
  message(FATAL_ERROR "firmware flash use ${flash} bytes exceeds VGATERM_FLASH_LIMIT ${FLASH_LIMIT}")
endif()
if(ram GREATER RAM_LIMIT)
  message(FATAL_ERROR "firmware RAM use ${ram} bytes exceeds VGATERM_RAM_LIMIT ${RAM_LIMIT}")
endif()
