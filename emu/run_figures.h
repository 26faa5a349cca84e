// The figures of an emulator run, gathered in one value at its end
// (Emulator::figures) and rendered as text (writeReport) and as JSON
// (reportJson). A new figure is a member here, set where the emulator
// gathers the others, and its line in each rendering.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace emu {

struct RunFigures {
  double seconds = 0;
  uint64_t cpuCycles = 0;   // executed; for the rest of the time the core slept
  std::string stopMessage;  // an abnormal end of the run, or ""
  bool hardFault = false;
  uint32_t hardFaultPc = 0;

  // Processor cycles per run of each interrupt handler, by exception number,
  // named by the function the vector points to (or the vector's name).
  struct Handler {
    int exception;
    std::string name;
    uint64_t min, median, max, runs;
  };
  std::vector<Handler> handlers;

  // The line event's compare to the first pixel of the row, in pixel clocks.
  uint64_t rows = 0;  // rows sent; the rest of these figures need one
  uint64_t rowStartMin = 0, rowStartMax = 0;
  uint64_t rowsLate = 0;                   // later than the earliest row after the first
  std::optional<uint64_t> rowStartSpread;  // max - min over the rows after the first
  uint64_t portHeldRows = 0;               // held by the DMA port, not late
  uint64_t portHeldMostClocks = 0;
  std::map<uint64_t, uint64_t> lateRowsByClocks;  // pixel clocks later than the min: rows
  // What ran at their line event, in the order of RunStats' causes (the same
  // name may come twice: two vectors on one function).
  std::vector<std::pair<std::string, uint64_t>> lateRowsByCause;

  // Cycles from the end of the frame event's handler to the next line event.
  std::optional<int64_t> frameEventMargin;
  // Each video handler's least slack, by the interrupt line it serves, in
  // RunStats' order of the video events.
  struct Slack {
    const char* vector;
    std::optional<int64_t> cycles;
  };
  std::array<Slack, 3> handlerSlack{};

  std::string cycleModel;  // "board" or "ideal"
  uint64_t icacheMisses = 0, dcacheMisses = 0, flashStallCycles = 0;

  // The thread's share of each vertical blanking interval, in per cent.
  struct Share {
    uint64_t intervals;
    double min, median, max;
  };
  std::optional<Share> blankingShare;
  // The thread's load in each interval (main-loop passes with work), in per
  // cent; needs the ring.
  struct Load {
    double min, median, max;
    uint64_t maxInterval;  // numbered from 1 at the first complete one
    double maxEndSeconds;
  };
  std::optional<Load> threadLoad;

  // USART2's bytes: delivered by the serial source (or, without one, stored
  // by the ring's DMA channel) and taken off the line by the port.
  uint64_t bytesReceived = 0, bytesTaken = 0;
  // What the firmware did with them, when the image has the ring's reader.
  struct Ring {
    uint64_t handed, lost, waiting, mostWaiting;
  };
  std::optional<Ring> ring;

  // Line errors of each USART (frames at the RX pin and what became of them).
  struct LineErrors {
    std::string usart;
    uint64_t frames = 0, receiverOff = 0, overruns = 0, framing = 0, noise = 0;
  };
  std::vector<LineErrors> lines;

  // The watchdog since the last reset: running, its timeout, the longest
  // time from its start or a refresh to the next refresh and when that one
  // came, in seconds.
  bool watchdogRunning = false;
  double watchdogTimeout = 0, watchdogLongestGap = 0, watchdogLongestGapEnd = 0;
  uint64_t watchdogRefreshes = 0;

  // Resets of the chip during the run (the watchdog's), with their cause.
  struct Reset {
    double seconds;
    std::string cause;
  };
  std::vector<Reset> resets;

  // Register writes the models refused as the chip does (a field fixed
  // while its block is enabled), by block and register, in bus order.
  struct Refused {
    std::string block, reg;
    uint64_t count;
  };
  std::vector<Refused> refused;
  // Writes that changed a field the model does not implement, by block,
  // register and field, in bus order: the chip would have acted on them.
  struct Unmodelled {
    std::string block, reg, field;
    uint64_t count;
  };
  std::vector<Unmodelled> unmodelled;
};

}  // namespace emu
