#include "rcc_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets from 0x40021000; reset values and writable bits are in the
// block's description. Ready flags, SWS and the interrupt flags are derived
// (see readReg).
constexpr uint32_t kCr = 0x00, kCfgr = 0x08, kPllcfgr = 0x0C, kPllsai1cfgr = 0x10, kCier = 0x18, kCifr = 0x1C,
                   kCicr = 0x20, kAhb1enr = 0x48, kAhb2enr = 0x4C, kAhb3enr = 0x50, kApb1enr1 = 0x58, kApb1enr2 = 0x5C,
                   kApb2enr = 0x60, kCcipr = 0x88, kBdcr = 0x90, kCsr = 0x94, kCrrcr = 0x98;

// CR
constexpr uint32_t kMsiOn = 1u << 0, kMsiRdy = 1u << 1, kMsiRgSel = 1u << 3, kMsiRangeMask = 0xFu << 4;
constexpr uint32_t kHsiOn = 1u << 8, kHsiRdy = 1u << 10, kHseOn = 1u << 16, kHseRdy = 1u << 17;
constexpr uint32_t kCssOn = 1u << 19, kPllOn = 1u << 24, kPllRdy = 1u << 25, kPllSai1On = 1u << 26,
                   kPllSai1Rdy = 1u << 27;
// PLLCFGR: enables of the outputs may change while the PLL runs; the rest may not.
constexpr uint32_t kPllOutputEnables = (1u << 16) | (1u << 20) | (1u << 24);
constexpr uint32_t kPllREn = 1u << 24;
// BDCR, CSR, CRRCR
constexpr uint32_t kLseOn = 1u << 0, kLseRdy = 1u << 1, kBdRst = 1u << 16;
constexpr uint32_t kLsiOn = 1u << 0, kLsiRdy = 1u << 1, kRmvf = 1u << 23, kResetFlags = 0xFF000000u;
constexpr uint32_t kHsi48On = 1u << 0, kHsi48Rdy = 1u << 1;

constexpr uint32_t kMsiRangeHz[16] = {100'000,    200'000,    400'000,    800'000,    1'000'000,  2'000'000,
                                      4'000'000,  8'000'000,  16'000'000, 24'000'000, 32'000'000, 48'000'000,
                                      48'000'000, 48'000'000, 48'000'000, 48'000'000};  // 12..15 not allowed
constexpr uint32_t kHsi16Hz = 16'000'000;
constexpr uint32_t kLseHz = 32'768;

// Clock-enable bits of the blocks the board does not model, by name (the
// modelled blocks' bits are in their descriptions).
constexpr NamedBit kOtherEnableBits[] = {
    {"DMA2", kAhb1enr, 1},     {"FLASH", kAhb1enr, 8},    {"CRC", kAhb1enr, 12},    {"TSC", kAhb1enr, 16},
    {"GPIOD", kAhb2enr, 3},    {"GPIOE", kAhb2enr, 4},    {"ADC", kAhb2enr, 13},    {"AES", kAhb2enr, 16},
    {"RNG", kAhb2enr, 18},     {"QSPI", kAhb3enr, 8},     {"TIM6", kApb1enr1, 4},   {"TIM7", kApb1enr1, 5},
    {"LCD", kApb1enr1, 9},     {"RTCAPB", kApb1enr1, 10}, {"WWDG", kApb1enr1, 11},  {"SPI3", kApb1enr1, 15},
    {"I2C1", kApb1enr1, 21},   {"I2C3", kApb1enr1, 23},   {"CRS", kApb1enr1, 24},   {"CAN1", kApb1enr1, 25},
    {"USBFS", kApb1enr1, 26},  {"DAC1", kApb1enr1, 29},   {"OPAMP", kApb1enr1, 30}, {"LPTIM1", kApb1enr1, 31},
    {"LPUART1", kApb1enr2, 0}, {"SWPMI1", kApb1enr2, 2},  {"LPTIM2", kApb1enr2, 5}, {"FIREWALL", kApb2enr, 7},
    {"SDMMC1", kApb2enr, 10},  {"TIM15", kApb2enr, 16},   {"TIM16", kApb2enr, 17},  {"SAI1", kApb2enr, 21},
};

unsigned ahbDivider(uint32_t hpre) { return hpre < 8 ? 1 : (hpre < 12 ? 2u << (hpre - 8) : 64u << (hpre - 12)); }
unsigned apbDivider(uint32_t ppre) { return ppre < 4 ? 1 : 2u << (ppre - 4); }
}  // namespace

