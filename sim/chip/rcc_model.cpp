#include "rcc_model.h"

#include <cstdio>
#include <cstdlib>

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table. Ready flags, SWS
// and the interrupt flags are derived (see readReg).
constexpr const PeripheralInfo& kInfo = blocks::kRcc;
constexpr uint32_t kCr = kInfo.offsetOf("CR"), kCfgr = kInfo.offsetOf("CFGR"), kPllcfgr = kInfo.offsetOf("PLLCFGR"),
                   kPllsai1cfgr = kInfo.offsetOf("PLLSAI1CFGR"), kCier = kInfo.offsetOf("CIER"),
                   kCifr = kInfo.offsetOf("CIFR"), kCicr = kInfo.offsetOf("CICR"), kCcipr = kInfo.offsetOf("CCIPR"),
                   kBdcr = kInfo.offsetOf("BDCR"), kCsr = kInfo.offsetOf("CSR"), kCrrcr = kInfo.offsetOf("CRRCR");

constexpr uint32_t cr(const char* field) { return kInfo.bits("CR", field); }
constexpr uint32_t kMsiOn = cr("MSION"), kMsiRdy = cr("MSIRDY"), kMsiRgSel = cr("MSIRGSEL");
constexpr uint32_t kHsiOn = cr("HSION"), kHsiRdy = cr("HSIRDY"), kHseOn = cr("HSEON"), kHseRdy = cr("HSERDY");
constexpr uint32_t kCssOn = cr("CSSON"), kPllOn = cr("PLLON"), kPllRdy = cr("PLLRDY"), kPllSai1On = cr("PLLSAI1ON"),
                   kPllSai1Rdy = cr("PLLSAI1RDY");
constexpr Field kMsiRange = kInfo.field("CR", "MSIRANGE");
constexpr Field kMsisRange = kInfo.field("CSR", "MSISRANGE");  // the range until MSIRGSEL is set

constexpr Field kSw = kInfo.field("CFGR", "SW"), kSws = kInfo.field("CFGR", "SWS");
constexpr Field kHpre = kInfo.field("CFGR", "HPRE"), kPpre1 = kInfo.field("CFGR", "PPRE1"),
                kPpre2 = kInfo.field("CFGR", "PPRE2");

constexpr Field kPllSrc = kInfo.field("PLLCFGR", "PLLSRC"), kPllM = kInfo.field("PLLCFGR", "PLLM"),
                kPllN = kInfo.field("PLLCFGR", "PLLN"), kPllR = kInfo.field("PLLCFGR", "PLLR");
constexpr uint32_t kPllREn = kInfo.bits("PLLCFGR", "PLLREN");
// The enables of the outputs may change while the PLL runs; the rest may not.
constexpr uint32_t kPllOutputEnables = kInfo.bits("PLLCFGR", "PLLPEN") | kInfo.bits("PLLCFGR", "PLLQEN") | kPllREn;
constexpr uint32_t kPllSai1OutputEnables = kInfo.bits("PLLSAI1CFGR", "PLLSAI1PEN") |
                                           kInfo.bits("PLLSAI1CFGR", "PLLSAI1QEN") |
                                           kInfo.bits("PLLSAI1CFGR", "PLLSAI1REN");

constexpr Field kUsart1Sel = kInfo.field("CCIPR", "USART1SEL"), kUsart2Sel = kInfo.field("CCIPR", "USART2SEL");

constexpr uint32_t kLseOn = kInfo.bits("BDCR", "LSEON"), kLseRdy = kInfo.bits("BDCR", "LSERDY"),
                   kBdRst = kInfo.bits("BDCR", "BDRST");
constexpr uint32_t kLsiOn = kInfo.bits("CSR", "LSION"), kLsiRdy = kInfo.bits("CSR", "LSIRDY"),
                   kRmvf = kInfo.bits("CSR", "RMVF");
constexpr uint32_t kHsi48On = kInfo.bits("CRRCR", "HSI48ON"), kHsi48Rdy = kInfo.bits("CRRCR", "HSI48RDY");

// CIFR's ready flag of each oscillator, in OscId order.
constexpr uint32_t cifr(const char* field) { return kInfo.bits("CIFR", field); }
constexpr uint32_t kReadyFlag[] = {cifr("MSIRDYF"),     cifr("HSIRDYF"), cifr("HSERDYF"), cifr("PLLRDYF"),
                                   cifr("PLLSAI1RDYF"), cifr("LSIRDYF"), cifr("LSERDYF"), cifr("HSI48RDYF")};
