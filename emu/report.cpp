/*
 * Turns the figures of a run into a report, either as text lines for a reader or as a JSON object
 * for a program. Both forms only read the same RunFigures and do no measuring; beyond choosing
 * formats and units, they decide what to show when a figure is absent. The text form leaves such a
 * line out or says so in words, while the JSON form keeps the key and gives null, zero or an empty
 * object. The JSON writer just serialises the object that reportJson builds, so a new figure has
 * to be added to both forms by hand.
 */
#include "report.h"

#include <cinttypes>
#include <cstdio>

#include "counted.h"
#include "firmware_interface.h"

namespace emu {

void writeReport(std::ostream& out, const RunFigures& f) {
  // One buffer is refilled for line after line, so it has to be written out before the next
  // snprintf. Text beyond 319 characters would be cut, and the closing newline lost with it; a
  // longer format or name needs a larger buffer.
  char line[320];
  std::snprintf(line, sizeof line, "emulated time: %.3f s, %" PRIu64 " processor cycles executed (asleep the rest)\n",
                f.seconds, f.cpuCycles);
  out << line;
  // Goes straight to the stream, so the length of the message is not bound by the buffer.
  if (!f.stopMessage.empty()) out << "run stopped: " << f.stopMessage << "\n";
  if (f.hardFault) {
    std::snprintf(line, sizeof line, "HardFault at PC=0x%08X\n", f.hardFaultPc);
    out << line;
  }
  out << "interrupt handlers, processor cycles per run (min / median / max, runs):\n";
  for (const RunFigures::Handler& h : f.handlers) {
    // The width pads a name to 28 characters but does not cut it: a longer one is printed whole
    // and pushes its figures to the right.
    std::snprintf(line, sizeof line, "  %-28s %6" PRIu64 " %6" PRIu64 " %6" PRIu64 " %10" PRIu64 "\n", h.name.c_str(),
                  h.min, h.median, h.max, h.runs);
    out << line;
  }
  // With no rows the minimum and maximum have no meaning, so a sentence replaces them. Both
  // branches fill the buffer and the write after them serves either.
  if (f.rows) {
    std::snprintf(line, sizeof line,
                  "line event (TIM1 CC2 compare at count 84) to first pixel of the row: min %" PRIu64 ", max %" PRIu64
                  " pixel clocks; %" PRIu64 " of %" PRIu64 " rows later than the earliest row after the first\n",
                  f.rowStartMin, f.rowStartMax, f.rowsLate, f.rows);
  } else {
    std::snprintf(line, sizeof line, "line event to first pixel: no row was sent\n");
  }
  out << line;
  // An optional is tested for presence, not for its value: a spread of 0 clocks is still printed.
  if (f.rowStartSpread) {
    std::snprintf(line, sizeof line,
                  "row start spread (max - min over the rows after the first): %" PRIu64 " pixel clocks\n",
                  *f.rowStartSpread);
    out << line;
  }
  // Shown only when it happened; the JSON form gives 0 for the same case.
  if (f.portHeldRows) {
    std::snprintf(line, sizeof line,
                  "  rows held by the DMA port (a receive transfer in progress at the row's first request), not "
                  "counted as late: %" PRIu64 ", by at most %" PRIu64 " pixel clocks\n",
                  f.portHeldRows, f.portHeldMostClocks);
    out << line;
  }
  // Two breakdowns of the late rows, left out when there were none. Entries end in a semicolon: 12
  // rows that came 3 clocks after the minimum read " +3: 12;".
  if (f.rowsLate) {
    out << "  rows late, by pixel clocks later than the min:";
    for (const auto& [late, n] : f.lateRowsByClocks) out << " +" << late << ": " << n << ";";
    out << "\n  rows late, by what ran at their line event:";
    for (const auto& [cause, n] : f.lateRowsByCause) out << " " << cause << ": " << n << ";";
    out << "\n";
  }
  if (f.frameEventMargin) {
    // The signed format lets a margin below zero, a handler that ends after the line event, print
    // as a negative number.
    std::snprintf(line, sizeof line,
                  "frame event (TIM2 handler end) to the next line event: at least %" PRId64 " cycles\n",
                  *f.frameEventMargin);
    out << line;
  }
  out << "video handlers' slack (end to the next video event, min over the run):";
  // The index is there for the separator: a comma goes before all entries but the first. A vector
  // without a measured slack stays in the list as "unknown", so that its absence is noticed.
  for (size_t v = 0; v < f.handlerSlack.size(); ++v) {
    const RunFigures::Slack& slack = f.handlerSlack[v];
    out << (v ? "," : "") << " " << slack.vector << " ";
    if (slack.cycles)
      out << *slack.cycles << " cycles";
    else
      out << "unknown";
  }
  out << "\n";
  std::snprintf(line, sizeof line,
                "cycle model %s: flash wait-state stalls %" PRIu64 " cycles; instruction cache misses %" PRIu64
                ", data cache misses %" PRIu64 "\n",
                f.cycleModel.c_str(), f.flashStallCycles, f.icacheMisses, f.dcacheMisses);
  out << line;
  // The reference names the optional itself, and the condition tests whether it holds a value; the
  // fields are read only inside the branch where it does.
  if (const auto& bl = f.blankingShare) {
    std::snprintf(line, sizeof line,
                  "thread share of each vertical blanking interval: min %.1f %%, median %.1f %%, max %.1f %% (%s)\n",
                  bl->min, bl->median, bl->max, sim::counted(bl->intervals, "interval").c_str());
  } else {
    std::snprintf(line, sizeof line, "thread share of the vertical blanking: no complete interval\n");
  }
  out << line;
  if (const auto& load = f.threadLoad) {
    std::snprintf(line, sizeof line,
                  "thread load (main-loop passes that handed a byte over or ran the demo) in each vertical blanking "
                  "interval: min %.2f %%, median %.2f %%, max %.2f %% (interval %" PRIu64 ", ending at %.3f s)\n",
                  load->min, load->median, load->max, load->maxInterval, load->maxEndSeconds);
  } else {
    std::snprintf(line, sizeof line,
                  "thread load in the vertical blanking: unknown (no complete interval, or no ring)\n");
  }
  out << line;
  // The ring's counters exist only if the run could read the ring. Otherwise the else branch falls
  // back on the bytes taken by the port and claims nothing about what was handed over or lost.
  if (const auto& ring = f.ring) {
    std::snprintf(line, sizeof line,
                  "USART2: %s received, %" PRIu64 " handed to the terminal, %" PRIu64 " lost, %" PRIu64
                  " waiting in the ring\n",
                  sim::counted(f.bytesReceived, "byte").c_str(), ring->handed, ring->lost, ring->waiting);
    out << line;
    // Sampled at most every 0.25 ms (at exception entries), so a few bytes
    // below the true peak at worst.
    std::snprintf(line, sizeof line, "USART2 ring: at most %s waiting at once (it holds %u)\n",
                  sim::counted(ring->mostWaiting, "byte").c_str(), static_cast<unsigned>(firmware::kRingBytes - 1));
  } else {
    std::snprintf(line, sizeof line,
                  "USART2: %s received, %" PRIu64
                  " taken by the port (the image has no symbol %s: what the firmware did with them is unknown)\n",
                  sim::counted(f.bytesReceived, "byte").c_str(), f.bytesTaken, firmware::kUsbRingSymbol);
  }
  out << line;
  // Printed even when the error counts are all zero, so that a faultless line can be told from one
  // that was not observed.
  for (const RunFigures::LineErrors& l : f.lines) {
    std::snprintf(line, sizeof line,
                  "%s line: %" PRIu64 " frames at the RX pin, %" PRIu64 " lost with the receiver off or the pin not "
                  "routed, %" PRIu64 " overruns, %" PRIu64 " framing errors, %" PRIu64 " noise errors\n",
                  l.usart.c_str(), l.frames, l.receiverOff, l.overruns, l.framing, l.noise);
    out << line;
  }
  if (f.watchdogRunning) {
    // Timeout and gap are held in seconds and scaled here, so 0.05 prints as 50.0 ms; the moment
    // at which the gap ended stays in seconds.
    std::snprintf(line, sizeof line,
                  "watchdog: timeout %.1f ms; %" PRIu64 " refreshes, at most %.2f ms apart (the longest gap ending at "
                  "%.3f s)\n",
                  f.watchdogTimeout * 1e3, f.watchdogRefreshes, f.watchdogLongestGap * 1e3, f.watchdogLongestGapEnd);
  } else {
    std::snprintf(line, sizeof line, "watchdog: not running\n");
  }
  out << line;
  std::snprintf(line, sizeof line, "resets: %zu", f.resets.size());
  out << line;
  // The first entry opens the bracket and later ones follow a comma. Two resets give "resets: 2 (A
  // at 0.000 s, B at 1.500 s)"; with none the loop writes nothing and the line ends after "resets:
  // 0", which is why the closing bracket below depends on the same test.
  for (size_t i = 0; i < f.resets.size(); ++i) {
    std::snprintf(line, sizeof line, "%s%s at %.3f s", i ? ", " : " (", f.resets[i].cause.c_str(),
                  f.resets[i].seconds);
    out << line;
  }
  out << (f.resets.empty() ? "\n" : ")\n");
  // A firmware that writes a register the chip holds fixed at that moment
  // (DMA CNDTR with the channel on, SPI CR1 with SPE set, ...) shows here.
  out << "refused register writes:";
  if (f.refused.empty()) out << " none";
  // An entry reads like "DMA1 CNDTR3 x2": block, register, number of writes.
  for (size_t i = 0; i < f.refused.size(); ++i)
    out << (i ? ", " : " ") << f.refused[i].block << " " << f.refused[i].reg << " x" << f.refused[i].count;
  out << "\n";
  // A firmware that relies on a bit the model leaves out (a cache reset, a
  // power-down mode, ...) shows here: the run does not show what it does.
  out << "unmodelled register writes:";
  if (f.unmodelled.empty()) out << " none";
  for (size_t i = 0; i < f.unmodelled.size(); ++i) {
    const RunFigures::Unmodelled& u = f.unmodelled[i];
    out << (i ? ", " : " ") << u.block << " " << u.reg << "." << u.field << " x" << u.count;
  }
  out << "\n";
}

// The one place that names the keys. A figure that the run could not give
// (no ring in the image, no complete blanking interval, no row) is null.
nlohmann::ordered_json reportJson(const RunFigures& f) {
  using json = nlohmann::ordered_json;
  // For optionals only: it tests for a value and then dereferences. A plain number would not
  // compile here, and a held 0 comes out as 0, not as null.
  auto orNull = [](const auto& v) { return v ? json(*v) : json(nullptr); };
  json j;
  j["emulated_seconds"] = f.seconds;
  j["processor_cycles"] = f.cpuCycles;
  j["stopped"] = f.stopMessage.empty() ? json(nullptr) : json(f.stopMessage);
  j["hard_fault"] = f.hardFault;
  // A JSON number, hence decimal: 0x08000100, as the text form writes it, appears here as
  // 134217984.
  j["hard_fault_pc"] = f.hardFault ? json(f.hardFaultPc) : json(nullptr);
  // Without a ring the four keys that depend on it are null, while received and taken, which come
  // from outside the ring, are still given.
  const auto& ring = f.ring;
  j["bytes_received"] = f.bytesReceived;
  j["bytes_taken"] = f.bytesTaken;
  j["bytes_handed"] = ring ? json(ring->handed) : json(nullptr);
  j["bytes_lost"] = ring ? json(ring->lost) : json(nullptr);
  j["bytes_waiting"] = ring ? json(ring->waiting) : json(nullptr);
  j["ring_max"] = ring ? json(ring->mostWaiting) : json(nullptr);
  const auto& load = f.threadLoad;
  j["thread_load_min_percent"] = load ? json(load->min) : json(nullptr);
  j["thread_load_median_percent"] = load ? json(load->median) : json(nullptr);
  j["thread_load_max_percent"] = load ? json(load->max) : json(nullptr);
  j["thread_load_max_interval"] = load ? json(load->maxInterval) : json(nullptr);
  j["thread_load_max_end_seconds"] = load ? json(load->maxEndSeconds) : json(nullptr);
  const auto& share = f.blankingShare;
  // A count, so no data is 0 here, whereas the percentages below become null: a share of 0 % would
  // be a real result.
  j["blanking_intervals"] = share ? share->intervals : 0;
  j["thread_share_min_percent"] = share ? json(share->min) : json(nullptr);
  j["thread_share_median_percent"] = share ? json(share->median) : json(nullptr);
  j["thread_share_max_percent"] = share ? json(share->max) : json(nullptr);
  // Counts fall back to 0 and measurements to null when no row was sent, so that a minimum left at
  // its starting value cannot pass for a real one.
  const bool rows = f.rows != 0;
  j["rows"] = f.rows;
  j["rows_late"] = rows ? f.rowsLate : 0;
  j["row_start_min_pclk"] = rows ? json(f.rowStartMin) : json(nullptr);
  j["row_start_max_pclk"] = rows ? json(f.rowStartMax) : json(nullptr);
  j["row_start_spread_pclk"] = orNull(f.rowStartSpread);
  // Created as objects explicitly: a default json value is null, and a run without late rows
  // should give {}.
  json byClocks = json::object(), byCause = json::object();
  if (rows) {
    // JSON keys are strings, so the clock count is converted: 3 clocks late becomes the key "3".
    for (const auto& [late, n] : f.lateRowsByClocks) byClocks[std::to_string(late)] = n;
    for (const auto& [cause, n] : f.lateRowsByCause) byCause[cause] = n;
  }
  j["rows_late_by_pclk"] = byClocks;
  j["rows_late_by_cause"] = byCause;
  j["rows_held_by_dma_port"] = rows ? f.portHeldRows : 0;
  j["dma_port_hold_max_pclk"] = rows ? f.portHeldMostClocks : 0;
  j["frame_event_margin_min_cycles"] = orNull(f.frameEventMargin);
  json slack = json::object();
  // Keyed by vector name, so the names must differ; a repeated one would overwrite the earlier
  // entry.
  for (const RunFigures::Slack& s : f.handlerSlack) slack[s.vector] = orNull(s.cycles);
  j["handler_slack_min_cycles"] = slack;
  j["cycle_model"] = f.cycleModel;
  j["icache_misses"] = f.icacheMisses;
  j["dcache_misses"] = f.dcacheMisses;
  j["flash_stall_cycles"] = f.flashStallCycles;
  json refused = json::object();  // "DMA1 CNDTR3": count
  // Block and register together form the key, as the same register name can occur in several
  // blocks. The assignment replaces and does not add, so the list must already hold one total for
  // a pair.
  for (const RunFigures::Refused& r : f.refused) refused[r.block + " " + r.reg] = r.count;
  j["refused_writes"] = refused;
  json unmodelled = json::object();  // "FLASH ACR.ICRST": count
  for (const RunFigures::Unmodelled& u : f.unmodelled) unmodelled[u.block + " " + u.reg + "." + u.field] = u.count;
  j["unmodelled_writes"] = unmodelled;
  json lines = json::object();
  for (const RunFigures::LineErrors& l : f.lines)
    lines[l.usart] = json{{"frames", l.frames},     {"receiver_off", l.receiverOff}, {"overruns", l.overruns},
                          {"framing", l.framing}, {"noise", l.noise}};
  j["line_errors"] = lines;
  // An array, not an object keyed by cause: the same cause may occur more than once, and the order
  // of the list is kept.
  json resets = json::array();
  for (const RunFigures::Reset& r : f.resets) resets.push_back(json{{"seconds", r.seconds}, {"cause", r.cause}});
  j["resets"] = resets;
  j["watchdog_timeout_seconds"] = f.watchdogRunning ? json(f.watchdogTimeout) : json(nullptr);
  j["watchdog_refreshes"] = f.watchdogRefreshes;
  // Needs both conditions: a watchdog that runs but was not refreshed has no gap between refreshes
  // to report, so the value is null.
  j["watchdog_longest_refresh_gap_seconds"] =
      f.watchdogRunning && f.watchdogRefreshes ? json(f.watchdogLongestGap) : json(nullptr);
  json handlers = json::object();
  for (const RunFigures::Handler& h : f.handlers) {
    // A copy, because the key may need a suffix. The first handler of a name keeps it plain and a
    // later one gets its exception number, as in "Default (exception 18)"; without that it would
    // replace the first one's figures.
    std::string name = h.name;
    // Two vectors may name one function (a shared default handler).
    if (handlers.contains(name)) name += " (exception " + std::to_string(h.exception) + ")";
    handlers[name] = json{{"min", h.min}, {"median", h.median}, {"max", h.max}, {"runs", h.runs}};
  }
  j["handlers"] = handlers;
  return j;
}

// Indents by two spaces. Strings in the figures have to be valid UTF-8, since dump throws on other
// bytes by default.
void writeReportJson(std::ostream& out, const RunFigures& f) { out << reportJson(f).dump(2) << "\n"; }

}  // namespace emu
