#include "serial_source.h"

#include <utility>

#include "usart_model.h"

namespace sim {

SerialSource::SerialSource(Scheduler& sched, UsartModel& usart, std::vector<uint8_t> bytes, Cycles startAt,
                           uint32_t baud, Start start)
    : SerialSource(
          sched, [&usart] { return usart.receiverReady(); }, [&usart, baud](uint8_t b) { usart.lineFrame(b, baud); },
          std::move(bytes), startAt, baud, start) {}

SerialSource::SerialSource(Scheduler& sched, std::function<bool()> ready, std::function<void(uint8_t)> deliver,
                           std::vector<uint8_t> bytes, Cycles startAt, uint32_t baud, Start start)
    : sched_(sched),
      ready_(std::move(ready)),
      deliver_(std::move(deliver)),
      bytes_(std::move(bytes)),
      baud_(baud),
      frameCycles_(periodsToCycles(kBitsPerFrame, baud)),
      drainedAt_(startAt) {
  if (bytes_.empty()) return;
  if (start == Start::At) {
    lineStart_ = startAt;
    sched_.schedule(frame_, frameEnd(1));
  } else
    sched_.schedule(poll_, startAt);
}

// Frame k ends k frame times after the line started, rounded once: a rate
// that is no whole number of cycles per frame keeps its exact pace, and its
// frames meet the board's clocks at every phase, as a real host's do.
Cycles SerialSource::frameEnd(size_t k) const {
  return lineStart_ + periodsToCycles(uint64_t{kBitsPerFrame} * k, baud_);
}

SerialSource::~SerialSource() {
  sched_.cancel(poll_);
  sched_.cancel(frame_);
}

void SerialSource::onPoll(void* ctx, Cycles when) {
  auto* self = static_cast<SerialSource*>(ctx);
  if (self->ready_()) {
    self->lineStart_ = when;
    self->sched_.schedule(self->frame_, self->frameEnd(1));
  } else
    self->sched_.schedule(self->poll_, when + kReadyPollCycles);
}

void SerialSource::onFrame(void* ctx, Cycles when) {
  auto* self = static_cast<SerialSource*>(ctx);
  // The frame's stop bit ends now: the receiver has the whole byte.
  self->deliver_(self->bytes_[self->sent_++]);
  if (self->sent_ < self->bytes_.size())
    self->sched_.schedule(self->frame_, self->frameEnd(self->sent_ + 1));
  else
    self->drainedAt_ = when;
}

}  // namespace sim
