#include "systick_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kSysTick;
constexpr uint32_t kCtrl = kInfo.offsetOf("CTRL");
constexpr uint32_t kLoad = kInfo.offsetOf("LOAD");
constexpr uint32_t kVal = kInfo.offsetOf("VAL");

constexpr uint32_t kEnable = kInfo.bits("CTRL", "ENABLE");
constexpr uint32_t kTickInt = kInfo.bits("CTRL", "TICKINT");
constexpr uint32_t kClkSource = kInfo.bits("CTRL", "CLKSOURCE");
constexpr uint32_t kCountFlag = kInfo.bits("CTRL", "COUNTFLAG");
constexpr uint32_t kCounterMask = kInfo.bits("VAL", "CURRENT");  // the counter's 24 bits
constexpr uint64_t kNoWrap = UINT64_MAX;

using Wide = unsigned __int128;  // n * 50.4e6 overflows 64 bits after a few hours
}  // namespace

SysTickModel::SysTickModel(Scheduler& sched, InterruptController& irq, const ClockTree& clocks)
    : RegisterBlock(blocks::kSysTick),
      sched_(sched),
      irq_(irq),
      clocks_(clocks),
      wrapEvent_(&onWrap, this),
      ctrl_(&reg(kCtrl)),
      load_(&reg(kLoad)),
      stoppedValue_(&reg(kVal)) {}

bool SysTickModel::enabled() const { return (*ctrl_ & kEnable) != 0; }

uint32_t SysTickModel::reload() const { return *load_; }

uint32_t SysTickModel::counterHz() const {
  const uint32_t hclk = clocks_.hclkHz();
  return (*ctrl_ & kClkSource) ? hclk : hclk / 8;
}

// Counter clock n (n >= 1 after start_) comes at start_ + n periods, rounded
// to the nearest time-base cycle as sim::periodsToCycles rounds.
Cycles SysTickModel::timeOfTick(uint64_t n) const {
  return start_ + static_cast<Cycles>((Wide(n) * kCyclesPerSecond + hz_ / 2) / hz_);
}

// The largest n with timeOfTick(n) <= t: the inverse of the rounding above.
uint64_t SysTickModel::ticksAt(Cycles t) const {
  if (t < start_ || hz_ == 0) return 0;
  const Wide dt = t - start_;
  return static_cast<uint64_t>(((dt + 1) * hz_ - 1 - hz_ / 2) / kCyclesPerSecond);
}

uint32_t SysTickModel::valueAtTicks(uint64_t n) const {
  if (n < startValue_) return startValue_ - static_cast<uint32_t>(n);
  const uint64_t sinceZero = n - startValue_;
  if (sinceZero == 0 || startLoad_ == 0) return 0;
  // From 0 the next clock reloads LOAD, then the count runs down to 0 again.
  return startLoad_ - static_cast<uint32_t>((sinceZero - 1) % (uint64_t(startLoad_) + 1));
}

uint64_t SysTickModel::tickOfWrap(uint64_t k) const {
  const uint64_t period = uint64_t(startLoad_) + 1;
  if (startValue_ > 0) {
    if (k == 1) return startValue_;
    return startLoad_ == 0 ? kNoWrap : startValue_ + (k - 1) * period;
  }
  return startLoad_ == 0 ? kNoWrap : k * period;
}

uint32_t SysTickModel::currentValue() const {
  return enabled() ? valueAtTicks(ticksAt(sched_.now())) : *stoppedValue_;
}

void SysTickModel::reanchor() {
  const uint64_t n = ticksAt(sched_.now());
  const uint32_t v = valueAtTicks(n);
  // On the same clock the count goes on from its last clock; on another
  // one (HCLK or the source changed) the first clock comes a period after
  // now: counted from the last clock of the old one, it could lie in the past.
  if (counterHz() != hz_)
    start_ = sched_.now();
  else if (n > 0)
    start_ = timeOfTick(n);
  startValue_ = v;
  startLoad_ = *load_;
  hz_ = counterHz();
  nextWrap_ = 1;
}

