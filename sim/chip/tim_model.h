// TIM1 (advanced control, 16-bit) and TIM2 (general purpose, 32-bit) of the
// STM32L432, as far as this board uses them: up-counting from the internal
// clock or, in external clock mode 1, from the master timer's trigger
// output on ITR0; the update event with its preloads, UIF and TRGO; compare
// flags; frozen, forced and PWM 1/2 output modes; channel 1's pin, which is
// HSYNC (PA8) for TIM1 and VSYNC (PA0) for TIM2.
//
// Nothing is stepped per count. The counter is a function of time between
// the moments where something happens (a compare match, an overflow, a
// register access), and the model catches up to the present lazily. It
// schedules an event only where an effect must appear at its own time: an
// interrupt flag whose enable is set, an overflow while a slave counts this
// timer's updates or while channel 1 drives its pin. With the video timing
// that is two events per scan line on TIM1 (update and channel 2 compare)
// and none on TIM2, which counts TIM1's updates as they are pushed to it.
//
// Sync edges are reported to VideoSignals with their exact times, in time
// order, at the latest when the timer next catches up (an event, a register
// access, or sync()). The SPI calls sync() before it hands a pixel run on,
// so every edge up to that moment is out first.
//
// The kernel clock (TIM1: ClockTree::timerApb2Hz, TIM2: timerApb1Hz) is read
// when counting starts (CEN, or UG while counting); the firmware sets the
// clock tree before it starts the timers.
//
// A channel 1 output that is not enabled (CC1E clear, or MOE clear on TIM1)
// leaves the pin undriven: it is reported high, as the monitor's sync input
// pulls it (both wires idle high).
//
// Not modelled: down and centre-aligned counting, input capture, the other
// slave modes, external clock mode 2, DMA requests, break inputs, dead
// time, complementary outputs, output modes 1-3 (treated as frozen), the
// CEN and trigger resynchronisation delays of a few kernel clocks.
#pragma once

#include <cstdint>

#include "clock_tree.h"
#include "irq_lines.h"
#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"
#include "video_signals.h"

namespace sim {

class TimModel : public RegisterBlock<TimModel> {
 public:
  // cppcheck-suppress duplInheritedMember ; the base reads the model's own trait
  static constexpr bool kWholeWordWrites = true;
  // The sync signal that channel 1's pin carries on this board.
  enum class SyncOutput { Hsync /* TIM1, PA8 */, Vsync /* TIM2, PA0 */ };

  // info: blocks::kTim1 or blocks::kTim2; what sets them apart (counter
  // width, the registers and fields each has, its interrupt lines, its
  // bus) is read from it.
  TimModel(const PeripheralInfo& info, Scheduler& sched, IrqLines& irq, const ClockTree& clocks, SyncOutput output,
           VideoSignals& video);
  ~TimModel() override;

  // This timer's TRGO is `slave`'s internal trigger ITR0.
  void connectSlave(TimModel& slave);

  // Catches up to the scheduler's present: counter, flags, interrupt lines,
  // and every channel 1 edge up to now reported.
  void sync();

  // Channel 1's pin level as last reported.
  bool pinLevel() const { return pin_; }

  // `observer(ctx, t)` at every update event of the counter's overflow, at
  // its time t (for tools that place other clocks against this timer).
  void setUpdateObserver(void (*observer)(void*, Cycles), void* ctx) {
    updateObserver_ = observer;
    updateCtx_ = ctx;
  }

 private:
  static void onEvent(void* ctx, Cycles when);

  friend class RegisterBlock<TimModel>;
  uint32_t readReg(uint32_t offset, uint32_t lanes = ~0u);
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask = ~0u);

