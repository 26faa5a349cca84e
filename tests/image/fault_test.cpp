// A processor fault in the running firmware: the emulator raises a bus fault
// on an instruction at a chosen moment. Every fault ends in the endless loop
// of HardFault_Handler, whose priority shuts out every other handler. What
// the hardware then does on its own goes on: the two timers keep making the
// sync pulses, and the receive DMA keeps storing bytes into the ring. What
// needs a handler or the thread stops: no row is released, so the monitor
// shows black frames with the right timing; the tick stands still; no byte
// reaches the terminal and the framebuffer no longer changes. Nor does the
// main loop refresh the watchdog any more: at most its timeout after the
// last refresh it resets the board, which starts again and shows its
// picture once its start-up is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emulator.h"
#include "firmware_interface.h"
#include "paths.h"
#include "serial_layout.h"
#include "serial_source.h"
#include "tool_run.h"
#include "vga_monitor.h"

namespace {

constexpr sim::Cycles kSecond = sim::kCyclesPerSecond;
constexpr sim::Cycles kLine = 1600;
constexpr sim::Cycles kFrame = 525 * kLine;
constexpr int kHardFault = 3;

// Text at the full line rate, without form feeds, so that a running terminal
// changes the framebuffer all the time.
std::vector<uint8_t> text(size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; out.size() < n; ++i) out.push_back(i % 61 == 60 ? '\r' : static_cast<uint8_t>('!' + i % 90));
  return out;
}

// Pixel runs and VSYNC edges as they leave the board.
class Wires : public sim::VideoSignals {
 public:
  void hsync(sim::Cycles, bool) override {}
  void vsync(sim::Cycles t, bool level) override {
    if (!level) vsyncFalls.push_back(t);
  }
  void pixels(sim::Cycles t, const uint8_t* bytes, size_t count, sim::Cycles) override {
    lastPixels = t;
    if (std::any_of(bytes, bytes + count, [](uint8_t b) { return b != 0; })) {
      lastLitPixels = t;
      if (t >= litMark && firstLitAfterMark == 0) firstLitAfterMark = t;
    }
  }
  std::vector<sim::Cycles> vsyncFalls;
  sim::Cycles lastPixels = 0, lastLitPixels = 0;
  sim::Cycles litMark = sim::kNever, firstLitAfterMark = 0;
};

struct Snapshot {
  std::vector<uint8_t> fb;
  uint32_t tick = 0, readPointer = 0, ringCount = 0;
};

class FaultRun {
 public:
  explicit FaultRun(std::vector<uint8_t> input) : input_(input) {
    std::string error;
    EXPECT_TRUE(emu::loadElf(testpaths::firmwareElf(), image_, error)) << error;
    emu_ = std::make_unique<emu::Emulator>(image_);
    emu_->board().video.add(monitor);
    emu_->board().video.add(wires);
    usb_ = std::make_unique<sim::SerialSource>(emu_->board().sched, emu_->board().usart2, std::move(input));
  }
  emu::Emulator& emu() { return *emu_; }
  const sim::SerialSource& usb() const { return *usb_; }
  const std::vector<uint8_t>& input() const { return input_; }

  uint32_t word(const char* symbol, uint32_t offset = 0) {
    const emu::ElfSymbol* s = image_.symbol(symbol);
    EXPECT_NE(s, nullptr) << symbol;
    uint32_t v = 0;
    if (s) {
      EXPECT_TRUE(emu_->memory().read32(s->value + offset, v));
    }
    return v;
  }
  uint8_t byte(const char* symbol, uint32_t offset) {
    const emu::ElfSymbol* s = image_.symbol(symbol);
    return s ? *emu_->memory().hostPtr(s->value + offset, 1) : 0;
  }
  bool inFunction(uint32_t pc, const char* name) {
    const emu::ElfSymbol* s = image_.symbol(name);
    return s && pc >= (s->value & ~1u) && pc < (s->value & ~1u) + s->size;
  }
  Snapshot snapshot() {
    Snapshot s;
    EXPECT_TRUE(emu_->framebuffer(s.fb));
    s.tick = word("uwTick");
    s.readPointer = word("serialdmaUSB", offsetof(dmasinfos_board, rd_pointer));
    emu_->board().bus.read(firmware::kUsbRingCountReg, 4, s.ringCount);
    return s;
  }

  sim::VgaMonitor monitor;
  Wires wires;

 private:
  std::vector<uint8_t> input_;
  emu::ElfImage image_;
  std::unique_ptr<emu::Emulator> emu_;
  std::unique_ptr<sim::SerialSource> usb_;
};

// Where in the frame the fault comes: the scan line after the VSYNC fall.
// Lines 35 to 514 are the visible window, in which the processor sleeps
// between the video handlers; in the other lines the main loop runs.
struct Phase {
  const char* name;
  int line;
};

class FaultInFrame : public ::testing::TestWithParam<Phase> {};

