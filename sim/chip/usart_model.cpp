#include "usart_model.h"

#include <cmath>

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the table, which USART1 and USART2 share.
constexpr const PeripheralInfo& kLayout = blocks::kUsart2;
constexpr uint32_t kCr1 = kLayout.offsetOf("CR1");
constexpr uint32_t kCr3 = kLayout.offsetOf("CR3");
constexpr uint32_t kBrr = kLayout.offsetOf("BRR");
constexpr uint32_t kRqr = kLayout.offsetOf("RQR");
constexpr uint32_t kIsr = kLayout.offsetOf("ISR");
constexpr uint32_t kIcr = kLayout.offsetOf("ICR");
constexpr uint32_t kRdr = kLayout.offsetOf("RDR");
constexpr uint32_t kTdr = kLayout.offsetOf("TDR");
static_assert(blocks::kUsart1.registers == kLayout.registers, "USART1 and USART2 share one table");

constexpr uint32_t cr1(const char* field) { return kLayout.bits("CR1", field); }
constexpr uint32_t kUe = cr1("UE");
constexpr uint32_t kRe = cr1("RE");
constexpr uint32_t kTe = cr1("TE");
constexpr uint32_t kIdleie = cr1("IDLEIE");
constexpr uint32_t kRxneie = cr1("RXNEIE");
constexpr uint32_t kTcie = cr1("TCIE");
constexpr uint32_t kTxeie = cr1("TXEIE");
constexpr uint32_t kPeie = cr1("PEIE");
constexpr uint32_t kOver8 = cr1("OVER8");
constexpr uint32_t kEie = kLayout.bits("CR3", "EIE");
constexpr uint32_t kDmar = kLayout.bits("CR3", "DMAR");
constexpr uint32_t kOnebit = kLayout.bits("CR3", "ONEBIT");
constexpr uint32_t kOvrdis = kLayout.bits("CR3", "OVRDIS");
constexpr uint32_t kDdre = kLayout.bits("CR3", "DDRE");
constexpr Field kFraction = kLayout.field("BRR", "DIV_Fraction");
constexpr Field kMantissa = kLayout.field("BRR", "DIV_Mantissa");

constexpr uint32_t isr(const char* field) { return kLayout.bits("ISR", field); }
constexpr uint32_t kPe = isr("PE");
constexpr uint32_t kFe = isr("FE");
constexpr uint32_t kNf = isr("NF");
constexpr uint32_t kOre = isr("ORE");
constexpr uint32_t kIdle = isr("IDLE");
constexpr uint32_t kRxne = isr("RXNE");
constexpr uint32_t kTc = isr("TC");
constexpr uint32_t kTxe = isr("TXE");
constexpr uint32_t kTeack = isr("TEACK");
constexpr uint32_t kReack = isr("REACK");
// ICR clears the flag at the same bit.
constexpr uint32_t kIcrClears = kLayout.bits("ICR", "PECF") | kLayout.bits("ICR", "FECF") |
                                kLayout.bits("ICR", "NCF") | kLayout.bits("ICR", "ORECF") |
                                kLayout.bits("ICR", "IDLECF") | kLayout.bits("ICR", "TCCF");
static_assert(kIcrClears == (kPe | kFe | kNf | kOre | kIdle | kTc), "ICR's clear bits lie where ISR's flags are");
constexpr uint32_t kRxfrq = kLayout.bits("RQR", "RXFRQ");
constexpr uint32_t kTxfrq = kLayout.bits("RQR", "TXFRQ");

struct Sampled {
  bool start = false;
  uint8_t data = 0;
  bool framingError = false;
  bool noise = false;
};

// Which sender bit a sample at `pos` sees, in sender bit times from the
// start edge: 0 the start bit (low), 1..8 the data bits LSB first, 9 the
// stop bit and the high line after it.
uint8_t senderBitAt(double pos) {
  const double i = std::floor(pos);
  if (i < 1) return 0;
  if (i <= 8) return static_cast<uint8_t>(i);
  return 9;
}

