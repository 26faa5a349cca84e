#include "program_memory.h"

// Each linker marks the bounds of the static memory with symbols of its own.
#if defined(__wasm__)
// wasm-ld: the data and bss start at __global_base, the stack follows them,
// and the heap begins at __heap_base.
extern "C" char __global_base[], __heap_base[];
#define VGATERM_STATIC_FIRST __global_base
#define VGATERM_STATIC_END   __heap_base
#else
// ELF (GNU ld, lld, gold): the C library's start-up marks the start of the
// data with __data_start, the linker the end of the bss with _end.
extern "C" char __data_start[], _end[];
#define VGATERM_STATIC_FIRST __data_start
#define VGATERM_STATIC_END   _end
#endif

namespace vgaterm_host {

MemoryRange programStaticMemory() {
  return MemoryRange{reinterpret_cast<uintptr_t>(VGATERM_STATIC_FIRST), reinterpret_cast<uintptr_t>(VGATERM_STATIC_END)};
}

}  // namespace vgaterm_host
