// Bytes that arrive at their own pace (typed on a pseudo-terminal, in a
// window or on a web page), carried over a serial line into a receiver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "scheduler.h"

namespace sim {

class UsartModel;

// A source of bytes that arrive at their own pace: take() hands over what is
// there now, without waiting.
class ByteFeed {
 public:
  virtual ~ByteFeed() = default;
  virtual size_t take(uint8_t* buf, size_t max) = 0;
};

// Carries the bytes of a ByteFeed over a serial line into a receiver at the
// pace of the line: one 8N1 frame (10 bits, 4375 cycles at 115200 baud) per
// byte, back to back while bytes are waiting. The line is looked at once
// per frame time while idle, and bytes are taken only while the receiver is
// switched on (checked every 0.1 ms until it is); until then they wait in
// the feed.
class PtySerialFeed {
 public:
  static constexpr uint32_t kDefaultBaud = 115200;
  static constexpr unsigned kBitsPerFrame = 10;
  static constexpr Cycles kReadyPollCycles = 5040;  // 0.1 ms

  PtySerialFeed(Scheduler& sched, UsartModel& usart, ByteFeed& feed, Cycles startAt = 0, uint32_t baud = kDefaultBaud);
  // The same against any receiver: `ready` tells whether it listens,
  // `deliver` hands it one complete frame.
  PtySerialFeed(Scheduler& sched, std::function<bool()> ready, std::function<void(uint8_t)> deliver, ByteFeed& feed,
                Cycles startAt = 0, uint32_t baud = kDefaultBaud);
  ~PtySerialFeed();
  PtySerialFeed(const PtySerialFeed&) = delete;
  PtySerialFeed& operator=(const PtySerialFeed&) = delete;

  uint64_t bytesDelivered() const { return delivered_; }
  size_t queued() const { return end_ - next_; }  // taken from the feed, not yet delivered
  Cycles frameCycles() const { return frameCycles_; }

 private:
  static void onTick(void* ctx, Cycles when);
  bool haveByte();

  Scheduler& sched_;
  std::function<bool()> ready_;
  std::function<void(uint8_t)> deliver_;
  ByteFeed& feed_;
  Cycles frameCycles_;
  bool receiverSeen_ = false;
  bool sending_ = false;  // a frame is on the line; it ends at the next tick
  uint8_t buf_[256] = {};
  size_t next_ = 0, end_ = 0;
  uint64_t delivered_ = 0;
  Event tick_{&PtySerialFeed::onTick, this};
};

}  // namespace sim
