// Figures of an emulator run: cycles per handler, the delay from the line
// event's compare to the first pixel of the row, how much of each vertical
// blanking interval the thread uses (all of its running time, and the load:
// the main-loop passes that had work), and what became of the bytes
// received. Gathered while the run goes; Emulator::figures reads them out
// into the run's figures (run_figures.h).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "scheduler.h"
#include "video_signals.h"

namespace sim {
class Board;
}

namespace emu {

class Memory;

// min / median / max of a set of whole numbers, kept as a histogram (an
// array for the small values that handlers and delays take, a map beyond).
class Distribution {
 public:
  void add(uint64_t v) {
    if (v < kSmall) {
      if (small_.empty()) small_.assign(kSmall, 0);
      ++small_[v];
    } else {
      ++large_[v];
    }
    if (n_ == 0 || v < min_) min_ = v;
    if (v > max_) max_ = v;
    ++n_;
  }
  uint64_t count() const { return n_; }
  uint64_t min() const { return min_; }
  uint64_t max() const { return max_; }
  uint64_t median() const;
  // How many samples differ from the smallest.
  uint64_t aboveMin() const { return n_ ? n_ - countOf(min_) : 0; }

 private:
  static constexpr uint64_t kSmall = 4096;
  uint64_t countOf(uint64_t v) const;
  std::vector<uint64_t> small_;
  std::map<uint64_t, uint64_t> large_;
  uint64_t n_ = 0, min_ = 0, max_ = 0;
};

class RunStats : public sim::VideoSignals {
 public:
  // The device interrupts of the three video events: the line event (TIM1
  // capture/compare), the frame event (TIM2) and the row complete (the SPI's
  // DMA channel); -1 for one the run does not watch.
  RunStats(sim::Board& board, Memory& mem, int lineIrq, int frameIrq = -1, int rowIrq = -1);

  // The reader state of the USB ring in RAM (rd_pointer and its bounds), and
  // the DMA channel count register that fills it; without them the byte
  // counts of the report are left out.
  void watchRing(uint32_t readerAddr, uint32_t countRegAddr);

  // After every event of the board's time base.
  void afterEvent(sim::Cycles t);
  // From the processor model.
  void exceptionEntered(int exc, sim::Cycles t);
  void handlerDone(int exc, uint64_t cycles);
  // The core went to sleep in thread mode (WFI).
  void sleeping() { running_ = kAsleep; }
  void exceptionReturned(sim::Cycles t, bool sleepOnExit, sim::Cycles threadTime);
  // The thread read the ring's count register: each pass of the main loop
  // starts with one such read. `threadTime` as Cpu::threadTime().
  void threadReadCount(sim::Cycles threadTime);
  // The thread entered the idle demo's typer.
  void demoRan() { passBusy_ = true; }

  // VideoSignals: the pixel stream, for the first pixel after each line event.
  void hsync(sim::Cycles, bool) override {}
  void vsync(sim::Cycles, bool) override {}
  void pixels(sim::Cycles t, const uint8_t* bytes, size_t count, sim::Cycles cyclesPerBit) override;

  // Brings the ring counts up to date (call before reading them).
  void sampleRing();
  // The chip was reset: its core restarts in thread mode, the video with
  // its first row, and the ring's reader state is the old one until the
  // start-up code clears it and sets it up again.
  void boardReset();

  const std::map<int, Distribution>& handlerCycles() const { return handlers_; }
  const Distribution& pixelDelay() const { return pixelDelay_; }  // in pixel clocks
  // What was running when a row's line event came: an exception number, or
  // one of these. kDmaPort: nothing ran (the core slept), but the row's
  // first transfer waited for the DMA controller's port, busy with another
  // channel's transfer.
  static constexpr int kThread = 0, kAsleep = -1, kFirstRow = -2, kDmaPort = -3;
  // Rows later than the earliest of the rows but the first after reset (which
  // goes out through the full start), by how many pixel clocks later and by
  // what was running at their line event. A row that only waited for the DMA
  // port is not late: no code of ours held it, and no firmware can avoid a
  // transfer already in progress; those rows are counted apart (portHeldRows)
  // and bounded by the row start spread.
  std::map<uint64_t, uint64_t> lateRowsByClocks() const;
  std::map<int, uint64_t> lateRowsByCause() const;
  uint64_t lateRows() const;
  // Rows whose first transfer waited for the DMA port and that were later than
  // the earliest row for it, and the most pixel clocks one was later.
  uint64_t portHeldRows() const;
  uint64_t portHeldMostClocks() const;
  // Max - min of the line event to first pixel delay over all rows but the
  // first after reset (in pixel clocks): what a viewer sees as rows that
  // jump; false before the second row.
  bool rowStartSpread(uint64_t& spread) const {
    spread = laterRows_.max() - laterRows_.min();
    return laterRows_.count() > 0;
  }
  // The video handlers, in this order: the line event's, the frame event's,
  // the row complete's.
  static constexpr int kVideoEvents = 3;
  static constexpr int kLineEvent = 0, kFrameEvent = 1, kRowComplete = 2;
  // A video handler's slack: cycles from its end to the next video event
  // (negative: one came while it ran), the least over the run but the row
  // complete of the first row after reset; false when the handler has not
  // ended before a video event yet.
  bool handlerSlack(int video, int64_t& minimum) const {
    minimum = slack_[video].min;
    return slack_[video].seen;
  }
  // Cycles from the end of the frame event's handler to the next line event
  // (negative: the line event came while it ran); false before any.
  bool frameEventMargin(int64_t& minimum) const {
    minimum = marginMin_;
    return marginSeen_;
  }
  const Distribution& blankingShare() const { return blankingShare_; }  // per mille of each interval
  // The thread's load in each interval: the cycles of the main-loop passes
  // that handed a byte to the terminal or ran the demo, in hundredths of a
  // per cent of the interval; and the interval of the largest (numbered from
  // 1 at the first complete one) with the time of its end.
  const Distribution& threadLoad() const { return threadLoad_; }
  uint64_t maxLoadInterval() const { return maxLoadInterval_; }
  // Over the whole run: the thread cycles of the passes with work, and how
  // many there were (one per byte handed over, or per call of the demo).
  sim::Cycles busyCycles() const { return busyCycles_; }
  uint64_t busyPasses() const { return busyPasses_; }
  sim::Cycles longestPass() const { return longestPass_; }  // the most thread cycles one of them took
  sim::Cycles maxLoadEnd() const { return maxLoadEnd_; }
  uint64_t bytesStored() const { return stored_; }       // written into the ring by its DMA channel
  uint64_t bytesHanded() const { return handed_; }       // taken out by the reader
  uint64_t bytesWaiting() const;                         // in the ring, not yet read
  uint64_t mostWaiting() const { return mostWaiting_; }  // the most seen waiting at once
  bool ringWatched() const { return readerAddr_ != 0; }

