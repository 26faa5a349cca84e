// Any image on the emulated board: the input is the contents of flash from
// its first byte (the vector table: the initial stack pointer, the reset
// vector, the handlers), the rest of flash erased, RAM zero. Random inputs
// are random vectors and Thumb-2 code; the corpus also holds our own image
// (firmware.bin), which the fuzzer changes byte by byte, so that the runs
// reach what a broken build of the firmware would do: any value into any
// peripheral register, DMA channels aimed anywhere, timers with a zero or
// all-ones reload, exceptions inside handlers, stores into flash, a stack
// pointer outside RAM.
//
// Each image runs for a bounded emulated time (which bounds the
// instructions: every block costs cycles) and must end with one of the
// documented stops, with no sanitizer report; libFuzzer's -timeout and
// -rss_limit_mb bound the wall-clock time and the memory of a run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "emulator.h"

namespace {

// 20 ms: the firmware's start-up, its first video frame and the line events
// of the first window fit in it.
constexpr sim::Cycles kEmulatedTime = sim::kCyclesPerSecond / 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  emu::ElfImage image;
  image.flash.assign(emu::kFlashSize, 0xFF);
  std::copy(data, data + std::min<size_t>(size, emu::kFlashSize), image.flash.begin());
  image.ram.assign(emu::kRamSize, 0);
  emu::Emulator e(image);
  if (!e.ok()) {
    std::fprintf(stderr, "image_fuzz: the emulator did not start: %s\n", e.error().c_str());
    std::abort();
  }
  const emu::StopReason r = e.runUntil(kEmulatedTime);
  switch (r) {
    case emu::StopReason::TimeLimit:
      if (e.now() < kEmulatedTime) {
        std::fprintf(stderr, "image_fuzz: the run ended at cycle %llu, before its end\n",
                     static_cast<unsigned long long>(e.now()));
        std::abort();
      }
      break;
    case emu::StopReason::UnclaimedAccess:  // status 3 of vgaterm-emu
    case emu::StopReason::Lockup:           // 4
    case emu::StopReason::Unmodelled:       // 6
      break;
    case emu::StopReason::EngineError:
      std::fprintf(stderr, "image_fuzz: engine error: %s\n", e.error().c_str());
      std::abort();
    case emu::StopReason::DebugHalt:
      std::fputs("image_fuzz: halted for a debugger, with none attached\n", stderr);
      std::abort();
  }
  return 0;
}