Sampled sampleFrame(uint8_t byte, const UsartModel::SamplePoints& points) {
  auto lineAt = [byte](uint8_t bit) -> int {
    if (bit == 0) return 0;
    if (bit <= 8) return (byte >> (bit - 1)) & 1;
    return 1;
  };
  Sampled s;
  auto bit = [&](int k) -> int {
    if (points.oneBit) return lineAt(points.at[k][0]);
    const int a = lineAt(points.at[k][0]);
    const int b = lineAt(points.at[k][1]);
    const int c = lineAt(points.at[k][2]);
    if (a != b || b != c) s.noise = true;
    return a + b + c >= 2;
  };
  if (bit(0) != 0) return Sampled{};
  s.start = true;
  for (int k = 1; k <= 8; ++k) s.data |= static_cast<uint8_t>(bit(k) << (k - 1));
  s.framingError = bit(9) == 0;
  return s;
}
}  // namespace

UsartModel::UsartModel(const PeripheralInfo& info, Scheduler& sched, IrqLines& irq, const ClockTree& clocks,
                       DmaModel& dma)
    : RegisterBlock(info),
      sched_(sched),
      irq_(irq),
      clocks_(clocks),
      dma_(dma),
      usart1_(info.base == blocks::kUsart1.base),
      channel_(info.dma("RX") ? info.dma("RX")->channel : 0),
      request_(info.dma("RX") ? info.dma("RX")->request : 0),
      irqn_(info.irqCount ? info.irqs[0].number : -1),
      isr_(&reg(kIsr)),
      cr1_(&reg(kCr1)),
      cr3_(&reg(kCr3)) {
  if (channel_) dma_.connect(channel_, request_, *this);
}

uint32_t UsartModel::isr() const {
  uint32_t v = *isr_;
  if (*cr1_ & kUe) v |= ((*cr1_ & kTe) ? kTeack : 0) | ((*cr1_ & kRe) ? kReack : 0);
  return v;
}

uint32_t UsartModel::readReg(uint32_t offset, uint32_t) {
  switch (offset) {
    case kIsr:
      return isr();
    case kRdr:
      *isr_ &= ~kRxne;
      updateIrq();
      return reg(kRdr);
    default:
      return fetch(offset);  // the rest as written; RQR and ICR read 0
  }
}

void UsartModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v = static_cast<uint32_t>(value);
  switch (offset) {
    case kCr1: {
      const uint32_t old = *cr1_;
      store(kCr1, v, ~0u);
      // Disabling the USART resets its status flags.
      if ((old & kUe) && !(*cr1_ & kUe)) *isr_ = info().resetOf("ISR");
      break;
    }
    case kCr3: {
      const uint32_t old = *cr3_;
      store(kCr3, v, ~0u);
      if (!(old & kDmar) && (*cr3_ & kDmar)) serveDma();
      break;
    }
    case kRqr:
      if (v & kRxfrq) *isr_ &= ~kRxne;
      if (v & kTxfrq) *isr_ |= kTxe;
      break;
    case kIcr:
      *isr_ &= ~(v & kIcrClears);
      serveDma();  // an error flag cleared may unmask the request (DDRE)
      break;
    case kTdr:
      store(kTdr, v, ~0u);
      if ((*cr1_ & kUe) && (*cr1_ & kTe)) {
        ++transmitted_;
        *isr_ |= kTxe | kTc;
      }
      break;
    default:
      store(offset, v, ~0u);  // CR2, BRR (written only with UE clear: a write rule), GTPR, RTOR
      break;
  }
  updateIrq();
}

bool UsartModel::receiverReady() const { return (*cr1_ & kUe) && (*cr1_ & kRe) && (*cr3_ & kDmar); }

