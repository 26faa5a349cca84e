// The three VGA wires as the models drive them. The timer models report the
// sync edges, the SPI model reports each run of bits that leaves MOSI. The
// virtual monitor (and a waveform writer) listen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scheduler.h"

namespace sim {

class VideoSignals {
 public:
  virtual ~VideoSignals() = default;
  // A change of the HSYNC (PA8) or VSYNC (PA0) pin level at time t.
  virtual void hsync(Cycles t, bool level) = 0;
  virtual void vsync(Cycles t, bool level) = 0;
  // `count` bytes leave MOSI (PB5) back to back, most significant bit first,
  // the first bit starting at t and each bit lasting cyclesPerBit.
  virtual void pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) = 0;
};

}  // namespace sim
