// Writes every completed frame of the virtual monitor as a PNG file:
// DIR/frame-000001.png, DIR/frame-000002.png, ... numbered by the monitor's
// frame count (1 = the first frame it completed).
//
// Usage:
//   sim::FrameDumper dumper("frames");       // creates the folder if needed
//   if (dumper.failed()) die(dumper.error());
//   monitor.onFrame([&](auto& picture, uint64_t i) { dumper.write(picture, i); });
//   ... run ...
//   if (dumper.failed()) die(dumper.error()); // a write failed; no more written
//
// The monitor has one frame hook. A runner that needs the frames elsewhere
// too (a live window) sets the hook itself and calls write() from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class FrameDumper {
 public:
  static constexpr uint64_t kNoLimit = UINT64_MAX;
  // The monitor's picture: 640 x 480 grey pixels.
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // maxFrames: write at most this many files, then ignore further frames.
  explicit FrameDumper(std::string dir, uint64_t maxFrames = kNoLimit);

  // Writes one 640x480 grey picture (kWidth x kHeight) as frame
  // number `index`. Returns false on failure (and from then on).
  bool write(const std::vector<uint8_t>& picture, uint64_t index);

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  uint64_t written() const { return written_; }
  bool full() const { return written_ >= maxFrames_; }
  std::string pathFor(uint64_t index) const;

 private:
  std::string dir_;
  uint64_t maxFrames_;
  uint64_t written_ = 0;
  std::string error_;
};

}  // namespace sim
