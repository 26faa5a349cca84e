#include "usart_model.h"

#include <cmath>

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets from the USART's base and reset values.
constexpr uint32_t kCr1 = 0x00;   // 0x00000000
constexpr uint32_t kCr2 = 0x04;   // 0x00000000
constexpr uint32_t kCr3 = 0x08;   // 0x00000000
constexpr uint32_t kBrr = 0x0C;   // 0x0000, writable only while UE is clear
constexpr uint32_t kGtpr = 0x10;  // 0x0000
constexpr uint32_t kRtor = 0x14;  // 0x00000000
constexpr uint32_t kRqr = 0x18;   // write-only
constexpr uint32_t kIsr = 0x1C;   // 0x000000C0 (TXE, TC), read-only
constexpr uint32_t kIcr = 0x20;   // write-only: 1 clears the flag
constexpr uint32_t kRdr = 0x24;   // read-only; a read clears RXNE
constexpr uint32_t kTdr = 0x28;   // 0x0000

constexpr uint32_t kUe = 1u << 0;
constexpr uint32_t kRe = 1u << 2;
constexpr uint32_t kTe = 1u << 3;
constexpr uint32_t kIdleie = 1u << 4;
constexpr uint32_t kRxneie = 1u << 5;
constexpr uint32_t kTcie = 1u << 6;
constexpr uint32_t kTxeie = 1u << 7;
constexpr uint32_t kPeie = 1u << 8;
constexpr uint32_t kOver8 = 1u << 15;
constexpr uint32_t kEie = 1u << 0;
constexpr uint32_t kDmar = 1u << 6;
constexpr uint32_t kOnebit = 1u << 11;
constexpr uint32_t kOvrdis = 1u << 12;
constexpr uint32_t kDdre = 1u << 13;

constexpr uint32_t kPe = 1u << 0;  // ISR bits; ICR clears at the same positions
constexpr uint32_t kFe = 1u << 1;
constexpr uint32_t kNf = 1u << 2;
constexpr uint32_t kOre = 1u << 3;
constexpr uint32_t kIdle = 1u << 4;
constexpr uint32_t kRxne = 1u << 5;
constexpr uint32_t kTc = 1u << 6;
constexpr uint32_t kTxe = 1u << 7;
constexpr uint32_t kTeack = 1u << 21;
constexpr uint32_t kReack = 1u << 22;
constexpr uint32_t kRxfrq = 1u << 3;  // RQR
constexpr uint32_t kTxfrq = 1u << 4;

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
      irqn_(info.irqCount ? info.irqs[0].number : -1) {
  if (channel_) dma_.connect(channel_, request_, *this);
}

uint32_t UsartModel::isr() const {
  uint32_t v = (pe_ ? kPe : 0) | (fe_ ? kFe : 0) | (nf_ ? kNf : 0) | (ore_ ? kOre : 0) | (idle_ ? kIdle : 0) |
               (rxne_ ? kRxne : 0) | (tc_ ? kTc : 0) | (txe_ ? kTxe : 0);
  if (reg(kCr1) & kUe) v |= ((reg(kCr1) & kTe) ? kTeack : 0) | ((reg(kCr1) & kRe) ? kReack : 0);
  return v;
}

uint32_t UsartModel::readReg(uint32_t offset, uint32_t) {
  switch (offset) {
    case kCr1:
      return reg(kCr1);
    case kCr2:
      return cr2_;
    case kCr3:
      return cr3_;
    case kBrr:
      return brr_;
    case kGtpr:
      return gtpr_;
    case kRtor:
      return rtor_;
    case kIsr:
      return isr();
    case kRdr:
      rxne_ = false;
      updateIrq();
      return rdr_;
    case kTdr:
      return tdr_;
    default:
      return 0;  // RQR, ICR, reserved
  }
}

void UsartModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v = static_cast<uint32_t>(value);
  switch (offset) {
    case kCr1: {
      const uint32_t old = reg(kCr1);
      reg(kCr1) = v & 0x1FFFFFFFu;
      if ((old & kUe) && !(reg(kCr1) & kUe)) {
        // Disabling the USART resets its status flags.
        pe_ = fe_ = nf_ = ore_ = idle_ = rxne_ = false;
        tc_ = txe_ = true;
      }
      break;
    }
    case kCr2:
      cr2_ = v & 0xFFFFFF70u;
      break;
    case kCr3: {
      const uint32_t old = cr3_;
      cr3_ = v & 0x017FFFFFu;
      if (!(old & kDmar) && (cr3_ & kDmar)) serveDma();
      break;
    }
    case kBrr:
      brr_ = v & 0xFFFFu;  // written only with UE clear (a write rule)
      break;
    case kGtpr:
      gtpr_ = v & 0xFFFFu;
      break;
    case kRtor:
      rtor_ = v;
      break;
    case kRqr:
      if (v & kRxfrq) rxne_ = false;
      if (v & kTxfrq) txe_ = true;
      break;
    case kIcr:
      if (v & kPe) pe_ = false;
      if (v & kFe) fe_ = false;
      if (v & kNf) nf_ = false;
      if (v & kOre) ore_ = false;
      if (v & kIdle) idle_ = false;
      if (v & kTc) tc_ = false;
      serveDma();  // an error flag cleared may unmask the request (DDRE)
      break;
    case kTdr:
      tdr_ = v & 0x1FFu;
      if ((reg(kCr1) & kUe) && (reg(kCr1) & kTe)) {
        ++transmitted_;
        txe_ = tc_ = true;
      }
      break;
    default:
      break;
  }
  updateIrq();
}

bool UsartModel::receiverReady() const { return (reg(kCr1) & kUe) && (reg(kCr1) & kRe) && (cr3_ & kDmar); }

double UsartModel::rxBaud() const {
  const double kernel = usart1_ ? clocks_.usart1KernelHz() : clocks_.usart2KernelHz();
  if (brr_ < 16) return 0;
  if (reg(kCr1) & kOver8) return 2.0 * kernel / static_cast<double>((brr_ & 0xFFF0u) | ((brr_ & 7u) << 1));
  return kernel / static_cast<double>(brr_);
}

uint32_t UsartModel::baud() const { return static_cast<uint32_t>(std::lround(rxBaud())); }

void UsartModel::lineFrame(uint8_t byte, uint32_t lineBaud) {
  ++counts_.frames;
  const double rx = rxBaud();
  if ((rxConnected_ && !rxConnected_()) || !(reg(kCr1) & kUe) || !(reg(kCr1) & kRe) || lineBaud == 0 || rx <= 0) {
    ++counts_.receiverOff;
    return;
  }
  // The sample points depend only on the two rates and the sampling mode:
  // worked out again only when one of them changes.
  const double ratio = lineBaud / rx;
  const bool oneBit = (cr3_ & kOnebit) != 0;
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
  const bool overrunDetection = !(cr3_ & kOvrdis);
  if (ore_ && overrunDetection) {
    // An overrun holds the receiver: nothing reaches RDR until ORECF.
    ++counts_.overruns;
    return;
  }
  if (rxne_) {
    // RDR still unread: the new frame is lost (or overwrites with OVRDIS).
    ++counts_.overruns;
    if (overrunDetection) {
      ore_ = true;
    } else {
      rdr_ = s.data;
      fe_ = fe_ || s.framingError;
      nf_ = nf_ || s.noise;
    }
  } else {
    rdr_ = s.data;
    rxne_ = true;
    fe_ = fe_ || s.framingError;
    nf_ = nf_ || s.noise;
  }
  updateIrq();
  serveDma();
}

void UsartModel::dmaReady(int channel) {
  if (channel == channel_) serveDma();
}

void UsartModel::serveDma() {
  if (!channel_ || !(cr3_ & kDmar) || !rxne_) return;
  if ((cr3_ & kDdre) && (pe_ || fe_ || nf_ || ore_)) return;
  dma_.request(channel_, request_);  // its read of RDR clears RXNE
}

void UsartModel::updateIrq() {
  if (irqn_ < 0) return;
  const bool high = ((reg(kCr1) & kPeie) && pe_) || ((reg(kCr1) & kTxeie) && txe_) || ((reg(kCr1) & kTcie) && tc_) ||
                    ((reg(kCr1) & kRxneie) && (rxne_ || ore_)) || ((reg(kCr1) & kIdleie) && idle_) ||
                    ((cr3_ & kEie) && (fe_ || ore_ || nf_));
  if (high == line_) return;
  line_ = high;
  irq_.setLevel(irqn_, high);
}

template class RegisterBlock<UsartModel>;

}  // namespace sim
