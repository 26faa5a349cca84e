/*
 * Maps two address windows into Unicorn and forwards their accesses to the Cpu passed as user
 * pointer, which must outlive the mapping.
 */
#include "mmio.h"

#include <unicorn/unicorn.h>

#include "cpu.h"
#include "memory_map.h"

namespace emu {

namespace {

// Unicorn passes an offset within the window, so Base restores the full address: offset 0x13800
// becomes 0x40013800.
template <uint32_t Base>
uint64_t readCb(uc_engine*, uint64_t offset, unsigned size, void* user) {
  return static_cast<Cpu*>(user)->onMmioRead(Base + static_cast<uint32_t>(offset), size);
}

template <uint32_t Base>
void writeCb(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
  static_cast<Cpu*>(user)->onMmioWrite(Base + static_cast<uint32_t>(offset), size, static_cast<uint32_t>(value));
}

}  // namespace

bool mapMmio(uc_struct* uc, Cpu& cpu) {
  return uc_mmio_map(uc, kPeriphBase, kPeriphSize, readCb<kPeriphBase>, &cpu, writeCb<kPeriphBase>, &cpu) ==
             UC_ERR_OK &&
         uc_mmio_map(uc, kPpbBase, kPpbSize, readCb<kPpbBase>, &cpu, writeCb<kPpbBase>, &cpu) == UC_ERR_OK;
}

}  // namespace emu