// CIFR/CIER bit of each oscillator's ready flag, in OscId order:
// MSI, HSI16, HSE, PLL, PLLSAI1, LSI, LSE, HSI48.
constexpr unsigned kReadyFlagBit[] = {2, 3, 4, 5, 6, 0, 1, 10};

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
    const unsigned src = reg(kPllcfgr) & 3u;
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
  if (on) reg(kCifr) |= 1u << kReadyFlagBit[id];  // arms the ready flag
  // For the PLLs readyAt is the moment they were switched on (see ready()).
  o.readyAt = on ? (startup == kNever ? kNever : sched_.now() + startup) : kNever;
}

bool RccModel::msiReady() const { return ready(kMsi); }
bool RccModel::pllReady() const { return ready(kPll); }

uint32_t RccModel::msiHz() const {
  const uint32_t cr = reg(kCr);
  const unsigned range = (cr & kMsiRgSel) ? (cr >> 4) & 0xFu : (reg(kCsr) >> 8) & 0xFu;
  return kMsiRangeHz[range];
}

uint32_t RccModel::pllInputHz() const {
  switch (reg(kPllcfgr) & 3u) {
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
  const uint64_t m = ((cfg >> 4) & 7u) + 1;
  const uint64_t n = (cfg >> 8) & 0x7Fu;
  const uint64_t r = 2 * (uint64_t{(cfg >> 25) & 3u} + 1);  // field 0..3: /2, /4, /6, /8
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
  const unsigned sw = reg(kCfgr) & 3u;
  if (sw != sws_ && sourceReady(sw)) sws_ = sw;
}

Cycles RccModel::nextClockChange() const {
  const Cycles now = sched_.now();
  Cycles at = kNever;
  const unsigned sw = reg(kCfgr) & 3u;
  if (sw != sws_) at = sourceReadyAt(sw);
  // A USART whose kernel clock is the LSE gets it once the LSE is ready.
  const uint32_t ccipr = reg(kCcipr);
  if ((ccipr & 3u) == 3u || ((ccipr >> 2) & 3u) == 3u) {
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

uint32_t RccModel::hclkHz() const { return sysclkHz() / ahbDivider((reg(kCfgr) >> 4) & 0xFu); }
uint32_t RccModel::pclk1Hz() const { return hclkHz() / apbDivider((reg(kCfgr) >> 8) & 7u); }
uint32_t RccModel::pclk2Hz() const { return hclkHz() / apbDivider((reg(kCfgr) >> 11) & 7u); }
uint32_t RccModel::timerApb1Hz() const { return apbDivider((reg(kCfgr) >> 8) & 7u) == 1 ? pclk1Hz() : 2 * pclk1Hz(); }
uint32_t RccModel::timerApb2Hz() const { return apbDivider((reg(kCfgr) >> 11) & 7u) == 1 ? pclk2Hz() : 2 * pclk2Hz(); }

// CCIPR's two-bit USARTx selection: 00 the port's own APB clock, 01 SYSCLK,
// 10 HSI16, 11 LSE; an oscillator that is not running gives no clock.
uint32_t RccModel::usartKernelHz(unsigned selection, uint32_t pclkHz) const {
  switch (selection & 3u) {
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

uint32_t RccModel::usart1KernelHz() const { return usartKernelHz(reg(kCcipr), pclk2Hz()); }

uint32_t RccModel::usart2KernelHz() const { return usartKernelHz(reg(kCcipr) >> 2, pclk1Hz()); }

bool RccModel::clockEnabled(const char* peripheralName) const {
  for (const PeripheralInfo* b : blocks::kAll)
    if (b->clock.enableOffset && std::strcmp(b->name, peripheralName) == 0) return gate(b->clock).on();
  for (const NamedBit& e : kOtherEnableBits)
    if (std::strcmp(e.name, peripheralName) == 0) return (reg(e.offset) >> e.bit) & 1u;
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
      return (reg(kCfgr) & ~(3u << 2)) | (sws_ << 2);
    case kCifr: {
      // A ready flag shows once its oscillator, switched on since the flag
      // was last cleared, is ready while its interrupt is enabled.
      uint32_t v = 0;
      for (int id = 0; id < kOscCount; ++id) {
        const uint32_t bit = 1u << kReadyFlagBit[id];
        if ((reg(kCier) & bit) && (reg(kCifr) & bit) && ready(static_cast<OscId>(id))) v |= bit;
      }
      return v;
    }
    case kCicr:
      return 0;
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
      if ((r & kMsiOn) && !ready(kMsi)) cr = (cr & ~kMsiRangeMask) | (r & kMsiRangeMask);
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
        r = (r & ~(w & kPllOutputEnables)) | (value & w & kPllOutputEnables);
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
      if (value & mask & kRmvf) r &= ~(kResetFlags | kRmvf);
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
