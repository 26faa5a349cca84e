// The board's address space, with addresses as the program holds them: the
// peripheral registers on the bus and the memory that the runner supplies.
// It is what the DMA controller reaches, and the way from an address that
// a processor's access names to the register model that answers it.
#pragma once

#include <cstdint>

#include "address_space.h"
#include "bus.h"
#include "memory_region.h"

namespace sim {

class AddressMap final : public AddressSpace {
 public:
  AddressMap(const Bus& bus, MemoryRegion& memory) : bus_(bus), memory_(memory) {}
  AddressMap(const AddressMap&) = delete;
  AddressMap& operator=(const AddressMap&) = delete;

  // A register that an address names.
  struct Register {
    uint64_t key = ~uint64_t{0};  // the address as the program holds it
    Peripheral* model = nullptr;
    uint32_t addr = 0;    // its device address
    uint32_t offset = 0;  // from its block's base
  };
  // The bus map is fixed once the board is built, so what it says for an
  // address can be kept: a few dozen registers make nearly all accesses.
  // The slot that would hold `key`; it holds it when its key matches (the
  // runners' inline path tests that itself).
  const Register& cached(uint64_t key) const { return cache_[slotOf(key)]; }
  // The register that `key` names, or nullptr when none does or no model
  // answers it.
  const Register* find(uint64_t key) {
    const Register& r = cached(key);
    return r.key == key ? &r : resolve(key);
  }

  // AddressSpace: what DMA1 reaches.
  bool load8(uint64_t addr, uint8_t& value) override;
  bool store8(uint64_t addr, uint8_t value) override;
  // A run of memory (a framebuffer row) is one copy.
  size_t loadRun(uint64_t addr, uint64_t step, uint8_t* out, size_t count) override;

 private:
  static constexpr unsigned kSlots = 4096;
  // The word index within 16 KB: two instructions on the register path.
  static unsigned slotOf(uint64_t key) { return static_cast<unsigned>((key >> 2) % kSlots); }
  const Register* resolve(uint64_t key);

  const Bus& bus_;
  MemoryRegion& memory_;
  Register cache_[kSlots];
};

}  // namespace sim
