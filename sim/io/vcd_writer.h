// Waveform dump of the VGA wires as a Value Change Dump (opens in GTKWave and
// sigrok PulseView).
//
// Usage:
//   sim::VcdWriter vcd("out.vcd", 2);       // two frames
//   if (vcd.failed()) die(vcd.error());     // the file could not be created
//   board.video.add(vcd);
//   ... run while !vcd.done() ...
//   if (!vcd.finish()) die(vcd.error());    // at the end of the run
//
// Four wires in one scope `vga`: HSYNC (PA8), VSYNC (PA0), MOSI (PB5, pixel
// data) and SCK (PA5). SPI1 runs with CPOL 0 / CPHA 1: SCK idles low, rises at
// the start of every bit (when MOSI changes) and falls half a bit later (when
// the receiver samples); between runs of bits it stays low and MOSI is low.
//
// The capture starts at the first VSYNC falling edge (like the virtual
// monitor, the writer takes both sync wires as idle high until the first
// report) and ends at the
// (frames + 1)-th, which is written as the last change, so the file holds
// `frames` complete frames. Times are nanoseconds (`$timescale 1 ns`),
// rounded from processor cycles at 50.4 MHz, and are the simulated time of the
// board (the first time stamp is the moment of the first falling edge, not 0).
//
// Written as any output is (sim/io/output_file.h): a regular file is put in
// place when complete, so an unfinished capture leaves no file behind.
//
// Calls may arrive slightly out of time order (a pixel run is reported at its
// start and covers a sync edge that is reported later): changes are kept
// until the reported time has moved `reorderWindow` cycles past them, and
// written in time order. A change that arrives later than that is written at
// the time already reached (never backwards) and counted in lateChanges().
#pragma once

#include <cstdint>
#include <cstdio>
#include <queue>
#include <string>
#include <vector>

#include "output_file.h"
#include "video_signals.h"

namespace sim {

class VcdWriter : public VideoSignals {
 public:
  // A run may be reported when its row's transfer ends, after the next
  // line's HSYNC edge: two scan lines cover that.
  static constexpr Cycles kDefaultReorderWindow = 3200;

  VcdWriter(std::string path, unsigned frames, Cycles reorderWindow = kDefaultReorderWindow);
  ~VcdWriter() override;  // an unfinished capture is discarded
  VcdWriter(const VcdWriter&) = delete;
  VcdWriter& operator=(const VcdWriter&) = delete;

  void hsync(Cycles t, bool level) override;
  void vsync(Cycles t, bool level) override;
  void pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) override;

  // Ends the capture at the end of a run: writes what is still buffered and
  // completes the file if the last frame has ended; otherwise discards it and
  // returns false with error() telling how many frames were seen.
  bool finish();

  bool done() const { return state_ == State::Done; }      // file complete, renamed
  bool failed() const { return state_ == State::Failed; }  // error() says why
  const std::string& error() const { return error_; }
  unsigned framesCaptured() const { return framesDone_; }
  uint64_t lateChanges() const { return late_; }
  const std::string& path() const { return path_; }

  // Nanoseconds from the start of simulated time to cycle t, rounded to the
  // nearest (half up); exact for any 64-bit cycle count.
  static uint64_t cyclesToNs(Cycles t);

 private:
  enum class State { Waiting, Capturing, Done, Failed };
  enum Wire : uint8_t { kHsync, kVsync, kMosi, kSck, kWires };
  // Pin level as the dump shows it. Both sync wires idle high until the
  // timers drive them (as the monitor assumes), so the VSYNC fall made when
  // the frame timer's output is switched on is the first falling edge.
  enum Level : char { kLow = '0', kHigh = '1' };

  struct Change {
    Cycles t;
    uint64_t seq;  // report order: among changes at one time, the last wins
    Wire wire;
    bool level;
  };
  struct Later {
    bool operator()(const Change& a, const Change& b) const { return a.t != b.t ? a.t > b.t : a.seq > b.seq; }
  };

  void push(Cycles t, Wire w, bool level);
  void advance(Cycles t);          // a report at t: flush what is final
  void flushBefore(Cycles limit);  // write every change with time < limit
  void emitGroup(Cycles t);        // levels_ now hold the values at time t
  void writeHeader(Cycles t);
  void writeTime(Cycles t);
  void writeValue(Wire w, char v);
  void drainBuffer();
  void complete();
  void fail(const std::string& why);
  void discard();

  std::string path_;
  unsigned frames_;
  Cycles window_;
  State state_ = State::Waiting;
  std::string error_;
  OutputFile file_;
  std::string out_;

  std::priority_queue<Change, std::vector<Change>, Later> pending_;
  uint64_t seq_ = 0;
  Cycles horizon_ = 0;  // latest reported time
  Cycles flushed_ = 0;  // changes before this moment are written
  bool anyFlushed_ = false;
  char levels_[kWires] = {kHigh, kHigh, kLow, kLow};
  char dumped_[kWires] = {kHigh, kHigh, kLow, kLow};
  unsigned edges_ = 0;  // VSYNC falling edges seen in time order
  unsigned framesDone_ = 0;
  uint64_t late_ = 0;
};

}  // namespace sim
