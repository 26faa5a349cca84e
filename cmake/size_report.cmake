# Size report of the firmware image, run after every link of firmware.elf:
#   cmake -DELF=<elf> -DSIZE=<size> -DNM=<nm> -DFLASH_LIMIT=<bytes> -DRAM_LIMIT=<bytes> -P size_report.cmake
# Flash use is everything stored in flash (code, constants, vector table and
# the initial values of .data); RAM use is .data + .bss (the stack is not
# counted: it takes what is left). Fails when either passes its limit.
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
string(REPLACE "\n" ";" lines "${sections}")
foreach(line ${lines})
  if(line MATCHES "^([.A-Za-z0-9_]+)[ \t]+([0-9]+)[ \t]+([0-9]+)")
    set(name ${CMAKE_MATCH_1})
    set(bytes ${CMAKE_MATCH_2})
    set(addr ${CMAKE_MATCH_3})
    # 0x08000000 = 134217728, 0x20000000 = 536870912, 0x20010000 = 536936448
    if(addr GREATER_EQUAL 134217728 AND addr LESS 536870912 AND bytes GREATER 0)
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

math(EXPR stack "65536 - ${ram}")
# The limits are the project's budgets; the chip (STM32L432KC) has 256 KB of
# flash and 64 KB of SRAM.
message(STATUS "firmware size: flash ${flash} bytes of the ${FLASH_LIMIT}-byte budget (the chip has 262144), "
               "RAM (data + bss) ${ram} bytes of the ${RAM_LIMIT}-byte budget (the chip has 65536)")
message(STATUS "firmware size: framebuffer fb ${fb} bytes; stack ${stack} bytes above bss (at least ${reserve} reserved)")

if(flash GREATER FLASH_LIMIT)
  message(FATAL_ERROR "firmware flash use ${flash} bytes exceeds VGATERM_FLASH_LIMIT ${FLASH_LIMIT}")
endif()
if(ram GREATER RAM_LIMIT)
  message(FATAL_ERROR "firmware RAM use ${ram} bytes exceeds VGATERM_RAM_LIMIT ${RAM_LIMIT}")
endif()
