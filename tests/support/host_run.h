// One simulated board running the firmware in this process, with a virtual
// monitor on its VGA wires. The firmware boots once per process: a test
// builds one HostRun and calls run() once.
#pragma once

#include <cstdint>

#include "host_system.h"
#include "scheduler.h"
#include "vga_monitor.h"

namespace hostrun {

constexpr sim::Cycles kMs = sim::kCyclesPerSecond / 1000;
constexpr sim::Cycles kSecond = sim::kCyclesPerSecond;
constexpr sim::Cycles kLineCycles = 1600;
constexpr sim::Cycles kFrameCycles = 525 * kLineCycles;

// Exception numbers of the handlers the tests watch.
constexpr int kTim1Cc = 16 + 27;       // line event
constexpr int kTim2 = 16 + 28;         // frame event
constexpr int kDmaChannel3 = 16 + 13;  // row complete
constexpr int kDmaChannel5 = 16 + 15;
constexpr int kDmaChannel6 = 16 + 16;

struct HostRun {
  vgaterm_host::HostSystem system;
  sim::VgaMonitor monitor;
  explicit HostRun(int hPosition = sim::VgaMonitor::kAutoHStart) : monitor(hPosition) {
    system.board().video.add(monitor);
  }
  sim::Board& board() { return system.board(); }
};

// True the first time it is called in a process. The firmware's globals
// start from their initial values only once per process; ctest runs each
// TEST in a process of its own, a direct run of a suite skips the tests
// after the first one that boots.
bool firstBootInProcess();
#define HOSTRUN_REQUIRE_FRESH_PROCESS()                                                        \
  do {                                                                                         \
    if (!hostrun::firstBootInProcess())                                                        \
      GTEST_SKIP() << "the firmware boots once per process: run this test alone (ctest does)"; \
  } while (0)

// The tick the firmware counts (uwTick).
uint32_t tick();

}  // namespace hostrun
