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
// --inject-fault-at asked for was taken and the run ended in the firmware's
// fault handler.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "emulator.h"
#include "run_options.h"
#include "run_output.h"
#include "serial_source.h"
#include "vga_monitor.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out,
               "usage: vgaterm-emu FIRMWARE.elf [--input FILE|- | --pty] [--cmos-input FILE] [--seconds S]\n"
               "                   [--png OUT.png] [--fb-out OUT.bin] [--h-position auto|N] [--report]\n"
               "                   [--window [--screenshot OUT.png]] [--vcd OUT.vcd [--vcd-frames N]]\n"
               "                   [--frames DIR]\n"
               "                   [--tick-start N] [--inject-fault-at S] [--help]\n"
               "Runs the VGA terminal firmware image on an emulated STM32L432.\n%s"
               "  --cmos-input FILE   bytes for the logic-level serial port (USART1) at 115200 baud\n"
               "  --report            print cycles per handler, the line event to pixel delay, the\n"
               "                      thread's share of the blanking and the serial byte counts\n"
               "  --inject-fault-at S test option: at S emulated seconds, the next instruction the\n"
               "                      processor executes takes a bus fault (HardFault)\n"
               "exit status: 0 done, 1 an output file could not be written, 2 bad arguments or not a\n"
               "  firmware image, 3 an access no peripheral answers, 4 processor lockup, 5 the\n"
               "  injected fault was taken (the run ended in the firmware's fault handler)\n",
               tools::commonUsage());
}

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "vgaterm-emu: %s\n", message.c_str());
  return status;
}

struct EmuArgs {
  std::string firmware;
  std::string cmosInput;
  bool report = false;
  bool injectFault = false;
  double injectFaultAt = 0;  // emulated seconds
};

}  // namespace

int main(int argc, char** argv) {
  tools::RunOptions options;
  EmuArgs args;
  std::string error;
  auto extra = [&args](int argc_, char** argv_, int i, std::string& err) -> int {
    const std::string a = argv_[i];
    if (a == "--report") {
      args.report = true;
      return 1;
    }
    if (a == "--cmos-input" || a.rfind("--cmos-input=", 0) == 0) {
      if (a.size() > 12 && a[12] == '=') {
        args.cmosInput = a.substr(13);
        return 1;
      }
      if (i + 1 >= argc_) {
        err = "option --cmos-input needs a value";
        return -1;
      }
      args.cmosInput = argv_[i + 1];
      return 2;
    }
    if (a == "--inject-fault-at" || a.rfind("--inject-fault-at=", 0) == 0) {
      const bool inlineValue = a.size() > 17;
      if (!inlineValue && i + 1 >= argc_) {
        err = "option --inject-fault-at needs a value";
        return -1;
      }
      if (!tools::parseSeconds(inlineValue ? a.substr(18) : std::string(argv_[i + 1]), args.injectFaultAt, err))
        return -1;
      args.injectFault = true;
      return inlineValue ? 1 : 2;
    }
    // Anything else that starts with '-' is an option neither parser knows
    // (an image whose name starts so is given as ./-name).
    if (!a.empty() && a[0] != '-') {
      if (!args.firmware.empty()) {
        err = "more than one firmware file: '" + a + "'";
        return -1;
      }
      args.firmware = a;
      return 1;
    }
    return 0;
  };
  switch (tools::parseRunOptions(argc, argv, options, error, extra)) {
    case tools::ParseResult::Help:
      usage(stdout);
      return 0;
    case tools::ParseResult::Error:
      return fail(error + " (try --help)", 2);
    case tools::ParseResult::Ok:
      break;
  }
  if (args.firmware.empty()) return fail("no firmware image given (try --help)", 2);

  std::vector<uint8_t> input, cmos;
  if (options.hasInput && !tools::readInput(options.input, input, error)) return fail(error, 2);
  if (!args.cmosInput.empty() && !tools::readInput(args.cmosInput, cmos, error)) return fail(error, 2);

  emu::ElfImage image;
  if (!emu::loadElf(args.firmware, image, error)) return fail(error, 2);
  auto emulator = std::make_unique<emu::Emulator>(image);
  if (!emulator->ok()) return fail(emulator->error(), 1);
  if (options.hasTickStart && !emulator->setTickStart(options.tickStart, error)) return fail(error, 2);
  if (args.injectFault) emulator->cpu().injectFaultAt(tools::secondsToCycles(args.injectFaultAt));
  sim::Board& board = emulator->board();
  sim::VgaMonitor monitor(options.hPosition);
  board.video.add(monitor);
  sim::SerialSource serial(board.sched, board.usart2, std::move(input));
  sim::SerialSource serialCmos(board.sched, board.usart1, std::move(cmos));

  tools::RunSession session(options, board, monitor);
  session.usbInput(serial);
  session.otherInput(serialCmos);
  if (!session.open(error)) return fail(error, 1);
  // In slices of emulated time; the session's end may move (input received,
  // waveform complete).
  emu::StopReason stop = emu::StopReason::TimeLimit;
  while (stop == emu::StopReason::TimeLimit && !session.checkpoint(emulator->now())) {
    const sim::Cycles end = session.plannedEnd();
    if (emulator->now() >= end) break;
    stop = emulator->runUntil(std::min(end, emulator->now() + session.sliceCycles()));
  }
  if (session.inputCapped())
    std::fprintf(stderr, "vgaterm-emu: the serial port never took %zu of the %zu input bytes\n",
                 serial.size() - serial.bytesSent(), serial.size());

  int status = 0;
  const std::string why = emulator->stopMessage(stop);
  if (!why.empty()) std::fprintf(stderr, "vgaterm-emu: %s\n", why.c_str());
  if (stop == emu::StopReason::UnclaimedAccess)
    status = 3;
  else if (stop == emu::StopReason::Lockup)
    status = 4;
  else if (stop == emu::StopReason::EngineError)
    status = 1;
  else if (emulator->cpu().faultInjected())
    status = 5;
  // A failed output does not hide why the emulated processor stopped.
  for (const std::string& e : session.finish()) {
    fail(e, 1);
    if (status == 0) status = 1;
  }
  if (args.report) emulator->report(std::cout, session.bytesReceived(), stop);
  if (!options.png.empty() && !tools::writeMonitorPng(options.png, monitor, error)) status = fail(error, 1);
  if (!options.fbOut.empty()) {
    std::vector<uint8_t> fb;
    if (!emulator->framebuffer(fb))
      status = fail("the image has no framebuffer symbol 'fb'", 1);
    else if (!tools::writeFramebuffer(options.fbOut, fb.data(), error))
      status = fail(error, 1);
  }
  return status;
}
