// Speed of the board emulator: emulated seconds per wall-clock second for a
// minute without input and a minute of input at the full 115200-baud rate,
// each with the board's cycle model and, side by side, with the ideal one
// (no flash wait states or caches) that it is measured against.
// Prints figures; it is not a test.
//
//   emu_bench [FIRMWARE.elf] [SECONDS] [idle|input]
//   (default build/board/firmware.elf, 60 s, both scenarios)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "emulator.h"
#include "serial_source.h"
#include "vga_monitor.h"

namespace {

struct Figures {
  double wall = 0;
  double emulated = 0;
  uint64_t cycles = 0;
  size_t bytes = 0;
};

Figures runOnce(const emu::ElfImage& image, double seconds, std::vector<uint8_t> input, emu::CycleModel model) {
  emu::Emulator e(image, model);
  sim::VgaMonitor monitor;
  e.board().video.add(monitor);
  sim::SerialSource serial(e.board().sched, e.board().usart2, std::move(input));
  const auto t0 = std::chrono::steady_clock::now();
  e.runUntil(static_cast<sim::Cycles>(seconds * sim::kCyclesPerSecond));
  const auto t1 = std::chrono::steady_clock::now();
  Figures f;
  f.wall = std::chrono::duration<double>(t1 - t0).count();
  f.emulated = static_cast<double>(e.now()) / sim::kCyclesPerSecond;
  f.cycles = e.cpu().cpuCycles();
  f.bytes = serial.bytesSent();
  return f;
}

void print(const char* what, const Figures& f, double target) {
  std::printf("%-26s %7.2f emulated s in %6.2f wall s: %6.2fx real time (target %.0fx), %.1f M cycles/s executed",
              what, f.emulated, f.wall, f.emulated / f.wall, target, f.cycles / f.wall / 1e6);
  if (f.bytes) std::printf(", %zu bytes received", f.bytes);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "build/board/firmware.elf";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
  emu::ElfImage image;
  std::string error;
  if (!emu::loadElf(path, image, error)) {
    std::fprintf(stderr, "emu_bench: %s (build the board preset, or give the image)\n", error.c_str());
    return 2;
  }
  // A full-rate stream: text lines of 72 characters and CR LF, for longer
  // than the run so that the line never idles.
  std::vector<uint8_t> text;
  const size_t bytes = static_cast<size_t>(seconds * 11520) + 11520;
  for (size_t i = 0; text.size() < bytes; ++i) {
    text.push_back(static_cast<uint8_t>(i % 74 == 72 ? '\r' : i % 74 == 73 ? '\n' : 'A' + i % 26));
  }
  const std::string only = argc > 3 ? argv[3] : "";
  for (const emu::CycleModel model : {emu::CycleModel::Board, emu::CycleModel::Ideal}) {
    const bool board = model == emu::CycleModel::Board;
    if (only != "input") print(board ? "idle" : "idle, ideal model", runOnce(image, seconds, {}, model), 10);
    if (only != "idle")
      print(board ? "input at 115200 baud" : "input, ideal model", runOnce(image, seconds, text, model), 5);
  }
  return 0;
}
