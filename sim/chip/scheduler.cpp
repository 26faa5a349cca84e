/*
 * Armed events sit in a binary min-heap of pointers, ordered by due moment and then by order of
 * scheduling. Each event stores its own heap slot, so re-arming and cancelling need no search.
 * Every insertion or removal ends by refreshing next_, which runUntil checks before it enters
 * fireDueBy.
 */
#include "scheduler.h"

namespace sim {

void Scheduler::schedule(Event& e, Cycles when) {
  if (e.armed()) removeAt(e.heapIndex);
  if (when < now_) {
    ++pastRequests_;
    when = now_;
  }
  e.when = when;
  e.order = nextOrder_++;
  e.heapIndex = static_cast<int>(heap_.size());
  heap_.push_back(&e);
  siftUp(e.heapIndex);
  updateNext();
}

void Scheduler::cancel(Event& e) {
  if (e.armed()) removeAt(e.heapIndex);
}

void Scheduler::cancelWithin(const void* begin, const void* end) {
  const auto lo = reinterpret_cast<uintptr_t>(begin), hi = reinterpret_cast<uintptr_t>(end);
  // Collected first, since each cancel reorders heap_ and would upset a loop over it.
  std::vector<Event*> inside;
  for (Event* e : heap_)
    if (reinterpret_cast<uintptr_t>(e) >= lo && reinterpret_cast<uintptr_t>(e) < hi) inside.push_back(e);
  for (Event* e : inside) cancel(*e);
}

bool Scheduler::fireNext(Cycles limit) {
  if (next_ > limit) return false;
  Event* e = heap_.front();
  // Disarmed before the call, so the callback can arm the same event again.
  removeAt(0);
  now_ = e->when;
  e->fire(e->ctx, e->when);
  return true;
}

bool Scheduler::fireDueBy(Cycles t) {
  bool fired = false;
  while (fireNext(t)) {
    fired = true;
    if (observer_) observer_(observerCtx_, now_);
  }
  if (t > now_) now_ = t;
  return fired;
}

void Scheduler::siftUp(int i) {
  while (i > 0) {
    int parent = (i - 1) / 2;
    if (!before(heap_[i], heap_[parent])) break;
    std::swap(heap_[i], heap_[parent]);
    heap_[i]->heapIndex = i;
    heap_[parent]->heapIndex = parent;
    i = parent;
  }
}

void Scheduler::siftDown(int i) {
  const int n = static_cast<int>(heap_.size());
  for (;;) {
    int best = i;
    int l = 2 * i + 1, r = l + 1;
    if (l < n && before(heap_[l], heap_[best])) best = l;
    if (r < n && before(heap_[r], heap_[best])) best = r;
    if (best == i) break;
    std::swap(heap_[i], heap_[best]);
    heap_[i]->heapIndex = i;
    heap_[best]->heapIndex = best;
    i = best;
  }
}

void Scheduler::removeAt(int i) {
  Event* gone = heap_[i];
  const int last = static_cast<int>(heap_.size()) - 1;
  if (i != last) {
    heap_[i] = heap_[last];
    heap_[i]->heapIndex = i;
  }
  heap_.pop_back();
  // The moved entry may come from another branch and precede its new parent: with times 1, 10, 2,
  // 11, 12, 3, removing 11 puts 3 under 10, so it must rise.
  if (i != last) {
    siftDown(i);
    siftUp(i);
  }
  gone->heapIndex = -1;
  updateNext();
}

}  // namespace sim
