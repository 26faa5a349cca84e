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
    const int first = static_cast<int>(offset % kBankStride / 4) * 32;
    uint32_t bits = 0;
    for (uint32_t m = r->bits(); m; m &= m - 1) {
      const int i = __builtin_ctz(m);
      const int n = first + i;
      bool on = false;
      if (bank == kIser || bank == kIcer) on = irq_.enabled[n];
      if (bank == kIspr || bank == kIcpr) on = irq_.isPending(16 + n);
      if (bank == kIabr) on = irq_.isActive(16 + n);
      if (on) bits |= 1u << i;
    }
    return bits;
  }
  if (offset < kStir) {
    uint32_t word = 0;
    const uint32_t first = offset - kIpr;
    for (uint32_t k = 0; k < r->fieldCount; ++k) {
      const unsigned lane = r->fields[k].lsb / 8;
      word |= static_cast<uint32_t>(irq_.ipr[first + lane]) << (8 * lane);
    }
    return word;
  }
  return 0;  // STIR is write-only
}

void NvicModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  const RegisterRow* r = rowAt(offset);
  if (!r) return;  // reserved words ignore writes
  if (offset < kIabr) {  // IABR is read-only
    const uint32_t bank = offset - offset % kBankStride;
    const int first = static_cast<int>(offset % kBankStride / 4) * 32;
    for (uint32_t m = value & r->bits(); m; m &= m - 1) {
      const int n = first + __builtin_ctz(m);
      if (bank == kIser) irq_.enabled[n] = true;
      if (bank == kIcer) irq_.enabled[n] = false;
      if (bank == kIspr) irq_.pend(16 + n);
      if (bank == kIcpr) irq_.clearPending(16 + n);
    }
    return;
  }
  if (offset >= kIpr && offset < kStir) {
    const uint32_t first = offset - kIpr;
    for (uint32_t k = 0; k < r->fieldCount; ++k) {
      // The field is the implemented upper part of the line's byte.
      const Field& f = r->fields[k];
      const unsigned lane = f.lsb / 8;
      if (((mask >> (8 * lane)) & 0xFFu) == 0) continue;
      irq_.ipr[first + lane] = static_cast<uint8_t>((value & f.mask()) >> (8 * lane));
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
