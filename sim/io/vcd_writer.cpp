/*
 * Turns reported sync edges and pixel runs into the text of a value change dump. Each report is
 * queued by time, and its own time then drives the flush, which settles one moment at a time in
 * levels_ and writes only what differs from dumped_. Text gathers in out_ and goes to the file in
 * large pieces. The tests for state_ >= State::Done rely on the enum order, with both end states
 * last.
 */
#include "vcd_writer.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace sim {

namespace {
// One-character identifier codes of the four wires, in Wire order.
constexpr char kCode[] = {'h', 'v', 'm', 'c'};
constexpr const char* kName[] = {"HSYNC", "VSYNC", "MOSI", "SCK"};
constexpr size_t kDrainAt = 1 << 20;

// The longest 64-bit value has 20 digits, so the conversion always fits. to_chars adds no
// terminator, hence the append by range.
void appendNumber(std::string& out, uint64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}
}  // namespace

uint64_t VcdWriter::cyclesToNs(Cycles t) {
  // ns = t * 1e9 / 50.4e6 = t * 10000 / 504; split so that nothing overflows.
  const uint64_t q = t / 504, r = t % 504;
  // The added 252 is half of 504 and rounds to nearest. For one line of 1600 cycles, q = 3 and r =
  // 88, giving 30000 + 880252 / 504 = 31746 ns.
  return q * 10000 + (r * 10000 + 252) / 504;
}

VcdWriter::VcdWriter(std::string path, unsigned frames, Cycles reorderWindow)
    : path_(std::move(path)), frames_(frames), window_(reorderWindow) {
  if (frames_ == 0) {
    fail("the frame count must be at least 1");
    return;
  }
  std::string why;
  if (!file_.open(path_, why)) fail(why);
}

VcdWriter::~VcdWriter() {
  if (state_ == State::Waiting || state_ == State::Capturing) discard();
}

void VcdWriter::hsync(Cycles t, bool level) {
  if (state_ >= State::Done) return;
  push(t, kHsync, level);
  advance(t);
}

void VcdWriter::vsync(Cycles t, bool level) {
  if (state_ >= State::Done) return;
  push(t, kVsync, level);
  advance(t);
}

void VcdWriter::pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) {
  if (state_ >= State::Done || count == 0 || cyclesPerBit == 0) return;
  const Cycles half = cyclesPerBit / 2;
  Cycles start = t;
  // No bit equals -1, so the first bit always states its MOSI level; later bits do so only when
  // they differ.
  int previous = -1;
  for (size_t i = 0; i < count; ++i) {
    for (int b = 7; b >= 0; --b, start += cyclesPerBit) {
      const int bit = (bytes[i] >> b) & 1;
      if (bit != previous) push(start, kMosi, bit != 0);
      previous = bit;
      push(start, kSck, true);
      push(start + half, kSck, false);
    }
  }
  // The line returns to dark after the last bit; a run that follows at once
  // overrides this at the same moment.
  push(start, kMosi, false);
  // Advances to the start of the run, not its end, so sync edges inside the run that are reported
  // later still sort in.
  advance(t);
}

bool VcdWriter::finish() {
  // The edge that closes the last frame may still sit inside the reorder window, so this flush can
  // itself complete the file.
  if (state_ == State::Waiting || state_ == State::Capturing) flushBefore(kNever);
  if (state_ == State::Waiting || state_ == State::Capturing) {
    fail(edges_ == 0
             ? std::string("the run ended before the first VSYNC falling edge")
             : "the run ended after " + std::to_string(framesDone_) + " of " + std::to_string(frames_) + " frames");
  }
  return state_ == State::Done;
}

void VcdWriter::push(Cycles t, Wire w, bool level) {
  if (anyFlushed_ && t < flushed_) {
    ++late_;
    t = flushed_;
  }
  pending_.push(Change{t, seq_++, w, level});
}

