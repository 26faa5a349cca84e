#include "dma_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table; every channel's
// fields are named as channel 1's.
constexpr const PeripheralInfo& kInfo = blocks::kDma1;
constexpr uint32_t kIsr = kInfo.offsetOf("ISR");
constexpr uint32_t kIfcr = kInfo.offsetOf("IFCR");
constexpr uint32_t kCselr = kInfo.offsetOf("CSELR");
// Channel n's registers from CCR1 + (n-1) strides, in this order.
constexpr uint32_t kFirstChannel = kInfo.offsetOf("CCR1");
constexpr uint32_t kChannelStride = kInfo.offsetOf("CCR2") - kFirstChannel;
constexpr uint32_t kCcr = kInfo.offsetOf("CCR1") - kFirstChannel;
constexpr uint32_t kCndtr = kInfo.offsetOf("CNDTR1") - kFirstChannel;  // the live remaining count
constexpr uint32_t kCpar = kInfo.offsetOf("CPAR1") - kFirstChannel;
constexpr uint32_t kCmar = kInfo.offsetOf("CMAR1") - kFirstChannel;

constexpr uint32_t ccr(const char* field) { return kInfo.bits("CCR1", field); }
constexpr uint32_t kEn = ccr("EN");
constexpr uint32_t kTcie = ccr("TCIE");
constexpr uint32_t kHtie = ccr("HTIE");
constexpr uint32_t kTeie = ccr("TEIE");
constexpr uint32_t kDir = ccr("DIR");  // 1: read memory, write peripheral
constexpr uint32_t kCirc = ccr("CIRC");
constexpr uint32_t kPinc = ccr("PINC");
constexpr uint32_t kMinc = ccr("MINC");
constexpr uint32_t kMem2Mem = ccr("MEM2MEM");
constexpr Field kPsize = kInfo.field("CCR1", "PSIZE");
constexpr Field kMsize = kInfo.field("CCR1", "MSIZE");

// A channel's flags as ISR holds channel 1's; channel n's are kFlagStride
// bits further up, in IFCR as in ISR.
constexpr uint32_t kGif = kInfo.bits("ISR", "GIF1");
constexpr uint32_t kTcif = kInfo.bits("ISR", "TCIF1");
constexpr uint32_t kHtif = kInfo.bits("ISR", "HTIF1");
constexpr uint32_t kTeif = kInfo.bits("ISR", "TEIF1");
constexpr uint32_t kChannelFlags = kGif | kTcif | kHtif | kTeif;
// The flags with an interrupt enable: TCIE, HTIE and TEIE lie in CCR where
// TCIF, HTIF and TEIF lie in channel 1's flags, so one AND finds the line.
constexpr uint32_t kInterruptFlags = kTcif | kHtif | kTeif;
static_assert(kTcie == kTcif && kHtie == kHtif && kTeie == kTeif, "CCR's enables line up with the flags");
constexpr unsigned kFlagStride = kInfo.field("ISR", "GIF2").lsb - kInfo.field("ISR", "GIF1").lsb;
// The flags of every channel; IFCR's CGIFn..CTEIFn lie where ISR's are.
constexpr uint32_t everyChannel(uint32_t flags) {
  uint32_t m = 0;
  for (unsigned n = 0; n < blocks::dma::kChannels; ++n) m |= flags << (kFlagStride * n);
  return m;
}
constexpr uint32_t kIfcrBits = everyChannel(kChannelFlags);
static_assert(kInfo.bits("IFCR", "CGIF1") == kGif && kInfo.bits("IFCR", "CTEIF7") == kTeif << (6 * kFlagStride),
              "IFCR clears the flags where ISR holds them");
// CnS, the request channel n serves: C1S's field, kSelectStride bits
// further up for each channel.
constexpr Field kC1s = kInfo.field("CSELR", "C1S");
constexpr unsigned kSelectStride = kInfo.field("CSELR", "C2S").lsb - kC1s.lsb;

// PSIZE/MSIZE: 0 byte, 1 halfword, 2 word.
uint32_t sizeBytes(uint32_t code) { return code == 0 ? 1u : (code == 1 ? 2u : 4u); }
}  // namespace

uint32_t DmaPacing::takenBy(Cycles t) const {
  if (t < start + gap) return 0;
  const uint64_t inBurst = (t - start) / gap;
  if (inBurst < burst) return static_cast<uint32_t>(inBurst);
  if (t < steady) return burst;
  return static_cast<uint32_t>(burst + (t - steady) / interval + 1);
}

