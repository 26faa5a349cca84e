#include "tim_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets and reset values (TIM1 has every register; TIM2 lacks RCR, BDTR,
// CCMR3, CCR5, CCR6, OR2 and OR3, which read as zero there).
constexpr uint32_t kCr1 = 0x00;    // 0x0000
constexpr uint32_t kCr2 = 0x04;    // 0x0000
constexpr uint32_t kSmcr = 0x08;   // 0x0000
constexpr uint32_t kDier = 0x0C;   // 0x0000
constexpr uint32_t kSr = 0x10;     // 0x0000, rc_w0
constexpr uint32_t kEgr = 0x14;    // write-only
constexpr uint32_t kCcmr1 = 0x18;  // 0x00000000
constexpr uint32_t kCcmr2 = 0x1C;  // 0x00000000
constexpr uint32_t kCcer = 0x20;   // 0x0000
constexpr uint32_t kCnt = 0x24;    // 0x00000000
constexpr uint32_t kPsc = 0x28;    // 0x0000
constexpr uint32_t kArr = 0x2C;    // all ones (0xFFFF, 0xFFFFFFFF) as on the chip; the SVD says 0
constexpr uint32_t kRcr = 0x30;    // 0x0000
constexpr uint32_t kCcr1 = 0x34;   // 0x00000000, CCR2..CCR4 follow at 4-byte steps
constexpr uint32_t kCcr4 = 0x40;
constexpr uint32_t kBdtr = 0x44;                   // 0x0000
constexpr uint32_t kDcr = 0x48;                    // 0x0000
[[maybe_unused]] constexpr uint32_t kDmar = 0x4C;  // DMA burst access: not modelled, reads 0
constexpr uint32_t kOr1 = 0x50;                    // 0x0000
constexpr uint32_t kCcmr3 = 0x54;                  // 0x00000000
constexpr uint32_t kCcr5 = 0x58;                   // 0x00000000
constexpr uint32_t kCcr6 = 0x5C;                   // 0x00000000
constexpr uint32_t kOr2 = 0x60;                    // 0x00000001
constexpr uint32_t kOr3 = 0x64;                    // 0x00000001
constexpr uint32_t kOr2Reset = blocks::kTim1.resetOf("OR2"), kOr3Reset = blocks::kTim1.resetOf("OR3");

constexpr uint32_t kCen = 1u << 0;
constexpr uint32_t kUdis = 1u << 1;
constexpr uint32_t kUrs = 1u << 2;
constexpr uint32_t kOpm = 1u << 3;
constexpr uint32_t kArpe = 1u << 7;
constexpr uint32_t kUifRemap = 1u << 11;
constexpr uint32_t kUif = 1u << 0;  // SR and DIER share the bit positions 0..7
constexpr uint32_t kCcIfMask = 0x1Eu;
constexpr uint32_t kComIf = 1u << 5;
constexpr uint32_t kTif = 1u << 6;
constexpr uint32_t kBif = 1u << 7;
constexpr uint32_t kB2if = 1u << 8;
constexpr uint32_t kSbif = 1u << 13;
constexpr uint32_t kCc1e = 1u << 0;
constexpr uint32_t kCc1p = 1u << 1;
constexpr uint32_t kMoe = 1u << 15;

constexpr uint32_t kMmsReset = 0, kMmsEnable = 1, kMmsUpdate = 2;
constexpr uint32_t kSmsExternal1 = 7;
constexpr int kTim1BrkIrq = blocks::kTim1.irq("TIM1_BRK_TIM15"), kTim1UpIrq = blocks::kTim1.irq("TIM1_UP_TIM16"),
              kTim1TrgComIrq = blocks::kTim1.irq("TIM1_TRG_COM"), kTim1CcIrq = blocks::kTim1.irq("TIM1_CC"),
              kTim2Irq = blocks::kTim2.irq("TIM2");

using Wide = unsigned __int128;
}  // namespace

