#include "flash_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kFlash;
constexpr uint32_t kKeyr = kInfo.offsetOf("KEYR");
constexpr uint32_t kOptkeyr = kInfo.offsetOf("OPTKEYR");
constexpr uint32_t kCr = kInfo.offsetOf("CR");
// The option registers, OPTR to WRP1BR.
constexpr uint32_t kFirstOption = kInfo.offsetOf("OPTR"), kLastOption = kInfo.offsetOf("WRP1BR");

constexpr uint32_t kCrLock = kInfo.bits("CR", "LOCK"), kCrOptLock = kInfo.bits("CR", "OPTLOCK");
using blocks::flash::kKey1;
using blocks::flash::kKey2;
using blocks::flash::kOptKey1;
using blocks::flash::kOptKey2;
}  // namespace

void FlashModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  switch (offset) {
    case kKeyr:
      // Two keys in order unlock CR; anything else locks it until reset.
      if (keyStep_ == 0 && value == kKey1) {
        keyStep_ = 1;
      } else if (keyStep_ == 1 && value == kKey2 && (reg(kCr) & kCrLock)) {
        reg(kCr) &= ~kCrLock;
        keyStep_ = 0;
      } else {
        keyStep_ = -1;
      }
      break;
    case kOptkeyr:
      if (optKeyStep_ == 0 && value == kOptKey1) {
        optKeyStep_ = 1;
      } else if (optKeyStep_ == 1 && value == kOptKey2 && !(reg(kCr) & kCrLock)) {
        reg(kCr) &= ~kCrOptLock;
        optKeyStep_ = 0;
      } else {
        optKeyStep_ = -1;
      }
      break;
    case kCr: {
      if (reg(kCr) & kCrLock) break;                        // locked: only the key sequence opens it
      const uint32_t optLocked = reg(kCr) & kCrOptLock;     // a 0 does not open the options
      if (store(kCr, value, mask) & kCrLock) keyStep_ = 0;  // locking again allows a new unlock
      reg(kCr) |= optLocked;
      break;
    }
    default:
      // Option registers take writes only once the option lock is open; no
      // option bytes are programmed from them.
      if (offset >= kFirstOption && offset <= kLastOption && (reg(kCr) & kCrOptLock)) break;
      // The new latency in ACR reads back at once; software reads it to know
      // it is in force. SR and ECCR flags clear on a 1.
      store(offset, value, mask);
      if (offset == kAcr && acrWritten_) acrWritten_();
      break;
  }
}

template class RegisterBlock<FlashModel>;

}  // namespace sim
