#include "spi_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets from 0x40013000; reset values and masks are in the block's description.
using blocks::spi::kCr1;
using blocks::spi::kCr2;
using blocks::spi::kCrcpr;
using blocks::spi::kDr;
using blocks::spi::kSr;
constexpr uint32_t kRxcrcr = 0x14;                            // read-only
constexpr uint32_t kTxcrcr = 0x18;                            // read-only
constexpr uint32_t kCr2Reset = blocks::kSpi1.resetOf("CR2");  // DS = 0111, 8-bit frames

constexpr uint32_t kMstr = 1u << 2;
constexpr uint32_t kSpe = 1u << 6;
constexpr uint32_t kSsi = 1u << 8;
constexpr uint32_t kSsm = 1u << 9;
constexpr uint32_t kTxdmaen = 1u << 1;
constexpr uint32_t kSsoe = 1u << 2;
constexpr uint32_t kErrie = 1u << 5;
constexpr uint32_t kRxneie = 1u << 6;
constexpr uint32_t kTxeie = 1u << 7;
constexpr uint32_t kFrxth = 1u << 12;
constexpr uint32_t kDsMask = 0xFu << 8;

constexpr uint32_t kRxne = 1u << 0;
constexpr uint32_t kTxe = 1u << 1;
constexpr uint32_t kCrcErr = 1u << 4;
constexpr uint32_t kModf = 1u << 5;
constexpr uint32_t kOvr = 1u << 6;
constexpr uint32_t kBsy = 1u << 7;
constexpr unsigned kFrlvlPos = 9;
constexpr unsigned kFtlvlPos = 11;

constexpr uint32_t kRxFifoBytes = 4;
}  // namespace

SpiModel::SpiModel(Scheduler& sched, IrqLines& irq, const ClockTree& clocks, DmaModel& dma, VideoSignals& video)
    : RegisterBlock(blocks::kSpi1),
      sched_(sched),
      irq_(irq),
      clocks_(clocks),
      dma_(dma),
      video_(video),
      cr2_(kCr2Reset),
      crcpr_(blocks::kSpi1.resetOf("CRCPR")) {
  dma_.connect(kTxChannel, kTxRequest, *this);
}

uint32_t SpiModel::readReg(uint32_t offset, uint32_t lanes) {
  const Cycles now = sched_.now();
  switch (offset) {
    case kCr1:
      return reg(kCr1);
    case kCr2:
      return cr2_;
    case kSr: {
      syncRx(now);
      const uint32_t v = status(now);
      if (ovrDrRead_ && ovr_) ovr_ = false;  // DR then SR: the overrun is cleared
      ovrDrRead_ = false;
      if (modf_) modfSeen_ = true;
      updateIrq();
      return v;
    }
    case kDr: {
      syncRx(now);
      // A 16- or 32-bit read packs two 8-bit frames unless RXNE is at 8 bits.
      const uint32_t frames = (((lanes >> 8) & 0xFFu) && !(cr2_ & kFrxth)) ? 2 : 1;
      rxFifo_ -= std::min(frames, rxFifo_);
      ovrDrRead_ = ovr_;
      updateIrq();
      return 0;  // MISO is not connected: the shifted-in bits are zeros
    }
    case kCrcpr:
      return crcpr_;
    case kRxcrcr:
    case kTxcrcr:
      return 0;
    default:
      return 0;
  }
}