TimModel::TimModel(const PeripheralInfo& info, Scheduler& sched, IrqLines& irq, const ClockTree& clocks, Kind kind,
                   VideoSignals& video)
    : RegisterBlock(info),
      sched_(sched),
      irq_(irq),
      clocks_(clocks),
      kind_(kind),
      video_(video),
      maxCount_(kind == Kind::Advanced ? 0xFFFFu : 0xFFFFFFFFu) {
  arr_ = arrA_ = maxCount_;
  if (kind_ == Kind::Advanced) {
    or2_ = kOr2Reset;
    or3_ = kOr3Reset;
  }
}

TimModel::~TimModel() { sched_.cancel(event_); }

void TimModel::connectSlave(TimModel& slave) {
  slave_ = &slave;
  slave.master_ = this;
}

// ---------------------------------------------------------------- registers

uint32_t TimModel::readReg(uint32_t offset, uint32_t) {
  // Only CR1 (CEN falls at a one-pulse update), SR and CNT change with time;
  // the rest read back as written. Flags that raise an enabled interrupt,
  // and edges that must show at their time, have events of their own.
  if (offset == kCr1 || offset == kSr || offset == kCnt) sync();
  const bool adv = kind_ == Kind::Advanced;
  switch (offset) {
    case kCr1:
      return cr1_;
    case kCr2:
      return cr2_;
    case kSmcr:
      return smcr_;
    case kDier:
      return dier_;
    case kSr:
      return sr_;
    case kCcmr1:
      return ccmr_[0];
    case kCcmr2:
      return ccmr_[1];
    case kCcer:
      return reg(kCcer);
    case kCnt:
      catchUpCount(sched_.now());
      return cnt_ | ((adv && (cr1_ & kUifRemap) && (sr_ & kUif)) ? 1u << 31 : 0u);
    case kPsc:
      return psc_;
    case kArr:
      return arr_;
    case kRcr:
      return adv ? rcr_ : 0;
    case kBdtr:
      return adv ? bdtr_ : 0;
    case kDcr:
      return dcr_;
    case kOr1:
      return or1_;
    case kCcmr3:
      return adv ? ccmr_[2] : 0;
    case kCcr5:
      return adv ? ccr_[4] : 0;
    case kCcr6:
      return adv ? ccr_[5] : 0;
    case kOr2:
      return adv ? or2_ : 0;
    case kOr3:
      return adv ? or3_ : 0;
    default:
      if (offset >= kCcr1 && offset <= kCcr4) return ccr_[(offset - kCcr1) / 4];
      return 0;  // EGR, DMAR, reserved
  }
}

void TimModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v = static_cast<uint32_t>(value);
  const Cycles now = sched_.now();
  const bool adv = kind_ == Kind::Advanced;
  const uint32_t width = maxCount_;
  // A slave first takes the triggers that came under its old settings.
  if (master_) master_->sync();
  advanceTo(now);
  catchUpCount(now);
  switch (offset) {
    case kCr1: {
      const uint32_t old = cr1_;
      cr1_ = v & 0x0BFFu;
      setCountingFromRegs(now);
      if (!(old & kCen) && (cr1_ & kCen) && ((cr2_ >> 4) & 7u) == kMmsEnable) trgo(now);
      break;
    }
    case kCr2:
      cr2_ = v & (adv ? 0x00F57FFDu : 0x000000F8u);
      break;
    case kSmcr:
      smcr_ = v & 0x0031FFFFu;
      setCountingFromRegs(now);
      break;
    case kDier:
      dier_ = v & (adv ? 0x7FFFu : 0x5F5Fu);
      break;
    case kSr:
      sr_ &= v | ~(adv ? 0x00033FFFu : 0x1E5Fu);
      break;
    case kEgr: {
      // CCxG, COMG, TG, BG raise their flags as the events would.
      sr_ |= v & (kCcIfMask | kComIf | kTif | (adv ? kBif | kB2if : 0u));
      if (v & 1u) {
        // UG: counter and prescaler restart from 0, registers reload.
        cnt_ = 0;
        pscPhase_ = 0;
        const bool uev = !(cr1_ & kUdis);
        if (uev) updateEvent(now, true);
        if (counting_) {
          counting_ = false;
          startCounting(now);
        }
        setCountingFromRegs(now);  // the reload value may have become null or non-null
        updateRefs();
        updatePin(now);
        const uint32_t mms = (cr2_ >> 4) & 7u;
        if (mms == kMmsReset || (mms == kMmsUpdate && uev)) trgo(now);
      }
      break;
    }
    case kCcmr1:
    case kCcmr2:
      ccmr_[(offset - kCcmr1) / 4] = v & 0x0101FFFFu;
      decodeChannels();
      updateRefs();
      updatePin(now);
      break;
    case kCcer:
      reg(kCcer) = v & (adv ? 0x0033FFFFu : 0xBBBBu);
      updatePin(now);
      break;
    case kCnt:
      cnt_ = v & width;
      updateRefs();
      updatePin(now);
      break;
    case kPsc:
      psc_ = v & 0xFFFFu;
      break;  // always buffered: active from the next update event
    case kArr:
      arr_ = v & width;
      if (!(cr1_ & kArpe)) {
        arrA_ = arr_;
        setCountingFromRegs(now);
      }
      break;
    case kRcr:
      if (adv) rcr_ = v & 0xFFFFu;
      break;
    case kBdtr:
      if (adv) {
        bdtr_ = v & 0x03FFFFFFu;
        updatePin(now);
      }
      break;
    case kDcr:
      dcr_ = v & 0x1F1Fu;
      break;
    case kOr1:
      or1_ = v & 0x1Fu;
      break;
    case kCcmr3:
      if (adv) ccmr_[2] = v & 0x0101FCFCu;
      break;
    case kCcr5:
      if (adv) ccr_[4] = v & 0xE000FFFFu;
      break;
    case kCcr6:
      if (adv) ccr_[5] = v & 0xFFFFu;
      break;
    case kOr2:
      if (adv) or2_ = v & 0x0001FFFFu;
      break;
    case kOr3:
      if (adv) or3_ = v & 0x0001FFFFu;
      break;
    default:
      if (offset >= kCcr1 && offset <= kCcr4) {
        const int ch = static_cast<int>((offset - kCcr1) / 4);
        ccr_[ch] = v & width;
        if (!preloaded(ch)) ccrA_[ch] = ccr_[ch];
        updateRefs();
        updatePin(now);
      }
      break;
  }
  // Only these move the next compare or overflow: after the catch-up above,
  // planning again for any other write would find the same point.
  if (offset == kCr1 || offset == kSmcr || offset == kEgr || offset == kCcmr1 || offset == kCcmr2 || offset == kCnt ||
      offset == kArr || (offset >= kCcr1 && offset <= kCcr4))
    planNextPoint();
  updateIrq();
  reschedule();
  if (master_) master_->reschedule();  // the slave's wish for triggers may have changed
}

// ---------------------------------------------------------------- counting

bool TimModel::extClock() const { return (smcr_ & 7u) == kSmsExternal1 && !(smcr_ & (1u << 16)); }

Cycles TimModel::tickTimeFractional(uint64_t idx) const {
  return anchor_ + static_cast<Cycles>(Wide(idx) * kCyclesPerSecond / hz_);
}

int64_t TimModel::lastTick(Cycles t) const {
  if (t < anchor_) return -1;
  const Cycles d = t - anchor_;
  if (ratio_ == 1) return static_cast<int64_t>(d);  // the usual case: kernel clock = time base
  if (ratio_) return static_cast<int64_t>(d / ratio_);
  return static_cast<int64_t>(((Wide(d) + 1) * hz_ - 1) / kCyclesPerSecond);
}

