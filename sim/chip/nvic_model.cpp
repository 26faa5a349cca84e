#include "nvic_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table. The five banks of
// line bits (ISER, ICER, ISPR, ICPR, IABR) lie a bank stride apart, word n
// of each holding lines 32n..32n+31; IPR[n] holds lines 4n..4n+3, a byte each.
constexpr const PeripheralInfo& kInfo = blocks::kNvic;
constexpr uint32_t kIser = kInfo.offsetOf("ISER[0]");
constexpr uint32_t kIcer = kInfo.offsetOf("ICER[0]");
constexpr uint32_t kIspr = kInfo.offsetOf("ISPR[0]");
constexpr uint32_t kIcpr = kInfo.offsetOf("ICPR[0]");
constexpr uint32_t kIabr = kInfo.offsetOf("IABR[0]");
constexpr uint32_t kBankStride = kIcer - kIser;
constexpr uint32_t kIpr = kInfo.offsetOf("IPR[0]");
constexpr uint32_t kStir = kInfo.offsetOf("STIR");
constexpr Field kIntid = kInfo.field("STIR", "INTID");
static_assert(kIser == 0 && kIcer == kBankStride && kIspr == 2 * kBankStride && kIcpr == 3 * kBankStride &&
                  kIabr == 4 * kBankStride && kIpr >= kIabr + kBankStride,
              "the line banks in this order, then the priorities");

constexpr int kIrqs = InterruptController::kDeviceIrqs;
static_assert(kIrqs == blocks::nvic::kIrqs, "the table and the interrupt controller know the same lines");
}  // namespace

NvicModel::NvicModel(InterruptController& irq) : RegisterBlock(blocks::kNvic), irq_(irq) {}

uint32_t NvicModel::readReg(uint32_t offset, uint32_t) const {
  const RegisterRow* r = rowAt(offset);
  if (!r) return 0;  // reserved words, also those past the last line
  if (offset < kIpr) {
    const uint32_t bank = offset - offset % kBankStride;
    // The enables as ISER keeps them; ICER reads the same bits.
    if (bank == kIser || bank == kIcer) return reg(kIser + offset % kBankStride);
    // Pending and active bits are the exception model's state.
    const int first = static_cast<int>(offset % kBankStride / 4) * 32;
    uint32_t bits = 0;
    for (uint32_t m = r->bits(); m; m &= m - 1) {
      const int i = __builtin_ctz(m);
      const bool on = bank == kIabr ? irq_.isActive(16 + first + i) : irq_.isPending(16 + first + i);
      if (on) bits |= 1u << i;
    }
    return bits;
  }
  return offset < kStir ? reg(offset) : 0;  // the priorities as stored; STIR is write-only
}

void NvicModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  const RegisterRow* r = rowAt(offset);
  if (!r) return;  // reserved words ignore writes
  if (offset < kIabr) {  // IABR is read-only
    const uint32_t bank = offset - offset % kBankStride;
    const int first = static_cast<int>(offset % kBankStride / 4) * 32;
    const uint32_t ones = value & r->bits();
    if (bank == kIser || bank == kIcer) {
      // A 1 sets (ISER) or clears (ICER) the line's enable, which ISER keeps.
      uint32_t& enables = reg(kIser + offset % kBankStride);
      const uint32_t now = bank == kIser ? enables | ones : enables & ~ones;
      for (uint32_t m = enables ^ now; m; m &= m - 1) {
        const int i = __builtin_ctz(m);
        irq_.setEnabled(16 + first + i, (now >> i) & 1u);
      }
      enables = now;
      return;
    }
    for (uint32_t m = ones; m; m &= m - 1) {
      const int n = first + __builtin_ctz(m);
      if (bank == kIspr) irq_.pend(16 + n);
      if (bank == kIcpr) irq_.clearPending(16 + n);
    }
    return;
  }
  if (offset >= kIpr && offset < kStir) {
    // Each field is the implemented upper part of its line's byte.
    const uint32_t word = store(offset, value, mask);
    const int first = 16 + static_cast<int>(offset - kIpr);
    for (uint32_t k = 0; k < r->fieldCount; ++k) {
      const unsigned lane = r->fields[k].lsb / 8;
      if ((mask >> (8 * lane)) & 0xFFu)
        irq_.setPriorityField(first + static_cast<int>(lane), static_cast<uint8_t>(word >> (8 * lane)));
    }
    return;
  }
  if (offset == kStir) {
    const uint32_t n = kIntid.of(value);
    if (n < static_cast<uint32_t>(kIrqs)) irq_.pend(16 + static_cast<int>(n));
  }
}

template class RegisterBlock<NvicModel>;

}  // namespace sim
