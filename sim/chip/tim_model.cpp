#include "tim_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets and bits by the names of TIM1's table. TIM2's registers and
// fields sit where TIM1's of the same name do (checked below; its counter
// and compare values are wider); a register or field a timer lacks is not
// in its table.
constexpr const PeripheralInfo& kTim1 = blocks::kTim1;
constexpr uint32_t off(const char* reg) { return kTim1.offsetOf(reg); }
constexpr uint32_t bits(const char* reg, const char* field) { return kTim1.bits(reg, field); }
constexpr bool laidOutAsTim1(const PeripheralInfo& b) {
  for (uint32_t i = 0; i < b.registerCount; ++i) {
    const RegisterRow& r = b.registers[i];
    if (!kTim1.has(r.name) || kTim1.offsetOf(r.name) != r.offset) return false;
    for (uint32_t j = 0; j < kTim1.registerCount; ++j) {
      const RegisterRow& t = kTim1.registers[j];
      if (t.offset != r.offset) continue;
      for (uint32_t k = 0; k < r.fieldCount; ++k)
        if (t.hasField(r.fields[k].name) && t.field(r.fields[k].name).lsb != r.fields[k].lsb) return false;
    }
  }
  return true;
}
static_assert(laidOutAsTim1(blocks::kTim2));

constexpr uint32_t kCr1 = off("CR1"), kCr2 = off("CR2"), kSmcr = off("SMCR"), kDier = off("DIER"), kSr = off("SR"),
                   kEgr = off("EGR"), kCcmr1 = off("CCMR1"), kCcmr2 = off("CCMR2"), kCcer = off("CCER"),
                   kCnt = off("CNT"), kPsc = off("PSC"), kArr = off("ARR"), kRcr = off("RCR"), kCcr1 = off("CCR1"),
                   kCcr4 = off("CCR4"), kBdtr = off("BDTR");

constexpr uint32_t kCen = bits("CR1", "CEN");
constexpr uint32_t kUdis = bits("CR1", "UDIS");
constexpr uint32_t kUrs = bits("CR1", "URS");
constexpr uint32_t kOpm = bits("CR1", "OPM");
constexpr uint32_t kArpe = bits("CR1", "ARPE");
constexpr uint32_t kUifRemap = bits("CR1", "UIFREMAP");
constexpr uint32_t kUif = bits("SR", "UIF");
constexpr uint32_t kCcIfMask = bits("SR", "CC1IF") | bits("SR", "CC2IF") | bits("SR", "CC3IF") | bits("SR", "CC4IF");
constexpr uint32_t kComIf = bits("SR", "COMIF");
constexpr uint32_t kTif = bits("SR", "TIF");
constexpr uint32_t kBif = bits("SR", "BIF");
constexpr uint32_t kB2if = bits("SR", "B2IF");
constexpr uint32_t kSbif = bits("SR", "SBIF");
constexpr uint32_t kUg = bits("EGR", "UG");
constexpr uint32_t kCc1e = bits("CCER", "CC1E");
constexpr uint32_t kCc1p = bits("CCER", "CC1P");
constexpr uint32_t kMoe = bits("BDTR", "MOE");
constexpr uint32_t kUifCpy = bits("CNT", "UIFCPY");
// The event generation bits raise the flags at their own positions.
static_assert(bits("EGR", "CC1G") == bits("SR", "CC1IF") && bits("EGR", "TG") == kTif && bits("EGR", "B2G") == kB2if);

constexpr Field kMms = kTim1.field("CR2", "MMS");
constexpr Field kSms = kTim1.field("SMCR", "SMS"), kSms3 = kTim1.field("SMCR", "SMS_3");
constexpr Field kTs = kTim1.field("SMCR", "TS"), kTs43 = kTim1.field("SMCR", "TS_4_3");
constexpr uint32_t kMmsReset = 0, kMmsEnable = 1, kMmsUpdate = 2;
constexpr uint32_t kSmsExternal1 = 7;

// The slave mode (SMS with its fourth bit) and the trigger input (TS with its upper bits).
constexpr uint32_t slaveMode(uint32_t smcr) { return kSms.of(smcr) | kSms3.of(smcr) << kSms.width; }
constexpr uint32_t triggerInput(uint32_t smcr) { return kTs.of(smcr) | kTs43.of(smcr) << kTs.width; }

