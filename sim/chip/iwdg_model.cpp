/*
 * Models a watchdog's countdown without ticking: the value is worked out from the time since the
 * last reload, and one scheduled event marks expiry. Start and refresh keys go through reload(),
 * which takes over landed settings and sets the event; that event and a too early refresh both end
 * in expire(). Setting writes need the unlock key first.
 */
#include "iwdg_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
using blocks::iwdg::kKeyRefresh;
using blocks::iwdg::kKeyStart;
using blocks::iwdg::kKeyUnlock;
constexpr const PeripheralInfo& kInfo = blocks::kIwdg;
constexpr uint32_t kKr = kInfo.offsetOf("KR"), kPr = kInfo.offsetOf("PR"), kRlr = kInfo.offsetOf("RLR");
constexpr uint32_t kSr = kInfo.offsetOf("SR"), kWinr = kInfo.offsetOf("WINR");
constexpr Field kKey = kInfo.field("KR", "KEY");
constexpr uint32_t kPvu = kInfo.bits("SR", "PVU"), kRvu = kInfo.bits("SR", "RVU"), kWvu = kInfo.bits("SR", "WVU");
}  // namespace

IwdgModel::IwdgModel(Scheduler& sched) : RegisterBlock(blocks::kIwdg), sched_(sched) {}

// The event carries a raw pointer to this model, so it must not outlive it.
IwdgModel::~IwdgModel() { sched_.cancel(timeout_); }

uint32_t IwdgModel::counter() const {
  if (!running_) return reloadValue_;
  // With prescaler 0 a tick is 4 * 1575 = 6300 cycles: 20000 cycles after a reload from 10, 3
  // whole ticks have passed and the value is 7.
  const Cycles ticks = (sched_.now() - reloadedAt_) / tickCycles();
  return ticks >= reloadValue_ ? 0 : reloadValue_ - static_cast<uint32_t>(ticks);
}

uint32_t IwdgModel::readReg(uint32_t offset, uint32_t) {
  const Cycles now = sched_.now();
  switch (offset) {
    case kSr:
      return (now < prLands_ ? kPvu : 0) | (now < rlrLands_ ? kRvu : 0) | (now < winrLands_ ? kWvu : 0);
    default:
      return fetch(offset);  // KR reads as 0
  }
}

void IwdgModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v = static_cast<uint32_t>(value);
  const Cycles lands = sched_.now() + kUpdateLsiPeriods * kLsiPeriod;
  switch (offset) {
    case kKr: {
      const uint32_t key = kKey.of(v);
      // Any other key locks again, so a refresh between the unlock and a setting write makes that
      // write a no-op.
      unlocked_ = key == kKeyUnlock;
      if (key == kKeyStart && !running_) {
        running_ = true;
        reload();
      } else if (key == kKeyRefresh && running_) {
        // A refresh before the counter has come down to the window resets.
        if (counter() > reg(kWinr))
          expire("independent watchdog (refresh outside the window)");
        else {
          // Taken before reload() moves reloadedAt_, or the gap would be 0.
          const Cycles gap = sched_.now() - reloadedAt_;
          ++refreshes_;
          if (gap > longestGap_) {
            longestGap_ = gap;
            longestGapEnd_ = sched_.now();
          }
          reload();
        }
      }
      break;
    }
    case kPr:
      if (!unlocked_) break;
      store(offset, v, ~0u);
      prLands_ = lands;
      break;
    case kRlr:
      if (!unlocked_) break;
      store(offset, v, ~0u);
      rlrLands_ = lands;
      break;
    case kWinr:
      if (!unlocked_) break;
      store(offset, v, ~0u);
      winrLands_ = lands;
      break;
    default:
      break;
  }
}

void IwdgModel::reload() {
  // A value still on its way to the LSI domain is not yet the counter's.
  const Cycles now = sched_.now();
  if (now >= prLands_) prescaler_ = reg(kPr);
  if (now >= rlrLands_) reloadValue_ = reg(kRlr);
  reloadedAt_ = now;
  // Zero lasts one tick too: reload value 10 with prescaler 0 expires after 11 * 6300 = 69300
  // cycles.
  sched_.schedule(timeout_, now + timeoutCycles());
}

void IwdgModel::expire(const char* why) {
  // After an early refresh the event is still pending.
  sched_.cancel(timeout_);
  running_ = false;  // until the reset, which rebuilds the model
  if (reset_) reset_(why);
}

void IwdgModel::onTimeout(void* ctx, Cycles) {
  static_cast<IwdgModel*>(ctx)->expire("independent watchdog (timeout)");
}

template class RegisterBlock<IwdgModel>;

}  // namespace sim
