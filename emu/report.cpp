#include "report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "board.h"
#include "counted.h"
#include "firmware_interface.h"
#include "memory_map.h"

namespace emu {

uint64_t Distribution::countOf(uint64_t v) const {
  if (v < kSmall) return small_.empty() ? 0 : small_[v];
  auto it = large_.find(v);
  return it == large_.end() ? 0 : it->second;
}

uint64_t Distribution::median() const {
  if (!n_) return 0;
  const uint64_t half = (n_ - 1) / 2;
  uint64_t seen = 0;
  for (uint64_t v = 0; v < small_.size(); ++v) {
    seen += small_[v];
    if (seen > half) return v;
  }
  for (const auto& [v, c] : large_) {
    seen += c;
    if (seen > half) return v;
  }
  return max_;
}

RunStats::RunStats(sim::Board& board, Memory& mem, int lineIrq, int frameIrq, int rowIrq)
    : board_(board),
      mem_(mem),
      lineIrq_(lineIrq),
      videoIrq_{lineIrq, frameIrq, rowIrq},
      frameExc_(frameIrq >= 0 ? 16 + frameIrq : -1) {}

// The rows are measured against the earliest of those after the first: the
// first goes out through the full start, and a first row that happened to be
// quicker would make every other row "late".
uint64_t RunStats::earliestRow() const { return laterRows_.count() ? laterRows_.min() : pixelDelay_.min(); }

std::map<uint64_t, uint64_t> RunStats::lateRowsByClocks() const {
  std::map<uint64_t, uint64_t> out;
  const uint64_t earliest = earliestRow();
  for (const auto& [key, n] : rowsByDelayAndCause_)
    if (key.first > earliest && key.second != kDmaPort) out[key.first - earliest] += n;
  return out;
}

std::map<int, uint64_t> RunStats::lateRowsByCause() const {
  std::map<int, uint64_t> out;
  const uint64_t earliest = earliestRow();
  for (const auto& [key, n] : rowsByDelayAndCause_)
    if (key.first > earliest && key.second != kDmaPort) out[key.second] += n;
  return out;
}

uint64_t RunStats::portHeldRows() const {
  uint64_t rows = 0;
  const uint64_t earliest = earliestRow();
  for (const auto& [key, n] : rowsByDelayAndCause_)
    if (key.first > earliest && key.second == kDmaPort) rows += n;
  return rows;
}

uint64_t RunStats::portHeldMostClocks() const {
  uint64_t most = 0;
  const uint64_t earliest = earliestRow();
  for (const auto& [key, n] : rowsByDelayAndCause_)
    if (key.first > earliest && key.second == kDmaPort) most = std::max(most, key.first - earliest);
  return most;
}

uint64_t RunStats::lateRows() const {
  uint64_t late = 0;
  for (const auto& [cause, n] : lateRowsByCause()) late += n;
  return late;
}

int RunStats::videoIndex(int exc) const {
  for (int i = 0; i < kVideoEvents; ++i)
    if (videoIrq_[i] >= 0 && exc == 16 + videoIrq_[i]) return i;
  return -1;
}

// A video event is the rising level of one of the three lines (the level
// stays up until its handler clears the flag). `eventsDue`: a scheduler
// event has just fired, so a rise is an event at `t`; otherwise (a handler
// starts or ends) the levels are only brought up to date.
void RunStats::videoLevels(sim::Cycles t, bool eventsDue) {
  for (int i = 0; i < kVideoEvents; ++i) {
    if (videoIrq_[i] < 0) continue;
    const bool level = board_.irq.lineLevel(videoIrq_[i]);
    const bool rose = level && !videoLevel_[i];
    videoLevel_[i] = level;
    if (!rose || !eventsDue) continue;
    for (Slack& s : slack_) {
      if (!s.ended) continue;
      if (s.counts) s.add(static_cast<int64_t>(t - s.endT));
      s.ended = false;
    }
    const int running = videoIndex(running_);
    if (running >= 0 && !slack_[running].eventWhileRunning) {
      slack_[running].eventWhileRunning = true;
      slack_[running].eventT = t;
    }
  }
}

void RunStats::watchRing(uint32_t readerAddr, uint32_t countRegAddr) {
  readerAddr_ = readerAddr;
  countReg_ = countRegAddr;
}

void RunStats::afterEvent(sim::Cycles t) {
  // The line is high from the compare until the handler clears the flag: a
  // rising level after an event is the moment of the compare.
  const bool level = board_.irq.lineLevel(lineIrq_);
  if (level && !lineLevel_) {
    lineEventT_ = t;
    awaitingPixel_ = true;
    causeAtLine_ = running_;
    if (marginPending_) {
      addMargin(static_cast<int64_t>(t - frameEnd_));
      marginPending_ = false;
    } else if (frameExc_ >= 0 && running_ == frameExc_) {
      lineDuringFrame_ = true;
      lineDuringFrameT_ = t;
    }
  }
  lineLevel_ = level;
  videoLevels(t, true);
}

void RunStats::pixels(sim::Cycles t, const uint8_t*, size_t count, sim::Cycles cyclesPerBit) {
  if (!awaitingPixel_ || count == 0 || t < lineEventT_ || cyclesPerBit == 0) return;
  awaitingPixel_ = false;
  const uint64_t delay = (t - lineEventT_) / cyclesPerBit;
  // The very first row goes out through the full start, not the re-arm.
  int cause = causeAtLine_;
  if (firstRow_)
    cause = kFirstRow;
  else if (cause == kAsleep && board_.spi1.lastStartPortWait() > 0)
    cause = kDmaPort;
  ++rowsByDelayAndCause_[{delay, cause}];
  if (!firstRow_) laterRows_.add(delay);
  firstRow_ = false;
  pixelDelay_.add(delay);
}

void RunStats::exceptionEntered(int exc, sim::Cycles t) {
  lineLevel_ = board_.irq.lineLevel(lineIrq_);
  videoLevels(t, false);
  running_ = exc;
  // The reader cannot take 256 bytes in a quarter of a millisecond (each
  // costs well over 100 cycles), so one look per 0.25 ms keeps the counts,
  // taken modulo the ring size, unambiguous.
  if (t - lastSample_ >= sim::kCyclesPerSecond / 4000) {
    lastSample_ = t;
    sampleRing();
  }
}

void RunStats::handlerDone(int exc, uint64_t cycles) { handlers_[exc].add(cycles); }

void RunStats::exceptionReturned(sim::Cycles t, bool sleepOnExit, sim::Cycles threadTime) {
  lineLevel_ = board_.irq.lineLevel(lineIrq_);
  videoLevels(t, false);
  if (const int v = videoIndex(running_); v >= 0) {
    Slack& s = slack_[v];
    // The first row goes out through the full start, later than the rest,
    // and its row complete with it: that run is left out.
    s.counts = !(v == kRowComplete && s.runs == 0);
    ++s.runs;
    if (s.eventWhileRunning && s.counts)
      s.add(static_cast<int64_t>(s.eventT) - static_cast<int64_t>(t));
    else if (!s.eventWhileRunning)
      s.ended = true;
    s.endT = t;
    s.eventWhileRunning = false;
  }
  if (frameExc_ >= 0 && running_ == frameExc_) {
    if (lineDuringFrame_)
      addMargin(static_cast<int64_t>(lineDuringFrameT_) - static_cast<int64_t>(t));
    else
      marginPending_ = true;
    frameEnd_ = t;
    lineDuringFrame_ = false;
  }
  // A tail-chained handler follows at once if one is pending.
  const int active = board_.irq.currentException();
  running_ = active != 0 ? active : sleepOnExit ? kAsleep : kThread;
  // The visible window is open while sleep-on-exit is set: the blanking
  // interval runs from the return that finds it clear to the return that
  // finds it set again (the frame event's).
  if (windowOpen_ && !sleepOnExit) {
    blankingStarted_ = true;
    blankingT_ = t;
    blankingThread_ = threadTime;
    loadCycles_ = 0;  // passes that ended before it (the start-up) belong to no interval
  } else if (!windowOpen_ && sleepOnExit && blankingStarted_ && t > blankingT_) {
    const sim::Cycles length = t - blankingT_;
    blankingShare_.add((threadTime - blankingThread_) * 1000 / length);
    // A pass that is still running goes on in the next interval: what it
    // has used so far counts here once it is known to have work.
    uint32_t rd = 0;
    if (passOpen_ && (passBusy_ || (readerPointer(rd) && rd != passRd_))) {
      loadCycles_ += threadTime - passStart_;
      passStart_ = threadTime;
    }
    const uint64_t load = loadCycles_ * 10000 / length;
    ++intervals_;
    if (threadLoad_.count() == 0 || load > threadLoad_.max()) {
      maxLoadInterval_ = intervals_;
      maxLoadEnd_ = t;
    }
    threadLoad_.add(load);
    loadCycles_ = 0;
    blankingStarted_ = false;
  }
  windowOpen_ = sleepOnExit;
}

bool RunStats::readerPointer(uint32_t& rd) const { return readerAddr_ && mem_.read32(readerAddr_ + firmware::kRingReadOffset, rd); }

void RunStats::threadReadCount(sim::Cycles threadTime) {
  uint32_t rd = 0;
  readerPointer(rd);
  // The pass that ends here had work if it moved the reader (a byte handed
  // over) or entered the demo.
  if (passOpen_ && (passBusy_ || rd != passRd_)) {
    loadCycles_ += threadTime - passStart_;
    busyCycles_ += threadTime - passBegin_;
    ++busyPasses_;
    if (threadTime - passBegin_ > longestPass_) longestPass_ = threadTime - passBegin_;
  }
  passOpen_ = true;
  passBegin_ = threadTime;
  passBusy_ = false;
  passStart_ = threadTime;
  passRd_ = rd;
}

void RunStats::boardReset() {
  sampleRing();
  awaitRingClear_ = true;
  firstRow_ = true;
  running_ = kThread;
  lineLevel_ = awaitingPixel_ = false;
  marginPending_ = lineDuringFrame_ = false;
  windowOpen_ = blankingStarted_ = false;
  passOpen_ = passBusy_ = false;
  loadCycles_ = 0;
}

void RunStats::sampleRing() {
  if (!readerAddr_) return;
  uint32_t start = 0, end = 0, rd = 0, count = 0;
  if (!mem_.read32(readerAddr_ + firmware::kRingStartOffset, start) || !mem_.read32(readerAddr_ + firmware::kRingEndOffset, end) ||
      !mem_.read32(readerAddr_ + firmware::kRingReadOffset, rd))
    return;
  if (end <= start || rd < start || rd >= end) {
    // Not set up (yet, or again after a reset): the next set-up starts anew.
    if (awaitRingClear_) lastRd_ = 0;
    awaitRingClear_ = false;
    return;
  }
  if (awaitRingClear_) return;  // the reader state from before the reset
  const uint32_t size = end - start;
  if (lastRd_ == 0) {
    lastRd_ = start;
    lastCount_ = size;
  }
  handed_ += (rd - lastRd_ + size) % size;
  lastRd_ = rd;
  if (board_.bus.read(countReg_, 4, count) && count >= 1 && count <= size) {
    stored_ += (lastCount_ - count + size) % size;
    lastCount_ = count;
  }
  // How close the reader came to being lapped (256 waiting read as none).
  const uint64_t waiting = ((size - lastCount_) % size - (rd - start) + size) % size;
  if (waiting > mostWaiting_) mostWaiting_ = waiting;
}

uint64_t RunStats::bytesWaiting() const {
  uint32_t start = 0, end = 0;
  if (!readerAddr_ || !mem_.read32(readerAddr_ + firmware::kRingStartOffset, start) || !mem_.read32(readerAddr_ + firmware::kRingEndOffset, end) ||
      end <= start)
    return 0;
  const uint32_t size = end - start;
  const uint32_t writer = (size - lastCount_) % size;
  const uint32_t reader = lastRd_ ? lastRd_ - start : 0;
  return (writer - reader + size) % size;
}

namespace {

// What became of the bytes: the same figures in both forms of the report.
struct ByteCounts {
  uint64_t received = 0, handed = 0, lost = 0, waiting = 0;
};

ByteCounts byteCounts(const ReportInput& in) {
  const RunStats& s = *in.stats;
  ByteCounts c;
  c.received = in.bytesFed ? in.bytesFed : s.bytesStored();
  c.handed = s.bytesHanded();
  c.waiting = s.bytesWaiting();
  const uint64_t accounted = c.handed + c.waiting;
  c.lost = c.received > accounted ? c.received - accounted : 0;
  return c;
}

std::string handlerName(const ReportInput& in, int exc) {
  auto it = in.handlerNames.find(exc);
  return it != in.handlerNames.end() && !it->second.empty() ? it->second : "exception " + std::to_string(exc);
}

double percentOfBasisPoints(uint64_t bp) { return static_cast<double>(bp) / 100.0; }

// The video handlers by their interrupt line, in RunStats' order.
constexpr const char* kVideoHandlerKeys[RunStats::kVideoEvents] = {
    firmware::kLineEventVector, firmware::kFrameEventVector, firmware::kRowCompleteVector};

}  // namespace

namespace {

std::string causeName(const ReportInput& in, int cause) {
  switch (cause) {
    case RunStats::kThread:
      return "thread";
    case RunStats::kAsleep:
      return "nothing (asleep)";
    case RunStats::kFirstRow:
      return "full start (first row after reset)";
    case RunStats::kDmaPort:
      return "DMA port (another channel's transfer)";
    default:
      return handlerName(in, cause);
  }
}

}  // namespace

void writeReport(std::ostream& out, const ReportInput& in) {
  char line[320];
  // The cycles the core executed; for the rest of the time it slept.
  std::snprintf(line, sizeof line, "emulated time: %.3f s, %" PRIu64 " processor cycles executed (asleep the rest)\n",
                in.seconds, in.cpuCycles);
  out << line;
  if (!in.stopMessage.empty()) out << "run stopped: " << in.stopMessage << "\n";
  if (in.hardFault) {
    std::snprintf(line, sizeof line, "HardFault at PC=0x%08X\n", in.hardFaultPc);
    out << line;
  }
  const RunStats* s = in.stats;
  if (!s) return;
  out << "interrupt handlers, processor cycles per run (min / median / max, runs):\n";
  for (const auto& [exc, d] : s->handlerCycles()) {
    const std::string name = handlerName(in, exc);
    std::snprintf(line, sizeof line, "  %-28s %6" PRIu64 " %6" PRIu64 " %6" PRIu64 " %10" PRIu64 "\n", name.c_str(),
                  d.min(), d.median(), d.max(), d.count());
    out << line;
  }
  const Distribution& px = s->pixelDelay();
  const uint64_t late = s->lateRows();
  if (px.count()) {
    std::snprintf(line, sizeof line,
                  "line event (TIM1 CC2 compare at count 84) to first pixel of the row: min %" PRIu64 ", max %" PRIu64
                  " pixel clocks; %" PRIu64 " of %" PRIu64 " rows later than the earliest row after the first\n",
                  px.min(), px.max(), late, px.count());
  } else {
    std::snprintf(line, sizeof line, "line event to first pixel: no row was sent\n");
  }
  out << line;
  uint64_t spread = 0;
  if (s->rowStartSpread(spread)) {
    std::snprintf(line, sizeof line,
                  "row start spread (max - min over the rows after the first): %" PRIu64 " pixel clocks\n", spread);
    out << line;
  }
  if (const uint64_t held = s->portHeldRows()) {
    std::snprintf(line, sizeof line,
                  "  rows held by the DMA port (a receive transfer in progress at the row's first request), not "
                  "counted as late: %" PRIu64 ", by at most %" PRIu64 " pixel clocks\n",
                  held, s->portHeldMostClocks());
    out << line;
  }
  if (late) {
    out << "  rows late, by pixel clocks later than the min:";
    for (const auto& [late, n] : s->lateRowsByClocks()) out << " +" << late << ": " << n << ";";
    out << "\n  rows late, by what ran at their line event:";
    for (const auto& [cause, n] : s->lateRowsByCause()) out << " " << causeName(in, cause) << ": " << n << ";";
    out << "\n";
  }
  int64_t margin = 0;
  if (s->frameEventMargin(margin)) {
    std::snprintf(line, sizeof line,
                  "frame event (TIM2 handler end) to the next line event: at least %" PRId64 " cycles\n", margin);
    out << line;
  }
  out << "video handlers' slack (end to the next video event, min over the run):";
  for (int v = 0; v < RunStats::kVideoEvents; ++v) {
    int64_t slack = 0;
    out << (v ? "," : "") << " " << kVideoHandlerKeys[v] << " ";
    if (s->handlerSlack(v, slack))
      out << slack << " cycles";
    else
      out << "unknown";
  }
  out << "\n";
  std::snprintf(line, sizeof line,
                "cycle model %s: flash wait-state stalls %" PRIu64 " cycles; instruction cache misses %" PRIu64
                ", data cache misses %" PRIu64 "\n",
                in.cycleModel.c_str(), in.flashStallCycles, in.icacheMisses, in.dcacheMisses);
  out << line;
  const Distribution& bl = s->blankingShare();
  if (bl.count()) {
    std::snprintf(line, sizeof line,
                  "thread share of each vertical blanking interval: min %.1f %%, median %.1f %%, max %.1f %% (%s)\n",
                  bl.min() / 10.0, bl.median() / 10.0, bl.max() / 10.0, sim::counted(bl.count(), "interval").c_str());
  } else {
    std::snprintf(line, sizeof line, "thread share of the vertical blanking: no complete interval\n");
  }
  out << line;
  const Distribution& load = s->threadLoad();
  if (load.count() && s->ringWatched()) {
    std::snprintf(line, sizeof line,
                  "thread load (main-loop passes that handed a byte over or ran the demo) in each vertical blanking "
                  "interval: min %.2f %%, median %.2f %%, max %.2f %% (interval %" PRIu64 ", ending at %.3f s)\n",
                  percentOfBasisPoints(load.min()), percentOfBasisPoints(load.median()),
                  percentOfBasisPoints(load.max()), s->maxLoadInterval(),
                  static_cast<double>(s->maxLoadEnd()) / sim::kCyclesPerSecond);
  } else {
    std::snprintf(line, sizeof line,
                  "thread load in the vertical blanking: unknown (no complete interval, or no ring)\n");
  }
  out << line;
  if (s->ringWatched()) {
    const ByteCounts c = byteCounts(in);
    std::snprintf(line, sizeof line,
                  "USART2: %s received, %" PRIu64 " handed to the terminal, %" PRIu64 " lost, %" PRIu64
                  " waiting in the ring\n",
                  sim::counted(c.received, "byte").c_str(), c.handed, c.lost, c.waiting);
    out << line;
    // Sampled at most every 0.25 ms (at exception entries), so a few bytes
    // below the true peak at worst.
    std::snprintf(line, sizeof line, "USART2 ring: at most %s waiting at once (it holds %u)\n",
                  sim::counted(s->mostWaiting(), "byte").c_str(), static_cast<unsigned>(firmware::kRingBytes - 1));
  } else {
    std::snprintf(line, sizeof line,
                  "USART2: %s received, %" PRIu64
                  " taken by the port (the image has no symbol %s: what the firmware did with them is unknown)\n",
                  sim::counted(in.bytesFed, "byte").c_str(), in.bytesTaken, firmware::kUsbRingSymbol);
  }
  out << line;
  for (const ReportInput::LineErrors& l : in.lines) {
    std::snprintf(line, sizeof line,
                  "%s line: %" PRIu64 " frames at the RX pin, %" PRIu64 " lost with the receiver off or the pin not "
                  "routed, %" PRIu64 " overruns, %" PRIu64 " framing errors, %" PRIu64 " noise errors\n",
                  l.usart.c_str(), l.frames, l.receiverOff, l.overruns, l.framing, l.noise);
    out << line;
  }
  if (in.watchdogRunning) {
    std::snprintf(line, sizeof line,
                  "watchdog: timeout %.1f ms; %" PRIu64 " refreshes, at most %.2f ms apart (the longest gap ending at "
                  "%.3f s)\n",
                  in.watchdogTimeout * 1e3, in.watchdogRefreshes, in.watchdogLongestGap * 1e3, in.watchdogLongestGapEnd);
  } else {
    std::snprintf(line, sizeof line, "watchdog: not running\n");
  }
  out << line;
  std::snprintf(line, sizeof line, "resets: %zu", in.resets.size());
  out << line;
  for (size_t i = 0; i < in.resets.size(); ++i) {
    std::snprintf(line, sizeof line, "%s%s at %.3f s", i ? ", " : " (", in.resets[i].cause.c_str(),
                  in.resets[i].seconds);
    out << line;
  }
  out << (in.resets.empty() ? "\n" : ")\n");
  // A firmware that writes a register the chip holds fixed at that moment
  // (DMA CNDTR with the channel on, SPI CR1 with SPE set, ...) shows here.
  out << "refused register writes:";
  if (in.refused.empty()) out << " none";
  for (size_t i = 0; i < in.refused.size(); ++i)
    out << (i ? ", " : " ") << in.refused[i].block << " " << in.refused[i].reg << " x" << in.refused[i].count;
  out << "\n";
}

// The one place that names the keys. A figure that the run could not give
// (no ring in the image, no complete blanking interval, no row) is null.
nlohmann::ordered_json reportJson(const ReportInput& in) {
  using json = nlohmann::ordered_json;
  json j;
  j["emulated_seconds"] = in.seconds;
  j["processor_cycles"] = in.cpuCycles;
  j["stopped"] = in.stopMessage.empty() ? json(nullptr) : json(in.stopMessage);
  j["hard_fault"] = in.hardFault;
  j["hard_fault_pc"] = in.hardFault ? json(in.hardFaultPc) : json(nullptr);
  const RunStats* s = in.stats;
  const bool ring = s && s->ringWatched();
  const ByteCounts c = ring ? byteCounts(in) : ByteCounts{};
  auto ifRing = [ring](uint64_t v) { return ring ? json(v) : json(nullptr); };
  j["bytes_received"] = ring ? c.received : in.bytesFed;
  j["bytes_taken"] = in.bytesTaken;
  j["bytes_handed"] = ifRing(c.handed);
  j["bytes_lost"] = ifRing(c.lost);
  j["bytes_waiting"] = ifRing(c.waiting);
  j["ring_max"] = ifRing(ring ? s->mostWaiting() : 0);
  const Distribution* load = ring && s->threadLoad().count() ? &s->threadLoad() : nullptr;
  auto ifLoad = [load](double v) { return load ? json(v) : json(nullptr); };
  j["thread_load_min_percent"] = ifLoad(load ? percentOfBasisPoints(load->min()) : 0);
  j["thread_load_median_percent"] = ifLoad(load ? percentOfBasisPoints(load->median()) : 0);
  j["thread_load_max_percent"] = ifLoad(load ? percentOfBasisPoints(load->max()) : 0);
  j["thread_load_max_interval"] = load ? json(s->maxLoadInterval()) : json(nullptr);
  j["thread_load_max_end_seconds"] = ifLoad(load ? static_cast<double>(s->maxLoadEnd()) / sim::kCyclesPerSecond : 0);
  const Distribution* share = s && s->blankingShare().count() ? &s->blankingShare() : nullptr;
  j["blanking_intervals"] = share ? share->count() : 0;
  j["thread_share_min_percent"] = share ? json(share->min() / 10.0) : json(nullptr);
  j["thread_share_median_percent"] = share ? json(share->median() / 10.0) : json(nullptr);
  j["thread_share_max_percent"] = share ? json(share->max() / 10.0) : json(nullptr);
  const Distribution* px = s && s->pixelDelay().count() ? &s->pixelDelay() : nullptr;
  j["rows"] = px ? px->count() : 0;
  j["rows_late"] = px ? s->lateRows() : 0;
  j["row_start_min_pclk"] = px ? json(px->min()) : json(nullptr);
  j["row_start_max_pclk"] = px ? json(px->max()) : json(nullptr);
  uint64_t spread = 0;
  j["row_start_spread_pclk"] = s && s->rowStartSpread(spread) ? json(spread) : json(nullptr);
  json byClocks = json::object(), byCause = json::object();
  if (s && px) {
    for (const auto& [late, n] : s->lateRowsByClocks()) byClocks[std::to_string(late)] = n;
    for (const auto& [cause, n] : s->lateRowsByCause()) byCause[causeName(in, cause)] = n;
  }
  j["rows_late_by_pclk"] = byClocks;
  j["rows_late_by_cause"] = byCause;
  j["rows_held_by_dma_port"] = s && px ? s->portHeldRows() : 0;
  j["dma_port_hold_max_pclk"] = s && px ? s->portHeldMostClocks() : 0;
  int64_t margin = 0;
  j["frame_event_margin_min_cycles"] = s && s->frameEventMargin(margin) ? json(margin) : json(nullptr);
  json slack = json::object();
  for (int v = 0; v < RunStats::kVideoEvents; ++v) {
    int64_t cycles = 0;
    slack[kVideoHandlerKeys[v]] = s && s->handlerSlack(v, cycles) ? json(cycles) : json(nullptr);
  }
  j["handler_slack_min_cycles"] = slack;
  j["cycle_model"] = in.cycleModel;
  j["icache_misses"] = in.icacheMisses;
  j["dcache_misses"] = in.dcacheMisses;
  j["flash_stall_cycles"] = in.flashStallCycles;
  json refused = json::object();  // "DMA1 CNDTR3": count
  for (const ReportInput::Refused& r : in.refused) refused[r.block + " " + r.reg] = r.count;
  j["refused_writes"] = refused;
  json lines = json::object();
  for (const ReportInput::LineErrors& l : in.lines)
    lines[l.usart] = json{{"frames", l.frames},     {"receiver_off", l.receiverOff}, {"overruns", l.overruns},
                          {"framing", l.framing}, {"noise", l.noise}};
  j["line_errors"] = lines;
  json resets = json::array();
  for (const ReportInput::Reset& r : in.resets) resets.push_back(json{{"seconds", r.seconds}, {"cause", r.cause}});
  j["resets"] = resets;
  j["watchdog_timeout_seconds"] = in.watchdogRunning ? json(in.watchdogTimeout) : json(nullptr);
  j["watchdog_refreshes"] = in.watchdogRefreshes;
  j["watchdog_longest_refresh_gap_seconds"] =
      in.watchdogRunning && in.watchdogRefreshes ? json(in.watchdogLongestGap) : json(nullptr);
  json handlers = json::object();
  if (s) {
    for (const auto& [exc, d] : s->handlerCycles()) {
      std::string name = handlerName(in, exc);
      // Two vectors may name one function (a shared default handler).
      if (handlers.contains(name)) name += " (exception " + std::to_string(exc) + ")";
      handlers[name] = json{{"min", d.min()}, {"median", d.median()}, {"max", d.max()}, {"runs", d.count()}};
    }
  }
  j["handlers"] = handlers;
  return j;
}

void writeReportJson(std::ostream& out, const ReportInput& in) { out << reportJson(in).dump(2) << "\n"; }

}  // namespace emu
