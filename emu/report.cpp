#include "report.h"

#include <cinttypes>
#include <cstdio>

#include "board.h"
#include "memory_map.h"
#include "serial_layout.h"

namespace emu {

namespace {

// Where the ring reader's members lie in the image's RAM.
constexpr uint32_t kRingStart = offsetof(dmasinfos_board, start);
constexpr uint32_t kRingEnd = offsetof(dmasinfos_board, end);
constexpr uint32_t kRingRead = offsetof(dmasinfos_board, rd_pointer);

}  // namespace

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

RunStats::RunStats(sim::Board& board, Memory& mem, int lineIrq) : board_(board), mem_(mem), lineIrq_(lineIrq) {}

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
  }
  lineLevel_ = level;
}

void RunStats::pixels(sim::Cycles t, const uint8_t*, size_t count, sim::Cycles cyclesPerBit) {
  if (!awaitingPixel_ || count == 0 || t < lineEventT_ || cyclesPerBit == 0) return;
  awaitingPixel_ = false;
  pixelDelay_.add((t - lineEventT_) / cyclesPerBit);
}

void RunStats::exceptionEntered(int, sim::Cycles t) {
  lineLevel_ = board_.irq.lineLevel(lineIrq_);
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
  // The visible window is open while sleep-on-exit is set: the blanking
  // interval runs from the return that finds it clear to the return that
  // finds it set again (the frame event's).
  if (windowOpen_ && !sleepOnExit) {
    blankingStarted_ = true;
    blankingT_ = t;
    blankingThread_ = threadTime;
  } else if (!windowOpen_ && sleepOnExit && blankingStarted_ && t > blankingT_) {
    blankingShare_.add((threadTime - blankingThread_) * 1000 / (t - blankingT_));
    blankingStarted_ = false;
  }
  windowOpen_ = sleepOnExit;
}

void RunStats::sampleRing() {
  if (!readerAddr_) return;
  uint32_t start = 0, end = 0, rd = 0, count = 0;
  if (!mem_.read32(readerAddr_ + kRingStart, start) || !mem_.read32(readerAddr_ + kRingEnd, end) ||
      !mem_.read32(readerAddr_ + kRingRead, rd))
    return;
  if (end <= start || rd < start || rd >= end) return;  // not set up yet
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
  if (!readerAddr_ || !mem_.read32(readerAddr_ + kRingStart, start) || !mem_.read32(readerAddr_ + kRingEnd, end) ||
      end <= start)
    return 0;
  const uint32_t size = end - start;
  const uint32_t writer = (size - lastCount_) % size;
  const uint32_t reader = lastRd_ ? lastRd_ - start : 0;
  return (writer - reader + size) % size;
}

void writeReport(std::ostream& out, const ReportInput& in) {
  char line[256];
  std::snprintf(line, sizeof line, "emulated time: %.3f s, %" PRIu64 " processor cycles\n", in.seconds, in.cpuCycles);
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
    auto it = in.handlerNames.find(exc);
    const std::string name = it != in.handlerNames.end() && !it->second.empty() ? it->second
                                                                               : "exception " + std::to_string(exc);
    std::snprintf(line, sizeof line, "  %-28s %6" PRIu64 " %6" PRIu64 " %6" PRIu64 " %10" PRIu64 "\n", name.c_str(),
                  d.min(), d.median(), d.max(), d.count());
    out << line;
  }
  const Distribution& px = s->pixelDelay();
  if (px.count()) {
    std::snprintf(line, sizeof line,
                  "line event (TIM1 CC2 compare at count 84) to first pixel of the row: min %" PRIu64
                  ", max %" PRIu64 " pixel clocks; %" PRIu64 " of %" PRIu64 " rows later than the min\n",
                  px.min(), px.max(), px.aboveMin(), px.count());
  } else {
    std::snprintf(line, sizeof line, "line event to first pixel: no row was sent\n");
  }
  out << line;
  const Distribution& bl = s->blankingShare();
  if (bl.count()) {
    std::snprintf(line, sizeof line,
                  "thread share of each vertical blanking interval: min %.1f %%, median %.1f %%, max %.1f %% (%" PRIu64
                  " intervals)\n",
                  bl.min() / 10.0, bl.median() / 10.0, bl.max() / 10.0, bl.count());
  } else {
    std::snprintf(line, sizeof line, "thread share of the vertical blanking: no complete interval\n");
  }
  out << line;
  if (s->ringWatched()) {
    const uint64_t received = in.bytesFed ? in.bytesFed : s->bytesStored();
    const uint64_t waiting = s->bytesWaiting();
    const uint64_t accounted = s->bytesHanded() + waiting;
    std::snprintf(line, sizeof line,
                  "USART2: %" PRIu64 " bytes received, %" PRIu64 " handed to the terminal, %" PRIu64
                  " lost, %" PRIu64 " waiting in the ring\n",
                  received, s->bytesHanded(), received > accounted ? received - accounted : 0, waiting);
    out << line;
    // Sampled at most every 0.25 ms (at exception entries), so a few bytes
    // below the true peak at worst.
    std::snprintf(line, sizeof line, "USART2 ring: at most %" PRIu64 " bytes waiting at once (it holds 255)\n",
                  s->mostWaiting());
  } else {
    std::snprintf(line, sizeof line, "USART2: the image has no symbol serialdmaUSB; byte counts unknown\n");
  }
  out << line;
}

}  // namespace emu
