# Cross toolchain for the STM32L432 (Cortex-M4F). The only place that names the compiler.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_OBJCOPY arm-none-eabi-objcopy CACHE FILEPATH "")
set(CMAKE_SIZE arm-none-eabi-size CACHE FILEPATH "")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(VGATERM_CPU_FLAGS "-mcpu=cortex-m4 -mthumb -mfpu=fpv4-sp-d16 -mfloat-abi=hard")
# Full debug information in every build type: it lives in sections that are
# never loaded, so the flash image is the same with and without it, and a
# debugger shows source lines and variables of the optimised image too.
set(CMAKE_C_FLAGS_INIT "${VGATERM_CPU_FLAGS} -g -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${VGATERM_CPU_FLAGS} -g -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "${VGATERM_CPU_FLAGS} -g")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${VGATERM_CPU_FLAGS} -Wl,--gc-sections -nodefaultlibs")
# The C library is newlib-nano (small memset, no stdio); the firmware makes no
# system calls, so nothing else of the runtime is linked.
set(CMAKE_C_STANDARD_LIBRARIES "-lc_nano -lgcc")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lc_nano -lgcc")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
