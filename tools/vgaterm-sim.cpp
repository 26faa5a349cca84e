// vgaterm-sim: the terminal firmware, compiled for this computer, running on
// models of the STM32L432's peripherals. Bytes from a file, standard input
// or a pseudo-terminal go into the USB serial port at 115200 baud; a virtual
// VGA monitor shows the result, written as a PNG or shown live in a window.
//
// Exit status: 0 done, 1 an output could not be written or opened,
// 2 bad arguments or an output path that cannot be written, 7 --png was
// asked for and the run ended before the monitor saw a complete frame.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "counted.h"
#include "floating_line.h"
#include "host_system.h"
#include "output_file.h"
#include "program_main.h"
#include "run_output.h"
#include "serial_source.h"
#include "vga_monitor.h"
#include "font8x8_latin.h"
#include "video.h"

namespace {

constexpr const char* kName = "vgaterm-sim";

// The figures the simulator has: the emulated time and each serial port's
// bytes, as the line sent them and as the port took them (the processor's
// cycles are vgaterm-emu's).
bool writeReports(const tools::RunOptions& options, sim::Cycles now, sim::Board& board, uint64_t usbSent,
                  uint64_t cmosSent, std::string& error) {
  const double seconds = static_cast<double>(now) / sim::kCyclesPerSecond;
  const uint64_t usbTaken = board.usart2.framesReceived(), cmosTaken = board.usart1.framesReceived();
  if (options.report) {
    char line[200];
    std::string text;
    std::snprintf(line, sizeof line, "emulated time: %.3f s\n", seconds);
    text += line;
    std::snprintf(line, sizeof line, "USART2: %s received, %llu taken by the port\n",
                  sim::counted(usbSent, "byte").c_str(), static_cast<unsigned long long>(usbTaken));
    text += line;
    std::snprintf(line, sizeof line, "USART1: %s received, %llu taken by the port\n",
                  sim::counted(cmosSent, "byte").c_str(), static_cast<unsigned long long>(cmosTaken));
    text += line;
    if (!sim::writeOutputFile("-", text.data(), text.size(), error)) return false;
  }
  if (!options.reportJson.empty()) {
    const nlohmann::ordered_json j = {{"emulated_seconds", seconds},
                                      {"bytes_received", usbSent},
                                      {"bytes_taken", usbTaken},
                                      {"cmos_bytes_received", cmosSent},
                                      {"cmos_bytes_taken", cmosTaken}};
    const std::string text = j.dump(2) + "\n";
    if (!sim::writeOutputFile(options.reportJson, text.data(), text.size(), error)) return false;
  }
  return true;
}

int simulate(const tools::RunOptions& options, std::vector<uint8_t> input) {
  std::string error;
  vgaterm_host::HostSystem system;
  sim::Board& board = system.board();
  // The firmware has not run yet: this is uwTick's value at reset, which
  // HAL_Init leaves alone and starts counting from.
  if (options.hasTickStart) uwTick = options.tickStart;
  sim::VgaMonitor monitor(options.hPosition);
  board.video.add(monitor);
  std::vector<uint8_t> cmos;
  if (!options.cmosInput.empty() && !tools::readInput(options.cmosInput, cmos, error))
    return tools::fail(kName, error, 2);
  const sim::Cycles hostStart = options.hasHostStart ? tools::secondsToCycles(options.hostStart) : 0;
  const auto rule = options.hasHostStart ? sim::SerialSource::Start::At : sim::SerialSource::Start::WhenReceiverReady;
  sim::SerialSource serial(board.sched, board.usart2, std::move(input), hostStart, options.hostBaud, rule);
  sim::SerialSource serialCmos(board.sched, board.usart1, std::move(cmos), hostStart, options.hostBaud, rule);
  // Without --cmos-input nothing is wired to USART1's RX pin: it floats
  // unless the firmware pulls it.
  std::unique_ptr<sim::FloatingLine> openCmosPin;
  if (options.cmosInput.empty())
    openCmosPin = std::make_unique<sim::FloatingLine>(board.sched, board.gpioA, sim::kUsart1RxPin, board.usart1, 1);

  tools::RunSession session(options, board, monitor);
  session.usbInput(serial);
  session.otherInput(serialCmos);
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
  // The firmware runs as this program's own code: a reset of the chip
  // cannot restart it, so the run went on without one.
  for (const sim::Board::Reset& r : board.resets())
    std::fprintf(stderr, "vgaterm-sim: at %.3f s the board would have been reset: %s\n",
                 static_cast<double>(r.at) / sim::kCyclesPerSecond, r.cause.c_str());
  if (const std::string unsent = session.unsentInput(); !unsent.empty()) tools::fail(kName, unsent, 0);

  int status = 0;
  for (const std::string& e : session.finish()) status = tools::fail(kName, e, 1);
  if ((options.report || !options.reportJson.empty()) &&
      !writeReports(options, system.now(), board, session.bytesReceived(), serialCmos.bytesSent(), error)) {
    tools::fail(kName, error, 1);
    if (status == 0) status = 1;
  }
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
