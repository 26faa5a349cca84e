// A serial line into a USART receiver: sends a byte sequence at the pace of
// the line, one 8N1 frame (10 bits) after another, as a host on the other
// end of the cable would. By default it starts once the receiver is switched
// on, which it checks with a cheap poll, so that no byte is sent into a
// disabled port; a host that is already sending when the board starts
// (Start::At) sends from its start time on whatever the board does, and
// what the port does not take is lost there.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "scheduler.h"

namespace sim {

class UsartModel;

// A host's clock is not the board's: the board runs from its free-running
// MSI (untrimmed, good to about 1 %), the host from its own crystal. The
// emulator's runs and its tests put the board's clock this far off (fast,
// parts per million) unless told otherwise, so that no run is kept free of
// collisions by a host rate in step with the line: a realistic offset, well
// inside what the receiver takes.
constexpr long kDefaultBoardClockPpm = 2500;
// The host's bit rate as the board's clock counts it: a board clock fast by
// N ppm sees every outside rate slow by as much.
inline uint32_t hostBaudOnTheBoard(uint32_t hostBaud, long boardClockPpm) {
  return static_cast<uint32_t>(
      std::lround(static_cast<double>(hostBaud) / (1.0 + static_cast<double>(boardClockPpm) * 1e-6)));
}

class SerialSource {
 public:
  static constexpr uint32_t kDefaultBaud = 115200;
  static constexpr unsigned kBitsPerFrame = 10;     // start, 8 data, stop
  static constexpr Cycles kReadyPollCycles = 5040;  // 0.1 ms
  enum class Start {
    WhenReceiverReady,  // at or after the start time, once the receiver listens
    At,                 // at the start time, listening or not
  };

  // Feeds `usart`; the first frame ends one frame time after the receiver is
  // first seen ready at or after `startAt` (Start::At: after `startAt`).
  SerialSource(Scheduler& sched, UsartModel& usart, std::vector<uint8_t> bytes, Cycles startAt = 0,
               uint32_t baud = kDefaultBaud, Start start = Start::WhenReceiverReady);
  // The same against any receiver: `ready` tells whether it listens,
  // `deliver` hands it one complete frame.
  SerialSource(Scheduler& sched, std::function<bool()> ready, std::function<void(uint8_t)> deliver,
               std::vector<uint8_t> bytes, Cycles startAt = 0, uint32_t baud = kDefaultBaud,
               Start start = Start::WhenReceiverReady);
  ~SerialSource();
  SerialSource(const SerialSource&) = delete;
  SerialSource& operator=(const SerialSource&) = delete;

  bool drained() const { return sent_ == bytes_.size(); }
  size_t bytesSent() const { return sent_; }
  size_t size() const { return bytes_.size(); }
  Cycles frameCycles() const { return frameCycles_; }  // rounded; the frames keep the exact pace
  // When the last frame ended (the start time for an empty sequence), or
  // kNever while bytes remain.
  Cycles drainedAt() const { return drained() ? drainedAt_ : kNever; }

 private:
  static void onPoll(void* ctx, Cycles when);
  static void onFrame(void* ctx, Cycles when);

  Scheduler& sched_;
  std::function<bool()> ready_;
  std::function<void(uint8_t)> deliver_;
  std::vector<uint8_t> bytes_;
  Cycles frameEnd(size_t k) const;

  uint32_t baud_;
  Cycles frameCycles_;  // one frame, rounded
  Cycles lineStart_ = 0;
  size_t sent_ = 0;
  Cycles drainedAt_;
  Event poll_{&SerialSource::onPoll, this};
  Event frame_{&SerialSource::onFrame, this};
};

}  // namespace sim
