// vgaterm-sim: the terminal firmware, compiled for this computer, running on
// models of the STM32L432's peripherals. Bytes from a file or standard input
// go into the USB serial port at 115200 baud; a virtual VGA monitor shows
// the result, written as a PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "host_system.h"
#include "run_options.h"
#include "run_output.h"
#include "serial_source.h"
#include "vga_monitor.h"
#include "video.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out,
               "usage: vgaterm-sim [--input FILE|-] [--seconds S] [--png OUT.png] [--fb-out OUT.bin]\n"
               "                   [--h-position auto|N] [--help]\n"
               "Runs the VGA terminal firmware on simulated hardware.\n%s",
               tools::commonUsage());
}

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "vgaterm-sim: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tools::RunOptions options;
  std::string error;
  switch (tools::parseRunOptions(argc, argv, options, error)) {
    case tools::ParseResult::Help:
      usage(stdout);
      return 0;
    case tools::ParseResult::Error:
      return fail(error + " (try --help)", 2);
    case tools::ParseResult::Ok:
      break;
  }
  std::vector<uint8_t> input;
  if (options.hasInput && !tools::readInput(options.input, input, error)) return fail(error, 2);

  vgaterm_host::HostSystem system;
  sim::Board& board = system.board();
  // The firmware has not run yet: this is uwTick's value at reset, which
  // HAL_Init leaves alone and starts counting from.
  if (options.hasTickStart) uwTick = options.tickStart;
  sim::VgaMonitor monitor(options.hPosition);
  board.video.add(monitor);
  sim::SerialSource serial(board.sched, board.usart2, std::move(input));

  bool capped = false;
  if (options.hasSeconds) {
    system.run(tools::secondsToCycles(options.seconds));
  } else {
    const sim::Cycles cap = tools::inputRunCap(serial.size(), serial.frameCycles());
    system.run(cap, [&] {
      if (serial.drained()) system.requestStopAt(serial.drainedAt() + tools::idleTailCycles());
      return false;
    });
    capped = !serial.drained();
  }
  if (capped)
    std::fprintf(stderr, "vgaterm-sim: the serial port never took %zu of the %zu input bytes\n",
                 serial.size() - serial.bytesSent(), serial.size());

  int status = 0;
  if (!options.png.empty() && !tools::writeMonitorPng(options.png, monitor, error)) status = fail(error, 1);
  if (!options.fbOut.empty() && !tools::writeFramebuffer(options.fbOut, &fb[0][0], error)) status = fail(error, 1);
  return status;
}
