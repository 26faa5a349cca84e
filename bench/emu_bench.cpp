// Speed of the board emulator: emulated seconds per wall-clock second for a
// minute without input and a minute of input at the full 115200-baud rate,
// each with the board's cycle model and, side by side, with the ideal one
// (no flash wait states or caches) that it is measured against.
// And what the firmware's main loop costs: processor cycles per byte handed
// to the terminal for each kind of byte, and the worst load of the
// catalogue's streams as a share of a vertical blanking interval, under both
// cycle models. Prints figures; it is not a test.
//
//   emu_bench [FIRMWARE.elf] [SECONDS] [idle|input|costs]
//   (default build/board/firmware.elf, 60 s, all three)
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "emulator.h"
#include "floating_line.h"
#include "serial_source.h"
#include "vga_monitor.h"
#include "worst_cases.h"

namespace {

// The host at 115200 baud against a board clock of its own, as in the
// emulator's default runs.
const uint32_t kHostBaud = sim::hostBaudOnTheBoard(sim::SerialSource::kDefaultBaud, sim::kDefaultBoardClockPpm);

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
  sim::SerialSource serial(e.board().sched, e.board().usart2, std::move(input), 0, kHostBaud);
  // As vgaterm-emu without --cmos-input: USART1's RX pin open.
  sim::FloatingLine openCmosPin(e.board().sched, e.board().gpioA, sim::kUsart1RxPin, e.board().usart1, 1);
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
  std::printf("%-26s %7.2f emulated s in %6.2f wall s: %6.2fx real time (target %.0fx), %.1f M cycles/s executed", what,
              f.emulated, f.wall, f.emulated / f.wall, target, f.cycles / f.wall / 1e6);
  if (f.bytes) std::printf(", %zu bytes received", f.bytes);
  std::printf("\n");
}

// ---- what the main loop costs ------------------------------------------------

struct LoopFigures {
  uint64_t handed = 0;
  sim::Cycles busy = 0;  // thread cycles of the passes that handed a byte over
  double maxLoadPercent = 0;
  sim::Cycles longest = 0;  // the longest such pass
};

// Sends `bytes` back to back from reset and runs until they have been
// handed over (and a frame more).
LoopFigures runStream(const emu::ElfImage& image, emu::CycleModel model, const std::vector<uint8_t>& bytes) {
  emu::Emulator e(image, model);
  sim::SerialSource serial(e.board().sched, e.board().usart2, bytes, 0, kHostBaud);
  const sim::Cycles slice = sim::kCyclesPerSecond / 10;
  const sim::Cycles cap = sim::kCyclesPerSecond * (2 + bytes.size() / 10000);
  while (e.now() < cap) {
    e.runUntil(e.now() + slice);
    e.stats().sampleRing();
    if (serial.drained() && e.stats().bytesHanded() >= bytes.size()) break;
  }
  e.runUntil(e.now() + sim::kCyclesPerSecond / 50);
  e.stats().sampleRing();
  LoopFigures f;
  f.handed = e.stats().bytesHanded();
  f.busy = e.stats().busyCycles();
  f.maxLoadPercent = e.stats().threadLoad().max() / 100.0;
  f.longest = e.stats().longestPass();
  return f;
}

void printCosts(const emu::ElfImage& image, emu::CycleModel model) {
  std::printf("main loop, %s cycle model: processor cycles per byte handed to the terminal\n",
              model == emu::CycleModel::Board ? "board" : "ideal");
  constexpr size_t kN = 4000;
  std::vector<uint8_t> printable;
  for (size_t i = 0; i < kN; ++i) printable.push_back(static_cast<uint8_t>('!' + i % 94));
  struct Kind {
    const char* what;
    std::vector<uint8_t> bytes;
  } kinds[] = {
      {"printable byte", printable},
      {"tab", std::vector<uint8_t>(kN, 0x09)},
      {"CR", std::vector<uint8_t>(kN, 0x0D)},
      {"LF", std::vector<uint8_t>(kN, 0x0A)},
      {"form feed, empty screen", std::vector<uint8_t>(kN, 0x0C)},
  };
  for (const Kind& k : kinds) {
    const LoopFigures f = runStream(image, model, k.bytes);
    std::printf("  %-28s %7.1f  (%" PRIu64 " bytes)\n", k.what, f.handed ? double(f.busy) / f.handed : 0.0, f.handed);
  }
  // A form feed on a full screen: a page of 78 x 60 glyphs, then the form
  // feed, whose pass is the longest of the run.
  std::vector<uint8_t> page;
  for (int i = 0; i < 78 * 60; ++i) page.push_back(static_cast<uint8_t>('A' + i % 26));
  page.push_back(0x0C);
  const LoopFigures full = runStream(image, model, page);
  std::printf("  %-28s %7.1f\n", "form feed, full screen", double(full.longest));
  std::printf("  worst load of a blanking interval (72,000 cycles), each stream of the catalogue for 3 s:\n");
  double worstOfAll = 0;
  for (const worst::Stream& s : worst::catalogue(3 * 11520)) {
    const LoopFigures f = runStream(image, model, s.bytes);
    if (f.maxLoadPercent > worstOfAll) worstOfAll = f.maxLoadPercent;
    std::printf("    %-66s %6.2f %%%s\n", s.what.c_str(), f.maxLoadPercent,
                f.handed == s.bytes.size() ? "" : "  (bytes lost)");
  }
  std::printf("  worst of the catalogue: %.2f %% of the blanking\n", worstOfAll);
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
    if (only.empty() || only == "idle")
      print(board ? "idle" : "idle, ideal model", runOnce(image, seconds, {}, model), 10);
    if (only.empty() || only == "input")
      print(board ? "input at 115200 baud" : "input, ideal model", runOnce(image, seconds, text, model), 5);
  }
  if (only.empty() || only == "costs") {
    printCosts(image, emu::CycleModel::Ideal);
    printCosts(image, emu::CycleModel::Board);
  }
  return 0;
}
