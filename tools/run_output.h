// What a run produces and how it ends, shared by the two runners: the
// picture and framebuffer files, and the session around a run (the
// pseudo-terminal input, the live window, the waveform capture, the
// per-frame pictures, pacing to the wall clock and Ctrl-C).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run_options.h"
#include "scheduler.h"
#include "vga_monitor.h"

class LiveWindow;

namespace sim {
class Board;
class ByteFeed;
class FrameDumper;
class PtySerialFeed;
class PtySource;
class SerialSource;
class VcdWriter;
}  // namespace sim

namespace tools {

// The exit status of a run asked for --png that ended before the monitor
// completed a frame (nothing is written then: a half-drawn or black picture
// would pass for the screen).
constexpr int kNoFrameStatus = 7;

// The --png, --fb-out and --text-out files at the end of a run, and the
// status they leave: 0, 1 when one could not be written, kNoFrameStatus.
// `fb` may be null (an image without symbols): the framebuffer is then the
// one the monitor's last complete frame carried. Null glyph tables read
// every drawn cell as U+FFFD.
struct ScreenFiles {
  const sim::VgaMonitor* monitor = nullptr;
  const uint8_t* fb = nullptr;
  const uint8_t* glyphsBasic = nullptr;
  const uint8_t* glyphsLatin = nullptr;
};
int writeScreenFiles(const char* program, const RunOptions& options, const ScreenFiles& screen);

// The last complete frame; false with `error` when the monitor has none.
bool writeMonitorPng(const std::string& path, const sim::VgaMonitor& monitor, std::string& error);

// The framebuffer as it is in memory (firmware_interface.h), row 0 first.
bool writeFramebuffer(const std::string& path, const uint8_t* fb, std::string& error);

// The part of a run that both runners share. The runner owns the board, the
// monitor and its serial sources; the session adds what the options ask for
// and decides when the run ends.
//
//   tools::RunSession session(options, board, monitor);
//   session.usbInput(serial);                    // a batch run ends after it
//   if (!session.open(error)) fail(error, 1);    // prints the pty path first
//   run in slices: until min(session.plannedEnd(), now + session.sliceCycles()),
//                  stop when session.checkpoint(now) says so
//   for (const auto& e : session.finish()) report(e);   // any: status 1
//
// When the run ends:
//   - with --seconds: at that time;
//   - else, interactive (--pty, --window): when interrupted or the window closes;
//   - else: one second after the inputs have been received (bounded, see
//     inputRunCap);
//   - a waveform capture in progress holds off that end until it is
//     complete (or could never be: see kCaptureGraceCycles);
//   - SIGINT, SIGTERM or closing the window end any run at the next
//     checkpoint; a second Ctrl-C ends the process at once.
class RunSession {
 public:
  // Pacing and window upkeep happen once per this much emulated time.
  static constexpr sim::Cycles kPaceCycles = sim::kCyclesPerSecond / 1000;
  // How far ahead of the wall clock the run may get while typed bytes wait
  // to be taken, so that a key press is answered without a sleep first.
  static constexpr int64_t kInputLeadUs = 5000;
  // A run that falls further behind the wall clock than this (a slow
  // machine, a suspended process) does not race to catch up.
  static constexpr int64_t kMaxLagUs = 250000;
  // A waveform capture that has not completed by this time after reset plus
  // its frames never will: the board makes no picture.
  static constexpr sim::Cycles kCaptureGraceCycles = 5 * sim::kCyclesPerSecond;

  RunSession(const RunOptions& options, sim::Board& board, sim::VgaMonitor& monitor);
  ~RunSession();
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // The byte sources of the run: the USB port's (counted in the window's
  // title) and others; a batch run without --seconds waits for all of them.
  void usbInput(const sim::SerialSource& source) { usb_ = &source; }
  void otherInput(const sim::SerialSource& source) { others_.push_back(&source); }

  // Catches SIGINT and SIGTERM, opens the pseudo-terminal (its path goes to
  // standard output as the first line, flushed), the window, the waveform
  // file and the frames folder. False with `error` when one cannot be opened.
  bool open(std::string& error);

  // Called by the runner between slices (the host simulator: from its stop
  // predicate). Keeps pace with the wall clock, keeps the window alive;
  // true when the run should end now.
  bool checkpoint(sim::Cycles now);
  // While emulated time stands (the core halted in a debugger): keeps the
  // window alive and answering; true when the run should end now.
  bool idle();
  // The latest time the run may go on to, as things stand (kNever for an
  // interactive run without --seconds).
  sim::Cycles plannedEnd() const;
  // How much emulated time a runner that runs in slices should run between
  // checkpoints.
  sim::Cycles sliceCycles() const;

  // Takes the progress line off the terminal, before the run's last messages.
  void endProgress();

  // Ends the session: the window's screenshot, the waveform file, the
  // frames' errors. One line per failure.
  std::vector<std::string> finish();

  bool interrupted() const { return interrupted_; }
  // The signal (SIGINT, SIGTERM) that ended the run, or 0; the runner exits
  // with 128 + it once its files are written, as a shell reports it.
  int stopSignal() const;
  // A batch run without --seconds that stopped with USB bytes still unsent.
  bool inputCapped() const;
  // One line on the input bytes the run ended before sending (the port
  // never took them, or --seconds ran out first), or "" when all were sent.
  std::string unsentInput() const;
  uint64_t bytesReceived() const;

 private:
  sim::Cycles baseEnd() const;
  bool captureSettled(sim::Cycles now) const;
  sim::Cycles captureDeadline() const;
  void pace(sim::Cycles now);
  bool stopRequested();
  void onFrame(const std::vector<uint8_t>& picture, uint64_t index);

  const RunOptions& options_;
  sim::Board& board_;
  sim::VgaMonitor& monitor_;
  const sim::SerialSource* usb_ = nullptr;
  std::vector<const sim::SerialSource*> others_;

  std::unique_ptr<sim::PtySource> pty_;
  std::unique_ptr<sim::ByteFeed> typed_;
  std::unique_ptr<sim::PtySerialFeed> feed_;
  std::unique_ptr<LiveWindow> window_;
  std::unique_ptr<sim::VcdWriter> vcd_;
  std::unique_ptr<sim::FrameDumper> frames_;

  void showProgress(sim::Cycles now);

  // One line on standard error, rewritten in place, while it is a terminal.
  bool progress_ = false;
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point nextProgress_;
  std::chrono::steady_clock::time_point progressFrom_;
  sim::Cycles progressBase_ = 0;

  bool paced_ = false;
  sim::Cycles nextPace_ = 0;
  sim::Cycles paceFrom_ = 0;
  std::chrono::steady_clock::time_point wallFrom_;
  bool interrupted_ = false;
  bool finished_ = false;
};

}  // namespace tools
