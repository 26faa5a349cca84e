#include "run_output.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>

#include "board.h"
#include "counted.h"
#include "firmware_interface.h"
#include "frame_dumper.h"
#include "live_window.h"
#include "output_file.h"
#include "png_writer.h"
#include "pty_source.h"
#include "screen_text.h"
#include "serial_source.h"
#include "vcd_writer.h"

namespace tools {

bool writeMonitorPng(const std::string& path, const sim::VgaMonitor& monitor, std::string& error) {
  if (!monitor.hasCompleteFrame()) {
    error = "no picture written to '" + path + "': the run ended before the monitor saw a complete frame";
    return false;
  }
  const std::vector<uint8_t> pic = monitor.picture();
  return sim::writeGreyPng(path, pic.data(), sim::VgaMonitor::kWidth, sim::VgaMonitor::kHeight, error);
}

int writeScreenFiles(const char* program, const RunOptions& options, const ScreenFiles& screen) {
  int status = 0;
  std::string error;
  auto failed = [&](int s) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    if (status == 0 || s == 1) status = s;
  };
  if (!options.png.empty() && screen.monitor && !writeMonitorPng(options.png, *screen.monitor, error))
    failed(screen.monitor->hasCompleteFrame() ? 1 : kNoFrameStatus);
  if (!options.fbOut.empty() || !options.textOut.empty()) {
    // Without the firmware's own framebuffer (an image without symbols),
    // the one the monitor was sent in its last complete frame.
    std::vector<uint8_t> sent;
    const uint8_t* fb = screen.fb;
    if (!fb && screen.monitor && screen.monitor->hasCompleteFrame()) {
      sent = screen.monitor->rowBytes(firmware::kFramebufferRowBytes);
      fb = sent.data();
    }
    if (!fb) {
      error = "no screen written: the run ended before the monitor saw a complete frame";
      failed(kNoFrameStatus);
      return status;
    }
    if (!options.fbOut.empty() && !writeFramebuffer(options.fbOut, fb, error)) failed(1);
    const GlyphTables glyphs{screen.glyphsBasic, screen.glyphsLatin};
    if (!options.textOut.empty() && !writeScreenText(options.textOut, fb, glyphs, error)) failed(1);
  }
  return status;
}

bool writeFramebuffer(const std::string& path, const uint8_t* fb, std::string& error) {
  return sim::writeOutputFile(path, fb, firmware::kFramebufferBytes, error);
}

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void onStopSignal(int sig) { caughtSignal = sig; }

// The first SIGINT or SIGTERM asks the run to end; the handler then resets
// itself, so that a second one ends a run that does not stop.
void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// 50.4 cycles per microsecond; no overflow below 1.8e18 cycles.
int64_t microsecondsOf(sim::Cycles cycles) {
  static_assert(sim::kCyclesPerSecond == 50400000, "the conversion below assumes 50.4 MHz");
  return static_cast<int64_t>(cycles * 10 / 504);
}

constexpr sim::Cycles kFrameCycles = 525 * 1600;
// Window title refreshes: every sixth frame, ten times a second.
constexpr uint64_t kTitleEveryFrames = 6;

}  // namespace

namespace {

// What is typed into the pseudo-terminal and into the window, one after the
// other, as one source of bytes for the USB serial port.
class TypedBytes : public sim::ByteFeed {
 public:
  TypedBytes(sim::PtySource* pty, LiveWindow* window) : pty_(pty), window_(window) {}
  size_t take(uint8_t* buf, size_t max) override {
    size_t n = pty_ ? pty_->take(buf, max) : 0;
    if (window_ && n < max) n += window_->takeTyped(buf + n, max - n);
    return n;
  }

 private:
  sim::PtySource* pty_;
  LiveWindow* window_;
};

}  // namespace

RunSession::RunSession(const RunOptions& options, sim::Board& board, sim::VgaMonitor& monitor)
    : options_(options), board_(board), monitor_(monitor) {}

// The feed's event lives in the board's scheduler: it goes before the pty
// it reads from, and both before the board (the runner's, declared earlier).
RunSession::~RunSession() {
  feed_.reset();
  typed_.reset();
  pty_.reset();
}

