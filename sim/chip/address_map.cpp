/*
 * Serves accesses by program address: byte loads and stores try memory first, then translate to a
 * device address and go to the bus. Register lookups go through a cache that resolve() fills on a
 * miss.
 */
#include "address_map.h"

#include <cstring>

namespace sim {

// Failures are not cached, so they are looked up again each time. Keys 16 KB apart, such as 0 and
// 0x4000, share a slot, and the newer one overwrites what an earlier returned pointer shows.
const AddressMap::Register* AddressMap::resolve(uint64_t key) {
  uint32_t addr = 0;
  if (!memory_.registerAddress(key, addr)) return nullptr;
  Peripheral* p = bus_.find(addr);
  if (!p) return nullptr;
  Register& r = cache_[slotOf(key)];
  r = Register{key, p, addr, addr - p->base()};
  return &r;
}

bool AddressMap::load8(uint64_t addr, uint8_t& value) {
  if (const uint8_t* p = memory_.bytes(addr, 1, false)) {
    value = *p;
    return true;
  }
  uint32_t device = 0, v = 0;
  if (!memory_.registerAddress(addr, device) || !bus_.read(device, 1, v)) return false;
  value = static_cast<uint8_t>(v);
  return true;
}

bool AddressMap::store8(uint64_t addr, uint8_t value) {
  if (uint8_t* p = memory_.bytes(addr, 1, true)) {
    *p = value;
    return true;
  }
  uint32_t device = 0;
  return memory_.registerAddress(addr, device) && bus_.write(device, value, 1);
}

size_t AddressMap::loadRun(uint64_t addr, uint64_t step, uint8_t* out, size_t count) {
  if (step == 1 && count > 0)
    if (const uint8_t* p = memory_.bytes(addr, count, false)) {
      std::memcpy(out, p, count);
      return count;
    }
  return AddressSpace::loadRun(addr, step, out, count);
}

}  // namespace sim