 private:
  sim::Board& board_;
  Memory& mem_;
  int lineIrq_;
  bool lineLevel_ = false;
  int videoIrq_[kVideoEvents];
  bool videoLevel_[kVideoEvents] = {};
  struct Slack {
    bool seen = false;
    int64_t min = 0;
    bool ended = false;  // the handler ended, no video event since
    sim::Cycles endT = 0;
    bool eventWhileRunning = false;
    sim::Cycles eventT = 0;
    uint64_t runs = 0;
    bool counts = true;  // the last run's end is a sample
    void add(int64_t v) {
      if (!seen || v < min) min = v;
      seen = true;
    }
  };
  Slack slack_[kVideoEvents];
  void videoLevels(sim::Cycles t, bool eventsDue);
  // The earliest line event to first pixel delay of the rows after the first.
  uint64_t earliestRow() const;
  int videoIndex(int exc) const;
  bool awaitingPixel_ = false;
  sim::Cycles lineEventT_ = 0;
  int frameExc_ = -1;      // exception number of the frame event
  int running_ = kThread;  // what runs now (an exception number, kThread, kAsleep)
  int causeAtLine_ = kThread;
  std::map<std::pair<uint64_t, int>, uint64_t> rowsByDelayAndCause_;
  bool marginPending_ = false;  // the frame event's handler ended, no line event since
  sim::Cycles frameEnd_ = 0;
  bool lineDuringFrame_ = false;
  sim::Cycles lineDuringFrameT_ = 0;
  bool marginSeen_ = false;
  int64_t marginMin_ = 0;
  void addMargin(int64_t m) {
    if (!marginSeen_ || m < marginMin_) marginMin_ = m;
    marginSeen_ = true;
  }
  std::map<int, Distribution> handlers_;
  Distribution pixelDelay_;
  Distribution laterRows_;  // pixelDelay_ without the first row after reset
  Distribution blankingShare_;
  bool windowOpen_ = false;
  bool blankingStarted_ = false;
  sim::Cycles blankingT_ = 0;
  sim::Cycles blankingThread_ = 0;
  uint64_t intervals_ = 0;

  Distribution threadLoad_;
  bool passOpen_ = false;       // a pass has started since the ring was set up
  bool passBusy_ = false;       // the open pass ran the demo
  sim::Cycles passBegin_ = 0;   // thread time at the open pass's count read
  sim::Cycles passStart_ = 0;   // where its part in the open interval begins
  uint32_t passRd_ = 0;         // the reader's rd_pointer when the open pass started
  sim::Cycles loadCycles_ = 0;  // busy passes ended in the open interval
  sim::Cycles busyCycles_ = 0;
  uint64_t busyPasses_ = 0;
  sim::Cycles longestPass_ = 0;
  uint64_t maxLoadInterval_ = 0;
  sim::Cycles maxLoadEnd_ = 0;
  bool readerPointer(uint32_t& rd) const;

  bool awaitRingClear_ = false;  // after a reset: the reader state still holds the old ring
  bool firstRow_ = true;         // the next row goes out through the full start
  uint32_t readerAddr_ = 0;
  uint32_t countReg_ = 0;
  uint32_t lastRd_ = 0;
  uint32_t lastCount_ = 0;
  sim::Cycles lastSample_ = 0;
  uint64_t stored_ = 0;
  uint64_t handed_ = 0;
  uint64_t mostWaiting_ = 0;
};

}  // namespace emu
