/*
 * Turns timed sync edges and pixel runs into frames, and into grey pictures only on request.
 * Falling edges set the current line and its start; a run is filed under its line as raw bytes
 * with its time after that start, so the edges before it must have been reported first. Two
 * buffers alternate: a VSYNC fall closes the one being filled, and readers of finished frames use
 * the other.
 */
#include "vga_monitor.h"

#include "frame_dumper.h"

namespace sim {

static_assert(VgaMonitor::kWidth == FrameDumper::kWidth && VgaMonitor::kHeight == FrameDumper::kHeight,
              "the frame writer takes the monitor's whole picture");

namespace {
// A VSYNC fall and an HSYNC fall this close together are the same moment
// (the two timers switch on the same update event); the line they share is
// line 0 of the new frame, whichever edge was reported first.
constexpr Cycles kSameEdgeCycles = 32;
}  // namespace

void VgaMonitor::Range::add(uint64_t v) {
  last = v;
  if (v < min) min = v;
  if (v > max) max = v;
  ++count;
}

void VgaMonitor::Frame::clear() {
  for (Row& r : rows) {
    r.firstPixel = -1;
    r.runCount = 0;
  }
  anyPixel = false;
  earliest = -1;
}

VgaMonitor::VgaMonitor(int hStart)
    : auto_(hStart < 0), hStartCycles_(hStart < 0 ? -1 : int64_t{hStart} * int64_t{kCyclesPerPixelClock}) {}

void VgaMonitor::hsync(Cycles t, bool level) {
  if (level == hsyncLevel_) return;
  hsyncLevel_ = level;
  if (level) {
    if (lastHsyncFallValid_) stats_.hsyncLowCycles.add(t - lastHsyncFall_);
    return;
  }
  if (lastHsyncFallValid_) stats_.linePeriodCycles.add(t - lastHsyncFall_);
  lastHsyncFall_ = t;
  lastHsyncFallValid_ = true;
  if (inFrame_) {
    prevLine_ = line_;
    prevLineStart_ = lineStart_;
    ++line_;
    lineStart_ = t;
  }
}

void VgaMonitor::vsync(Cycles t, bool level) {
  if (level == vsyncLevel_) return;
  vsyncLevel_ = level;
  if (level) {
    if (inFrame_ && framesCompleted_ > 0) stats_.vsyncLowCycles.add(t - frameStart_);
    return;
  }
  const bool sharedEdge = lastHsyncFallValid_ && t - lastHsyncFall_ <= kSameEdgeCycles;
  if (inFrame_) {
    // With the HSYNC edge reported first, it already counted as one more
    // line of the old frame; it belongs to the new one.
    if (framesCompleted_ > 0) {
      // line_ counts from 0, hence the + 1. In a 525-line frame line_ is 524 if VSYNC is reported
      // first, giving 525; if the shared HSYNC came first it is already 525, and taking one off
      // gives 525 again.
      const int lines = line_ + 1 - (sharedEdge && line_ >= 0 ? 1 : 0);
      stats_.linesPerFrame.add(static_cast<uint64_t>(lines));
      stats_.framePeriodCycles.add(t - frameStart_);
    }
    completeFrame(t);
  }
  inFrame_ = true;
  ++framesStarted_;
  frameStart_ = t;
  // Forgets the old frame's last line, as a late run from it would otherwise be filed in the new
  // frame's buffer.
  prevLine_ = -1;
  if (sharedEdge) {
    line_ = 0;
    lineStart_ = lastHsyncFall_;
  } else {
    line_ = -1;
  }
}

void VgaMonitor::pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) {
  if (!inFrame_ || count == 0) return;
  int line;
  Cycles start;
  if (line_ >= 0 && t >= lineStart_) {
    line = line_;
    start = lineStart_;
  } else if (prevLine_ >= 0 && t >= prevLineStart_) {
    line = prevLine_;  // a run reported after the next line's edge
    start = prevLineStart_;
  } else {
    return;
  }
  const int row = line - kFirstVisibleLine;
  if (row < 0 || row >= kHeight) return;
  Frame& f = frames_[current_];
  Row& r = f.rows[row];
  // Entries left from earlier frames are reused along with their byte storage; only the first
  // runCount of them belong to this frame.
  if (r.runCount == r.runs.size()) r.runs.push_back(Run{});
  Run& run = r.runs[r.runCount++];
  run.offset = t - start;
  run.cyclesPerBit = cyclesPerBit;
  run.bytes.assign(bytes, bytes + count);
  const int64_t offset = static_cast<int64_t>(run.offset);
  if (r.firstPixel < 0 || offset < r.firstPixel) r.firstPixel = offset;
  if (f.earliest < 0 || offset < f.earliest) f.earliest = offset;
  f.anyPixel = true;
}