// The watchdog's timeout (the firmware's setting) and how long the start-up
// takes from reset to the first picture, about 0.4 s on the reset clock.
constexpr sim::Cycles kWatchdogTimeout = kSecond / 4;
constexpr sim::Cycles kStartUpToPicture = kSecond / 2;

TEST_P(FaultInFrame, EndsInHardFaultWithTheSyncsGoingOnUntilTheWatchdogResetsTheBoard) {
  if (!toolrun::exists(testpaths::firmwareElf()))
    FAIL() << testpaths::firmwareElf() << " is missing: build the board preset";
  FaultRun run(text(3 * 11520));
  emu::Emulator& e = run.emu();
  ASSERT_TRUE(e.ok()) << e.error();

  // A second of normal work, then the fault two frames on, at the chosen line.
  ASSERT_EQ(e.runUntil(kSecond), emu::StopReason::TimeLimit);
  ASSERT_FALSE(run.wires.vsyncFalls.empty()) << "the video runs";
  const sim::Cycles faultAt = run.wires.vsyncFalls.back() + 2 * kFrame + GetParam().line * kLine;
  const Snapshot alive = run.snapshot();
  e.probe().injectFaultAt(faultAt);
  ASSERT_EQ(e.runUntil(faultAt + kFrame), emu::StopReason::TimeLimit);
  ASSERT_TRUE(e.probe().faultInjected());
  ASSERT_TRUE(e.cpu().hardFaulted());
  const Snapshot atFault = run.snapshot();
  EXPECT_NE(atFault.fb, alive.fb) << "the terminal was typing before the fault";
  EXPECT_NE(atFault.tick, alive.tick);

  // Ten more frames in the fault handler, well inside the watchdog's timeout.
  run.monitor.resetStats();
  const uint64_t framesBefore = run.monitor.framesCompleted();
  ASSERT_EQ(e.runUntil(faultAt + 11 * kFrame), emu::StopReason::TimeLimit);
  ASSERT_TRUE(e.board().resets().empty());

  EXPECT_EQ(e.cpu().currentException(), kHardFault);
  EXPECT_TRUE(run.inFunction(e.cpu().pc(), "HardFault_Handler")) << std::hex << e.cpu().pc();

  // Sync pulses with the 640x480 timing: 800 pixel clocks per line, HSYNC
  // low for 96, 525 lines per frame, VSYNC low for 2.
  const sim::VgaMonitor::SyncStats& st = run.monitor.stats();
  EXPECT_EQ(run.monitor.framesCompleted() - framesBefore, 10u);
  EXPECT_EQ(st.linePeriodCycles.min, kLine);
  EXPECT_EQ(st.linePeriodCycles.max, kLine);
  EXPECT_EQ(st.hsyncLowCycles.min, 96 * 2u);
  EXPECT_EQ(st.hsyncLowCycles.max, 96 * 2u);
  EXPECT_EQ(st.linesPerFrame.min, 525u);
  EXPECT_EQ(st.linesPerFrame.max, 525u);
  EXPECT_EQ(st.framePeriodCycles.min, kFrame);
  EXPECT_EQ(st.framePeriodCycles.max, kFrame);
  EXPECT_EQ(st.vsyncLowCycles.min, 2 * kLine);
  EXPECT_EQ(st.vsyncLowCycles.max, 2 * kLine);

  // No row after the one that may have been on the wire at the fault: the
  // monitor's frames are black.
  EXPECT_LE(run.wires.lastPixels, faultAt + kLine);
  const std::vector<uint8_t> pic = run.monitor.picture();
  EXPECT_TRUE(std::all_of(pic.begin(), pic.end(), [](uint8_t p) { return p == sim::VgaMonitor::kDark; }));

  // The tick and the terminal stand still; the receive DMA goes on filling
  // the ring, which now holds the last 256 bytes that came in.
  const Snapshot end = run.snapshot();
  EXPECT_EQ(end.tick, atFault.tick);
  EXPECT_EQ(end.readPointer, atFault.readPointer);
  EXPECT_TRUE(end.fb == atFault.fb);
  const size_t received = run.usb().bytesSent();
  ASSERT_GT(received, 256u + 6000u);
  EXPECT_EQ(end.ringCount, 256 - received % 256);
  for (size_t k = received - 256; k < received; ++k)
    ASSERT_EQ(run.byte("serialBufferUSB", static_cast<uint32_t>(k % 256)), run.input()[k]) << "byte " << k;

  // The report names the fault; the byte counts show the input that no
  // longer reaches the terminal.
  std::ostringstream report;
  e.report(report, received, emu::StopReason::TimeLimit);
  char line[64];
  std::snprintf(line, sizeof line, "HardFault at PC=0x%08X", e.cpu().hardFaultPc());
  EXPECT_NE(report.str().find(line), std::string::npos) << report.str();
  EXPECT_EQ(report.str().find("handed to the terminal, 0 lost"), std::string::npos) << report.str();

  // The watchdog: the last refresh was at most a visible window and a
  // blanking interval before the fault, so the reset comes within a frame
  // of the timeout after the fault, and not before that timeout from the
  // last refresh.
  run.wires.litMark = faultAt + kWatchdogTimeout - kFrame;
  ASSERT_EQ(e.runUntil(faultAt + kWatchdogTimeout + kStartUpToPicture + kFrame), emu::StopReason::TimeLimit);
  ASSERT_EQ(e.board().resets().size(), 1u);
  const sim::Cycles resetAt = e.board().resets()[0].at;
  EXPECT_EQ(e.board().resets()[0].cause, "independent watchdog (timeout)");
  EXPECT_GT(resetAt, faultAt + kWatchdogTimeout - kFrame);
  EXPECT_LE(resetAt, faultAt + kWatchdogTimeout);
  uint32_t csr = 0;
  ASSERT_TRUE(e.board().bus.read(sim::blocks::kRcc.addr("CSR"), 4, csr));
  EXPECT_NE(csr & sim::RccModel::kIwdgResetFlag, 0u) << "RCC CSR tells the firmware why it was reset";

  // The board starts again: the picture is back within its start-up time,
  // the tick counts and the terminal takes the bytes that still come in.
  EXPECT_GT(run.wires.firstLitAfterMark, resetAt) << "lit pixels again after the reset";
  EXPECT_LE(run.wires.firstLitAfterMark, resetAt + kStartUpToPicture);
  EXPECT_EQ(e.cpu().currentException() == kHardFault, false);
  const Snapshot mark = run.snapshot();
  ASSERT_EQ(e.runUntil(e.now() + kSecond / 4), emu::StopReason::TimeLimit);
  const Snapshot later = run.snapshot();
  EXPECT_GT(later.tick, mark.tick);
  EXPECT_NE(later.readPointer, mark.readPointer) << "bytes reach the terminal again";
  EXPECT_NE(later.fb, mark.fb);
  const std::vector<uint8_t> back = run.monitor.picture();
  EXPECT_FALSE(std::all_of(back.begin(), back.end(), [](uint8_t p) { return p == sim::VgaMonitor::kDark; }));
}