// CIER's enable and CICR's clear bit of a flag are where CIFR has it (the
// clock security flag CSSF has no enable: it raises the NMI).
static_assert(kInfo.row("CICR").bits() == kInfo.row("CIFR").bits(), "CICR clears the flag at the same bit");
static_assert(kInfo.row("CIER").bits() == (kInfo.row("CIFR").bits() & ~cifr("CSSF")),
              "CIER enables the flag at the same bit");

constexpr uint32_t kMsiRangeHz[16] = {100'000,    200'000,    400'000,    800'000,    1'000'000,  2'000'000,
                                      4'000'000,  8'000'000,  16'000'000, 24'000'000, 32'000'000, 48'000'000,
                                      48'000'000, 48'000'000, 48'000'000, 48'000'000};  // 12..15 not allowed
constexpr uint32_t kHsi16Hz = 16'000'000;
constexpr uint32_t kLseHz = 32'768;

// The registers whose fields <name>EN are the blocks' clock enables.
constexpr const char* kEnableRegisters[] = {"AHB1ENR", "AHB2ENR", "AHB3ENR", "APB1ENR1", "APB1ENR2", "APB2ENR"};

unsigned ahbDivider(uint32_t hpre) { return hpre < 8 ? 1 : (hpre < 12 ? 2u << (hpre - 8) : 64u << (hpre - 12)); }
unsigned apbDivider(uint32_t ppre) { return ppre < 4 ? 1 : 2u << (ppre - 4); }
}  // namespace

RccModel::RccModel(Scheduler& sched) : RegisterBlock(blocks::kRcc), sched_(sched) {
  // After reset the MSI runs at 4 MHz and is the system clock.
  osc_[kMsi].on = true;
  osc_[kMsi].readyAt = 0;
  for (unsigned i = 0; i < kClockCount; ++i) published_[i] = hz(static_cast<Clock>(i));
}

Cycles RccModel::readyAt(OscId id) const {
  const Osc& o = osc_[id];
  if (!o.on) return kNever;
  if (id == kPll || id == kPllSai1) {
    // The PLLs lock a fixed time after both they and their input run.
    const unsigned src = kPllSrc.of(reg(kPllcfgr));
    const OscId input = src == 1 ? kMsi : src == 2 ? kHsi : kHse;
    if (src == 0 || !osc_[input].on || osc_[input].readyAt == kNever) return kNever;
    const Cycles from = o.readyAt > osc_[input].readyAt ? o.readyAt : osc_[input].readyAt;
    return from + pllLock_;
  }
  return o.readyAt;
}

void RccModel::switchOn(OscId id, bool on, Cycles startup) {
  Osc& o = osc_[id];
  if (on == o.on) return;
  o.on = on;
  if (on) reg(kCifr) |= kReadyFlag[id];  // arms the ready flag
  // For the PLLs readyAt is the moment they were switched on (see ready()).
  o.readyAt = on ? (startup == kNever ? kNever : sched_.now() + startup) : kNever;
}

bool RccModel::msiReady() const { return ready(kMsi); }
bool RccModel::pllReady() const { return ready(kPll); }

uint32_t RccModel::msiHz() const {
  const uint32_t cr = reg(kCr);
  const unsigned range = (cr & kMsiRgSel) ? kMsiRange.of(cr) : kMsisRange.of(reg(kCsr));
  return kMsiRangeHz[range];
}

uint32_t RccModel::pllInputHz() const {
  switch (kPllSrc.of(reg(kPllcfgr))) {
    case 1:
      return msiHz();
    case 2:
      return kHsi16Hz;
    default:
      return 0;  // no source, or HSE (no crystal on this board)
  }
}

uint32_t RccModel::pllClkHz() const {
  const uint32_t cfg = reg(kPllcfgr);
  const uint64_t m = kPllM.of(cfg) + 1;
  const uint64_t n = kPllN.of(cfg);
  const uint64_t r = 2 * (uint64_t{kPllR.of(cfg)} + 1);  // field 0..3: /2, /4, /6, /8
  return static_cast<uint32_t>(uint64_t(pllInputHz()) * n / (m * r));
}

