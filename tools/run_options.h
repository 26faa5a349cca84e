// Command-line options and output files shared by the two runners
// (vgaterm-sim and vgaterm-emu): the serial input (a file, standard input or
// a pseudo-terminal), the simulated run time, the monitor's horizontal
// position, the picture and framebuffer files, the live window, the waveform
// capture and the per-frame pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scheduler.h"

namespace tools {

struct RunOptions {
  bool hasInput = false;
  std::string input;  // a file name, or "-" for standard input
  bool hasSeconds = false;
  double seconds = 0;  // simulated seconds from reset
  std::string png;     // empty: no picture
  std::string fbOut;   // empty: no framebuffer dump
  int hPosition = -1;  // pixel clocks; -1: automatic
  // Test option: the value of the firmware's 1 ms tick (uwTick) when the
  // platform starts counting it, to run across the tick's 32-bit wrap.
  bool hasTickStart = false;
  uint32_t tickStart = 0;
  // When the host starts sending, in simulated seconds from reset, whether
  // or not the board listens yet; without it the host waits until the
  // board's receiver is ready, so that the whole input arrives.
  bool hasHostStart = false;
  double hostStart = 0;

  bool pty = false;        // input from a new pseudo-terminal, until interrupted
  bool window = false;     // live window on the monitor
  std::string screenshot;  // with --window: the window's content at the end
  std::string vcd;         // empty: no waveform capture
  unsigned vcdFrames = 1;  // frames in the waveform
  bool hasVcdFrames = false;
  std::string framesDir;  // empty: no per-frame pictures
  std::string textOut;    // empty: no screen text
  std::string cmosInput;  // bytes for USART1 (the logic-level port); empty: none
  bool report = false;     // the run's figures on standard output
  std::string reportJson;  // the same as JSON; empty: none
  uint32_t hostBaud = 115200;  // the rate the host really sends at

  // vgaterm-emu --gdb: without --seconds, the run lasts until the debugger
  // (or Ctrl-C) ends it.
  bool debugger = false;

  // A person is watching or typing: the run keeps pace with the wall clock
  // and, without --seconds, goes on until it is interrupted.
  bool interactive() const { return pty || window; }
  bool runsUntilStopped() const { return interactive() || debugger; }
};

class CommandLine;

// Declares the options both runners take, each storing into `options`. A
// new option is one call here (or in the program's own declarations) and,
// where it needs one, a field above.
void declareRunOptions(CommandLine& line, RunOptions& options);
// Refuses combinations that cannot mean what they say (--pty with --input,
// --screenshot without --window, --vcd-frames without --vcd).
bool checkRunOptions(const RunOptions& options, std::string& error);
// What both help pages say after the options.
const char* runOptionsNotes();

// A decimal number of seconds, >= 0 and finite, converted to time-base cycles.
bool parseSeconds(const std::string& text, double& seconds, std::string& error);
sim::Cycles secondsToCycles(double seconds);
// A whole number of frames for the waveform, 1..kMaxVcdFrames.
constexpr unsigned kMaxVcdFrames = 100000;
bool parseVcdFrames(const std::string& text, unsigned& frames, std::string& error);
// "auto" (-1) or a whole number of pixel clocks, 0..799.
bool parseHPosition(const std::string& text, int& hPosition, std::string& error);
// A whole decimal number 0..4294967295 for --tick-start.
bool parseTickStart(const std::string& text, uint32_t& tick, std::string& error);

// Reads the whole input up front: a file, or standard input for "-".
bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// When the run ends without --seconds: one second after the last byte has
// been received, or one second after reset with no input. `cap` bounds the
// wait for a receiver that never switches on.
sim::Cycles idleTailCycles();
sim::Cycles inputRunCap(size_t bytes, sim::Cycles frameCycles);

}  // namespace tools