// Locks the position before the hook renders, so the first frame with pixels is already shown with
// it. The swap must precede the hook because picture() reads the buffer not in progress.
void VgaMonitor::completeFrame(Cycles) {
  Frame& f = frames_[current_];
  if (auto_ && hStartCycles_ < 0 && f.anyPixel) hStartCycles_ = autoPosition(f);
  ++framesCompleted_;
  current_ ^= 1;
  frames_[current_].clear();
  if (frameHook_) frameHook_(picture(), framesCompleted_);
}

int64_t VgaMonitor::autoPosition(const Frame& f) const {
  return f.anyPixel ? f.earliest : int64_t{kStandardHStart} * int64_t{kCyclesPerPixelClock};
}

// Each column takes the bit that was on the wire at its sample time, most significant bit first.
// With hStartCycles 288, columns 0 and 1 sample at 289 and 291: a run at offset 288 with 2 cycles
// per bit gives them its bits 0 and 1, while one at offset 290 leaves column 0 dark and puts bit 0
// in column 1. Bits only light columns, so overlapping runs add up.
std::vector<uint8_t> VgaMonitor::render(const Frame& f, int64_t hStartCycles) const {
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight, kDark);
  if (hStartCycles < 0) hStartCycles = autoPosition(f);
  const int64_t half = static_cast<int64_t>(kCyclesPerPixelClock / 2);
  for (int row = 0; row < kHeight; ++row) {
    const Row& r = f.rows[row];
    uint8_t* dst = &out[static_cast<size_t>(row) * kWidth];
    for (size_t i = 0; i < r.runCount; ++i) {
      const Run& run = r.runs[i];
      const int64_t cpb = static_cast<int64_t>(run.cyclesPerBit ? run.cyclesPerBit : 1);
      const int64_t begin = static_cast<int64_t>(run.offset);
      const int64_t end = begin + static_cast<int64_t>(run.bytes.size()) * 8 * cpb;
      for (int col = 0; col < kWidth; ++col) {
        // The column's sample point: the middle of its pixel clock.
        const int64_t s = hStartCycles + int64_t{col} * int64_t{kCyclesPerPixelClock} + half;
        if (s < begin || s >= end) continue;
        const int64_t bit = (s - begin) / cpb;
        if ((run.bytes[static_cast<size_t>(bit / 8)] >> (7 - bit % 8)) & 1u) dst[col] = kLit;
      }
    }
  }
  return out;
}

std::vector<uint8_t> VgaMonitor::picture() const { return render(frames_[current_ ^ 1], hStartCycles_); }

std::vector<uint8_t> VgaMonitor::pictureInProgress() const { return render(frames_[current_], hStartCycles_); }

std::vector<int64_t> VgaMonitor::rowFirstPixelCycles() const {
  std::vector<int64_t> out(kHeight);
  const Frame& f = frames_[current_ ^ 1];
  for (int row = 0; row < kHeight; ++row) out[row] = f.rows[row].firstPixel;
  return out;
}

// Joins a row's runs in the order they were reported, ignoring gaps in time between them; bytes
// past perRow are dropped.
std::vector<uint8_t> VgaMonitor::rowBytes(size_t perRow) const {
  std::vector<uint8_t> out(kHeight * perRow, 0);
  const Frame& f = frames_[current_ ^ 1];
  for (int row = 0; row < kHeight; ++row) {
    uint8_t* to = out.data() + static_cast<size_t>(row) * perRow;
    size_t n = 0;
    const Row& r = f.rows[row];
    for (size_t i = 0; i < r.runCount && n < perRow; ++i)
      for (uint8_t b : r.runs[i].bytes) {
        if (n == perRow) break;
        to[n++] = b;
      }
  }
  return out;
}

}  // namespace sim