void VcdWriter::advance(Cycles t) {
  if (t > horizon_) horizon_ = t;
  // Cycles are unsigned, so the test prevents a wrap early in the run. With a window of 3200 and a
  // report at 5000, changes before 1800 are written.
  if (horizon_ > window_) flushBefore(horizon_ - window_);
}

void VcdWriter::flushBefore(Cycles limit) {
  while (!pending_.empty() && pending_.top().t < limit && state_ < State::Done) {
    const Cycles t = pending_.top().t;
    const char vsyncBefore = levels_[kVsync];
    // Applies every change of this moment before looking at the result, so MOSI dropping and
    // rising again between adjoining runs leaves no trace.
    while (!pending_.empty() && pending_.top().t == t) {
      const Change& c = pending_.top();
      levels_[c.wire] = c.level ? kHigh : kLow;
      pending_.pop();
    }
    const bool falling = vsyncBefore == kHigh && levels_[kVsync] == kLow;
    if (falling) ++edges_;
    if (state_ == State::Waiting) {
      if (falling) {
        // The header dumps all four levels, so this moment needs no group of its own.
        writeHeader(t);
        state_ = State::Capturing;
      }
    } else {
      emitGroup(t);
      // The closing edge is emitted first, so it is in the file before the commit.
      if (falling && ++framesDone_ == frames_) complete();
    }
  }
  if (state_ < State::Done && (!anyFlushed_ || limit > flushed_)) {
    flushed_ = limit;
    anyFlushed_ = true;
  }
}

void VcdWriter::emitGroup(Cycles t) {
  bool stamped = false;
  for (int w = 0; w < kWires; ++w) {
    if (levels_[w] == dumped_[w]) continue;
    if (!stamped) writeTime(t);
    stamped = true;
    writeValue(static_cast<Wire>(w), levels_[w]);
  }
  if (out_.size() >= kDrainAt) drainBuffer();
}

void VcdWriter::writeHeader(Cycles t) {
  out_ += "$version vgaterm VGA capture $end\n";
  out_ += "$comment first VSYNC falling edge at cycle ";
  appendNumber(out_, t);
  out_ += " of 50.4 MHz, ";
  appendNumber(out_, frames_);
  out_ += " frames $end\n";
  out_ += "$timescale 1 ns $end\n";
  out_ += "$scope module vga $end\n";
  for (int w = 0; w < kWires; ++w) {
    out_ += "$var wire 1 ";
    out_ += kCode[w];
    out_ += ' ';
    out_ += kName[w];
    out_ += " $end\n";
  }
  out_ += "$upscope $end\n$enddefinitions $end\n";
  writeTime(t);
  out_ += "$dumpvars\n";
  for (int w = 0; w < kWires; ++w) writeValue(static_cast<Wire>(w), levels_[w]);
  out_ += "$end\n";
}

void VcdWriter::writeTime(Cycles t) {
  out_ += '#';
  appendNumber(out_, cyclesToNs(t));
  out_ += '\n';
}

void VcdWriter::writeValue(Wire w, char v) {
  out_ += v;
  out_ += kCode[w];
  out_ += '\n';
  dumped_[w] = v;
}

void VcdWriter::drainBuffer() {
  if (!file_.isOpen() || out_.empty()) return;
  std::string why;
  if (!file_.write(out_.data(), out_.size(), why)) {
    fail(why);
    return;
  }
  out_.clear();
}

void VcdWriter::complete() {
  drainBuffer();
  // A failed write here or in the preceding emitGroup must not reach the commit.
  if (state_ == State::Failed) return;
  std::string why;
  if (!file_.commit(why)) {
    fail(why);
    return;
  }
  state_ = State::Done;
  pending_ = {};
}

void VcdWriter::fail(const std::string& why) {
  state_ = State::Failed;
  error_ = why;
  discard();
  pending_ = {};
  out_.clear();
}

void VcdWriter::discard() { file_.discard(); }

}  // namespace sim