void SpiModel::writeReg(uint32_t offset, uint64_t value, uint32_t mask) {
  const uint32_t v = static_cast<uint32_t>(value);
  const Cycles now = sched_.now();
  switch (offset) {
    case kCr1: {
      syncRx(now);
      const uint32_t old = reg(kCr1);
      if (modf_ && modfSeen_) modf_ = modfSeen_ = false;
      reg(kCr1) = v & 0xFFFFu;
      // A master whose NSS input is low has lost the bus to another master:
      // mode fault, the SPI falls back to slave and switches off. The input
      // is SSI under software management (SSM); otherwise it is the NSS pin,
      // which nothing drives on this board (it reads low), unless the master
      // drives NSS itself (SSOE).
      const bool nssLow = (reg(kCr1) & kSsm) ? !(reg(kCr1) & kSsi) : !(cr2_ & kSsoe);
      if ((reg(kCr1) & kSpe) && (reg(kCr1) & kMstr) && nssLow) {
        modf_ = true;
        modfSeen_ = false;
        reg(kCr1) &= ~(kSpe | kMstr);
      }
      if ((old & kSpe) && !(reg(kCr1) & kSpe)) stopPulling();
      tryStart();
      break;
    }
    case kCr2: {
      syncRx(now);
      const uint32_t old = cr2_;
      cr2_ = v & 0x7FFFu;
      if (((cr2_ & kDsMask) >> 8) < 3) cr2_ = (cr2_ & ~kDsMask) | kCr2Reset;  // unused sizes mean 8 bits
      if ((old & kTxdmaen) && !(cr2_ & kTxdmaen)) stopPulling();
      tryStart();
      break;
    }
    case kSr:
      if (!(v & kCrcErr)) crcerr_ = false;
      if (modf_) modfSeen_ = true;
      break;
    case kDr: {
      // A processor write: sent only while the shifter is idle.
      syncRx(now);
      if (!(reg(kCr1) & kSpe) || !(reg(kCr1) & kMstr) || streamActive_ || (bitCycles_ && now < runEnd())) break;
      const uint32_t frames = (mask >> 8) & 0xFFu ? 2 : 1;  // a halfword or word write sends two frames
      runBytes_.assign({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
      runBytes_.resize(frames);
      firstBit_ = now;
      bitCycles_ = cyclesPerBit();
      runLen_ = frames;
      rxAccounted_ = 0;
      handOver(runBytes_.data(), frames);
      break;
    }
    case kCrcpr:
      crcpr_ = v & 0xFFFFu;  // written only with SPE clear (a write rule)
      break;
    default:
      break;
  }
  updateIrq();
}

Cycles SpiModel::cyclesPerBit() const {
  const uint32_t br = (reg(kCr1) >> 3) & 7u;
  const uint32_t pclk2 = clocks_.pclk2Hz();
  const Cycles c = pclk2 ? periodsToCycles(2u << br, pclk2) : 1;
  return c ? c : 1;
}

uint32_t SpiModel::takenAt(Cycles t) const {
  return streamActive_ ? std::min(streamLen_, pacing_.takenBy(t)) : runLen_;
}

// Bytes whose last bit has been shifted in by t.
uint32_t SpiModel::receivedAt(Cycles t) const {
  if (bitCycles_ == 0) return 0;
  const Cycles frame = 8 * bitCycles_;
  if (t < firstBit_ + frame) return 0;
  const uint64_t done = (t - firstBit_) / frame;
  return static_cast<uint32_t>(std::min<uint64_t>(done, streamActive_ ? streamLen_ : runLen_));
}

uint32_t SpiModel::status(Cycles t) const {
  const uint32_t taken = takenAt(t);
  uint32_t shifted = 0;  // bytes that have entered the shift register
  if (bitCycles_ && t >= firstBit_)
    shifted = static_cast<uint32_t>(std::min<uint64_t>(taken, (t - firstBit_) / (8 * bitCycles_) + 1));
  const uint32_t txLevel = taken - shifted;
  const bool busy = streamActive_ || (bitCycles_ && t < firstBit_ + Cycles(taken) * 8 * bitCycles_);
  const bool rxne = (cr2_ & kFrxth) ? rxFifo_ >= 1 : rxFifo_ >= 2;
  return (rxne ? kRxne : 0) | (txLevel <= kTxFifoBytes / 2 ? kTxe : 0) | (crcerr_ ? kCrcErr : 0) | (modf_ ? kModf : 0) |
         (ovr_ ? kOvr : 0) | (busy ? kBsy : 0) | (std::min(rxFifo_, 3u) << kFrlvlPos) |
         (std::min(txLevel, 3u) << kFtlvlPos);
}

void SpiModel::syncRx(Cycles t) {
  if (!streamActive_ && rxAccounted_ >= runLen_) return;  // every byte of the last run is counted
  const uint32_t got = receivedAt(t);
  if (got <= rxAccounted_) return;
  const uint32_t n = got - rxAccounted_;
  rxAccounted_ = got;
  if (ovr_) return;  // lost while the overrun stands
  if (n > kRxFifoBytes - rxFifo_) {
    rxFifo_ = kRxFifoBytes;
    ovr_ = true;
  } else {
    rxFifo_ += n;
  }
}

void SpiModel::dmaReady(int channel) {
  if (channel != kTxChannel) return;
  tryStart();
  updateIrq();
}

void SpiModel::tryStart() {
  if (!(cr2_ & kTxdmaen)) return;
  if ((reg(kCr1) & kSpe) && (reg(kCr1) & kMstr) && !streamActive_ && dma_.ready(kTxChannel, kTxRequest)) startRun();
}

void SpiModel::startRun() {
  const Cycles now = sched_.now();
  // A run still leaving MOSI goes first; its remaining received bytes are
  // counted now (the firmware never overlaps runs).
  // From idle the request first has to get through to the DMA; a run that
  // follows one still leaving is taken as its FIFO empties.
  Cycles idleStart = now + (startCycles_ - kDmaTransferCycles);
  const bool followsOn = bitCycles_ && runEnd() > now;
  // One transfer at a time on the controller's port, whatever the priorities:
  // the request, once through its synchronisation, waits for the transfer
  // in progress, and the whole start with it.
  const Cycles granted = now + std::min(kDmaRequestCycles, startCycles_ - kDmaTransferCycles);
  portWait_ = !followsOn && dma_.portFreeAt() > granted ? dma_.portFreeAt() - granted : 0;
  idleStart += portWait_;
  const Cycles t0 = followsOn ? runEnd() : idleStart;
  if (bitCycles_) syncRx(t0);
  const Cycles bc = cyclesPerBit();
  DmaPacing p;
  p.start = t0;
  p.burst = kTxDmaQueued + 1;  // the shift register and what the FIFO is kept at
  p.gap = kDmaTransferCycles;
  p.steady = t0 + kDmaTransferCycles + 8 * bc + kDmaTransferCycles;
  p.interval = 8 * bc;
  if (!dma_.startStream(kTxChannel, kTxRequest, p, runBytes_)) return;
  streamActive_ = true;
  pacing_ = p;
  streamLen_ = static_cast<uint32_t>(runBytes_.size());
  runLen_ = 0;
  firstBit_ = t0 + kDmaTransferCycles;
  bitCycles_ = bc;
  rxAccounted_ = 0;
}

// The request line falls (TXDMAEN or SPE cleared): what the SPI already
// holds still goes out, nothing more is taken.
void SpiModel::stopPulling() {
  if (!streamActive_) return;
  const uint32_t taken = dma_.stopStream(kTxChannel);
  if (streamActive_) finishRun(taken);
}

void SpiModel::dmaStreamEnded(int channel, uint32_t taken, Cycles) {
  if (channel != kTxChannel || !streamActive_) return;
  finishRun(taken);
  updateIrq();
}

void SpiModel::finishRun(uint32_t taken) {
  syncRx(sched_.now());
  streamActive_ = false;
  runLen_ = taken;
  handOver(runBytes_.data(), taken);
}

void SpiModel::handOver(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  for (TimModel* t : syncTimers_) t->sync();
  video_.pixels(firstBit_, bytes, count, bitCycles_);
  bytesSent_ += count;
}

void SpiModel::updateIrq() {
  bool high = (cr2_ & kErrie) && (ovr_ || modf_ || crcerr_);
  if (!high && (cr2_ & (kRxneie | kTxeie))) {
    const uint32_t sr = status(sched_.now());
    high = ((cr2_ & kRxneie) && (sr & kRxne)) || ((cr2_ & kTxeie) && (sr & kTxe));
  }
  if (high == line_) return;
  line_ = high;
  irq_.setLevel(kIrq, high);
}

template class RegisterBlock<SpiModel>;

}  // namespace sim
