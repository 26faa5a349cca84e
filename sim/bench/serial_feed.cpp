#include "serial_feed.h"

#include <utility>

#include "usart_model.h"

namespace sim {

PtySerialFeed::PtySerialFeed(Scheduler& sched, UsartModel& usart, ByteFeed& feed, Cycles startAt, uint32_t baud)
    : PtySerialFeed(
          sched, [&usart] { return usart.receiverReady(); }, [&usart, baud](uint8_t b) { usart.lineFrame(b, baud); },
          feed, startAt, baud) {}

PtySerialFeed::PtySerialFeed(Scheduler& sched, std::function<bool()> ready, std::function<void(uint8_t)> deliver,
                             ByteFeed& feed, Cycles startAt, uint32_t baud)
    : sched_(sched),
      ready_(std::move(ready)),
      deliver_(std::move(deliver)),
      feed_(feed),
      frameCycles_(periodsToCycles(kBitsPerFrame, baud)) {
  sched_.schedule(tick_, startAt);
}

PtySerialFeed::~PtySerialFeed() { sched_.cancel(tick_); }

bool PtySerialFeed::haveByte() {
  if (next_ == end_) {
    next_ = 0;
    end_ = feed_.take(buf_, sizeof buf_);
  }
  return next_ < end_;
}

void PtySerialFeed::onTick(void* ctx, Cycles when) {
  auto* self = static_cast<PtySerialFeed*>(ctx);
  if (self->sending_) {
    // The frame's stop bit ends now: the receiver has the whole byte.
    self->deliver_(self->buf_[self->next_++]);
    ++self->delivered_;
    self->sending_ = false;
  }
  if (!self->receiverSeen_) {
    if (!self->ready_()) {
      self->sched_.schedule(self->tick_, when + kReadyPollCycles);
      return;
    }
    self->receiverSeen_ = true;
  }
  // A byte waiting now starts its frame now; otherwise the line stays idle
  // for a frame time and is looked at again.
  self->sending_ = self->haveByte();
  self->sched_.schedule(self->tick_, when + self->frameCycles_);
}

}  // namespace sim
