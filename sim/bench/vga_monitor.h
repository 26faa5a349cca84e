// A 640x480 60 Hz VGA monitor on the three wires. Like a real monitor it
// knows nothing of the source: a frame starts at the VSYNC falling edge, a
// line at the HSYNC falling edge, and a pixel's column is its time after the
// line's HSYNC edge, counted in pixel clocks of 25.2 MHz (two cycles).
// Lines 35..514 after the VSYNC edge are the 480 visible rows; pixel clock k
// of a line is shown at column k - hStart. The horizontal position is a
// setting, as on a monitor: fixed, or automatic, which locks once, on the
// first frame that carries pixels, to that frame's earliest first pixel.
// Like a flat panel, the monitor samples each column once, in the middle of
// its pixel clock, with the phase the position gives; a row that starts a
// whole pixel clock late shows one column to the right.
//
// Pixel runs are kept as the bytes that left MOSI, with their start time on
// the line; the grey picture is made only when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "video_signals.h"

namespace sim {

class VgaMonitor : public VideoSignals {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kFirstVisibleLine = 35;
  static constexpr Cycles kCyclesPerPixelClock = 2;
  static constexpr int kPixelClocksPerLine = 800;
  static constexpr int kStandardHStart = 144;  // the standard active area begins here
  static constexpr int kAutoHStart = -1;
  static constexpr uint8_t kLit = 255;
  static constexpr uint8_t kDark = 0;

  // hStart: a pixel clock count, or kAutoHStart.
  explicit VgaMonitor(int hStart = kAutoHStart);

  void hsync(Cycles t, bool level) override;
  void vsync(Cycles t, bool level) override;
  void pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) override;

  // The horizontal position in use: the fixed value, the locked automatic
  // value, or -1 while automatic and not yet locked.
  int hStart() const { return hStartCycles_ < 0 ? -1 : static_cast<int>(hStartCycles_ / kCyclesPerPixelClock); }
  bool autoHStart() const { return auto_; }

  // Frames completed (each at the VSYNC fall that starts the next one).
  uint64_t framesCompleted() const { return framesCompleted_; }
  bool hasCompleteFrame() const { return framesCompleted_ > 0; }

  // Called as each frame completes, with its 640x480 grey picture and its
  // number (framesCompleted(), 1 for the first). The picture is rendered
  // only while a hook is set.
  using FrameHook = std::function<void(const std::vector<uint8_t>& picture, uint64_t index)>;
  void onFrame(FrameHook hook) { frameHook_ = std::move(hook); }

  // 640x480 8-bit grey, row-major: the last complete frame, and the frame
  // being drawn now. While the position is automatic and not yet locked the
  // frame in progress is placed at its own earliest pixel so far.
  std::vector<uint8_t> picture() const;
  std::vector<uint8_t> pictureInProgress() const;

  // Of the last complete frame: the time of each visible row's first pixel
  // after its HSYNC falling edge, in cycles, or -1 for a row that received none.
  std::vector<int64_t> rowFirstPixelCycles() const;

  // Of the last complete frame: the first `perRow` bytes that left MOSI on
  // each visible row, row 0 first (zeros where a row carried fewer). A
  // source that sends its framebuffer a row per line gives it back here.
  std::vector<uint8_t> rowBytes(size_t perRow) const;

  // Sync timing as measured on the wires.
  struct Range {
    uint64_t last = 0, min = UINT64_MAX, max = 0, count = 0;
    void add(uint64_t v);
  };
  struct SyncStats {
    Range linePeriodCycles;  // HSYNC fall to HSYNC fall
    Range hsyncLowCycles;    // HSYNC fall to rise
    // The frame-level figures leave out the first frame: it starts at the
    // VSYNC fall made when the frame timer's output is switched on, before
    // the line timer runs, so its length is not a frame period.
    Range linesPerFrame;      // HSYNC falls from one VSYNC fall to the next
    Range framePeriodCycles;  // VSYNC fall to VSYNC fall
    Range vsyncLowCycles;     // VSYNC fall to rise
  };
  const SyncStats& stats() const { return stats_; }
  // Starts the measurements afresh (to leave out the start of the signal:
  // the first line begins when the line timer's output is switched on, a
  // few cycles before its counter runs).
  void resetStats() { stats_ = SyncStats{}; }

  // Line count since the last VSYNC fall (0 = the line of the VSYNC edge),
  // -1 before the first line of a frame.
  int currentLine() const { return line_; }

 private:
  struct Run {
    Cycles offset;  // first bit's time after the line's HSYNC fall
    Cycles cyclesPerBit;
    std::vector<uint8_t> bytes;
  };
  struct Row {
    int64_t firstPixel = -1;
    size_t runCount = 0;  // runs in use; the vector keeps its storage between frames
    std::vector<Run> runs;
  };
  struct Frame {
    std::vector<Row> rows = std::vector<Row>(kHeight);
    bool anyPixel = false;
    int64_t earliest = -1;  // smallest firstPixel of the frame, in cycles
    void clear();
  };

  void completeFrame(Cycles t);
  std::vector<uint8_t> render(const Frame& f, int64_t hStartCycles) const;
  int64_t autoPosition(const Frame& f) const;  // in cycles after the HSYNC edge

  bool auto_;
  int64_t hStartCycles_;  // where column 0 begins, cycles after the HSYNC edge; -1 until locked

  bool hsyncLevel_ = true;  // both sync wires idle high
  bool vsyncLevel_ = true;
  bool lastHsyncFallValid_ = false;
  Cycles lastHsyncFall_ = 0;
  Cycles prevLineStart_ = 0;
  int prevLine_ = -1;
  bool inFrame_ = false;
  Cycles frameStart_ = 0;
  int line_ = -1;
  Cycles lineStart_ = 0;

  Frame frames_[2];
  int current_ = 0;  // index of the frame in progress; the other is the last complete one
  uint64_t framesCompleted_ = 0;
  uint64_t framesStarted_ = 0;
  SyncStats stats_;
  FrameHook frameHook_;
};

}  // namespace sim