DmaModel::DmaModel(Scheduler& sched, IrqLines& irq, AddressSpace& memory)
    : RegisterBlock(blocks::kDma1), sched_(sched), irq_(irq), memory_(memory), isr_(&reg(kIsr)) {
  for (int n = 1; n <= kChannels; ++n) {
    const uint32_t at = kFirstChannel + kChannelStride * static_cast<uint32_t>(n - 1);
    ch(n).ccr = &reg(at + kCcr);
    ch(n).written = &reg(at + kCndtr);
  }
}

uint32_t DmaModel::flags(int channel) const {
  return (*isr_ >> (kFlagStride * static_cast<unsigned>(channel - 1))) & kChannelFlags;
}

void DmaModel::raise(int channel, uint32_t flags) {
  *isr_ |= (flags | kGif) << (kFlagStride * static_cast<unsigned>(channel - 1));
}

uint32_t DmaModel::selected(int channel) const {
  return kC1s.of(reg(kCselr) >> (kSelectStride * static_cast<unsigned>(channel - 1)));
}

DmaModel::~DmaModel() { sched_.cancel(event_); }

void DmaModel::connect(int channel, int requestId, DmaRequester& requester) {
  ch(channel).requesters[static_cast<uint32_t>(requestId) % kRequests] = &requester;
}

uint32_t DmaModel::readReg(uint32_t offset, uint32_t) {
  // The channel registers first: the receive rings poll CNDTR all the time.
  const uint32_t rel = offset - kFirstChannel;
  if (rel < kChannels * kChannelStride) {
    const uint32_t idx = rel / kChannelStride;
    Channel& c = ch_[idx];
    switch (rel - idx * kChannelStride) {
      case kCcr:
        return *c.ccr;
      case kCndtr:
        return c.streaming ? syncStream(static_cast<int>(idx) + 1, sched_.now()) : c.remaining;
      default:
        return fetch(offset);  // CPAR, CMAR: the low 32 bits of the address written
    }
  }
  if (offset == kIsr) return isr();
  return fetch(offset);
}

uint32_t DmaModel::isr() {
  if (streamingMask_) syncAll(sched_.now());
  return *isr_;
}

// The description's write rules keep CNDTR, CPAR, CMAR and the CCR
// configuration of an enabled channel before a write gets here.
void DmaModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v32 = static_cast<uint32_t>(value);
  const uint32_t rel = offset - kFirstChannel;
  if (rel < kChannels * kChannelStride) {
    const uint32_t idx = rel / kChannelStride;
    const int n = static_cast<int>(idx) + 1;
    Channel& c = ch_[idx];
    const bool enabled = (*c.ccr & kEn) != 0;
    switch (rel - idx * kChannelStride) {
      case kCcr: {
        if (c.streaming) syncStream(n, sched_.now());
        store(offset, v32, ~0u);
        const bool nowEnabled = (*c.ccr & kEn) != 0;
        if (nowEnabled && !enabled) {
          // Enabling loads the internal address pointers from CPAR/CMAR.
          c.lapStart = c.remaining;
          if (*c.ccr & kMem2Mem) {
            while ((*c.ccr & kEn) && c.remaining > 0)
              if (!transferOne(n)) break;
          } else {
            notifyReady(n);
          }
        } else if (!nowEnabled && enabled && c.streaming) {
          cutStream(n, sched_.now());
        }
        updateLine(n);
        reschedule();
        return;
      }
      case kCndtr:
        c.remaining = store(offset, v32, ~0u);
        return;
      case kCpar:
        store(offset, v32, ~0u);
        c.cpar = value;
        return;
      case kCmar:
        store(offset, v32, ~0u);
        c.cmar = value;
        return;
      default:
        return;
    }
  }
  if (offset == kIfcr) {
    if (streamingMask_) syncAll(sched_.now());
    for (uint32_t m = v32 & kIfcrBits; m;) {
      const unsigned group = static_cast<unsigned>(__builtin_ctz(m)) / kFlagStride;  // a channel with a bit to clear
      const unsigned shift = kFlagStride * group;
      const uint32_t bits = (v32 >> shift) & kChannelFlags;
      m &= ~(kChannelFlags << shift);
      *isr_ &= ~(((bits & kGif) ? kChannelFlags : bits) << shift);
      updateLine(static_cast<int>(group) + 1);
    }
    reschedule();
    return;
  }
  if (offset == kCselr) {
    const uint32_t old = reg(kCselr);
    const uint32_t now = store(offset, v32, ~0u);
    for (int n = 1; n <= kChannels; ++n)
      if (kC1s.of((old ^ now) >> (kSelectStride * static_cast<unsigned>(n - 1)))) notifyReady(n);
  }
}

