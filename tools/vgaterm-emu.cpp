// vgaterm-emu: the cross-compiled firmware image, instruction by instruction
// on an emulated Cortex-M4 (Unicorn), against the same peripheral models as
// vgaterm-sim. Bytes from a file, standard input or a pseudo-terminal go
// into the USB serial port at 115200 baud; a virtual VGA monitor shows the
// result (PNG, live window, per-frame pictures, waveform).
//
// Exit status: 0 done, 1 an output file could not be written or the
// emulator failed, 2 bad arguments or a firmware file that is not a loadable
// image, 3 the firmware accessed an address that no peripheral answers,
// 4 the processor locked up (a fault while taking a fault), 5 the fault that
// --inject-fault-at asked for was taken (the firmware's fault handler ran;
// its watchdog may have reset the board since), 6 the image did what the chip allows and the emulator does
// not follow (the process stack, floating-point exception frames), 7 --png
// was asked for and the run ended before the monitor saw a complete frame.
//
// With --gdb [PORT] the run is debugged: a GDB remote-protocol server on
// 127.0.0.1:PORT (emu/gdb_server.h); a debugger that detaches or goes away
// leaves the board running and the port open; the run lasts until one
// kills the program (or --seconds, or Ctrl-C).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "command_line.h"
#include "cost_spread.h"
#include "emulator.h"
#include "flash_image.h"
#include "floating_line.h"
#include "firmware_interface.h"
#include "gdb_server.h"
#include "output_file.h"
#include "program_main.h"
#include "report.h"
#include "run_output.h"
#include "screen_text.h"
#include "serial_source.h"
#include "vga_monitor.h"

namespace {

constexpr const char* kName = "vgaterm-emu";
// OpenOCD's port for the first core's GDB server.
constexpr int kDefaultGdbPort = 3333;

struct EmuArgs {
  std::string firmware;
  bool injectFault = false;
  double injectFaultAt = 0;  // emulated seconds
  int gdbPort = -1;          // -1: no debugger
  bool gdbWait = false;
  emu::CycleModel cycleModel = emu::CycleModel::Board;
  long boardClockPpm = sim::kDefaultBoardClockPpm;
  uint64_t bootJitterCycles = 0;
  uint64_t seed = 1;
  bool hasSeed = false;
  long tickPhase = -1;  // -1: where the firmware puts it
  emu::CostSpread costSpread;
};

// One line of a tick's 1,600 cycles.
constexpr long kTickPhaseMax = 1599;

bool parseCostSpread(const std::string& text, emu::CostSpread& spread, std::string& error) {
  if (text == "worst") {
    spread = emu::CostSpread::worst();
    return true;
  }
  long long seed = 0;
  if (!tools::parseWholeNumber("--cost-spread", text, 0, 0x7FFFFFFFFFFFFFFFLL, seed, error)) {
    error =
        "option --cost-spread takes worst or a seed, a whole number from 0 to 9223372036854775807, not '" + text + "'";
    return false;
  }
  spread = emu::CostSpread::seeded(static_cast<uint64_t>(seed));
  return true;
}

bool parsePort(const std::string& text, int& port, std::string& error) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::atoi(text.c_str()) > 65535) {
    error = "bad port for --gdb: '" + text + "' (0..65535; 0 picks a free one)";
    return false;
  }
  port = std::atoi(text.c_str());
  return true;
}

uint32_t hostBaudOnTheBoard(const EmuArgs& args, const tools::RunOptions& options) {
  return sim::hostBaudOnTheBoard(options.hostBaud, args.boardClockPpm);
}

