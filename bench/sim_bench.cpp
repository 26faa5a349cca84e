// Speed of the host simulator: simulated seconds per wall-clock second, for
// an idle minute (test pattern, main loop spinning in the blanking) and for
// a minute of text arriving at the full 115200 baud. Each scenario boots
// the firmware in a child process of its own (one boot per process).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_system.h"
#include "serial_source.h"
#include "vga_monitor.h"

namespace {

struct Figures {
  double simSeconds;
  double wallSeconds;
  uint64_t registerAccesses, handlerRuns, tickYields;
};

std::vector<uint8_t> fullRateText(size_t bytes) {
  // Lines of printable text ended by CR, as a chatty host would send them.
  const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 !\"#$%&'()*+,-./:;<=>?@[]";
  std::vector<uint8_t> out;
  out.reserve(bytes);
  while (out.size() < bytes) {
    for (char c : line)
      if (out.size() < bytes) out.push_back(static_cast<uint8_t>(c));
    if (out.size() < bytes) out.push_back('\r');
  }
  return out;
}

Figures runScenario(bool withInput, double seconds) {
  vgaterm_host::HostSystem system;
  sim::VgaMonitor monitor;
  system.board().video.add(monitor);
  const size_t bytes = withInput ? static_cast<size_t>(seconds * 11520) + 1000 : 0;
  sim::SerialSource line(system.board().sched, system.board().usart2, fullRateText(bytes));
  const auto start = std::chrono::steady_clock::now();
  system.run(static_cast<sim::Cycles>(seconds * sim::kCyclesPerSecond));
  const auto end = std::chrono::steady_clock::now();
  const auto& c = system.counters();
  return {static_cast<double>(system.now()) / sim::kCyclesPerSecond, std::chrono::duration<double>(end - start).count(),
          c.registerAccesses, c.handlerRuns, c.tickYields};
}

bool inChild(bool withInput, double seconds, Figures& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    const Figures f = runScenario(withInput, seconds);
    const ssize_t n = write(fds[1], &f, sizeof f);
    _exit(n == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(fds[1]);
  const ssize_t n = read(fds[0], &out, sizeof out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// sim_bench [SECONDS [RUNS]]: each scenario runs RUNS times (default 3) and
// the fastest run is reported, the others being slowed by whatever else the
// machine does meanwhile.
int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  struct Scenario {
    const char* name;
    bool withInput;
    double target;
  } scenarios[] = {{"idle", false, 50}, {"full-rate input", true, 25}};
  std::printf("vgaterm-sim speed, %.0f simulated seconds per scenario, best of %d runs\n", seconds, runs);
  for (const Scenario& s : scenarios) {
    Figures f{};
    for (int run = 0; run < runs; ++run) {
      Figures one{};
      if (!inChild(s.withInput, seconds, one)) {
        std::printf("%-16s failed\n", s.name);
        return 1;
      }
      if (run == 0 || one.wallSeconds < f.wallSeconds) f = one;
    }
    const double wall = f.wallSeconds > 0 ? f.wallSeconds : 1e-9;
    std::printf(
        "%-16s %6.1f x real time (%.2f s wall for %.1f s; target %.0f x)  %.1f M register accesses/s, "
        "%.2f M handlers/s, %.1f M tick reads/s\n",
        s.name, f.simSeconds / wall, wall, f.simSeconds, s.target, f.registerAccesses / wall / 1e6,
        f.handlerRuns / wall / 1e6, f.tickYields / wall / 1e6);
  }
  return 0;
}
