#include "syscfg_model.h"

namespace sim {

namespace {
// Offsets from 0x40010000 and reset values.
constexpr uint32_t kMemrmp = 0x00;   // 0x00000000: main flash at 0 (boot pins)
constexpr uint32_t kCfgr1 = 0x04;    // 0x7C000001: FPU interrupts enabled, firewall disabled
constexpr uint32_t kExticr1 = 0x08;  // EXTICR1..4 0x00000000: port A
constexpr uint32_t kScsr = 0x18;     // 0x00000000
constexpr uint32_t kCfgr2 = 0x1C;    // 0x00000000
constexpr uint32_t kSwpr = 0x20;     // 0x00000000, write 1 to protect an SRAM2 page
constexpr uint32_t kSkr = 0x24;      // write-only key

constexpr uint32_t kMemrmpMask = 0x0000010F;  // MEM_MODE, QFS, FB_MODE
constexpr uint32_t kCfgr1Mask = 0xFC7F0100;   // FPU_IE, I2C fast-mode, BOOSTEN (FWDIS is set-to-clear)
constexpr uint32_t kFwdis = 1u << 0;
constexpr uint32_t kExticrMask = 0x00007777;
constexpr uint32_t kSram2Er = 1u << 0;
constexpr uint32_t kCfgr2Locks = 0x0000000F;  // set-only until reset
constexpr uint32_t kSpf = 1u << 8;            // SRAM2 parity error flag, write 1 to clear
constexpr uint32_t kSkrKey1 = 0xCA, kSkrKey2 = 0x53;
}  // namespace

SyscfgModel::SyscfgModel()
    : Peripheral("SYSCFG", kBase, kSize),
      memrmp_(0),
      cfgr1_(0x7C000001u),
      exticr_{0, 0, 0, 0},
      scsr_(0),
      cfgr2_(0),
      swpr_(0) {}

uint32_t SyscfgModel::read(uint32_t offset, unsigned size) {
  if (clocks_ && !clocks_->clockEnabled("SYSCFG")) return 0;
  const uint32_t word = readWord(offset & ~3u);
  if (size >= 4) return word;
  return (word >> ((offset & 3u) * 8)) & ((1u << (size * 8)) - 1);
}

void SyscfgModel::write(uint32_t offset, uint64_t value, unsigned size) {
  if (clocks_ && !clocks_->clockEnabled("SYSCFG")) return;
  const unsigned shift = (offset & 3u) * 8;
  const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (size * 8)) - 1) << shift;
  writeWord(offset & ~3u, static_cast<uint32_t>(value << shift) & mask, mask);
}

uint32_t SyscfgModel::readWord(uint32_t offset) const {
  switch (offset) {
    case kMemrmp:
      return memrmp_;
    case kCfgr1:
      return cfgr1_;
    case kScsr:
      return scsr_;  // SRAM2 erase finishes at once: SRAM2BSY never reads 1
    case kCfgr2:
      return cfgr2_;
    case kSwpr:
      return 0;  // write-only
    default:
      if (offset >= kExticr1 && offset < kExticr1 + 16) return exticr_[(offset - kExticr1) / 4];
      return 0;
  }
}

void SyscfgModel::writeWord(uint32_t offset, uint32_t value, uint32_t mask) {
  auto merge = [&](uint32_t& reg, uint32_t writable) { reg = (reg & ~(mask & writable)) | (value & writable); };
  switch (offset) {
    case kMemrmp:
      merge(memrmp_, kMemrmpMask);
      break;
    case kCfgr1:
      merge(cfgr1_, kCfgr1Mask);
      // FWDIS: writing 0 enables the firewall, which only a reset disables again.
      if ((mask & kFwdis) && !(value & kFwdis)) cfgr1_ &= ~kFwdis;
      break;
    case kScsr:
      // SRAM2 erase needs the key sequence in SKR first; the erase is instant.
      if ((value & kSram2Er) && sram2Unlocked_) sram2Unlocked_ = false;
      break;
    case kCfgr2:
      cfgr2_ |= value & kCfgr2Locks;
      cfgr2_ &= ~(value & kSpf);
      break;
    case kSwpr:
      swpr_ |= value;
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
      if (offset >= kExticr1 && offset < kExticr1 + 16) merge(exticr_[(offset - kExticr1) / 4], kExticrMask);
      break;
  }
}

}  // namespace sim