Cycles RccModel::sourceReadyAt(unsigned sw) const {
  switch (sw) {
    case 0:
      return readyAt(kMsi);
    case 1:
      return readyAt(kHsi);
    case 2:
      return readyAt(kHse);
    default:
      return (reg(kPllcfgr) & kPllREn) ? readyAt(kPll) : kNever;
  }
}

void RccModel::settleSwitch() {
  const unsigned sw = kSw.of(reg(kCfgr));
  if (sw != sws_ && sourceReady(sw)) sws_ = sw;
}

Cycles RccModel::nextClockChange() const {
  const Cycles now = sched_.now();
  Cycles at = kNever;
  const unsigned sw = kSw.of(reg(kCfgr));
  if (sw != sws_) at = sourceReadyAt(sw);
  // A USART whose kernel clock is the LSE gets it once the LSE is ready.
  const uint32_t ccipr = reg(kCcipr);
  if (kUsart1Sel.of(ccipr) == 3u || kUsart2Sel.of(ccipr) == 3u) {
    const Cycles lse = readyAt(kLse);
    if (lse > now && lse < at) at = lse;
  }
  return at;
}

void RccModel::clocksMayHaveChanged() {
  settleSwitch();
  ClockSet changed;
  for (unsigned i = 0; i < kClockCount; ++i) {
    const uint32_t v = hz(static_cast<Clock>(i));
    if (v != published_[i]) {
      published_[i] = v;
      changed = changed | static_cast<Clock>(i);
    }
  }
  const Cycles next = nextClockChange();
  if (next == kNever)
    sched_.cancel(clockEvent_);
  else
    sched_.schedule(clockEvent_, next);
  if (changed.any()) notify(changed);
}

void RccModel::onClockEvent(void* ctx, Cycles) { static_cast<RccModel*>(ctx)->clocksMayHaveChanged(); }

uint32_t RccModel::sysclkHz() const {
  switch (sws_) {
    case 0:
      return msiHz();
    case 1:
      return kHsi16Hz;
    case 3:
      return pllClkHz();
    default:
      return msiHz();  // HSE never becomes ready, so it is never in use
  }
}

uint32_t RccModel::hclkHz() const { return sysclkHz() / ahbDivider(kHpre.of(reg(kCfgr))); }
uint32_t RccModel::pclk1Hz() const { return hclkHz() / apbDivider(kPpre1.of(reg(kCfgr))); }
uint32_t RccModel::pclk2Hz() const { return hclkHz() / apbDivider(kPpre2.of(reg(kCfgr))); }
uint32_t RccModel::timerApb1Hz() const { return apbDivider(kPpre1.of(reg(kCfgr))) == 1 ? pclk1Hz() : 2 * pclk1Hz(); }
uint32_t RccModel::timerApb2Hz() const { return apbDivider(kPpre2.of(reg(kCfgr))) == 1 ? pclk2Hz() : 2 * pclk2Hz(); }

// CCIPR's two-bit USARTx selection: 00 the port's own APB clock, 01 SYSCLK,
// 10 HSI16, 11 LSE; an oscillator that is not running gives no clock.
uint32_t RccModel::usartKernelHz(unsigned selection, uint32_t pclkHz) const {
  switch (selection) {
    case 0:
      return pclkHz;
    case 1:
      return sysclkHz();
    case 2:
      return osc_[kHsi].on ? kHsi16Hz : 0;
    default:
      return ready(kLse) ? kLseHz : 0;
  }
}

uint32_t RccModel::usart1KernelHz() const { return usartKernelHz(kUsart1Sel.of(reg(kCcipr)), pclk2Hz()); }

uint32_t RccModel::usart2KernelHz() const { return usartKernelHz(kUsart2Sel.of(reg(kCcipr)), pclk1Hz()); }

bool RccModel::clockEnabled(const char* peripheralName) const {
  char field[32];
  std::snprintf(field, sizeof field, "%sEN", peripheralName);
  for (const char* name : kEnableRegisters) {
    const RegisterRow& r = kInfo.row(name);
    if (r.hasField(field)) return r.field(field).of(reg(r.offset)) != 0;
  }
  std::fprintf(stderr, "RccModel::clockEnabled: no clock-enable bit is known for \"%s\"\n", peripheralName);
  std::abort();
}

