#include "run_stats.h"

#include <algorithm>

#include "board.h"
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

}  // namespace emu
