#include "dma_model.h"

#include <algorithm>

#include "register_block_impl.h"

namespace sim {

namespace {
// Offsets from 0x40020000; reset values and masks are in the block's description.
constexpr uint32_t kIsr = 0x00;    // read-only: GIF, TCIF, HTIF, TEIF of channel n at 4(n-1)
constexpr uint32_t kIfcr = 0x04;   // write-only: 1 clears the flag; CGIFn clears all four of the channel
constexpr uint32_t kCselr = 0xA8;  // CnS at 4(n-1), the request that channel n serves
// Channel n's block at 0x08 + 0x14 (n-1).
using blocks::dma::kCcr;
using blocks::dma::kChannelStride;
using blocks::dma::kCmar;
using blocks::dma::kCndtr;  // 16 bits; live remaining count
using blocks::dma::kCpar;

constexpr uint32_t kEn = 1u << 0;
constexpr uint32_t kHtie = 1u << 2;
constexpr uint32_t kDir = 1u << 4;  // 1: read memory, write peripheral
constexpr uint32_t kCirc = 1u << 5;
constexpr uint32_t kPinc = 1u << 6;
constexpr uint32_t kMinc = 1u << 7;
constexpr uint32_t kMem2Mem = 1u << 14;
using blocks::dma::kCcrMask;

// Channel flags, in ISR order.
constexpr uint32_t kGif = 1u << 0;
constexpr uint32_t kTcif = 1u << 1;
constexpr uint32_t kHtif = 1u << 2;
constexpr uint32_t kTeif = 1u << 3;

uint32_t sizeBytes(uint32_t field) { return field == 0 ? 1u : (field == 1 ? 2u : 4u); }
}  // namespace

uint32_t DmaPacing::takenBy(Cycles t) const {
  if (t < start + gap) return 0;
  const uint64_t inBurst = (t - start) / gap;
  if (inBurst < burst) return static_cast<uint32_t>(inBurst);
  if (t < steady) return burst;
  return static_cast<uint32_t>(burst + (t - steady) / interval + 1);
}

DmaModel::DmaModel(Scheduler& sched, IrqLines& irq, AddressSpace& memory)
    : RegisterBlock(blocks::kDma1), sched_(sched), irq_(irq), memory_(memory) {
  for (int n = 1; n <= kChannels; ++n) ch(n).ccr = &reg(channelOffset(n) + kCcr);
}

DmaModel::~DmaModel() { sched_.cancel(event_); }

void DmaModel::connect(int channel, int requestId, DmaRequester& requester) {
  ch(channel).requesters[requestId & 0xF] = &requester;
}

uint32_t DmaModel::readReg(uint32_t offset, uint32_t) {
  // The channel registers first: the receive rings poll CNDTR all the time.
  const uint32_t rel = offset - channelOffset(1);
  if (rel < kChannels * kChannelStride) {
    const uint32_t idx = rel / kChannelStride;
    Channel& c = ch_[idx];
    switch (rel - idx * kChannelStride) {
      case kCcr:
        return *c.ccr;
      case kCndtr:
        return c.streaming ? syncStream(static_cast<int>(idx) + 1, sched_.now()) : c.remaining;
      case kCpar:
        return static_cast<uint32_t>(c.cpar);
      case kCmar:
        return static_cast<uint32_t>(c.cmar);
      default:
        return 0;
    }
  }
  if (offset == kIsr) return isr();
  return offset == kCselr ? cselr_ : 0;
}

uint32_t DmaModel::isr() {
  if (streamingMask_) syncAll(sched_.now());
  uint32_t v = 0;
  for (int n = 1; n <= kChannels; ++n) v |= ch(n).flags << (4 * (n - 1));
  return v;
}

// The description's write rules keep CNDTR, CPAR, CMAR and the CCR
// configuration of an enabled channel before a write gets here.
void DmaModel::writeReg(uint32_t offset, uint64_t value, uint32_t) {
  const uint32_t v32 = static_cast<uint32_t>(value);
  const uint32_t rel = offset - channelOffset(1);
  if (rel < kChannels * kChannelStride) {
    const uint32_t idx = rel / kChannelStride;
    const int n = static_cast<int>(idx) + 1;
    Channel& c = ch_[idx];
    const bool enabled = (*c.ccr & kEn) != 0;
    switch (rel - idx * kChannelStride) {
      case kCcr: {
        if (c.streaming) syncStream(n, sched_.now());
        *c.ccr = v32 & kCcrMask;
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
        c.reload = c.remaining = v32 & 0xFFFFu;
        return;
      case kCpar:
        c.cpar = value;
        return;
      case kCmar:
        c.cmar = value;
        return;
      default:
        return;
    }
  }
  if (offset == kIfcr) {
    if (streamingMask_) syncAll(sched_.now());
    for (uint32_t m = v32 & 0x0FFFFFFFu; m;) {
      const int group = __builtin_ctz(m) / 4;  // a channel with a bit to clear
      const uint32_t bits = (v32 >> (4 * group)) & 0xFu;
      m &= ~(0xFu << (4 * group));
      Channel& c = ch_[group];
      c.flags &= (bits & kGif) ? 0u : ~bits;
      updateLine(group + 1);
    }
    reschedule();
    return;
  }
  if (offset == kCselr) {
    const uint32_t old = cselr_;
    cselr_ = v32 & 0x0FFFFFFFu;
    for (int n = 1; n <= kChannels; ++n)
      if (((old ^ cselr_) >> (4 * (n - 1))) & 0xFu) notifyReady(n);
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
  const uint64_t periph = c.cpar + ((*c.ccr & kPinc) ? uint64_t(k) * sizeBytes((*c.ccr >> 8) & 3u) : 0);
  const uint64_t mem = c.cmar + ((*c.ccr & kMinc) ? uint64_t(k) * sizeBytes((*c.ccr >> 10) & 3u) : 0);
  const bool fromMemory = (*c.ccr & kDir) != 0;
  uint8_t byte = 0;
  const bool ok = memory_.load8(fromMemory ? mem : periph, byte) && memory_.store8(fromMemory ? periph : mem, byte);
  if (!ok) {
    // A bus error disables the channel; CNDTR keeps the failed transfer.
    c.flags |= kTeif | kGif;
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
  if (c.reload >= 2 && c.remaining == c.reload - c.reload / 2) c.flags |= kHtif | kGif;
  if (c.remaining == 0) {
    c.flags |= kTcif | kGif;
    if (*c.ccr & kCirc) c.remaining = c.lapStart = c.reload;
  }
}

bool DmaModel::startStream(int channel, int requestId, const DmaPacing& pacing, std::vector<uint8_t>& bytes) {
  Channel& c = ch(channel);
  if (!ready(channel, requestId) || !(*c.ccr & kDir)) {
    bytes.clear();
    return false;
  }
  const uint32_t k0 = c.lapStart - c.remaining;
  const uint32_t step = (*c.ccr & kMinc) ? sizeBytes((*c.ccr >> 10) & 3u) : 0;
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
  c.streamOwner = c.requesters[requestId & 0xF];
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
  if (c.reload < 2) return kNever;
  const uint32_t halfRemaining = c.reload - c.reload / 2;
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
  const uint32_t reload = c.reload;
  c.remaining = after;
  if (reload >= 2) {
    const uint32_t half = reload - reload / 2;
    if (before > half && after <= half) c.flags |= kHtif | kGif;
  }
  if (done < c.streamLen || t < streamEnd(c)) {
    updateLine(channel);
    return after;
  }
  setStreaming(channel, false);
  if (c.streamError) {
    c.flags |= kTeif | kGif;
    *c.ccr &= ~kEn;
  } else if (after == 0) {
    c.flags |= kTcif | kGif;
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
  const uint32_t enables = (*c.ccr >> 1) & 7u;  // TCIE, HTIE, TEIE line up with TCIF, HTIF, TEIF
  const bool high = ((c.flags >> 1) & enables) != 0;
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
    if ((*c.ccr & kHtie) && !(c.flags & kHtif)) next = std::min(next, streamHalf(c));
  }
  if (next == kNever)
    sched_.cancel(event_);
  else if (!event_.armed() || event_.when != next)
    sched_.schedule(event_, next);
}

template class RegisterBlock<DmaModel>;

}  // namespace sim
