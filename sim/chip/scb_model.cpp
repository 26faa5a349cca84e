#include "scb_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kScb;
constexpr uint32_t kIcsr = kInfo.offsetOf("ICSR");
constexpr uint32_t kVtor = kInfo.offsetOf("VTOR");
constexpr uint32_t kAircr = kInfo.offsetOf("AIRCR");
constexpr uint32_t kScr = kInfo.offsetOf("SCR");
constexpr uint32_t kShpr1 = kInfo.offsetOf("SHPR[0]");
constexpr uint32_t kShpr3 = kInfo.offsetOf("SHPR[2]");
constexpr uint32_t kShcsr = kInfo.offsetOf("SHCSR");
constexpr uint32_t kCpacr = kInfo.offsetOf("CPACR");

constexpr uint32_t icsr(const char* field) { return kInfo.bits("ICSR", field); }
constexpr Field kVectActive = kInfo.field("ICSR", "VECTACTIVE");
constexpr Field kVectPending = kInfo.field("ICSR", "VECTPENDING");
constexpr uint32_t kRetToBase = icsr("RETTOBASE");
constexpr uint32_t kIsrPending = icsr("ISRPENDING");
constexpr uint32_t kPendStClr = icsr("PENDSTCLR");
constexpr uint32_t kPendStSet = icsr("PENDSTSET");
constexpr uint32_t kPendSvClr = icsr("PENDSVCLR");
constexpr uint32_t kPendSvSet = icsr("PENDSVSET");
constexpr uint32_t kNmiPendSet = icsr("NMIPENDSET");
// AIRCR: a write needs the key in VECTKEY, which then reads as VECTKEYSTAT
// (the register's reset value).
constexpr Field kVectKey = kInfo.field("AIRCR", "VECTKEY");
constexpr uint32_t kAircrReset = kInfo.resetOf("AIRCR");
constexpr uint32_t kPriGroup = kInfo.bits("AIRCR", "PRIGROUP");
constexpr uint32_t kSysResetReq = kInfo.bits("AIRCR", "SYSRESETREQ");
// The bits of the registers kept in the interrupt controller that a write changes.
constexpr uint32_t kVtorWritable = kInfo.bits("VTOR", "TBLOFF");
constexpr uint32_t kScrWritable =
    kInfo.bits("SCR", "SLEEPONEXIT") | kInfo.bits("SCR", "SLEEPDEEP") | kInfo.bits("SCR", "SEVONPEND");
constexpr uint32_t kCpacrWritable = kInfo.bits("CPACR", "CP10") | kInfo.bits("CPACR", "CP11");
constexpr uint32_t kShcsrEnables =
    kInfo.bits("SHCSR", "MEMFAULTENA") | kInfo.bits("SHCSR", "BUSFAULTENA") | kInfo.bits("SHCSR", "USGFAULTENA");

// SHCSR active and pended bits, by exception.
struct StateBit {
  int exception;
  uint32_t active;
  uint32_t pended;
};
constexpr uint32_t shcsr(const char* field) { return kInfo.bits("SHCSR", field); }
constexpr StateBit kShcsrBits[] = {
    {InterruptController::kMemManage, shcsr("MEMFAULTACT"), shcsr("MEMFAULTPENDED")},
    {InterruptController::kBusFault, shcsr("BUSFAULTACT"), shcsr("BUSFAULTPENDED")},
    {InterruptController::kUsageFault, shcsr("USGFAULTACT"), shcsr("USGFAULTPENDED")},
    {InterruptController::kSvCall, shcsr("SVCALLACT"), shcsr("SVCALLPENDED")},
    {InterruptController::kDebugMonitor, shcsr("MONITORACT"), 0},
    {InterruptController::kPendSv, shcsr("PENDSVACT"), 0},
    {InterruptController::kSysTick, shcsr("SYSTICKACT"), 0},
};
}  // namespace

ScbModel::ScbModel(InterruptController& irq) : RegisterBlock(blocks::kScb), irq_(irq) {}

uint32_t ScbModel::readReg(uint32_t offset, uint32_t) const {
  switch (offset) {
    case kIcsr: {
      uint32_t v = static_cast<uint32_t>(irq_.currentException()) & kVectActive.mask();
      v |= (static_cast<uint32_t>(irq_.highestPending()) << kVectPending.lsb) & kVectPending.mask();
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
      return kAircrReset | (irq_.aircr & kPriGroup);
    case kScr:
      return irq_.scr;
    case kShcsr: {
      uint32_t v = irq_.shcsr & kShcsrEnables;
      for (const StateBit& b : kShcsrBits) {
        if (irq_.isActive(b.exception)) v |= b.active;
        if (irq_.isPending(b.exception)) v |= b.pended;
      }
      return v;
    }
    case kCpacr:
      return irq_.cpacr;
    default:
      if (offset >= kShpr1 && offset <= kShpr3) {
        // One byte per exception from MemManage (4) on; a reserved byte reads 0.
        const int first = 4 + static_cast<int>(offset - kShpr1);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(irq_.shpr[first + i]) << (8 * i);
        return v;
      }
      // CPUID, CCR, the fault status and address registers, the feature
      // registers as stored; reserved words read 0.
      return reg(offset);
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
      irq_.vtor = (irq_.vtor & ~(mask & kVtorWritable)) | (value & kVtorWritable);
      break;
    case kAircr:
      // Without the key (so also any narrower write) the write is ignored.
      if (mask != 0xFFFFFFFFu || kVectKey.of(value) != blocks::scb::kAircrKey) break;
      irq_.aircr = kAircrReset | (value & kPriGroup);
      if (value & kSysResetReq) resetRequested_ = true;
      break;
    case kScr:
      irq_.scr = (irq_.scr & ~(mask & kScrWritable)) | (value & kScrWritable);
      break;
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
    case kCpacr:
      irq_.cpacr = (irq_.cpacr & ~(mask & kCpacrWritable)) | (value & kCpacrWritable);
      break;
    default:
      if (offset >= kShpr1 && offset <= kShpr3) {
        // The priority fields that exist, each the implemented upper part of its byte.
        const RegisterRow& r = *rowAt(offset);
        const int first = 4 + static_cast<int>(offset - kShpr1);
        for (uint32_t k = 0; k < r.fieldCount; ++k) {
          const Field& f = r.fields[k];
          const unsigned lane = f.lsb / 8;
          if (((mask >> (8 * lane)) & 0xFFu) == 0) continue;
          irq_.shpr[first + static_cast<int>(lane)] = static_cast<uint8_t>((value & f.mask()) >> (8 * lane));
        }
        break;
      }
      // CCR, the fault status registers (a 1 clears), MMFAR, BFAR; CPUID and
      // the feature registers are read-only.
      store(offset, value, mask);
      break;
  }
}

template class RegisterBlock<ScbModel>;

}  // namespace sim