bool DmaModel::ready(int channel, int requestId) const {
  const Channel& c = ch(channel);
  return (*c.ccr & kEn) && !(*c.ccr & kMem2Mem) && selected(channel) == static_cast<uint32_t>(requestId) &&
         c.remaining > 0 && !c.streaming;
}

bool DmaModel::request(int channel, int requestId) {
  if (!ready(channel, requestId)) return false;
  if (portTiming_) {
    // The byte moves now; the port stays taken while the transfer runs, after
    // the one in progress if there is one.
    const Cycles from = std::max(portFree_, sched_.now());
    portFree_ = from + portTiming_->transferCycles(ch(channel).cpar);
  }
  const bool moved = transferOne(channel);
  updateLine(channel);
  return moved;
}

bool DmaModel::transferOne(int channel) {
  Channel& c = ch(channel);
  const uint32_t k = c.lapStart - c.remaining;
  const uint64_t periph = c.cpar + ((*c.ccr & kPinc) ? uint64_t(k) * sizeBytes(kPsize.of(*c.ccr)) : 0);
  const uint64_t mem = c.cmar + ((*c.ccr & kMinc) ? uint64_t(k) * sizeBytes(kMsize.of(*c.ccr)) : 0);
  const bool fromMemory = (*c.ccr & kDir) != 0;
  uint8_t byte = 0;
  const bool ok = memory_.load8(fromMemory ? mem : periph, byte) && memory_.store8(fromMemory ? periph : mem, byte);
  if (!ok) {
    // A bus error disables the channel; CNDTR keeps the failed transfer.
    raise(channel, kTeif);
    *c.ccr &= ~kEn;
    return false;
  }
  // Only now, with the byte stored, does the count move.
  --c.remaining;
  counted(channel);
  return true;
}

void DmaModel::counted(int channel) {
  Channel& c = ch(channel);
  const uint32_t reload = *c.written;
  if (reload >= 2 && c.remaining == reload - reload / 2) raise(channel, kHtif);
  if (c.remaining == 0) {
    raise(channel, kTcif);
    if (*c.ccr & kCirc) c.remaining = c.lapStart = reload;
  }
}

bool DmaModel::startStream(int channel, int requestId, const DmaPacing& pacing, std::vector<uint8_t>& bytes) {
  Channel& c = ch(channel);
  if (!ready(channel, requestId) || !(*c.ccr & kDir)) {
    bytes.clear();
    return false;
  }
  const uint32_t k0 = c.lapStart - c.remaining;
  const uint32_t step = (*c.ccr & kMinc) ? sizeBytes(kMsize.of(*c.ccr)) : 0;
  // The run's bytes are loaded over whatever the vector held; what the load
  // does not reach is cut off below.
  bytes.resize(c.remaining);
  const uint32_t len =
      static_cast<uint32_t>(memory_.loadRun(c.cmar + uint64_t(k0) * step, step, bytes.data(), c.remaining));
  const bool error = len < c.remaining;
  bytes.resize(len);
  setStreaming(channel, true);
  c.pacing = pacing;
  c.streamStart = c.remaining;
  c.streamLen = len;
  c.streamError = error;
  c.streamOwner = c.requesters[static_cast<uint32_t>(requestId) % kRequests];
  reschedule();
  return true;
}

uint32_t DmaModel::stopStream(int channel) {
  const Cycles now = sched_.now();
  syncStream(channel, now);
  Channel& c = ch(channel);
  if (!c.streaming) return 0;
  const uint32_t taken = std::min(c.streamLen, c.pacing.takenBy(now));
  setStreaming(channel, false);
  c.remaining = c.streamStart - taken;
  reschedule();
  return taken;
}

Cycles DmaModel::streamEnd(const Channel& c) const {
  if (c.streamError) return c.pacing.takeTime(c.streamLen);
  return c.streamLen == 0 ? c.pacing.start : c.pacing.takeTime(c.streamLen - 1);
}

