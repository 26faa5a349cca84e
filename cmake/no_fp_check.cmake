# Fails when the linked image holds a floating-point instruction:
#   cmake -DELF=<elf> -DOBJDUMP=<objdump> -P no_fp_check.cmake
# The handlers stack the basic exception frame only, which is right while no
# code touches the FPU: one VFP instruction anywhere (a compiler's choice, a
# library function) would make the core stack the extended frame and keep a
# lazy FP context. Every FPv4 instruction of the Cortex-M4F is a V mnemonic
# (VADD, VMOV, VLDR, VPUSH, VMRS, ...); objdump disassembles code only, with
# literal pools shown as data.
foreach(var ELF OBJDUMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "no_fp_check.cmake: ${var} not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${ELF}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "no_fp_check.cmake: ${OBJDUMP} failed on ${ELF}: ${err}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(function "?")
set(found "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <([^>]+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ *([0-9a-f]+):[ \t]+(v[a-z0-9.]+)([ \t].*)?$")
    math(EXPR count "${count} + 1")
    if(count LESS_EQUAL 10)
      string(APPEND found "\n  0x${CMAKE_MATCH_1} in ${function}: ${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    endif()
  endif()
endforeach()
if(count GREATER 0)
  message(FATAL_ERROR "${ELF} holds ${count} floating-point instruction(s), which the exception handling does not "
                      "allow:${found}")
endif()
message(STATUS "firmware: no floating-point instruction in the image")