void declareEmuOptions(tools::CommandLine& line, EmuArgs& args) {
  // An image whose name starts with '-' is given as ./-name.
  line.operands("FIRMWARE.elf", "the firmware image (the board build's firmware.elf)",
                [&args](const std::string& v, std::string& error) {
                  if (!args.firmware.empty()) {
                    error = "more than one firmware file: '" + v + "'";
                    return false;
                  }
                  args.firmware = v;
                  return true;
                });
  line.option("--cycle-model", "board|ideal",
              "the processor's cycle costs: the board's (the manual's figures,\nflash wait states and caches, bus "
              "latency; the default) or the ideal ones (every instruction at\nthe manual's figure, no wait states, for comparison)",
              [&args](const std::string& v, std::string& error) {
                if (v == "board" || v == "ideal") {
                  args.cycleModel = v == "board" ? emu::CycleModel::Board : emu::CycleModel::Ideal;
                  return true;
                }
                error = "option --cycle-model takes board or ideal, not '" + v + "'";
                return false;
              });
  line.wholeNumber("--board-clock-ppm", "N",
                   "the board's clock error in parts per million (the free-running\nMSI): every rate on the board, "
                   "VGA timing included, scales\n(default " +
                       std::to_string(sim::kDefaultBoardClockPpm) +
                       ": a host is never in step with the board; 0 with\n--host-baud 115200 locks the two)",
                   -100000, 100000, args.boardClockPpm);
  line.wholeNumber("--boot-jitter-cycles", "N",
                   "a random extra 0..N cycles in the clock start-up (the PLL's\nlock), drawn from --seed, as boots "
                   "differ",
                   0, 50'400'000, args.bootJitterCycles);
  line.option("--seed", "S",
              "the seed of --boot-jitter-cycles and of the noise on USART1's\nopen input (without --cmos-input; "
              "default 1): the same seed,\nthe same run",
              [&args](const std::string& v, std::string& error) {
                long long n = 0;
                if (!tools::parseWholeNumber("--seed", v, 0, 0x7FFFFFFFFFFFFFFFLL, n, error)) return false;
                args.seed = static_cast<uint64_t>(n);
                args.hasSeed = true;
                return true;
              });
  line.wholeNumber("--tick-phase", "CYCLES",
                   "sweeps: SysTick's interrupt falls CYCLES cycles after a TIM1\nupdate (a line's start), whatever "
                   "the firmware sets: placed\nonce both run and again after each firmware write that\nmoves the "
                   "tick; 0..1599 (P and P + 800 give the same pair\nof phases, the tick being 31.5 lines)",
                   0, kTickPhaseMax, args.tickPhase);
  line.option("--cost-spread", "SEED|worst",
              "the board model's uncertain costs (bus latency, write-buffer\nstall, literal/fetch conflict, DMA "
              "start and port, wake-up,\nexception entry and return) each drawn within its range, and\nthe flash "
              "caches flushed at random exception entries, from\nSEED (the same seed, the same run); worst: every "
              "cost at the\ntop of its range and the caches flushed at every entry",
              [&args](const std::string& v, std::string& error) { return parseCostSpread(v, args.costSpread, error); });
  line.option("--inject-fault-at", "S",
              "test option: at S emulated seconds, the next instruction the\nprocessor executes takes a bus fault "
              "(HardFault)",
              [&args](const std::string& v, std::string& error) {
                return tools::parseSeconds(v, args.injectFaultAt, error) && (args.injectFault = true);
              });
  line.optionalValue(
      "--gdb", "PORT",
      "serve the GDB remote protocol on 127.0.0.1:PORT (default 3333;\nin GDB: target remote :PORT); a debugger "
      "that detaches leaves\nthe board running and another can attach; the run lasts until\none kills it (or "
      "--seconds, Ctrl-C)",
      std::to_string(kDefaultGdbPort),
      [](const std::string& next) { return !next.empty() && next.find_first_not_of("0123456789") == std::string::npos; },
      [&args](const std::string& v, std::string& error) { return parsePort(v, args.gdbPort, error); });
  line.flag("--gdb-wait", "with --gdb: hold the core at its reset vector until the\ndebugger lets it run",
            args.gdbWait);
}

// The image's build identity, for --version.
bool firmwareIdentity(const EmuArgs& args, std::string& lines, std::string& error) {
  if (args.firmware.empty()) {
    lines = "firmware build-id: unknown (no image given)\n";
    return true;
  }
  emu::ElfImage image;
  if (!emu::loadFirmware(args.firmware, image, error)) return false;
  lines = "firmware build-id: " + (image.buildId.empty() ? std::string("unknown") : image.buildId) + "\n";
  return true;
}