void TimModel::startCounting(Cycles t) {
  hz_ = kind_ == Kind::Advanced ? clocks_.timerApb2Hz() : clocks_.timerApb1Hz();
  if (hz_ == 0) return;
  anchor_ = t;
  ratio_ = kCyclesPerSecond % hz_ == 0 ? kCyclesPerSecond / hz_ : 0;
  nextIdx_ = uint64_t(pscA_) + 1 - pscPhase_;
  counting_ = true;
}

void TimModel::stopCounting(Cycles t) {
  const int64_t period = int64_t(pscA_) + 1;
  const int64_t phase = lastTick(t) - (int64_t(nextIdx_) - period);
  pscPhase_ = static_cast<uint32_t>(std::clamp<int64_t>(phase, 0, period - 1));
  counting_ = false;
}

void TimModel::setCountingFromRegs(Cycles t) {
  // The counter is blocked while the auto-reload value in effect is null.
  const bool want = (cr1_ & kCen) && !extClock() && arrA_ != 0;
  if (want && !counting_)
    startCounting(t);
  else if (!want && counting_)
    stopCounting(t);
}

// The next moment of interest while counting from the internal clock: the
// nearest compare match of this period, or the overflow.
void TimModel::planNextPoint() {
  if (!counting_) {
    pointTime_ = kNever;
    return;
  }
  const uint32_t last = top();
  uint64_t target = uint64_t(last) + 1;  // the overflow
  for (int ch = 0; ch < 4; ++ch)
    if (isOutput(ch) && ccrA_[ch] > cnt_ && ccrA_[ch] <= last) target = std::min<uint64_t>(target, ccrA_[ch]);
  const uint64_t period = uint64_t(pscA_) + 1;
  pointOverflow_ = target > last;
  pointTarget_ = static_cast<uint32_t>(target);
  pointIdx_ = nextIdx_ + (target - cnt_ - 1) * period;
  const uint64_t overflowIdx = nextIdx_ + (uint64_t(last) - cnt_) * period;  // pointIdx_ when the point is the overflow
  if (ratio_) {
    pointTime_ = anchor_ + pointIdx_ * ratio_;
    overflowTime_ = anchor_ + overflowIdx * ratio_;
  } else {
    planFractionalTimes(overflowIdx);
  }
}

void TimModel::planFractionalTimes(uint64_t overflowIdx) {
  pointTime_ = tickTimeFractional(pointIdx_);
  overflowTime_ = tickTimeFractional(overflowIdx);
}

// Walks from one moment of interest to the next up to t. Between them the
// counter only counts, which catchUpCount() works out when it is looked at.
// True when any moment was passed.
bool TimModel::advanceTo(Cycles t) {
  if (t < syncTime_) return false;
  syncTime_ = t;
  if (!counting_ || pointTime_ > t) return false;  // the usual case at a register access
  passPoints(t);
  return true;
}

void TimModel::passPoints(Cycles t) {
  while (counting_ && pointTime_ <= t) {
    const Cycles when = pointTime_;
    const uint64_t idx = pointIdx_;
    if (pointOverflow_) {
      overflow(when);
      nextIdx_ = idx + uint64_t(pscA_) + 1;  // the prescaler restarts with the value just loaded
    } else {
      cnt_ = pointTarget_;
      nextIdx_ = idx + uint64_t(pscA_) + 1;
      matchesAt(when);
      updateRefs();
      updatePin(when);
    }
    planNextPoint();
  }
}

// The counts since the last moment of interest, up to t (which must not pass
// the next one: advanceTo(t) first).
void TimModel::catchUpCount(Cycles t) {
  if (!counting_) return;
  const int64_t lastIdx = lastTick(t);
  if (lastIdx < int64_t(nextIdx_)) return;
  const uint64_t period = uint64_t(pscA_) + 1;
  const uint64_t n = (uint64_t(lastIdx) - nextIdx_) / period + 1;
  cnt_ += static_cast<uint32_t>(n);
  nextIdx_ += n * period;
}