double UsartModel::rxBaud() const {
  const double kernel = usart1_ ? clocks_.usart1KernelHz() : clocks_.usart2KernelHz();
  const uint32_t brr = reg(kBrr);
  if (kMantissa.of(brr) == 0) return 0;  // BRR below 16: no bit rate
  // With 8x oversampling BRR[2:0] holds USARTDIV[3:0] shifted right by one
  // (BRR[3] is to be kept clear, and is ignored).
  static_assert(kFraction.lsb == 0, "the fraction at the bottom of BRR");
  if (*cr1_ & kOver8) return 2.0 * kernel / static_cast<double>((brr & kMantissa.mask()) | kFraction.of(brr << 1));
  return kernel / static_cast<double>(brr);
}

uint32_t UsartModel::baud() const { return static_cast<uint32_t>(std::lround(rxBaud())); }

void UsartModel::lineFrame(uint8_t byte, uint32_t lineBaud) {
  ++counts_.frames;
  const double rx = rxBaud();
  if ((rxConnected_ && !rxConnected_()) || !(*cr1_ & kUe) || !(*cr1_ & kRe) || lineBaud == 0 || rx <= 0) {
    ++counts_.receiverOff;
    return;
  }
  // The sample points depend only on the two rates and the sampling mode:
  // worked out again only when one of them changes.
  const double ratio = lineBaud / rx;
  const bool oneBit = (*cr3_ & kOnebit) != 0;
  if (ratio != points_.ratio || oneBit != points_.oneBit) {
    // `ratio` is the receiver's bit time over the sender's; bit k is sampled
    // at the middle of its receiver bit time (one sample, or samples 7, 8
    // and 9 of 16).
    points_.ratio = ratio;
    points_.oneBit = oneBit;
    for (int k = 0; k < 10; ++k) {
      if (oneBit) {
        points_.at[k][0] = senderBitAt((k + 0.5) * ratio);
        continue;
      }
      for (int j = 0; j < 3; ++j) points_.at[k][j] = senderBitAt((16 * k + 7 + j) / 16.0 * ratio);
    }
  }
  const Sampled s = sampleFrame(byte, points_);
  if (!s.start) return;
  ++counts_.received;
  if (s.framingError) ++counts_.framing;
  if (s.noise) ++counts_.noise;
  const bool overrunDetection = !(*cr3_ & kOvrdis);
  uint32_t& flags = *isr_;
  const uint32_t errors = (s.framingError ? kFe : 0) | (s.noise ? kNf : 0);
  if ((flags & kOre) && overrunDetection) {
    // An overrun holds the receiver: nothing reaches RDR until ORECF.
    ++counts_.overruns;
    return;
  }
  if (flags & kRxne) {
    // RDR still unread: the new frame is lost (or overwrites with OVRDIS).
    ++counts_.overruns;
    if (overrunDetection) {
      flags |= kOre;
    } else {
      reg(kRdr) = s.data;
      flags |= errors;
    }
  } else {
    reg(kRdr) = s.data;
    flags |= kRxne | errors;
  }
  updateIrq();
  serveDma();
}

void UsartModel::dmaReady(int channel) {
  if (channel == channel_) serveDma();
}

void UsartModel::serveDma() {
  if (!channel_ || !(*cr3_ & kDmar) || !(*isr_ & kRxne)) return;
  if ((*cr3_ & kDdre) && (*isr_ & (kPe | kFe | kNf | kOre))) return;
  dma_.request(channel_, request_);  // its read of RDR clears RXNE
}

void UsartModel::updateIrq() {
  if (irqn_ < 0) return;
  const uint32_t cr1 = *cr1_, f = *isr_;
  const bool high = ((cr1 & kPeie) && (f & kPe)) || ((cr1 & kTxeie) && (f & kTxe)) || ((cr1 & kTcie) && (f & kTc)) ||
                    ((cr1 & kRxneie) && (f & (kRxne | kOre))) || ((cr1 & kIdleie) && (f & kIdle)) ||
                    ((*cr3_ & kEie) && (f & (kFe | kOre | kNf)));
  if (high == line_) return;
  line_ = high;
  irq_.setLevel(irqn_, high);
}

template class RegisterBlock<UsartModel>;

}  // namespace sim
