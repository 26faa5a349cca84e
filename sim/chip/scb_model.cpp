#include "scb_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets from 0xE000ED00 and reset values (Cortex-M4 r0p1).
constexpr uint32_t kCpuid = 0x00;    // 0x410FC241: Arm, Cortex-M4, r0p1 (read-only)
constexpr uint32_t kIcsr = 0x04;     // 0: exception state, see below
constexpr uint32_t kVtor = 0x08;     // 0x00000000
constexpr uint32_t kAircr = 0x0C;    // 0xFA050000: VECTKEYSTAT, PRIGROUP 0
constexpr uint32_t kScr = 0x10;      // 0x00000000
constexpr uint32_t kCcr = 0x14;      // 0x00000200: STKALIGN
constexpr uint32_t kShpr1 = 0x18;    // 0: MemManage, BusFault, UsageFault, -
constexpr uint32_t kShpr2 = 0x1C;    // 0: -, -, -, SVCall
constexpr uint32_t kShpr3 = 0x20;    // 0: DebugMonitor, -, PendSV, SysTick
constexpr uint32_t kShcsr = 0x24;    // 0
constexpr uint32_t kCfsr = 0x28;     // 0, write 1 to clear
constexpr uint32_t kHfsr = 0x2C;     // 0, write 1 to clear
constexpr uint32_t kDfsr = 0x30;     // 0, write 1 to clear
constexpr uint32_t kMmfar = 0x34;    // unknown at reset: 0
constexpr uint32_t kBfar = 0x38;     // unknown at reset: 0
constexpr uint32_t kAfsr = 0x3C;     // 0, write 1 to clear
constexpr uint32_t kIdFirst = 0x40;  // ID_PFR0 .. ID_ISAR4, read-only
constexpr uint32_t kCpacr = 0x88;    // 0: no coprocessor access

constexpr uint32_t kCpuidValue = 0x410FC241u;
constexpr uint32_t kCcrReset = 0x00000200u;
// ID_PFR0, ID_PFR1, ID_DFR0, ID_AFR0, ID_MMFR0..3, ID_ISAR0..4 of the Cortex-M4.
constexpr uint32_t kIdRegisters[] = {0x00000030u, 0x00000200u, 0x00100000u, 0x00000000u, 0x00100030u,
                                     0x00000000u, 0x01000000u, 0x00000000u, 0x01101110u, 0x02111000u,
                                     0x21112231u, 0x01111110u, 0x01310132u};

// ICSR
constexpr uint32_t kNmiPendSet = 1u << 31;
constexpr uint32_t kPendSvSet = 1u << 28;
constexpr uint32_t kPendSvClr = 1u << 27;
constexpr uint32_t kPendStSet = 1u << 26;
constexpr uint32_t kPendStClr = 1u << 25;
constexpr uint32_t kIsrPending = 1u << 22;
constexpr uint32_t kRetToBase = 1u << 11;
// AIRCR
constexpr uint32_t kVectKey = 0x05FAu;
constexpr uint32_t kVectKeyStat = 0xFA05u;
constexpr uint32_t kPriGroupMask = 7u << 8;
constexpr uint32_t kSysResetReq = 1u << 2;
// Writable bits
constexpr uint32_t kScrMask = (1u << 1) | (1u << 2) | (1u << 4);  // SLEEPONEXIT, SLEEPDEEP, SEVONPEND
constexpr uint32_t kCcrMask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 8) | (1u << 9);
constexpr uint32_t kVtorMask = 0x3FFFFF80u;   // TBLOFF
constexpr uint32_t kCpacrMask = 0x00F00000u;  // CP10, CP11
constexpr uint32_t kShcsrEnables = 7u << 16;  // MEM/BUS/USGFAULTENA
constexpr uint32_t kCfsrMask = 0x030F3FBBu;
constexpr uint32_t kHfsrMask = 0xC0000002u;
constexpr uint32_t kDfsrMask = 0x1Fu;

// SHCSR active and pended bits, by exception.
struct StateBit {
  int exception;
  uint32_t active;
  uint32_t pended;
};
constexpr StateBit kShcsrBits[] = {
    {InterruptController::kMemManage, 1u << 0, 1u << 13},  {InterruptController::kBusFault, 1u << 1, 1u << 14},
    {InterruptController::kUsageFault, 1u << 3, 1u << 12}, {InterruptController::kSvCall, 1u << 7, 1u << 15},
    {InterruptController::kDebugMonitor, 1u << 8, 0},      {InterruptController::kPendSv, 1u << 10, 0},
    {InterruptController::kSysTick, 1u << 11, 0},
};

// The system handler priority fields that exist; the others read as zero.
bool hasPriorityField(int exception) {
  return (exception >= 4 && exception <= 6) || exception == 11 || exception == 12 || exception == 14 || exception == 15;
}
}  // namespace

ScbModel::ScbModel(InterruptController& irq) : RegisterBlock(blocks::kScb), irq_(irq), ccr_(kCcrReset) {}

