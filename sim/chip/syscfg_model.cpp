#include "syscfg_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kSyscfg;
constexpr uint32_t kScsr = kInfo.offsetOf("SCSR");
constexpr uint32_t kCfgr2 = kInfo.offsetOf("CFGR2");
constexpr uint32_t kSwpr = kInfo.offsetOf("SWPR");
constexpr uint32_t kSkr = kInfo.offsetOf("SKR");

constexpr uint32_t kSram2Er = kInfo.bits("SCSR", "SRAM2ER");
// The lock bits of CFGR2: set by a 1, kept until reset.
constexpr uint32_t kCfgr2Locks =
    kInfo.bits("CFGR2", "CLL") | kInfo.bits("CFGR2", "SPL") | kInfo.bits("CFGR2", "PVDL") | kInfo.bits("CFGR2", "ECCL");
constexpr Field kKey = kInfo.field("SKR", "KEY");
using blocks::syscfg::kSram2Key1;
using blocks::syscfg::kSram2Key2;
}  // namespace

uint32_t SyscfgModel::readReg(uint32_t offset, uint32_t) {
  // SRAM2 erase finishes at once: SCSR.SRAM2BSY never reads 1. SWPR is write-only.
  return offset == kSwpr ? 0 : fetch(offset);
}

void SyscfgModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  switch (offset) {
    case kScsr:
      // SRAM2 erase needs the key sequence in SKR first; the erase is instant.
      if ((value & kSram2Er) && sram2Unlocked_) sram2Unlocked_ = false;
      break;
    case kCfgr2:
      reg(kCfgr2) |= value & kCfgr2Locks;
      store(offset, value, mask);  // SPF: write 1 to clear
      break;
    case kSwpr:
      reg(kSwpr) |= value;
      break;
    case kSkr: {
      const uint32_t key = kKey.of(value);
      if (keyStep_ == 0 && key == kSram2Key1) {
        keyStep_ = 1;
      } else if (keyStep_ == 1 && key == kSram2Key2) {
        sram2Unlocked_ = true;
        keyStep_ = 0;
      } else {
        keyStep_ = 0;
        sram2Unlocked_ = false;
      }
      break;
    }
    default:
      store(offset, value, mask);  // FWDIS in CFGR1: writing 0 enables the firewall until reset
      break;
  }
}

template class RegisterBlock<SyscfgModel>;

}  // namespace sim
