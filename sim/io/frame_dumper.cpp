/*
 * Turns finished pictures into numbered PNG files in one folder. The first error, from creating
 * the folder or from a write, stays in error_ and makes later writes fail at once.
 */
#include "frame_dumper.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "png_writer.h"

namespace sim {

FrameDumper::FrameDumper(std::string dir, uint64_t maxFrames) : dir_(std::move(dir)), maxFrames_(maxFrames) {
  if (dir_.empty()) dir_ = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) error_ = "cannot create the folder " + dir_ + ": " + ec.message();
}

std::string FrameDumper::pathFor(uint64_t index) const {
  char name[40];
  // The number is padded to six digits, so names sort in frame order up to 999999: index 42 gives
  // frame-000042.png.
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
  return dir_ + "/" + name;
}

bool FrameDumper::write(const std::vector<uint8_t>& picture, uint64_t index) {
  if (failed()) return false;
  // A reached limit counts as success, so the caller keeps running.
  if (full()) return true;
  const size_t expected = static_cast<size_t>(kWidth) * kHeight;
  if (picture.size() != expected) {
    error_ = "frame " + std::to_string(index) + " has " + std::to_string(picture.size()) + " pixels, not " +
             std::to_string(expected);
    return false;
  }
  std::string why;
  if (!writeGreyPng(pathFor(index), picture.data(), kWidth, kHeight, why)) {
    error_ = why;
    return false;
  }
  ++written_;
  return true;
}

}  // namespace sim