bool RunSession::open(std::string& error) {
  // Before the window: SDL leaves handlers that are already there alone.
  catchStopSignals();
  if (options_.pty) {
    pty_ = std::make_unique<sim::PtySource>();
    if (!pty_->ok()) {
      error = pty_->error();
      return false;
    }
    std::printf("%s\n", pty_->path().c_str());
    std::fflush(stdout);
  }
  if (options_.window) {
    window_ = std::make_unique<LiveWindow>();
    if (!window_->ok()) {
      error = window_->error();
      return false;
    }
    window_->setTitle(LiveWindow::statusTitle(board_.sched.now(), 0));
  }
  // Keys pressed in the window are typed into the port too, unless the
  // input is a file.
  LiveWindow* keyboard = window_ && !options_.hasInput ? window_.get() : nullptr;
  if (pty_ || keyboard) {
    typed_ = std::make_unique<TypedBytes>(pty_.get(), keyboard);
    feed_ = std::make_unique<sim::PtySerialFeed>(board_.sched, board_.usart2, *typed_, board_.sched.now());
  }
  if (!options_.vcd.empty()) {
    vcd_ = std::make_unique<sim::VcdWriter>(options_.vcd, options_.vcdFrames);
    if (vcd_->failed()) {
      error = "waveform " + options_.vcd + ": " + vcd_->error();
      return false;
    }
    board_.video.add(*vcd_);
  }
  if (!options_.framesDir.empty()) {
    frames_ = std::make_unique<sim::FrameDumper>(options_.framesDir);
    if (frames_->failed()) {
      error = frames_->error();
      return false;
    }
  }
  // The monitor renders a frame's picture only while a hook is set.
  if (window_ || frames_)
    monitor_.onFrame([this](const std::vector<uint8_t>& picture, uint64_t index) { onFrame(picture, index); });
  progress_ = isatty(STDERR_FILENO) == 1;
  progressFrom_ = std::chrono::steady_clock::now();
  nextProgress_ = progressFrom_;
  progressBase_ = board_.sched.now();
  paced_ = options_.interactive();
  paceFrom_ = board_.sched.now();
  nextPace_ = paceFrom_;
  wallFrom_ = std::chrono::steady_clock::now();
  return true;
}

void RunSession::onFrame(const std::vector<uint8_t>& picture, uint64_t index) {
  if (frames_) frames_->write(picture, index);
  if (window_) {
    window_->present(picture.data(), sim::VgaMonitor::kWidth, sim::VgaMonitor::kHeight);
    if (index % kTitleEveryFrames == 0) window_->setTitle(LiveWindow::statusTitle(board_.sched.now(), bytesReceived()));
  }
}

uint64_t RunSession::bytesReceived() const {
  return (usb_ ? usb_->bytesSent() : 0) + (feed_ ? feed_->bytesDelivered() : 0);
}

sim::Cycles RunSession::baseEnd() const {
  if (options_.hasSeconds) return secondsToCycles(options_.seconds);
  if (options_.runsUntilStopped()) return sim::kNever;
  const sim::Cycles cap = usb_ ? inputRunCap(usb_->size(), usb_->frameCycles()) : inputRunCap(0, 0);
  sim::Cycles lastByte = usb_ ? usb_->drainedAt() : 0;
  for (const sim::SerialSource* s : others_) lastByte = std::max(lastByte, s->drainedAt());
  if (lastByte == sim::kNever) return cap;
  return std::min(cap, lastByte + idleTailCycles());
}

sim::Cycles RunSession::captureDeadline() const {
  return kCaptureGraceCycles + (static_cast<sim::Cycles>(options_.vcdFrames) + 1) * kFrameCycles;
}

bool RunSession::captureSettled(sim::Cycles now) const {
  return !vcd_ || vcd_->done() || vcd_->failed() || now >= captureDeadline();
}

sim::Cycles RunSession::plannedEnd() const {
  const sim::Cycles base = baseEnd();
  if (base == sim::kNever || captureSettled(0)) return base;
  // Not before the capture is complete, and no later than it can be.
  return std::max(base, captureDeadline());
}

sim::Cycles RunSession::sliceCycles() const { return paced_ ? kPaceCycles : sim::kCyclesPerSecond / 10; }

bool RunSession::stopRequested() {
  if (caughtSignal != 0) interrupted_ = true;
  if (window_ && window_->pollQuit()) interrupted_ = true;
  return interrupted_;
}

bool RunSession::idle() { return stopRequested(); }

int RunSession::stopSignal() const { return interrupted_ ? static_cast<int>(caughtSignal) : 0; }

