// An RX pin with nothing connected to it. A CMOS input left open floats
// near its switching threshold and picks up noise: now and then an edge that
// the USART takes for a start bit, and a frame of whatever the line does
// next (garbage, often with a framing error or noise). With the pin's
// pull-up (or pull-down) on, the line stays at one level: no edge, no frame.
//
// Glitches come at random moments, on average every kMeanGlitchCycles, each
// a frame of a random byte at a random bit rate between 0.6 and 1.6 times
// the receiver's (which the USART's sampling turns into framing errors and
// noise as the chip's would); all drawn from `seed`.
#pragma once

#include <cstdint>
#include <random>

#include "board_pins.h"
#include "gpio_model.h"
#include "scheduler.h"

namespace sim {

class UsartModel;

class FloatingLine {
 public:
  // A guess at how often an open input in an ordinary room crosses its
  // threshold: every 2 ms on average. What matters to the firmware is that
  // it happens at random moments, not how often.
  static constexpr Cycles kMeanGlitchCycles = kCyclesPerSecond / 500;

  // The pin `pin` of `port` feeds `usart` (while the pin is routed to it).
  FloatingLine(Scheduler& sched, const GpioModel& port, const BoardPin& pin, UsartModel& usart, uint64_t seed);
  ~FloatingLine();
  FloatingLine(const FloatingLine&) = delete;
  FloatingLine& operator=(const FloatingLine&) = delete;

  uint64_t glitches() const { return glitches_; }  // frames the open pin made

 private:
  static void onGlitch(void* ctx, Cycles when);
  void scheduleNext(Cycles from);

  Scheduler& sched_;
  const GpioModel& port_;
  BoardPin pin_;
  UsartModel& usart_;
  std::mt19937_64 random_;
  std::exponential_distribution<double> gap_{1.0 / static_cast<double>(kMeanGlitchCycles)};
  uint64_t glitches_ = 0;
  Event glitch_{&FloatingLine::onGlitch, this};
};

}  // namespace sim
