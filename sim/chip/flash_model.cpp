#include "flash_model.h"

namespace sim {

namespace {
// Offsets from 0x40022000 and reset values.
constexpr uint32_t kAcr = 0x00;       // 0x00000600: ICEN, DCEN; 0 wait states, no prefetch
constexpr uint32_t kPdkeyr = 0x04;    // write-only
constexpr uint32_t kKeyr = 0x08;      // write-only
constexpr uint32_t kOptkeyr = 0x0C;   // write-only
constexpr uint32_t kSr = 0x10;        // 0x00000000
constexpr uint32_t kCr = 0x14;        // 0xC0000000: LOCK, OPTLOCK
constexpr uint32_t kEccr = 0x18;      // 0x00000000
constexpr uint32_t kOptr = 0x20;      // loaded from the option bytes; 0 as the SVD gives it
constexpr uint32_t kPcrop1sr = 0x24;  // 0xFFFF0000
constexpr uint32_t kPcrop1er = 0x28;  // 0x0FFF0000
constexpr uint32_t kWrp1ar = 0x2C;    // 0xFF00FF00
constexpr uint32_t kWrp1br = 0x30;    // 0xFF00FF00

constexpr uint32_t kAcrMask = 0x7F07;  // LATENCY, PRFTEN, ICEN, DCEN, ICRST, DCRST, RUN_PD, SLEEP_PD
constexpr uint32_t kSrErrors = 0xC3FB;  // EOP and the error flags, write 1 to clear
constexpr uint32_t kCrMask = 0xCF078FFF;
constexpr uint32_t kCrLock = 1u << 31, kCrOptLock = 1u << 30;
constexpr uint32_t kEccrIe = 1u << 24;
constexpr uint32_t kEccrFlags = 0xC0000000u;  // ECCD, ECCC: write 1 to clear
constexpr uint32_t kKey1 = 0x45670123u, kKey2 = 0xCDEF89ABu;
constexpr uint32_t kOptKey1 = 0x08192A3Bu, kOptKey2 = 0x4C5D6E7Fu;
}  // namespace

FlashModel::FlashModel()
    : Peripheral("FLASH", kBase, kSize),
      acr_(0x00000600u),
      sr_(0),
      cr_(0xC0000000u),
      eccr_(0),
      optr_(0),
      pcrop1sr_(0xFFFF0000u),
      pcrop1er_(0x0FFF0000u),
      wrp1ar_(0xFF00FF00u),
      wrp1br_(0xFF00FF00u) {}

uint32_t FlashModel::read(uint32_t offset, unsigned size) {
  const uint32_t word = readWord(offset & ~3u);
  if (size >= 4) return word;
  return (word >> ((offset & 3u) * 8)) & ((1u << (size * 8)) - 1);
}

void FlashModel::write(uint32_t offset, uint64_t value, unsigned size) {
  const unsigned shift = (offset & 3u) * 8;
  const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (size * 8)) - 1) << shift;
  writeWord(offset & ~3u, static_cast<uint32_t>(value << shift) & mask, mask);
}

uint32_t FlashModel::readWord(uint32_t offset) const {
  switch (offset) {
    case kAcr:
      return acr_;
    case kSr:
      return sr_;
    case kCr:
      return cr_;
    case kEccr:
      return eccr_;
    case kOptr:
      return optr_;
    case kPcrop1sr:
      return pcrop1sr_;
    case kPcrop1er:
      return pcrop1er_;
    case kWrp1ar:
      return wrp1ar_;
    case kWrp1br:
      return wrp1br_;
    default:
      return 0;  // the key registers are write-only
  }
}

void FlashModel::writeWord(uint32_t offset, uint32_t value, uint32_t mask) {
  auto merge = [&](uint32_t& reg, uint32_t writable) { reg = (reg & ~(mask & writable)) | (value & writable); };
  switch (offset) {
    case kAcr:
      // The new latency reads back at once; software reads it to know it is in force.
      merge(acr_, kAcrMask);
      break;
    case kPdkeyr:
      break;
    case kKeyr:
      // Two keys in order unlock CR; anything else locks it until reset.
      if (keyStep_ == 0 && value == kKey1) {
        keyStep_ = 1;
      } else if (keyStep_ == 1 && value == kKey2 && (cr_ & kCrLock)) {
        cr_ &= ~kCrLock;
        keyStep_ = 0;
      } else {
        keyStep_ = -1;
      }
      break;
    case kOptkeyr:
      if (optKeyStep_ == 0 && value == kOptKey1) {
        optKeyStep_ = 1;
      } else if (optKeyStep_ == 1 && value == kOptKey2 && !(cr_ & kCrLock)) {
        cr_ &= ~kCrOptLock;
        optKeyStep_ = 0;
      } else {
        optKeyStep_ = -1;
      }
      break;
    case kSr:
      sr_ &= ~(value & kSrErrors);
      break;
    case kCr:
      if (cr_ & kCrLock) break;  // locked: only the key sequence opens it
      merge(cr_, kCrMask);
      if (cr_ & kCrLock) keyStep_ = 0;  // locking again allows a new unlock
      break;
    case kEccr:
      eccr_ &= ~(value & kEccrFlags);
      merge(eccr_, kEccrIe);
      break;
    case kOptr:
    case kPcrop1sr:
    case kPcrop1er:
    case kWrp1ar:
    case kWrp1br:
      // Option registers take writes only once the option lock is open; no
      // option bytes are programmed from them.
      if (cr_ & kCrOptLock) break;
      if (offset == kOptr) merge(optr_, 0x0F8F77FFu);
      if (offset == kPcrop1sr) merge(pcrop1sr_, 0x0000FFFFu);
      if (offset == kPcrop1er) merge(pcrop1er_, 0x8000FFFFu);
      if (offset == kWrp1ar) merge(wrp1ar_, 0x00FF00FFu);
      if (offset == kWrp1br) merge(wrp1br_, 0x00FF00FFu);
      break;
    default:
      break;
  }
}

}  // namespace sim
