// Hands the VGA wires to every listener (monitor, waveform writer).
#pragma once

#include <vector>

#include "video_signals.h"

namespace sim {

class SignalFanout : public VideoSignals {
 public:
  // Listeners are called in the order they were added; one added twice gets each signal twice.
  void add(VideoSignals& listener) { listeners_.push_back(&listener); }
  void hsync(Cycles t, bool level) override {
    for (auto* l : listeners_) l->hsync(t, level);
  }
  void vsync(Cycles t, bool level) override {
    for (auto* l : listeners_) l->vsync(t, level);
  }
  void pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) override {
    for (auto* l : listeners_) l->pixels(t, bytes, count, cyclesPerBit);
  }

 private:
  // Not owned: a listener must outlive the last signal sent through here. With none added, signals
  // are dropped.
  std::vector<VideoSignals*> listeners_;
};

}  // namespace sim