INSTANTIATE_TEST_SUITE_P(Phases, FaultInFrame,
                         ::testing::Values(Phase{"InTheVisibleWindow", 200}, Phase{"InTheBlanking", 520}),
                         [](const ::testing::TestParamInfo<Phase>& i) { return std::string(i.param.name); });

// ---- from the outside -----------------------------------------------------------------

TEST(FaultTool, AnInjectedFaultIsReportedAndEndsTheRunWithStatus5) {
  const toolrun::Tool emu = toolrun::emulator();
  std::string why;
  if (!toolrun::available(emu, why)) FAIL() << why;
  struct Case {
    const char* args;
    int status;
    bool faulted;
    bool frame;  // the monitor saw a complete frame before the fault
    bool reset;  // the watchdog reset the board and its picture came back
  } cases[] = {
      {"--inject-fault-at 1 --seconds 1.2", 5, true, true, false},
      {"--inject-fault-at=1.1 --seconds 1.3", 5, true, true, false},
      {"--inject-fault-at 1 --seconds 2", 5, true, true, true},
      // During start-up, before the video runs and before the watchdog is
      // started: nothing resets the board.
      {"--inject-fault-at 0.01 --seconds 0.8", 5, true, false, false},
      {"--inject-fault-at 2 --seconds 1.5", 0, false, true, false},  // after the end of the run: never taken
      {"--seconds 1.5", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    toolrun::Workdir dir;
    const toolrun::Result r = dir.run(emu, std::string(c.args) + " --report --png last.png --fb-out fb.bin");
    EXPECT_EQ(r.status, c.status) << r.err;
    // The files are written as after any run; a picture only of a frame
    // the monitor saw whole.
    EXPECT_EQ(toolrun::exists(dir.file("last.png")), c.frame);
    EXPECT_TRUE(toolrun::exists(dir.file("fb.bin")));
    const size_t at = r.out.find("HardFault at PC=0x");
    if (!c.faulted) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(at, std::string::npos) << r.out;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string pcText = r.out.substr(at, 26);  // "HardFault at PC=0x" and eight digits
    if (!c.frame) {
      EXPECT_EQ(r.err, pcText +
                           " (injected bus fault)\nvgaterm-emu: no picture written to 'last.png': the run ended "
                           "before the monitor saw a complete frame\n");
      continue;
    }
    EXPECT_EQ(r.err, pcText + " (injected bus fault)\n");
    const std::vector<uint8_t> pic = toolrun::readPicture(dir.file("last.png"));
    EXPECT_EQ(std::all_of(pic.begin(), pic.end(), [](uint8_t p) { return p == sim::VgaMonitor::kDark; }), !c.reset)
        << "the last frame is black until the board has started again";
    EXPECT_EQ(r.out.find("resets: 1 (independent watchdog (timeout) at 1.2") != std::string::npos, c.reset) << r.out;
  }
}

}  // namespace