  // Counting.
  bool extClock() const;
  uint32_t top() const { return cnt_ <= arrA_ ? arrA_ : maxCount_; }
  Cycles tickTime(uint64_t idx) const { return ratio_ ? anchor_ + idx * ratio_ : tickTimeFractional(idx); }
  // A kernel clock that does not divide the time base (the 4 MHz reset clock).
  __attribute__((noinline)) Cycles tickTimeFractional(uint64_t idx) const;
  int64_t lastTick(Cycles t) const;  // index of the last kernel tick at or before t (-1: none)
  void planNextPoint();
  // The point's and the overflow's times for a kernel clock that does not
  // divide the time base (wide arithmetic, out of line).
  __attribute__((noinline)) void planFractionalTimes(uint64_t overflowIdx);
  inline bool advanceTo(Cycles t);
  __attribute__((noinline)) void passPoints(Cycles t);  // at least one point is due by t
  void catchUpCount(Cycles t);
  void startCounting(Cycles t);
  void stopCounting(Cycles t);
  void setCountingFromRegs(Cycles t);
  void overflow(Cycles t);
  void updateEvent(Cycles t, bool software);
  void matchesAt(Cycles t);
  void stepExternal(Cycles t);
  void onTrigger(Cycles t);  // a rising edge on ITR0
  bool wantsTrigger() const;
  void trgo(Cycles t);

  // Outputs and interrupts.
  void decodeChannels();
  bool isOutput(int ch) const { return mode_[ch] >= 0; }
  bool pinDriven() const;  // channel 1's output enabled (and, on TIM1, the main output)
  bool preloaded(int ch) const { return preload_[ch]; }
  void updateRefs();
  void updatePin(Cycles t);
  void updateIrq();
  void reschedule();
  Cycles timeOfCount(uint64_t count) const;  // in the current period, count > cnt_

  Scheduler& sched_;
  IrqLines& irq_;
  const ClockTree& clocks_;
  VideoSignals& video_;
  const SyncOutput output_;
  // What the timer's table says of it.
  const uint32_t maxCount_;                       // CNT's width
  const bool onApb2_;                             // its kernel clock is APB2's timer clock (else APB1's)
  const bool hasMoe_;                             // a break and dead-time register whose MOE gates the outputs
  const bool hasUifCopy_;                         // CNT's bit 31 can show UIF
  const uint32_t egrFlags_;                       // the flags that EGR's event bits raise
  const uint32_t interruptEnables_;               // DIER's interrupt enables
  const int upIrq_, brkIrq_, trgComIrq_, ccIrq_;  // TIM1's four lines
  const int irqLine_;                             // or the one line of every source (TIM2)
  Event event_{&TimModel::onEvent, this};
  TimModel* slave_ = nullptr;
  TimModel* master_ = nullptr;
  void (*updateObserver_)(void*, Cycles) = nullptr;
  void* updateCtx_ = nullptr;

  // The registers as written (the preload side where there is one) are in
  // the base's storage. Active (shadow) values, loaded at the update event.
  uint32_t pscA_ = 0, arrA_ = 0, rep_ = 0;
  uint32_t ccrA_[4] = {};

  // Time base. While counting from the internal clock, kernel tick i comes
  // at anchor_ + i / kernelHz and the next increment is at tick nextIdx_.
  uint32_t cnt_ = 0;
  bool counting_ = false;
  Cycles anchor_ = 0;
  uint64_t hz_ = 0;
  uint64_t ratio_ = 0;  // cycles per kernel tick when whole, else 0
  uint64_t nextIdx_ = 0;
  uint32_t pscPhase_ = 0;  // prescaler clocks already counted while stopped
  Cycles syncTime_ = 0;
  // The next compare match or overflow, planned whenever the state changes.
  Cycles pointTime_ = kNever;
  Cycles overflowTime_ = kNever;
  uint64_t pointIdx_ = 0;
  uint32_t pointTarget_ = 0;
  bool pointOverflow_ = false;

  int8_t mode_[4] = {};   // OCxM of an output channel (0 frozen ... 7 PWM 2), -1 for an input
  bool preload_[4] = {};  // OCxPE
  uint32_t refMask_ = 0;
  uint32_t outputMask_ = 0xFu;  // bit ch: channel ch is an output (all four after reset)
  bool ref_[4] = {};
  bool pin_ = true;
  Cycles lastEdge_ = 0;
  bool line_[4] = {};
};

// Built once, in tim_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<TimModel>;

}  // namespace sim
