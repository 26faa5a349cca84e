#include "memory_map.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>

namespace emu {

Memory::Memory(const std::vector<uint8_t>& flashImage, const std::vector<uint8_t>& ramImage)
    : flash_(kFlashSize, 0xFF), ram_(kRamSize, 0) {
  // std::copy, not memcpy: an image may be empty, and an empty vector's
  // data() may be null, which memcpy must not be given even for 0 bytes.
  std::copy_n(flashImage.begin(), std::min<size_t>(flashImage.size(), kFlashSize), flash_.begin());
  std::copy_n(ramImage.begin(), std::min<size_t>(ramImage.size(), kRamSize), ram_.begin());
}

uint8_t* Memory::otherPtr(uint32_t addr, uint32_t n) {
  if (inFlash(addr, n)) return flash_.data() + (addr - kFlashBase);
  if (inSram2Code(addr, n)) return ram_.data() + (sram2CodeToRam(addr) - kRamBase);
  // Booted from main flash, the chip shows flash at address 0 as well.
  if (uint64_t{addr} + n <= kFlashSize) return flash_.data() + addr;
  return nullptr;
}

uint8_t* Memory::bytes(uint64_t addr, uint64_t n, bool write) {
  if (addr > UINT32_MAX || n > UINT32_MAX) return nullptr;
  const uint32_t a = static_cast<uint32_t>(addr);
  if (write) return inRam(a, n) ? ram_.data() + (a - kRamBase) : nullptr;
  return hostPtr(a, static_cast<uint32_t>(n));
}

bool Memory::read32(uint32_t addr, uint32_t& value) {
  const uint8_t* p = hostPtr(addr, 4);
  if (!p) return false;
  std::memcpy(&value, p, 4);
  return true;
}

bool Memory::write32(uint32_t addr, uint32_t value) {
  if (inSram2Code(addr, 4)) addr = sram2CodeToRam(addr);
  if (!inRam(addr, 4)) return false;
  std::memcpy(ram_.data() + (addr - kRamBase), &value, 4);
  return true;
}

bool Memory::mapInto(uc_struct* uc) {
  // Flash is not writable by stores: programming it needs the flash
  // controller, which the firmware never uses; a store there faults.
  // RAM is mapped read-only to the engine and its stores are done by the
  // processor model's write hook (Cpu::onRamStore): Unicorn 2.0.1 takes a
  // store to writable RAM through its code-invalidation path every time
  // (about 120 ns), a store to read-only memory through the hook (about 30).
  return uc_mem_map_ptr(uc, kFlashBase, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash_.data()) == UC_ERR_OK &&
         uc_mem_map_ptr(uc, 0, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash_.data()) == UC_ERR_OK &&
         uc_mem_map_ptr(uc, kRamBase, kRamSize, UC_PROT_ALL, ram_.data()) == UC_ERR_OK &&
         // SRAM2 once more, the same bytes, at its code-region address.
         uc_mem_map_ptr(uc, kSram2CodeBase, kSram2Size, UC_PROT_ALL, ram_.data() + (kSram2Base - kRamBase)) ==
             UC_ERR_OK &&
         // Only uc_mem_protect marks the region read-only for the translator,
         // which then drops the store itself after the hook has done it.
         uc_mem_protect(uc, kRamBase, kRamSize, UC_PROT_READ | UC_PROT_EXEC) == UC_ERR_OK &&
         uc_mem_protect(uc, kSram2CodeBase, kSram2Size, UC_PROT_READ | UC_PROT_EXEC) == UC_ERR_OK;
}

}  // namespace emu
