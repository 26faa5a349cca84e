#include "scb_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kScb;
constexpr uint32_t kIcsr = kInfo.offsetOf("ICSR");
constexpr uint32_t kAircr = kInfo.offsetOf("AIRCR");
constexpr uint32_t kShpr1 = kInfo.offsetOf("SHPR[0]");
constexpr uint32_t kShpr3 = kInfo.offsetOf("SHPR[2]");
constexpr uint32_t kShcsr = kInfo.offsetOf("SHCSR");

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
constexpr Field kPriGroup = kInfo.field("AIRCR", "PRIGROUP");
constexpr uint32_t kSysResetReq = kInfo.bits("AIRCR", "SYSRESETREQ");

// SHCSR: the enables are kept as written; the active and pended bits are
// the exception model's state, by exception.
struct StateBit {
  int exception;
  uint32_t active;
  uint32_t pended;
  uint32_t enable;
};
constexpr uint32_t shcsr(const char* field) { return kInfo.bits("SHCSR", field); }
constexpr StateBit kShcsrBits[] = {
    {InterruptController::kMemManage, shcsr("MEMFAULTACT"), shcsr("MEMFAULTPENDED"), shcsr("MEMFAULTENA")},
    {InterruptController::kBusFault, shcsr("BUSFAULTACT"), shcsr("BUSFAULTPENDED"), shcsr("BUSFAULTENA")},
    {InterruptController::kUsageFault, shcsr("USGFAULTACT"), shcsr("USGFAULTPENDED"), shcsr("USGFAULTENA")},
    {InterruptController::kSvCall, shcsr("SVCALLACT"), shcsr("SVCALLPENDED"), 0},
    {InterruptController::kDebugMonitor, shcsr("MONITORACT"), 0, 0},
    {InterruptController::kPendSv, shcsr("PENDSVACT"), 0, 0},
    {InterruptController::kSysTick, shcsr("SYSTICKACT"), 0, 0},
};
constexpr uint32_t kShcsrEnables = shcsr("MEMFAULTENA") | shcsr("BUSFAULTENA") | shcsr("USGFAULTENA");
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
    case kShcsr: {
      uint32_t v = reg(kShcsr);
      for (const StateBit& b : kShcsrBits) {
        if (irq_.isActive(b.exception)) v |= b.active;
        if (irq_.isPending(b.exception)) v |= b.pended;
      }
      return v;
    }
    default:
      // The rest as stored: VTOR, AIRCR (VECTKEYSTAT and PRIGROUP), SCR,
      // the priorities, CPACR, CPUID, CCR, the fault status and address
      // registers, the feature registers; reserved words read 0.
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
    case kAircr:
      // Without the key (so also any narrower write) the write is ignored.
      if (mask != 0xFFFFFFFFu || kVectKey.of(value) != blocks::scb::kAircrKey) break;
      reg(kAircr) = kAircrReset | (value & kPriGroup.mask());
      irq_.setPriorityGrouping(kPriGroup.of(value));
      if (value & kSysResetReq) resetRequested_ = true;
      break;
    case kShcsr: {
      uint32_t& enables = reg(kShcsr);
      enables = (enables & ~(mask & kShcsrEnables)) | (value & kShcsrEnables);
      // The pended bits can be written (a context restore); the active bits
      // belong to the runner's exception entry and return and are left alone.
      for (const StateBit& b : kShcsrBits) {
        if (b.enable) irq_.setEnabled(b.exception, (enables & b.enable) != 0);
        if (!b.pended || !(mask & b.pended)) continue;
        if (value & b.pended)
          irq_.pend(b.exception);
        else
          irq_.clearPending(b.exception);
      }
      break;
    }
    default: {
      // As stored: VTOR, SCR, CPACR, CCR, the priorities, the fault status
      // registers (a 1 clears), MMFAR, BFAR; CPUID and the feature
      // registers are read-only.
      const uint32_t word = store(offset, value, mask);
      if (offset >= kShpr1 && offset <= kShpr3) {
        // The priority fields that exist, each the implemented upper part of its byte.
        const RegisterRow& r = *rowAt(offset);
        const int first = 4 + static_cast<int>(offset - kShpr1);
        for (uint32_t k = 0; k < r.fieldCount; ++k) {
          const unsigned lane = r.fields[k].lsb / 8;
          if ((mask >> (8 * lane)) & 0xFFu)
            irq_.setPriorityField(first + static_cast<int>(lane), static_cast<uint8_t>(word >> (8 * lane)));
        }
      }
      break;
    }
  }
}

template class RegisterBlock<ScbModel>;

}  // namespace sim
