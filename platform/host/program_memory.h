// The process's own static memory: the firmware's globals (the receive
// rings, the framebuffer) and whatever the linker places among them. A DMA
// channel that the program aims at its own memory reaches it here.
#pragma once

#include <cstdint>

namespace vgaterm_host {

struct MemoryRange {
  uintptr_t first = 0, end = 0;  // [first, end)
  bool contains(uint64_t addr, uint64_t n) const { return addr >= first && addr <= end && n <= end - addr; }
};

MemoryRange programStaticMemory();

}  // namespace vgaterm_host
