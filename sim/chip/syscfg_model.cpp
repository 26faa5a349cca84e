#include "syscfg_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
constexpr uint32_t kScsr = 0x18;
constexpr uint32_t kCfgr2 = 0x1C;
constexpr uint32_t kSwpr = 0x20;
constexpr uint32_t kSkr = 0x24;

constexpr uint32_t kSram2Er = 1u << 0;
constexpr uint32_t kCfgr2Locks = 0x0000000F;  // set-only until reset
constexpr uint32_t kSkrKey1 = 0xCA, kSkrKey2 = 0x53;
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
      const uint32_t key = value & 0xFFu;
      if (keyStep_ == 0 && key == kSkrKey1) {
        keyStep_ = 1;
      } else if (keyStep_ == 1 && key == kSkrKey2) {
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
