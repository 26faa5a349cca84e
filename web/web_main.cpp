// The terminal in a web page: the firmware's own sources, the host binding
// and the peripheral models compiled to WebAssembly, run by the page. The
// firmware's main never returns, so the run hands control back to the
// browser from the stop predicate of the host binding (asked every 0.1 ms
// of emulated time): the stack is unwound there and rewound when the page
// lets it go on (Asyncify). At each such pause the page gets the monitor's
// newest picture and the byte figures; what is typed on the page waits in a
// queue that the serial line into USART2 takes at 115200 baud.
//
// Two paces: real time (each animation frame runs the emulated time that
// passed on the wall clock since the last one), and fast (each pause comes
// after about one display frame of wall time, and the page lets the run go
// on at once).
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "byte_account.h"
#include "host_system.h"
#include "serial_feed.h"
#include "vga_monitor.h"

namespace {

constexpr sim::Cycles kCyclesPerMs = sim::kCyclesPerSecond / 1000;
// A real-time step after a long pause (a hidden tab, a slow frame) runs no
// more than this, instead of racing to catch the wall clock up.
constexpr double kMaxStepMs = 100.0;
// Fast mode: wall time per run between pauses.
constexpr double kFastSliceMs = 15.0;

// The bytes typed on the page, in order, until the line takes them.
class TypedQueue : public sim::ByteFeed {
 public:
  void append(const uint8_t* bytes, size_t n) { bytes_.insert(bytes_.end(), bytes, bytes + n); }
  size_t take(uint8_t* buf, size_t max) override {
    const size_t n = max < bytes_.size() ? max : bytes_.size();
    for (size_t i = 0; i < n; ++i) {
      buf[i] = bytes_.front();
      bytes_.pop_front();
    }
    return n;
  }

 private:
  std::deque<uint8_t> bytes_;
};

TypedQueue g_typed;

// The picture as the canvas takes it: RGBA, four bytes per pixel.
std::vector<uint8_t> g_rgba(sim::VgaMonitor::kWidth * sim::VgaMonitor::kHeight * 4);

}  // namespace

// Hands the page the newest picture (null when the monitor completed no new
// frame since the last pause) and the figures, and waits until the page lets
// the run go on. Returns the wall clock (ms) at that moment.
// clang-format off
EM_ASYNC_JS(double, vgaterm_pause, (double emulatedSeconds, double received, double handed, double lost,
                                    const uint8_t* rgba, int width, int height), {
  return await Module.vgatermPause({emulatedSeconds, received, handed, lost}, rgba, width, height);
});
// clang-format on

extern "C" {

// Called by the page: bytes to send over the serial line, in order.
EMSCRIPTEN_KEEPALIVE void vgaterm_type(const uint8_t* bytes, size_t n) { g_typed.append(bytes, n); }

}  // extern "C"

namespace {

class WebRun {
 public:
  explicit WebRun(bool fast)
      : fast_(fast), feed_(system_.board().sched, system_.board().usart2, g_typed), bytes_(system_) {
    system_.board().video.add(monitor_);
  }

  void run() {
    lastWallMs_ = emscripten_get_now();
    beginSlice(lastWallMs_);
    system_.run(sim::kNever, [this] {
      checkpoint();
      return false;
    });
  }

 private:
  void checkpoint() {
    // Once per emulated millisecond, in which the ring moves by 12 bytes at most.
    if (++checks_ % 10 != 0) return;
    bytes_.sample(feed_.bytesDelivered());
    if (!sliceOver()) return;
    const uint8_t* picture = nullptr;
    if (monitor_.framesCompleted() != shownFrames_) {
      shownFrames_ = monitor_.framesCompleted();
      toRgba(monitor_.picture());
      picture = g_rgba.data();
    }
    const double seconds = static_cast<double>(system_.now()) / sim::kCyclesPerSecond;
    const double wallMs = vgaterm_pause(seconds, static_cast<double>(bytes_.received()),
                                        static_cast<double>(bytes_.handed()), static_cast<double>(bytes_.lost()),
                                        picture, sim::VgaMonitor::kWidth, sim::VgaMonitor::kHeight);
    beginSlice(wallMs);
  }

  bool sliceOver() const { return fast_ ? emscripten_get_now() >= wallDeadline_ : system_.now() >= sliceEnd_; }

  void beginSlice(double wallMs) {
    if (fast_) {
      wallDeadline_ = wallMs + kFastSliceMs;
      return;
    }
    double step = wallMs - lastWallMs_;
    if (step < 0) step = 0;
    if (step > kMaxStepMs) step = kMaxStepMs;
    lastWallMs_ = wallMs;
    // Whole cycles carried on, so that no fraction of the wall time is lost.
    stepRemainder_ += step * static_cast<double>(kCyclesPerMs);
    const auto whole = static_cast<sim::Cycles>(stepRemainder_);
    stepRemainder_ -= static_cast<double>(whole);
    // A step ends where the last one was due to end, not where it stopped
    // (up to a stop check later): the overshoot is made up in this step.
    // Only a run that fell a whole step behind starts again from now.
    const sim::Cycles now = system_.now();
    const sim::Cycles maxStep = static_cast<sim::Cycles>(kMaxStepMs) * kCyclesPerMs;
    if (sliceEnd_ + maxStep < now) sliceEnd_ = now;
    sliceEnd_ += whole;
  }

  static void toRgba(const std::vector<uint8_t>& grey) {
    uint8_t* out = g_rgba.data();
    for (uint8_t v : grey) {
      out[0] = out[1] = out[2] = v;
      out[3] = 255;
      out += 4;
    }
  }

  bool fast_;
  vgaterm_host::HostSystem system_;
  sim::VgaMonitor monitor_;
  sim::PtySerialFeed feed_;
  web::ByteAccount bytes_;
  uint64_t shownFrames_ = 0;
  uint64_t checks_ = 0;  // stop checks, one per 0.1 ms of emulated time
  double wallDeadline_ = 0;
  double lastWallMs_ = 0;
  double stepRemainder_ = 0;
  sim::Cycles sliceEnd_ = 0;
};

}  // namespace

// argv[1] "fast" chooses fast mode (the page passes it for ?fast).
int main(int argc, char** argv) {
  const bool fast = argc > 1 && std::strcmp(argv[1], "fast") == 0;
  static WebRun run(fast);
  run.run();
  return 0;
}