// The interrupt enables of DIER, the bits of its fields the model implements
// (the DMA request enables are not).
uint32_t interruptEnables(const PeripheralInfo& info) {
  const RegisterRow& dier = *info.reg("DIER");
  uint32_t m = 0;
  for (uint32_t k = 0; k < dier.fieldCount; ++k)
    if (dier.fields[k].modelled == Modelled::Yes) m |= dier.fields[k].mask();
  return m;
}

using Wide = unsigned __int128;
}  // namespace

TimModel::TimModel(const PeripheralInfo& info, Scheduler& sched, IrqLines& irq, const ClockTree& clocks,
                   SyncOutput output, VideoSignals& video)
    : RegisterBlock(info),
      sched_(sched),
      irq_(irq),
      clocks_(clocks),
      video_(video),
      output_(output),
      maxCount_(info.bits("CNT", "CNT")),
      onApb2_(info.clock.enableOffset == blocks::kRcc.offsetOf("APB2ENR")),
      hasMoe_(info.has("BDTR")),
      hasUifCopy_(info.reg("CNT")->hasField("UIFCPY")),
      egrFlags_(info.reg("EGR")->bits() & ~kUg),
      interruptEnables_(interruptEnables(info)),
      upIrq_(info.irq("TIM1_UP_TIM16")),
      brkIrq_(info.irq("TIM1_BRK_TIM15")),
      trgComIrq_(info.irq("TIM1_TRG_COM")),
      ccIrq_(info.irq("TIM1_CC")),
      irqLine_(info.irq(info.name)) {
  arrA_ = reg(kArr);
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
  if (offset == kCnt) {
    catchUpCount(sched_.now());
    return cnt_ | ((hasUifCopy_ && (reg(kCr1) & kUifRemap) && (reg(kSr) & kUif)) ? kUifCpy : 0u);
  }
  return fetch(offset);  // EGR, DMAR and the registers the timer lacks read 0
}

void TimModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v = static_cast<uint32_t>(value);
  const Cycles now = sched_.now();
  // A slave first takes the triggers that came under its old settings.
  if (master_) master_->sync();
  advanceTo(now);
  catchUpCount(now);
  switch (offset) {
    case kCr1: {
      const uint32_t old = reg(kCr1);
      store(kCr1, v, ~0u);
      setCountingFromRegs(now);
      if (!(old & kCen) && (reg(kCr1) & kCen) && kMms.of(reg(kCr2)) == kMmsEnable) trgo(now);
      break;
    }
    case kSmcr:
      store(kSmcr, v, ~0u);
      setCountingFromRegs(now);
      break;
    case kEgr: {
      // CCxG, COMG, TG, BG raise their flags as the events would.
      reg(kSr) |= v & egrFlags_;
      if (v & kUg) {
        // UG: counter and prescaler restart from 0, registers reload.
        cnt_ = 0;
        pscPhase_ = 0;
        const bool uev = !(reg(kCr1) & kUdis);
        if (uev) updateEvent(now, true);
        if (counting_) {
          counting_ = false;
          startCounting(now);
        }
        setCountingFromRegs(now);  // the reload value may have become null or non-null
        updateRefs();
        updatePin(now);
        const uint32_t mms = kMms.of(reg(kCr2));
        if (mms == kMmsReset || (mms == kMmsUpdate && uev)) trgo(now);
      }
      break;
    }
    case kCcmr1:
    case kCcmr2:
      store(offset, v, ~0u);
      decodeChannels();
      updateRefs();
      updatePin(now);
      break;
    case kCcer:
    case kBdtr:
      store(offset, v, ~0u);
      updatePin(now);
      break;
    case kCnt:
      cnt_ = v & maxCount_;
      updateRefs();
      updatePin(now);
      break;
    case kArr:
      store(kArr, v, ~0u);
      if (!(reg(kCr1) & kArpe)) {
        arrA_ = reg(kArr);
        setCountingFromRegs(now);
      }
      break;
    default:
      store(offset, v, ~0u);  // PSC and RCR take effect at the next update event
      if (offset >= kCcr1 && offset <= kCcr4) {
        const int ch = static_cast<int>((offset - kCcr1) / 4);
        if (!preloaded(ch)) ccrA_[ch] = reg(offset);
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

bool TimModel::extClock() const { return kSms.of(reg(kSmcr)) == kSmsExternal1 && !kSms3.of(reg(kSmcr)); }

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
  hz_ = onApb2_ ? clocks_.timerApb2Hz() : clocks_.timerApb1Hz();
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
  const bool want = (reg(kCr1) & kCen) && !extClock() && arrA_ != 0;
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
  if (!(reg(kCr1) & kUdis)) {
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
  if (reg(kCr1) & kOpm) {
    // One-pulse mode: the counter stops at the update event.
    reg(kCr1) &= ~kCen;
    counting_ = false;
    pscPhase_ = 0;
  } else if (arrA_ == 0 && counting_) {
    // A null auto-reload value, preloaded, blocks the counter from this update on.
    counting_ = false;
    pscPhase_ = 0;
  }
  if (kMms.of(reg(kCr2)) == kMmsUpdate) trgo(t);
  if (updateObserver_) updateObserver_(updateCtx_, t);
}

void TimModel::updateEvent(Cycles, bool software) {
  pscA_ = reg(kPsc);
  if (reg(kCr1) & kArpe) arrA_ = reg(kArr);
  for (int ch = 0; ch < 4; ++ch)
    if (preloaded(ch)) ccrA_[ch] = reg(kCcr1 + 4 * ch);
  rep_ = reg(kRcr);  // 0 where the timer has no repetition counter
  if (!(software && (reg(kCr1) & kUrs))) reg(kSr) |= kUif;
}

void TimModel::matchesAt(Cycles) {
  for (int ch = 0; ch < 4; ++ch)
    if (isOutput(ch) && ccrA_[ch] == cnt_) reg(kSr) |= bits("SR", "CC1IF") << ch;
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
  const uint32_t smcr = reg(kSmcr);
  if (triggerInput(smcr) != 0 || slaveMode(smcr) == 0) return;  // only ITR0 is wired, to the master
  reg(kSr) |= kTif;
  if (extClock() && (reg(kCr1) & kCen) && ++pscPhase_ > pscA_) {
    pscPhase_ = 0;
    stepExternal(t);
  }
  updateIrq();
  if (passed) reschedule();
}

inline bool TimModel::wantsTrigger() const {  // in line in reschedule, its one caller
  const uint32_t smcr = reg(kSmcr);
  if (triggerInput(smcr) != 0) return false;
  if (extClock() && (reg(kCr1) & kCen)) return true;
  return kSms.of(smcr) != 0 && (reg(kDier) & kTif) && !(reg(kSr) & kTif);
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
  const uint32_t dier = reg(kDier), sr = reg(kSr);
  const bool slaveCounts = slave_ && kMms.of(reg(kCr2)) == kMmsUpdate && slave_->wantsTrigger();
  if (slaveCounts || pinDriven() || ((dier & kUif) && !(sr & kUif))) next = overflowAt;
  // Output channels whose compare interrupt is enabled and whose flag is clear.
  for (uint32_t m = (dier & ~sr & kCcIfMask) >> 1 & outputMask_; m; m &= m - 1) {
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
    const uint32_t ccmr = reg(ch < 2 ? kCcmr1 : kCcmr2);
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

bool TimModel::pinDriven() const { return (reg(kCcer) & kCc1e) && (!hasMoe_ || (reg(kBdtr) & kMoe)); }

void TimModel::updatePin(Cycles t) {
  const bool level = pinDriven() ? ref_[0] != ((reg(kCcer) & kCc1p) != 0) : true;
  if (level == pin_) return;
  pin_ = level;
  lastEdge_ = std::max(lastEdge_, t);
  if (output_ == SyncOutput::Hsync)
    video_.hsync(lastEdge_, level);
  else
    video_.vsync(lastEdge_, level);
}

void TimModel::updateIrq() {
  const uint32_t sr = reg(kSr), dier = reg(kDier);
  const uint32_t active = sr & dier;
  auto set = [this](int slot, int irqn, bool high) {
    if (line_[slot] == high) return;
    line_[slot] = high;
    irq_.setLevel(irqn, high);
  };
  if (irqLine_ >= 0) {
    set(0, irqLine_, active & interruptEnables_);  // one line for every source
  } else {
    set(0, brkIrq_, (dier & kBif) && (sr & (kBif | kB2if | kSbif)));
    set(1, upIrq_, active & kUif);
    set(2, trgComIrq_, active & (kTif | kComIf));
    set(3, ccIrq_, active & kCcIfMask);
  }
}

template class RegisterBlock<TimModel>;

}  // namespace sim