void TimModel::overflow(Cycles t) {
  cnt_ = 0;
  bool uev = false;
  if (!(cr1_ & kUdis)) {
    if (rep_ == 0)
      uev = true;
    else
      --rep_;
  }
  if (uev) updateEvent(t, false);
  matchesAt(t);
  updateRefs();
  updatePin(t);
  if (!uev) return;
  if (cr1_ & kOpm) {
    // One-pulse mode: the counter stops at the update event.
    cr1_ &= ~kCen;
    counting_ = false;
    pscPhase_ = 0;
  } else if (arrA_ == 0 && counting_) {
    // A null auto-reload value, preloaded, blocks the counter from this update on.
    counting_ = false;
    pscPhase_ = 0;
  }
  if (((cr2_ >> 4) & 7u) == kMmsUpdate) trgo(t);
  if (updateObserver_) updateObserver_(updateCtx_, t);
}

void TimModel::updateEvent(Cycles, bool software) {
  pscA_ = psc_;
  if (cr1_ & kArpe) arrA_ = arr_;
  for (int ch = 0; ch < 4; ++ch)
    if (preloaded(ch)) ccrA_[ch] = ccr_[ch];
  if (kind_ == Kind::Advanced) rep_ = rcr_;
  if (!(software && (cr1_ & kUrs))) sr_ |= kUif;
}

void TimModel::matchesAt(Cycles) {
  for (int ch = 0; ch < 4; ++ch)
    if (isOutput(ch) && ccrA_[ch] == cnt_) sr_ |= 2u << ch;
}

void TimModel::stepExternal(Cycles t) {
  if (cnt_ == top()) {
    overflow(t);
    return;
  }
  ++cnt_;
  matchesAt(t);
  updateRefs();
  updatePin(t);
}

void TimModel::trgo(Cycles t) {
  if (slave_) slave_->onTrigger(t);
}

void TimModel::onTrigger(Cycles t) {
  const bool passed = advanceTo(t);
  const uint32_t sms = (smcr_ & 7u) | ((smcr_ >> 13) & 8u);
  const uint32_t ts = ((smcr_ >> 4) & 7u) | ((smcr_ >> 17) & 0x18u);
  if (ts != 0 || sms == 0) return;  // only ITR0 is wired, to the master
  sr_ |= kTif;
  if (extClock() && (cr1_ & kCen) && ++pscPhase_ > pscA_) {
    pscPhase_ = 0;
    stepExternal(t);
  }
  updateIrq();
  if (passed) reschedule();
}

bool TimModel::wantsTrigger() const {
  const uint32_t ts = ((smcr_ >> 4) & 7u) | ((smcr_ >> 17) & 0x18u);
  if (ts != 0) return false;
  if (extClock() && (cr1_ & kCen)) return true;
  return (smcr_ & 7u) != 0 && (dier_ & kTif) && !(sr_ & kTif);
}

void TimModel::sync() {
  if (master_) master_->sync();
  if (advanceTo(sched_.now())) {
    updateIrq();
    reschedule();
  }
}

void TimModel::onEvent(void* ctx, Cycles when) {
  auto* self = static_cast<TimModel*>(ctx);
  self->advanceTo(when);
  self->updateIrq();
  self->reschedule();
}

Cycles TimModel::timeOfCount(uint64_t count) const {
  return tickTime(nextIdx_ + (count - cnt_ - 1) * (uint64_t(pscA_) + 1));
}