void SysTickModel::settle() {
  if (!enabled()) return;
  const uint64_t n = ticksAt(sched_.now());
  // Wraps counted up to counter clock n, from the first one after start_.
  uint64_t due = 0;
  if (startValue_ > 0)
    due = n < startValue_ ? 0 : 1 + (startLoad_ ? (n - startValue_) / (uint64_t(startLoad_) + 1) : 0);
  else if (startLoad_)
    due = n / (uint64_t(startLoad_) + 1);
  if (due >= nextWrap_) {
    wraps_ += due - nextWrap_ + 1;
    nextWrap_ = due + 1;
    *ctrl_ |= kCountFlag;
    if (*ctrl_ & kTickInt) irq_.pend(InterruptController::kSysTick);
  }
  // HCLK changed (the RCC switched clocks): go on from here at the new rate.
  if (counterHz() != hz_) reanchor();
}

void SysTickModel::armNextWrap() {
  // Without a clock (an HCLK of 0 Hz, or below 8 Hz for the HCLK/8 reference) the counter stands.
  if (!enabled() || !(*ctrl_ & kTickInt) || hz_ == 0) {
    sched_.cancel(wrapEvent_);
    return;
  }
  const uint64_t tick = tickOfWrap(nextWrap_);
  if (tick == kNoWrap) {
    sched_.cancel(wrapEvent_);
    return;
  }
  sched_.schedule(wrapEvent_, timeOfTick(tick));
}

void SysTickModel::onWrap(void* ctx, Cycles) {
  auto* self = static_cast<SysTickModel*>(ctx);
  self->settle();
  self->armNextWrap();
}

uint32_t SysTickModel::readReg(uint32_t word, uint32_t lanes) {
  settle();
  const uint32_t v = word == kVal ? currentValue() : reg(word);  // CTRL, LOAD and CALIB as stored
  // Reading CTRL clears COUNTFLAG.
  if (word == kCtrl && (lanes & kCountFlag)) *ctrl_ &= ~kCountFlag;
  armNextWrap();
  return v;
}

bool SysTickModel::placeNextWrap(Cycles when) {
  settle();
  const Cycles now = sched_.now();
  if (!enabled() || hz_ == 0 || when < now) return false;
  // Counter clocks from now to the step, rounded as timeOfTick rounds.
  const uint64_t n = static_cast<uint64_t>((Wide(when - now) * hz_ + kCyclesPerSecond / 2) / kCyclesPerSecond);
  start_ = now;
  startLoad_ = *load_;
  nextWrap_ = 1;
  if (n == 0) {
    // The step is now: from 0 the next clock reloads.
    ++wraps_;
    *ctrl_ |= kCountFlag;
    if (*ctrl_ & kTickInt) irq_.pend(InterruptController::kSysTick);
    startValue_ = 0;
  } else {
    startValue_ = static_cast<uint32_t>(std::min<uint64_t>(n, kCounterMask));
  }
  armNextWrap();
  return true;
}

void SysTickModel::writeReg(uint32_t offset, uint64_t value, uint32_t mask) {
  settle();
  if (movedObserver_ && (offset == kVal || offset == kLoad || offset == kCtrl)) movedObserver_(movedCtx_);
  const uint32_t v = static_cast<uint32_t>(value) & mask;
  switch (offset) {
    case kCtrl: {
      const uint32_t old = *ctrl_;
      if ((old & kEnable) && !(v & kEnable) && (mask & kEnable)) *stoppedValue_ = currentValue();
      const uint32_t next = store(kCtrl, v, mask);
      if (!(old & kEnable) && (next & kEnable)) {
        // Counting starts from VAL; from 0 the first clock loads LOAD.
        start_ = sched_.now();
        startValue_ = *stoppedValue_;
        startLoad_ = *load_;
        hz_ = counterHz();
        nextWrap_ = 1;
      } else if ((next & kEnable) && ((old ^ next) & kClkSource)) {
        reanchor();
      }
      break;
    }
    case kLoad:
      store(kLoad, v, mask);
      // The running count goes on; the new value is used at the next reload.
      if (enabled()) reanchor();
      break;
    case kVal:
      // Any write clears the counter and COUNTFLAG and raises no exception.
      *ctrl_ &= ~kCountFlag;
      if (enabled()) {
        reanchor();
        startValue_ = 0;
      } else {
        *stoppedValue_ = 0;
      }
      break;
    default:
      break;  // CALIB is read-only
  }
  armNextWrap();
}

template class RegisterBlock<SysTickModel>;

}  // namespace sim
