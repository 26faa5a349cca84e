// The one time base of a simulated board: processor cycles at 50.4 MHz
// (one pixel clock is two cycles). Models put their next due moment here as
// an Event; the runner (host binding or emulator) advances time and lets the
// due events fire in order. Nothing here reads the wall clock.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

using Cycles = uint64_t;

constexpr uint64_t kCyclesPerSecond = 50'400'000;  // time-base units per second
constexpr Cycles kNever = UINT64_MAX;

// A model-owned, re-armable one-shot. The model keeps it as a member and
// hands it to Scheduler::schedule; the scheduler never owns or frees it.
struct Event {
  using Fire = void (*)(void* ctx, Cycles when);
  Event() = default;
  Event(Fire fire_fn, void* context) : fire(fire_fn), ctx(context) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Fire fire = nullptr;
  void* ctx = nullptr;
  // Managed by the scheduler.
  Cycles when = kNever;
  uint64_t order = 0;
  int heapIndex = -1;
  bool armed() const { return heapIndex >= 0; }
};

class Scheduler {
 public:
  Cycles now() const { return now_; }

  // Arms `e` to fire at `when` (clamped to now()); re-arms it if already armed.
  // Events due at the same moment fire in the order they were scheduled.
  // A model never asks for a moment already past: such requests are
  // counted, for the checks that drive the models with any register sequence.
  void schedule(Event& e, Cycles when);
  uint64_t pastRequests() const { return pastRequests_; }
  void cancel(Event& e);
  // Cancels every armed event whose Event object lies in [begin, end): the
  // events of the models inside one object (a board being reset).
  void cancelWithin(const void* begin, const void* end);

  // Moment of the earliest armed event, or kNever. Asked at every yield
  // point, so it is kept up to date rather than looked up.
  Cycles nextDue() const { return next_; }

  // Fires the earliest event if it is due at or before `limit`; now() moves to
  // its time. Returns false (and leaves now() alone) when none is due.
  bool fireNext(Cycles limit);

  // The runners' event loop: fires every event due at or before `t`, in
  // order, then moves now() to `t` (never back). True when any fired, after
  // which an interrupt may be pending. Nothing due, the usual case at a
  // register access, is decided in line.
  bool runUntil(Cycles t) {
    if (t < next_) {
      if (t > now_) now_ = t;
      return false;
    }
    return fireDueBy(t);
  }
  // `observe` runs after each event that runUntil fires, at the event's
  // moment (the emulator's figures watch the interrupt lines there). One
  // observer; nullptr for none.
  using Observer = void (*)(void* ctx, Cycles when);
  void observeEvents(Observer observe, void* ctx) {
    observer_ = observe;
    observerCtx_ = ctx;
  }

  // Moves time forward without firing anything; callers must make sure no
  // event is due before `t` (used by cost charging between yields).
  void setNow(Cycles t) { now_ = t; }

 private:
  bool before(const Event* a, const Event* b) const {
    return a->when != b->when ? a->when < b->when : a->order < b->order;
  }
  void siftUp(int i);
  void siftDown(int i);
  void removeAt(int i);
  void updateNext() { next_ = heap_.empty() ? kNever : heap_.front()->when; }
  bool fireDueBy(Cycles t);

  Cycles now_ = 0;
  Cycles next_ = kNever;
  uint64_t nextOrder_ = 0;
  uint64_t pastRequests_ = 0;
  std::vector<Event*> heap_;
  Observer observer_ = nullptr;
  void* observerCtx_ = nullptr;
};

// Converts a count of `hz` clock periods into time-base cycles, rounding to
// the nearest cycle (all clocks of the board divide 50.4 MHz evenly except
// the 4 MHz reset clock, 12.6 cycles per period).
inline Cycles periodsToCycles(uint64_t periods, uint64_t hz) { return (periods * kCyclesPerSecond + hz / 2) / hz; }

}  // namespace sim
