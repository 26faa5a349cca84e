/*
 * Looks up a clock's frequency by its enumerator and keeps the list of subscribers to call when
 * clocks change. Across a chip reset, the subscriptions to be kept are moved out of one tree and
 * adopted by another.
 */
#include "clock_tree.h"

#include <algorithm>

namespace sim {

uint32_t ClockTree::hz(Clock c) const {
  switch (c) {
    case Clock::Sysclk:
      return sysclkHz();
    case Clock::Hclk:
      return hclkHz();
    case Clock::Pclk1:
      return pclk1Hz();
    case Clock::Pclk2:
      return pclk2Hz();
    case Clock::TimerApb1:
      return timerApb1Hz();
    case Clock::TimerApb2:
      return timerApb2Hz();
    case Clock::Usart1Kernel:
      return usart1KernelHz();
    case Clock::Usart2Kernel:
      return usart2KernelHz();
  }
  return 0;
}

void ClockTree::unsubscribe(const void* owner) const {
  subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [owner](const Subscription& s) { return s.owner == owner; }),
              subs_.end());
}

void ClockTree::notify(ClockSet changed) const {
  // A subscriber may subscribe others while it is told: walk by index, over
  // those present when the change happened.
  const size_t n = subs_.size();
  // The second bound keeps the index inside the list when a callback unsubscribes and shrinks it.
  for (size_t i = 0; i < n && i < subs_.size(); ++i)
    if (subs_[i].clocks.overlaps(changed)) {
      // Runs a copy, since a callback that subscribes may reallocate subs_ and destroy the stored
      // function during its own call.
      const std::function<void()> onChange = subs_[i].onChange;
      onChange();
    }
}

std::vector<ClockTree::Subscription> ClockTree::takeSubscriptionsOutside(const void* begin, const void* end) const {
  const auto first = reinterpret_cast<uintptr_t>(begin), last = reinterpret_cast<uintptr_t>(end);
  std::vector<Subscription> taken;
  for (Subscription& s : subs_) {
    const auto o = reinterpret_cast<uintptr_t>(s.owner);
    if (o < first || o >= last) taken.push_back(std::move(s));
  }
  // Drops the subscriptions owned inside the range along with the moved-from entries.
  subs_.clear();
  return taken;
}

void ClockTree::adoptSubscriptions(std::vector<Subscription> subs) const {
  for (Subscription& s : subs) {
    subs_.push_back(std::move(s));
    const std::function<void()> onChange = subs_.back().onChange;
    onChange();
  }
}

}  // namespace sim
