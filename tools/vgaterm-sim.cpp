// vgaterm-sim: the terminal firmware, compiled for this computer, running on
// models of the STM32L432's peripherals. Bytes from a file, standard input
// or a pseudo-terminal go into the USB serial port at 115200 baud; a virtual
// VGA monitor shows the result, written as a PNG or shown live in a window.
//
// Exit status: 0 done, 1 an output could not be written or opened,
// 2 bad arguments or an output path that cannot be written, 7 --png was
// asked for and the run ended before the monitor saw a complete frame.
#include <cstdio>
#include <string>
#include <vector>

#include "host_system.h"
#include "program_main.h"
#include "run_output.h"
#include "serial_source.h"
#include "vga_monitor.h"
#include "font8x8_latin.h"
#include "video.h"

namespace {

constexpr const char* kName = "vgaterm-sim";

int simulate(const tools::RunOptions& options, std::vector<uint8_t> input) {
  std::string error;
  vgaterm_host::HostSystem system;
  sim::Board& board = system.board();
  // The firmware has not run yet: this is uwTick's value at reset, which
  // HAL_Init leaves alone and starts counting from.
  if (options.hasTickStart) uwTick = options.tickStart;
  sim::VgaMonitor monitor(options.hPosition);
  board.video.add(monitor);
  sim::SerialSource serial(board.sched, board.usart2, std::move(input));

  tools::RunSession session(options, board, monitor);
  session.usbInput(serial);
  if (!session.open(error)) return tools::fail(kName, error, 1);
  // The stop predicate is asked every 0.1 ms of simulated time, also while
  // the processor sleeps; the session's end may move (input received,
  // waveform complete).
  system.run(session.plannedEnd(), [&] {
    if (session.checkpoint(system.now())) return true;
    system.requestStopAt(session.plannedEnd());
    return false;
  });
  session.endProgress();
  if (const std::string unsent = session.unsentInput(); !unsent.empty()) tools::fail(kName, unsent, 0);

  int status = 0;
  for (const std::string& e : session.finish()) status = tools::fail(kName, e, 1);
  tools::ScreenFiles screen;
  screen.monitor = &monitor;
  screen.fb = &fb[0][0];
  // The firmware's glyph tables, mirrored into the framebuffer's bit order
  // at start-up.
  screen.glyphsBasic = reinterpret_cast<const uint8_t*>(&font8x8_basic[0][0]);
  screen.glyphsLatin = reinterpret_cast<const uint8_t*>(&font8x8_ext_latin[0][0]);
  const int screenStatus = tools::writeScreenFiles(kName, options, screen);
  if (status == 0) status = screenStatus;  // a failed output does not hide why the run stopped
  if (status == 0 && session.stopSignal() != 0) status = 128 + session.stopSignal();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tools::Program program;
  program.name = kName;
  program.usage = "[OPTIONS]";
  program.description = "Runs the VGA terminal firmware on simulated hardware.";
  program.footer =
      "exit status: 0 done, 1 an output could not be written or opened, 2 bad arguments or an\n"
      "  output path that cannot be written, 7 --png and the run ended before the monitor saw\n"
      "  a complete frame (nothing written)\n";
  program.run = simulate;
  return tools::programMain(argc, argv, program);
}