// The next moment that must happen at its own time: an enabled interrupt
// flag rising, or an overflow that a slave counts or that ends a sync pulse.
void TimModel::reschedule() {
  if (!counting_) {
    sched_.cancel(event_);
    return;
  }
  const uint32_t last = top();
  const Cycles overflowAt = overflowTime_;
  Cycles next = kNever;
  const bool pinDriven = (reg(kCcer) & kCc1e) && (kind_ != Kind::Advanced || (bdtr_ & kMoe));
  const bool slaveCounts = slave_ && ((cr2_ >> 4) & 7u) == kMmsUpdate && slave_->wantsTrigger();
  if (slaveCounts || pinDriven || ((dier_ & kUif) && !(sr_ & kUif))) next = overflowAt;
  // Output channels whose compare interrupt is enabled and whose flag is clear.
  for (uint32_t m = (dier_ & ~sr_ & kCcIfMask) >> 1 & outputMask_; m; m &= m - 1) {
    const uint32_t c = ccrA_[__builtin_ctz(m)];
    if (c > cnt_ && c <= last)
      next = std::min(next, timeOfCount(c));
    else if (c <= arrA_)
      next = std::min(next, overflowAt);  // matched in a later period
  }
  if (next == kNever)
    sched_.cancel(event_);
  else if (!event_.armed() || event_.when != next)
    sched_.schedule(event_, next);
}

// ---------------------------------------------------------------- outputs

// Channel modes are decoded once per CCMR write: they are looked at on
// every compare match.
void TimModel::decodeChannels() {
  for (int ch = 0; ch < 4; ++ch) {
    const uint32_t ccmr = ccmr_[ch >> 1];
    const unsigned shift = (ch & 1) ? 8 : 0;
    const bool output = ((ccmr >> shift) & 3u) == 0;
    mode_[ch] =
        output ? static_cast<int8_t>(((ccmr >> (4 + shift)) & 7u) | (((ccmr >> (16 + shift)) & 1u) << 3)) : int8_t{-1};
    preload_[ch] = (ccmr >> (3 + shift)) & 1u;
  }
  refMask_ = 0;  // channels whose reference follows the count: forced and PWM modes
  outputMask_ = 0;
  for (int ch = 0; ch < 4; ++ch) {
    if (mode_[ch] >= 4 && mode_[ch] <= 7) refMask_ |= 1u << ch;
    if (isOutput(ch)) outputMask_ |= 1u << ch;
  }
}

void TimModel::updateRefs() {
  for (uint32_t m = refMask_; m; m &= m - 1) {
    const int ch = __builtin_ctz(m);
    switch (mode_[ch]) {
      case 4:
        ref_[ch] = false;
        break;  // forced inactive
      case 5:
        ref_[ch] = true;
        break;  // forced active
      case 6:
        ref_[ch] = cnt_ < ccrA_[ch];
        break;  // PWM mode 1
      case 7:
        ref_[ch] = cnt_ >= ccrA_[ch];
        break;  // PWM mode 2
      default:
        break;  // frozen: the reference holds
    }
  }
}

void TimModel::updatePin(Cycles t) {
  const bool driven = (reg(kCcer) & kCc1e) && (kind_ != Kind::Advanced || (bdtr_ & kMoe));
  const bool level = driven ? ref_[0] != ((reg(kCcer) & kCc1p) != 0) : true;
  if (level == pin_) return;
  pin_ = level;
  lastEdge_ = std::max(lastEdge_, t);
  if (kind_ == Kind::Advanced)
    video_.hsync(lastEdge_, level);
  else
    video_.vsync(lastEdge_, level);
}

void TimModel::updateIrq() {
  const uint32_t active = sr_ & dier_;
  auto set = [this](int slot, int irqn, bool high) {
    if (line_[slot] == high) return;
    line_[slot] = high;
    irq_.setLevel(irqn, high);
  };
  if (kind_ == Kind::Advanced) {
    set(0, kTim1BrkIrq, (dier_ & kBif) && (sr_ & (kBif | kB2if | kSbif)));
    set(1, kTim1UpIrq, active & kUif);
    set(2, kTim1TrgComIrq, active & (kTif | kComIf));
    set(3, kTim1CcIrq, active & kCcIfMask);
  } else {
    set(0, kTim2Irq, active & 0x5Fu);
  }
}

template class RegisterBlock<TimModel>;

}  // namespace sim