uint32_t RccModel::crValue() const {
  uint32_t cr = reg(kCr) & ~(kMsiRdy | kHsiRdy | kHseRdy | kPllRdy | kPllSai1Rdy);
  if (ready(kMsi)) cr |= kMsiRdy;
  if (ready(kHsi)) cr |= kHsiRdy;
  if (ready(kHse)) cr |= kHseRdy;
  if (ready(kPll)) cr |= kPllRdy;
  if (ready(kPllSai1)) cr |= kPllSai1Rdy;
  return cr;
}

uint32_t RccModel::readReg(uint32_t offset, uint32_t) const {
  switch (offset) {
    case kCr:
      return crValue();
    case kCfgr:
      return (reg(kCfgr) & ~kSws.mask()) | (sws_ << kSws.lsb);
    case kCifr: {
      // A ready flag shows once its oscillator, switched on since the flag
      // was last cleared, is ready while its interrupt is enabled.
      uint32_t v = 0;
      for (int id = 0; id < kOscCount; ++id) {
        const uint32_t bit = kReadyFlag[id];
        if ((reg(kCier) & bit) && (reg(kCifr) & bit) && ready(static_cast<OscId>(id))) v |= bit;
      }
      return v;
    }
    case kBdcr:
      return (reg(kBdcr) & ~kLseRdy) | (ready(kLse) ? kLseRdy : 0);
    case kCsr:
      return (reg(kCsr) & ~kLsiRdy) | (ready(kLsi) ? kLsiRdy : 0);
    case kCrrcr:
      return (reg(kCrrcr) & ~kHsi48Rdy) | (ready(kHsi48) ? kHsi48Rdy : 0);
    default:
      return rowAt(offset) ? reg(offset) : 0;  // reserved words read as zero
  }
}

void RccModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  const RegisterRow* info = rowAt(offset);
  if (!info) return;
  uint32_t& r = reg(offset);
  const uint32_t w = mask & info->writable;
  const uint32_t next = (r & ~w) | (value & w);
  switch (offset) {
    case kCr: {
      settleSwitch();
      uint32_t cr = next;
      // An oscillator that drives SYSCLK cannot be stopped.
      if (sws_ == 0) cr |= kMsiOn;
      if (sws_ == 1) cr |= kHsiOn;
      if (sws_ == 3) cr |= kPllOn;
      // MSIRGSEL and CSSON are set-only; MSIRANGE may change only while the
      // MSI is off or ready.
      cr |= r & (kMsiRgSel | kCssOn);
      if ((r & kMsiOn) && !ready(kMsi)) cr = (cr & ~kMsiRange.mask()) | (r & kMsiRange.mask());
      r = cr;
      switchOn(kMsi, cr & kMsiOn, kMsiStartup);
      switchOn(kHsi, cr & kHsiOn, kHsiStartup);
      switchOn(kHse, cr & kHseOn, kNever);  // no crystal: never ready
      switchOn(kPll, cr & kPllOn, 0);
      switchOn(kPllSai1, cr & kPllSai1On, 0);
      break;
    }
    case kPllcfgr:
      // While a PLL runs only its output enables can change.
      if ((reg(kCr) & kPllOn) || (reg(kCr) & kPllSai1On))
        r = (r & ~(w & kPllOutputEnables)) | (value & w & kPllOutputEnables);
      else
        r = next;
      break;
    case kPllsai1cfgr:
      if (reg(kCr) & kPllSai1On)
        r = (r & ~(w & kPllSai1OutputEnables)) | (value & w & kPllSai1OutputEnables);
      else
        r = next;
      break;
    case kCicr:
      reg(kCifr) &= ~(value & mask);
      break;
    case kBdcr:
      r = next;
      // A backup-domain reset stops the LSE and clears the RTC selection.
      if (r & kBdRst) r &= kBdRst;
      switchOn(kLse, r & kLseOn, kLseStartup);
      break;
    case kCsr:
      r = next;
      if (value & mask & kRmvf) r &= ~(kResetFlagsMask | kRmvf);
      switchOn(kLsi, r & kLsiOn, kLsiStartup);
      break;
    case kCrrcr:
      r = next;
      switchOn(kHsi48, r & kHsi48On, kHsi48Startup);
      break;
    default:
      r = next;
      break;
  }
  clocksMayHaveChanged();
}

template class RegisterBlock<RccModel>;

}  // namespace sim