int emulate(const EmuArgs& args, tools::RunOptions options, std::vector<uint8_t> input) {
  std::string error;
  options.debugger = args.gdbPort >= 0;
  // The seed draws the boot's jitter and the noise on an open USART1 input.
  if (args.hasSeed && args.bootJitterCycles == 0 && !options.cmosInput.empty())
    return tools::fail(kName,
                       "--seed needs --boot-jitter-cycles or USART1's input left open (no --cmos-input): nothing "
                       "else is drawn from it (try --help)",
                       2);
  std::vector<uint8_t> cmos;
  if (!options.cmosInput.empty() && !tools::readInput(options.cmosInput, cmos, error))
    return tools::fail(kName, error, 2);

  emu::ElfImage image;
  if (!emu::loadFirmware(args.firmware, image, error)) return tools::fail(kName, error, 2);
  auto emulator = std::make_unique<emu::Emulator>(image, args.cycleModel);
  if (!emulator->ok()) return tools::fail(kName, emulator->error(), 1);
  if (args.bootJitterCycles) {
    std::mt19937_64 random(args.seed);
    const sim::Cycles extra = std::uniform_int_distribution<uint64_t>(0, args.bootJitterCycles)(random);
    emulator->board().rcc.setPllLockCycles(sim::RccModel::kPllLock + extra);
  }
  if (options.hasTickStart && !emulator->setTickStart(options.tickStart, error)) return tools::fail(kName, error, 2);
  if (args.tickPhase >= 0) emulator->lockTickPhase(static_cast<sim::Cycles>(args.tickPhase));
  emulator->setCostSpread(args.costSpread);
  if (args.injectFault) emulator->probe().injectFaultAt(tools::secondsToCycles(args.injectFaultAt));
  sim::Board& board = emulator->board();
  sim::VgaMonitor monitor(options.hPosition);
  board.video.add(monitor);
  const uint32_t baud = hostBaudOnTheBoard(args, options);
  const sim::Cycles hostStart = options.hasHostStart ? tools::secondsToCycles(options.hostStart) : 0;
  const auto rule = options.hasHostStart ? sim::SerialSource::Start::At : sim::SerialSource::Start::WhenReceiverReady;
  sim::SerialSource serial(board.sched, board.usart2, std::move(input), hostStart, baud, rule);
  // Without --cmos-input nothing is wired to USART1's RX pin: it floats
  // unless the firmware pulls it.
  sim::SerialSource serialCmos(board.sched, board.usart1, std::move(cmos), hostStart, baud, rule);
  std::unique_ptr<sim::FloatingLine> openCmosPin;
  if (options.cmosInput.empty())
    openCmosPin = std::make_unique<sim::FloatingLine>(board.sched, board.gpioA, sim::kUsart1RxPin, board.usart1,
                                                      args.seed);

  // The port first: one that is taken ends the run before it starts.
  emu::gdb::Server gdb;
  if (options.debugger) {
    if (!gdb.listen(args.gdbPort, error)) return tools::fail(kName, error, 2);
    std::fprintf(stderr, "vgaterm-emu: debugger port 127.0.0.1:%d (target remote :%d)%s\n", gdb.port(), gdb.port(),
                 args.gdbWait ? ", the core waits at reset" : "");
  }

  tools::RunSession session(options, board, monitor);
  session.usbInput(serial);
  session.otherInput(serialCmos);
  if (!session.open(error)) return tools::fail(kName, error, 1);
  emu::StopReason stop = emu::StopReason::TimeLimit;
  int debugStatus = 0;
  if (options.debugger) {
    emu::gdb::RunControl control;
    control.checkpoint = [&session](sim::Cycles now) { return session.checkpoint(now); };
    control.idle = [&session] { return session.idle(); };
    control.plannedEnd = [&session] { return session.plannedEnd(); };
    control.slice = std::min<sim::Cycles>(session.sliceCycles(), tools::RunSession::kPaceCycles);
    control.say = [](const std::string& line) { std::fprintf(stderr, "%s: %s\n", kName, line.c_str()); };
    const emu::gdb::DebugRunResult r = emu::gdb::runWithDebugger(*emulator, gdb, control, args.gdbWait);
    stop = r.stop == emu::StopReason::DebugHalt ? emu::StopReason::TimeLimit : r.stop;
    if (!r.message.empty() && r.end != emu::gdb::End::RunEnded) tools::fail(kName, r.message, 0);
    if (r.end == emu::gdb::End::ProtocolError) debugStatus = 2;
  } else {
    // In slices of emulated time; the session's end may move (input received,
    // waveform complete).
    while (stop == emu::StopReason::TimeLimit && !session.checkpoint(emulator->now())) {
      const sim::Cycles end = session.plannedEnd();
      if (emulator->now() >= end) break;
      stop = emulator->runUntil(std::min(end, emulator->now() + session.sliceCycles()));
    }
  }
  session.endProgress();
  if (const std::string unsent = session.unsentInput(); !unsent.empty()) tools::fail(kName, unsent, 0);

  int status = 0;
  const std::string why = emulator->stopMessage(stop);
  if (!why.empty()) std::fprintf(stderr, "vgaterm-emu: %s\n", why.c_str());
  if (stop == emu::StopReason::UnclaimedAccess)
    status = 3;
  else if (stop == emu::StopReason::Lockup)
    status = 4;
  else if (stop == emu::StopReason::EngineError)
    status = 1;
  else if (stop == emu::StopReason::Unmodelled)
    status = 6;
  else if (emulator->probe().faultInjected())
    status = 5;
  else if (debugStatus != 0)
    status = debugStatus;
  // A failed output does not hide why the emulated processor stopped.
  for (const std::string& e : session.finish()) {
    tools::fail(kName, e, 1);
    if (status == 0) status = 1;
  }
  if (options.report || !options.reportJson.empty()) {
    const emu::RunFigures figures = emulator->figures(session.bytesReceived(), stop);
    std::ostringstream text, json;
    if (options.report) emu::writeReport(text, figures);
    if (!options.reportJson.empty()) emu::writeReportJson(json, figures);
    if ((options.report && !sim::writeOutputFile("-", text.str().data(), text.str().size(), error)) ||
        (!options.reportJson.empty() &&
         !sim::writeOutputFile(options.reportJson, json.str().data(), json.str().size(), error))) {
      tools::fail(kName, error, 1);
      if (status == 0) status = 1;
    }
  }
  std::vector<uint8_t> fb, basic, latin;
  tools::ScreenFiles screen;
  screen.monitor = &monitor;
  if (emulator->framebuffer(fb)) screen.fb = fb.data();
  // The glyph tables as the firmware holds them (mirrored into the
  // framebuffer's bit order at start-up); for an image without symbols,
  // those of the firmware's sources this program was built with.
  if (!emulator->ramVariable(firmware::kGlyphsBasicSymbol, firmware::kGlyphsBasicBytes, basic))
    basic = tools::inFramebufferOrder(&font8x8_basic[0][0], firmware::kGlyphsBasicBytes);
  if (!emulator->ramVariable(firmware::kGlyphsLatinSymbol, firmware::kGlyphsLatinBytes, latin))
    latin = tools::inFramebufferOrder(&font8x8_ext_latin[0][0], firmware::kGlyphsLatinBytes);
  screen.glyphsBasic = basic.data();
  screen.glyphsLatin = latin.data();
  const int screenStatus = tools::writeScreenFiles(kName, options, screen);
  if (status == 0) status = screenStatus;  // a failed output does not hide why the run stopped
  if (status == 0 && session.stopSignal() != 0) status = 128 + session.stopSignal();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  EmuArgs args;
  tools::Program program;
  program.name = kName;
  program.usage = "FIRMWARE.elf [OPTIONS]";
  program.description = "Runs the VGA terminal firmware image on an emulated STM32L432.";
  program.footer =
      "exit status: 0 done, 1 an output file could not be written, 2 bad arguments, not a\n"
      "  firmware image or an output path that cannot be written, 3 an access no peripheral\n"
      "  answers, 4 processor lockup, 5 the injected fault was taken (the firmware's fault\n"
      "  handler ran; its watchdog may have reset the board since), 6 the image did what the\n"
      "  chip allows and the emulator does not follow (process stack, FP frames), 7 --png and\n"
      "  the run ended before the monitor saw a complete frame (nothing written); with --gdb,\n"
      "  2 also when the debugger's connection breaks the protocol\n";
  program.declare = [&args](tools::CommandLine& line) { declareEmuOptions(line, args); };
  program.check = [&args](std::string& error) {
    if (args.gdbWait && args.gdbPort < 0) {
      error = "--gdb-wait needs --gdb";
      return false;
    }
    if (!args.costSpread.nominal() && args.cycleModel != emu::CycleModel::Board) {
      error = "--cost-spread needs the board's cycle model (--cycle-model board)";
      return false;
    }
    if (!args.firmware.empty()) return true;
    error = "no firmware image given";
    return false;
  };
  program.versionDetails = [&args](std::string& lines, std::string& error) {
    return firmwareIdentity(args, lines, error);
  };
  program.inputFiles = [&args] { return std::vector<tools::NamedFile>{{"the firmware image", args.firmware}}; };
  program.run = [&args](const tools::RunOptions& options, std::vector<uint8_t> input) {
    return emulate(args, options, std::move(input));
  };
  return tools::programMain(argc, argv, program);
}
