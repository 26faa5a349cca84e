#include "spi_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kSpi1;
constexpr uint32_t kCr1 = kInfo.offsetOf("CR1");
constexpr uint32_t kCr2 = kInfo.offsetOf("CR2");
constexpr uint32_t kSr = kInfo.offsetOf("SR");
constexpr uint32_t kDr = kInfo.offsetOf("DR");
constexpr uint32_t kCr2Reset = kInfo.resetOf("CR2");  // DS = 0111, 8-bit frames

constexpr uint32_t kMstr = kInfo.bits("CR1", "MSTR");
constexpr uint32_t kSpe = kInfo.bits("CR1", "SPE");
constexpr uint32_t kSsi = kInfo.bits("CR1", "SSI");
constexpr uint32_t kSsm = kInfo.bits("CR1", "SSM");
constexpr Field kBr = kInfo.field("CR1", "BR");
constexpr uint32_t kTxdmaen = kInfo.bits("CR2", "TXDMAEN");
constexpr uint32_t kSsoe = kInfo.bits("CR2", "SSOE");
constexpr uint32_t kErrie = kInfo.bits("CR2", "ERRIE");
constexpr uint32_t kRxneie = kInfo.bits("CR2", "RXNEIE");
constexpr uint32_t kTxeie = kInfo.bits("CR2", "TXEIE");
constexpr uint32_t kFrxth = kInfo.bits("CR2", "FRXTH");
constexpr Field kDs = kInfo.field("CR2", "DS");
// DS values below 0011 are no frame size; the chip takes them as 8 bits.
constexpr uint32_t kSmallestDs = 3;

constexpr uint32_t kRxne = kInfo.bits("SR", "RXNE");
constexpr uint32_t kTxe = kInfo.bits("SR", "TXE");
constexpr uint32_t kCrcErr = kInfo.bits("SR", "CRCERR");
constexpr uint32_t kModf = kInfo.bits("SR", "MODF");
constexpr uint32_t kOvr = kInfo.bits("SR", "OVR");
constexpr uint32_t kBsy = kInfo.bits("SR", "BSY");
constexpr Field kFrlvl = kInfo.field("SR", "FRLVL");
constexpr Field kFtlvl = kInfo.field("SR", "FTLVL");
// The flags that stand until software clears them, kept in SR's storage.
constexpr uint32_t kStickyFlags = kCrcErr | kModf | kOvr;

constexpr uint32_t kRxFifoBytes = 4;
}  // namespace

SpiModel::SpiModel(Scheduler& sched, IrqLines& irq, const ClockTree& clocks, DmaModel& dma, VideoSignals& video)
    : RegisterBlock(blocks::kSpi1),
      sched_(sched),
      irq_(irq),
      clocks_(clocks),
      dma_(dma),
      video_(video),
      sr_(&reg(kSr)) {
  *sr_ &= kStickyFlags;  // the rest of SR is worked out when it is read
  dma_.connect(kTxChannel, kTxRequest, *this);
}

uint32_t SpiModel::readReg(uint32_t offset, uint32_t lanes) {
  const Cycles now = sched_.now();
  switch (offset) {
    case kSr: {
      syncRx(now);
      const uint32_t v = status(now);
      if (ovrDrRead_) *sr_ &= ~kOvr;  // DR then SR: the overrun is cleared
      ovrDrRead_ = false;
      if (*sr_ & kModf) modfSeen_ = true;
      updateIrq();
      return v;
    }
    case kDr: {
      syncRx(now);
      // A 16- or 32-bit read packs two 8-bit frames unless RXNE is at 8 bits.
      const uint32_t frames = (((lanes >> 8) & 0xFFu) && !(reg(kCr2) & kFrxth)) ? 2 : 1;
      rxFifo_ -= std::min(frames, rxFifo_);
      ovrDrRead_ = (*sr_ & kOvr) != 0;
      updateIrq();
      return 0;  // MISO is not connected: the shifted-in bits are zeros
    }
    default:
      return fetch(offset);  // CR1, CR2, CRCPR as written; the CRC registers read 0
  }
}