// "12.345 of 30.000 s emulated, 3.1 times real time, 6 s left, 1234 bytes
// received", four times a second (the wall clock decides only when the line
// is written). The total and the time left are there when the end is known.
void RunSession::showProgress(sim::Cycles now) {
  const auto wall = std::chrono::steady_clock::now();
  if (wall < nextProgress_) return;
  nextProgress_ = wall + std::chrono::milliseconds(250);
  const double wallSeconds = std::chrono::duration<double>(wall - progressFrom_).count();
  const double emulated = static_cast<double>(now) / sim::kCyclesPerSecond;
  const double ran = static_cast<double>(now - progressBase_) / sim::kCyclesPerSecond;
  const sim::Cycles end = plannedEnd();
  char total[32] = "", speed[80] = "";
  if (end != sim::kNever)
    std::snprintf(total, sizeof total, " of %.3f", static_cast<double>(end) / sim::kCyclesPerSecond);
  if (wallSeconds > 0.05 && ran > 0) {
    const double rate = ran / wallSeconds;
    int n = std::snprintf(speed, sizeof speed, ", %.1f times real time", rate);
    if (end != sim::kNever && end > now)
      std::snprintf(speed + n, sizeof speed - static_cast<size_t>(n), ", %.0f s left",
                    std::ceil(static_cast<double>(end - now) / sim::kCyclesPerSecond / rate));
  }
  std::fprintf(stderr, "\r%.3f%s s emulated%s, %s received\033[K", emulated, total, speed,
               sim::counted(bytesReceived(), "byte").c_str());
  std::fflush(stderr);
  progressShown_ = true;
}

void RunSession::endProgress() {
  if (!progressShown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progressShown_ = false;
}

bool RunSession::checkpoint(sim::Cycles now) {
  if (progress_) showProgress(now);
  if (interrupted_ || caughtSignal != 0) return stopRequested();
  if (now >= nextPace_) {
    nextPace_ = now + kPaceCycles;
    if (paced_) pace(now);
    if (stopRequested()) return true;
  }
  return now >= baseEnd() && captureSettled(now);
}

// Never ahead of the wall clock: sleep off the lead, on the pseudo-terminal
// when there is one, so that a key press wakes the run at once.
void RunSession::pace(sim::Cycles now) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    const int64_t emulatedUs = microsecondsOf(now - paceFrom_);
    const int64_t wallUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - wallFrom_).count();
    const int64_t lead = emulatedUs - wallUs;
    if (lead < -kMaxLagUs) wallFrom_ += std::chrono::microseconds(-lead - kMaxLagUs);
    if (lead <= 0 || caughtSignal != 0) return;
    // Bytes already waiting in the pseudo-terminal would wake a wait at
    // once: let the run take them a little ahead of time, then sleep.
    const bool waiting = pty_ && pty_->waitForInput(0);
    if (waiting && lead <= kInputLeadUs) return;
    const int64_t sleepUs = std::min<int64_t>(waiting ? lead - kInputLeadUs : lead, 10000);
    if (pty_ && !waiting)
      pty_->waitForInput(static_cast<int>((sleepUs + 999) / 1000));
    else
      std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
    if (window_ && window_->pollQuit()) return;
  }
}

bool RunSession::inputCapped() const {
  return !options_.hasSeconds && !options_.runsUntilStopped() && !interrupted_ && usb_ && !usb_->drained();
}

std::string RunSession::unsentInput() const {
  if (!usb_ || usb_->drained() || interrupted_) return "";
  const size_t unsent = usb_->size() - usb_->bytesSent();
  const std::string of = " of the " + sim::counted(usb_->size(), "input byte");
  if (inputCapped()) return "the serial port never took " + std::to_string(unsent) + of;
  if (options_.hasSeconds)
    return "the run ended after --seconds with " + std::to_string(unsent) + of + " not sent";
  return "";
}

std::vector<std::string> RunSession::finish() {
  endProgress();
  std::vector<std::string> errors;
  if (finished_) return errors;
  finished_ = true;
  if (window_) {
    window_->setTitle(LiveWindow::statusTitle(board_.sched.now(), bytesReceived()));
    if (!options_.screenshot.empty() && !window_->saveScreenshot(options_.screenshot))
      errors.push_back("screenshot " + options_.screenshot + ": " + window_->error());
  }
  if (vcd_ && !vcd_->finish()) errors.push_back("waveform " + options_.vcd + ": " + vcd_->error());
  if (frames_ && frames_->failed()) errors.push_back(frames_->error());
  return errors;
}

}  // namespace tools