uint32_t ScbModel::readReg(uint32_t offset, uint32_t) const {
  switch (offset) {
    case kCpuid:
      return kCpuidValue;
    case kIcsr: {
      uint32_t v = static_cast<uint32_t>(irq_.currentException()) & 0x1FFu;
      v |= (static_cast<uint32_t>(irq_.highestPending()) & 0x1FFu) << 12;
      if (irq_.activeCount() == 1) v |= kRetToBase;
      for (int n = 0; n < InterruptController::kDeviceIrqs; ++n)
        if (irq_.isPending(16 + n)) {
          v |= kIsrPending;
          break;
        }
      if (irq_.isPending(InterruptController::kSysTick)) v |= kPendStSet;
      if (irq_.isPending(InterruptController::kPendSv)) v |= kPendSvSet;
      if (irq_.isPending(InterruptController::kNmi)) v |= kNmiPendSet;
      return v;
    }
    case kVtor:
      return irq_.vtor;
    case kAircr:
      return (kVectKeyStat << 16) | (irq_.aircr & kPriGroupMask);
    case kScr:
      return irq_.scr;
    case kCcr:
      return ccr_;
    case kShpr1:
    case kShpr2:
    case kShpr3: {
      const int first = 4 + static_cast<int>(offset - kShpr1);
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(irq_.shpr[first + i]) << (8 * i);
      return v;
    }
    case kShcsr: {
      uint32_t v = irq_.shcsr & kShcsrEnables;
      for (const StateBit& b : kShcsrBits) {
        if (irq_.isActive(b.exception)) v |= b.active;
        if (irq_.isPending(b.exception)) v |= b.pended;
      }
      return v;
    }
    case kCfsr:
      return cfsr_;
    case kHfsr:
      return hfsr_;
    case kDfsr:
      return dfsr_;
    case kMmfar:
      return mmfar_;
    case kBfar:
      return bfar_;
    case kAfsr:
      return afsr_;
    case kCpacr:
      return irq_.cpacr;
    default:
      if (offset >= kIdFirst && offset < kIdFirst + sizeof(kIdRegisters)) return kIdRegisters[(offset - kIdFirst) / 4];
      return 0;
  }
}

void ScbModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  switch (offset) {
    case kIcsr:
      if (value & kNmiPendSet) irq_.pend(InterruptController::kNmi);
      if (value & kPendSvClr) irq_.clearPending(InterruptController::kPendSv);
      if (value & kPendSvSet) irq_.pend(InterruptController::kPendSv);
      if (value & kPendStClr) irq_.clearPending(InterruptController::kSysTick);
      if (value & kPendStSet) irq_.pend(InterruptController::kSysTick);
      break;
    case kVtor:
      irq_.vtor = (irq_.vtor & ~(mask & kVtorMask)) | (value & kVtorMask);
      break;
    case kAircr:
      // Without the key in the top half (so also any narrower write) the write is ignored.
      if (mask != 0xFFFFFFFFu || (value >> 16) != kVectKey) break;
      irq_.aircr = (kVectKeyStat << 16) | (value & kPriGroupMask);
      if (value & kSysResetReq) resetRequested_ = true;
      break;
    case kScr:
      irq_.scr = (irq_.scr & ~(mask & kScrMask)) | (value & kScrMask);
      break;
    case kCcr:
      ccr_ = (ccr_ & ~(mask & kCcrMask)) | (value & kCcrMask);
      break;
    case kShpr1:
    case kShpr2:
    case kShpr3: {
      const int first = 4 + static_cast<int>(offset - kShpr1);
      for (int i = 0; i < 4; ++i) {
        if (((mask >> (8 * i)) & 0xFFu) == 0 || !hasPriorityField(first + i)) continue;
        irq_.shpr[first + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xF0u);
      }
      break;
    }
    case kShcsr:
      irq_.shcsr = (irq_.shcsr & ~(mask & kShcsrEnables)) | (value & kShcsrEnables);
      // The pended bits can be written (a context restore); the active bits
      // belong to the runner's exception entry and return and are left alone.
      for (const StateBit& b : kShcsrBits) {
        if (!b.pended || !(mask & b.pended)) continue;
        if (value & b.pended)
          irq_.pend(b.exception);
        else
          irq_.clearPending(b.exception);
      }
      break;
    case kCfsr:
      cfsr_ &= ~(value & kCfsrMask);
      break;
    case kHfsr:
      hfsr_ &= ~(value & kHfsrMask);
      break;
    case kDfsr:
      dfsr_ &= ~(value & kDfsrMask);
      break;
    case kMmfar:
      mmfar_ = (mmfar_ & ~mask) | value;
      break;
    case kBfar:
      bfar_ = (bfar_ & ~mask) | value;
      break;
    case kAfsr:
      afsr_ &= ~value;
      break;
    case kCpacr:
      irq_.cpacr = (irq_.cpacr & ~(mask & kCpacrMask)) | (value & kCpacrMask);
      break;
    default:
      break;  // CPUID and the ID registers are read-only
  }
}

template class RegisterBlock<ScbModel>;

}  // namespace sim
