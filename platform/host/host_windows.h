// The two address windows of the host build. The device definitions build
// their register blocks as offsets from VGATERM_PERIPH_BASE and
// VGATERM_PPB_BASE, the windows' host addresses (device_target.h), so a
// register object's address inside a window is its device address moved by
// a constant. A window is never read or written: only its addresses count.
#pragma once

#include <cstdint>

#include "device_target.h"

namespace vgaterm_host {

// 0x40000000..0x48001FFF: APB1, APB2, AHB1 and the GPIO ports on AHB2.
constexpr uint32_t kPeriphDeviceBase = 0x40000000u;
constexpr uint32_t kPeriphWindowSize = 0x08002000u;
// 0xE0000000..0xE00FFFFF: the private peripheral bus (SCS, DBGMCU).
constexpr uint32_t kPpbDeviceBase = 0xE0000000u;
constexpr uint32_t kPpbWindowSize = 0x00100000u;

#if VGATERM_HOST_WINDOWS_AT_DEVICE_ADDRESSES
static_assert(VGATERM_PERIPH_BASE == kPeriphDeviceBase && VGATERM_PPB_BASE == kPpbDeviceBase,
              "windows at the device addresses are those addresses");
#endif

// Device address of a host pointer inside one of the windows; false for any
// other pointer (the firmware's own memory).
inline bool deviceAddress(uintptr_t p, uint32_t& addr) {
  const uintptr_t periph = p - VGATERM_PERIPH_BASE;
  if (periph < kPeriphWindowSize) {
    addr = kPeriphDeviceBase + static_cast<uint32_t>(periph);
    return true;
  }
  const uintptr_t ppb = p - VGATERM_PPB_BASE;
  if (ppb < kPpbWindowSize) {
    addr = kPpbDeviceBase + static_cast<uint32_t>(ppb);
    return true;
  }
  return false;
}

inline bool deviceAddress(const void* p, uint32_t& addr) { return deviceAddress(reinterpret_cast<uintptr_t>(p), addr); }

// The host pointer that stands for a device address (for tests and reports).
inline void* hostPointer(uint32_t deviceAddr) {
  if (deviceAddr - kPeriphDeviceBase < kPeriphWindowSize)
    return reinterpret_cast<void*>(VGATERM_PERIPH_BASE + (deviceAddr - kPeriphDeviceBase));
  if (deviceAddr - kPpbDeviceBase < kPpbWindowSize)
    return reinterpret_cast<void*>(VGATERM_PPB_BASE + (deviceAddr - kPpbDeviceBase));
  return nullptr;
}

// True when host addresses [first, end) reach into either window.
inline bool overlapsWindows(uintptr_t first, uintptr_t end) {
  auto overlaps = [&](uintptr_t window, uint32_t size) { return first < window + size && end > window; };
  return overlaps(VGATERM_PERIPH_BASE, kPeriphWindowSize) || overlaps(VGATERM_PPB_BASE, kPpbWindowSize);
}

}  // namespace vgaterm_host