// Time of the transfer that brings the lap to its half, or kNever when the
// stream does not reach it (or has passed it).
Cycles DmaModel::streamHalf(const Channel& c) const {
  const uint32_t reload = *c.written;
  if (reload < 2) return kNever;
  const uint32_t halfRemaining = reload - reload / 2;
  if (c.remaining <= halfRemaining || c.streamStart < halfRemaining) return kNever;
  const uint32_t k = c.streamStart - halfRemaining;  // transfers to get there
  if (k == 0 || k > c.streamLen) return kNever;
  return c.pacing.takeTime(k - 1);
}

uint32_t DmaModel::syncStream(int channel, Cycles t) {
  Channel& c = ch(channel);
  if (!c.streaming) return c.remaining;
  const uint32_t before = c.remaining;
  const uint32_t done = std::min(c.streamLen, c.pacing.takenBy(t));
  const uint32_t after = c.streamStart - done;
  const uint32_t reload = *c.written;
  c.remaining = after;
  if (reload >= 2) {
    const uint32_t half = reload - reload / 2;
    if (before > half && after <= half) raise(channel, kHtif);
  }
  if (done < c.streamLen || t < streamEnd(c)) {
    updateLine(channel);
    return after;
  }
  setStreaming(channel, false);
  if (c.streamError) {
    raise(channel, kTeif);
    *c.ccr &= ~kEn;
  } else if (after == 0) {
    raise(channel, kTcif);
    if (*c.ccr & kCirc) c.remaining = c.lapStart = reload;
  }
  updateLine(channel);
  if (c.streamOwner) c.streamOwner->dmaStreamEnded(channel, c.streamLen, streamEnd(c));
  if ((*c.ccr & kEn) && (*c.ccr & kCirc)) notifyReady(channel);
  return c.remaining;
}

// The channel was disabled under a running stream: what was taken by now
// stays done, the requester hears of the end.
void DmaModel::cutStream(int channel, Cycles t) {
  Channel& c = ch(channel);
  const uint32_t taken = std::min(c.streamLen, c.pacing.takenBy(t));
  setStreaming(channel, false);
  c.remaining = c.streamStart - taken;
  if (c.streamOwner) c.streamOwner->dmaStreamEnded(channel, taken, t);
}

void DmaModel::syncAll(Cycles t) {
  for (uint32_t m = streamingMask_; m; m &= m - 1) syncStream(__builtin_ctz(m) + 1, t);
}

void DmaModel::setStreaming(int channel, bool on) {
  ch(channel).streaming = on;
  if (on)
    streamingMask_ |= 1u << (channel - 1);
  else
    streamingMask_ &= ~(1u << (channel - 1));
}

void DmaModel::notifyReady(int channel) {
  Channel& c = ch(channel);
  if (!(*c.ccr & kEn)) return;
  if (DmaRequester* r = c.requesters[selected(channel)]) r->dmaReady(channel);
}

void DmaModel::updateLine(int channel) {
  Channel& c = ch(channel);
  const bool high = (flags(channel) & *c.ccr & kInterruptFlags) != 0;
  if (high != c.line) {
    c.line = high;
    irq_.setLevel(kFirstIrq + channel - 1, high);
  }
}

void DmaModel::onEvent(void* ctx, Cycles when) {
  auto* self = static_cast<DmaModel*>(ctx);
  self->syncAll(when);
  self->reschedule();
}

// One event for the whole controller: the next stream end, or the next
// half-transfer point whose interrupt is enabled.
void DmaModel::reschedule() {
  if (!streamingMask_) {
    if (event_.armed()) sched_.cancel(event_);
    return;
  }
  Cycles next = kNever;
  for (uint32_t m = streamingMask_; m; m &= m - 1) {
    const Channel& c = ch_[__builtin_ctz(m)];
    next = std::min(next, streamEnd(c));
    if ((*c.ccr & kHtie) && !(flags(__builtin_ctz(m) + 1) & kHtif)) next = std::min(next, streamHalf(c));
  }
  if (next == kNever)
    sched_.cancel(event_);
  else if (!event_.armed() || event_.when != next)
    sched_.schedule(event_, next);
}

template class RegisterBlock<DmaModel>;

}  // namespace sim