void SpiModel::writeReg(uint32_t offset, uint64_t value, uint32_t mask) {
  const uint32_t v = static_cast<uint32_t>(value);
  const Cycles now = sched_.now();
  switch (offset) {
    case kCr1: {
      syncRx(now);
      const uint32_t old = reg(kCr1);
      if ((*sr_ & kModf) && modfSeen_) {
        *sr_ &= ~kModf;
        modfSeen_ = false;
      }
      store(kCr1, v, ~0u);
      // A master whose NSS input is low has lost the bus to another master:
      // mode fault, the SPI falls back to slave and switches off. The input
      // is SSI under software management (SSM); otherwise it is the NSS pin,
      // which nothing drives on this board (it reads low), unless the master
      // drives NSS itself (SSOE).
      const bool nssLow = (reg(kCr1) & kSsm) ? !(reg(kCr1) & kSsi) : !(reg(kCr2) & kSsoe);
      if ((reg(kCr1) & kSpe) && (reg(kCr1) & kMstr) && nssLow) {
        *sr_ |= kModf;
        modfSeen_ = false;
        reg(kCr1) &= ~(kSpe | kMstr);
      }
      if ((old & kSpe) && !(reg(kCr1) & kSpe)) stopPulling();
      tryStart();
      break;
    }
    case kCr2: {
      syncRx(now);
      const uint32_t old = reg(kCr2);
      const uint32_t cr2 = store(kCr2, v, ~0u);
      if (kDs.of(cr2) < kSmallestDs) reg(kCr2) = (cr2 & ~kDs.mask()) | (kCr2Reset & kDs.mask());
      if ((old & kTxdmaen) && !(reg(kCr2) & kTxdmaen)) stopPulling();
      tryStart();
      break;
    }
    case kSr:
      store(kSr, v, ~0u);  // a 0 written to CRCERR clears it
      if (*sr_ & kModf) modfSeen_ = true;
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
    default:
      store(offset, v, mask);  // CRCPR, written only with SPE clear (a write rule)
      break;
  }
  updateIrq();
}

Cycles SpiModel::cyclesPerBit() const {
  const uint32_t br = kBr.of(reg(kCr1));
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
  const bool rxne = (reg(kCr2) & kFrxth) ? rxFifo_ >= 1 : rxFifo_ >= 2;
  // FRLVL and FTLVL: 0 empty, 1 a quarter, 2 half, 3 full (of 4 bytes).
  const uint32_t full = (1u << kFrlvl.width) - 1;
  return (*sr_ & kStickyFlags) | (rxne ? kRxne : 0) | (txLevel <= kTxFifoBytes / 2 ? kTxe : 0) | (busy ? kBsy : 0) |
         (std::min(rxFifo_, full) << kFrlvl.lsb) | (std::min(txLevel, full) << kFtlvl.lsb);
}

void SpiModel::syncRx(Cycles t) {
  if (!streamActive_ && rxAccounted_ >= runLen_) return;  // every byte of the last run is counted
  const uint32_t got = receivedAt(t);
  if (got <= rxAccounted_) return;
  const uint32_t n = got - rxAccounted_;
  rxAccounted_ = got;
  if (*sr_ & kOvr) return;  // lost while the overrun stands
  if (n > kRxFifoBytes - rxFifo_) {
    rxFifo_ = kRxFifoBytes;
    *sr_ |= kOvr;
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
  if (!(reg(kCr2) & kTxdmaen)) return;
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
  const uint32_t cr2 = reg(kCr2);
  bool high = (cr2 & kErrie) && (*sr_ & kStickyFlags);
  if (!high && (cr2 & (kRxneie | kTxeie))) {
    const uint32_t sr = status(sched_.now());
    high = ((cr2 & kRxneie) && (sr & kRxne)) || ((cr2 & kTxeie) && (sr & kTxe));
  }
  if (high == line_) return;
  line_ = high;
  irq_.setLevel(kIrq, high);
}

template class RegisterBlock<SpiModel>;

}  // namespace sim
