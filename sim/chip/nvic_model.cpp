#include "nvic_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets from 0xE000E100. Reset: nothing enabled, pending or active, every
// priority field 0.
constexpr uint32_t kIser = 0x000;  // ISER0..7: read enables, write 1 to enable
constexpr uint32_t kIcer = 0x080;  // ICER0..7: read enables, write 1 to disable
constexpr uint32_t kIspr = 0x100;  // ISPR0..7: read pending, write 1 to pend
constexpr uint32_t kIcpr = 0x180;  // ICPR0..7: read pending, write 1 to clear
constexpr uint32_t kIabr = 0x200;  // IABR0..7: active bits, read-only
constexpr uint32_t kIpr = 0x300;   // IPR0..59: four 8-bit priority fields per word
constexpr uint32_t kIprEnd = 0x3F0;
constexpr uint32_t kStir = 0xE00;  // software trigger: write an IRQ number to pend it
constexpr uint32_t kBankWords = 8;

constexpr int kIrqs = InterruptController::kDeviceIrqs;
}  // namespace

NvicModel::NvicModel(InterruptController& irq) : RegisterBlock(blocks::kNvic), irq_(irq) {}

uint32_t NvicModel::readReg(uint32_t offset, uint32_t) const {
  if (offset < kIabr + 4 * kBankWords && (offset & 0x7F) < 4 * kBankWords) {
    const uint32_t bank = offset & ~0x7Fu;
    const int first = static_cast<int>((offset & 0x7F) / 4) * 32;
    uint32_t bits = 0;
    for (int i = 0; i < 32 && first + i < kIrqs; ++i) {
      const int n = first + i;
      bool on = false;
      if (bank == kIser || bank == kIcer) on = irq_.enabled[n];
      if (bank == kIspr || bank == kIcpr) on = irq_.isPending(16 + n);
      if (bank == kIabr) on = irq_.isActive(16 + n);
      if (on) bits |= 1u << i;
    }
    return bits;
  }
  if (offset >= kIpr && offset < kIprEnd) {
    uint32_t word = 0;
    const int first = static_cast<int>(offset - kIpr);
    for (int i = 0; i < 4 && first + i < kIrqs; ++i) word |= static_cast<uint32_t>(irq_.ipr[first + i]) << (8 * i);
    return word;
  }
  return 0;  // STIR is write-only; reserved space reads as zero
}

void NvicModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  if (offset < kIabr && (offset & 0x7F) < 4 * kBankWords) {
    const uint32_t bank = offset & ~0x7Fu;
    const int first = static_cast<int>((offset & 0x7F) / 4) * 32;
    for (int i = 0; i < 32 && first + i < kIrqs; ++i) {
      if (!(value & (1u << i))) continue;
      const int n = first + i;
      if (bank == kIser) irq_.enabled[n] = true;
      if (bank == kIcer) irq_.enabled[n] = false;
      if (bank == kIspr) irq_.pend(16 + n);
      if (bank == kIcpr) irq_.clearPending(16 + n);
    }
    return;
  }
  if (offset >= kIpr && offset < kIprEnd) {
    const int first = static_cast<int>(offset - kIpr);
    for (int i = 0; i < 4 && first + i < kIrqs; ++i) {
      if (((mask >> (8 * i)) & 0xFFu) == 0) continue;
      // Only the upper four bits of each field are implemented.
      irq_.ipr[first + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xF0u);
    }
    return;
  }
  if (offset == kStir) {
    const uint32_t n = value & 0x1FFu;
    if (n < static_cast<uint32_t>(kIrqs)) irq_.pend(16 + static_cast<int>(n));
  }
  // IABR is read-only; writes to reserved space are ignored.
}

template class RegisterBlock<NvicModel>;

}  // namespace sim
