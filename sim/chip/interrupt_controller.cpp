#include "interrupt_controller.h"

namespace sim {

namespace {
constexpr uint32_t kShcsrMemFaultEna = 1u << 16;
constexpr uint32_t kShcsrBusFaultEna = 1u << 17;
constexpr uint32_t kShcsrUsgFaultEna = 1u << 18;
// Only the upper four bits of a priority field exist on the STM32L432.
constexpr uint8_t kImplementedPriorityBits = 0xF0;

bool isDevice(int exception) { return exception >= 16 && exception < InterruptController::kExceptions; }
}  // namespace

InterruptController::InterruptController() = default;

void InterruptController::setPendingBit(int exception, bool on) {
  if (pending_[exception] == on) return;
  pending_[exception] = on;
  pendingCount_ += on ? 1 : -1;
  const uint64_t bit = uint64_t{1} << (exception % 64);
  if (on)
    pendingMask_[exception / 64] |= bit;
  else
    pendingMask_[exception / 64] &= ~bit;
}

void InterruptController::setLevel(int irqn, bool high) {
  if (irqn < 0 || irqn >= kDeviceIrqs) return;
  const bool rising = high && !level_[irqn];
  level_[irqn] = high;
  // A falling line leaves a latched pending bit alone, as the NVIC does.
  if (rising) setPendingBit(16 + irqn, true);
}

void InterruptController::pend(int exception) {
  if (exception < kNmi || exception >= kExceptions) return;
  setPendingBit(exception, true);
}

void InterruptController::clearPending(int exception) {
  if (exception < kNmi || exception >= kExceptions) return;
  setPendingBit(exception, false);
  // Level-sensitive: the line, not the bit, says whether the request stands.
  if (isDevice(exception) && level_[exception - 16]) setPendingBit(exception, true);
}

int InterruptController::raiseFault(int exception) {
  int target = exception;
  if (!isEnabled(exception) || groupPriority(exception) >= executionPriority()) target = kHardFault;
  setPendingBit(target, true);
  return target;
}

bool InterruptController::isEnabled(int exception) const {
  switch (exception) {
    case kNmi:
    case kHardFault:
    case kSvCall:
    case kDebugMonitor:
    case kPendSv:
    case kSysTick:
      return true;
    case kMemManage:
      return (shcsr & kShcsrMemFaultEna) != 0;
    case kBusFault:
      return (shcsr & kShcsrBusFaultEna) != 0;
    case kUsageFault:
      return (shcsr & kShcsrUsgFaultEna) != 0;
    default:
      return isDevice(exception) && enabled[exception - 16];
  }
}

int InterruptController::priority(int exception) const {
  if (exception == kNmi) return -2;
  if (exception == kHardFault) return -1;
  const uint8_t field = exception < 16 ? shpr[exception] : ipr[exception - 16];
  return field & kImplementedPriorityBits;
}

int InterruptController::groupOf(int priorityValue) const {
  if (priorityValue < 0) return priorityValue;
  // PRIGROUP n: bits [7:n+1] are the group priority, bits [n:0] the sub-priority.
  return priorityValue >> (priGroup() + 1);
}

int InterruptController::groupPriority(int exception) const { return groupOf(priority(exception)); }

int InterruptController::executionPriority() const {
  int current = kThreadPriority;
  for (int i = 0; i < activeCount_; ++i) {
    const int g = groupPriority(stack_[i]);
    if (g < current) current = g;
  }
  if (basepri & kImplementedPriorityBits) {
    const int g = groupOf(basepri & kImplementedPriorityBits);
    if (g < current) current = g;
  }
  if (primask && current > 0) current = 0;
  if (faultmask && current > -1) current = -1;
  return current;
}

int InterruptController::highestPending() const {
  if (pendingCount_ == 0) return kNone;
  int best = kNone;
  int bestPriority = 0;
  // Ascending numbers: on equal priority the first one found (lowest number) wins.
  for (int word = 0; word < static_cast<int>(sizeof pendingMask_ / sizeof pendingMask_[0]); ++word) {
    for (uint64_t bits = pendingMask_[word]; bits != 0; bits &= bits - 1) {
      const int e = word * 64 + __builtin_ctzll(bits);
      if (e < kNmi || !isEnabled(e)) continue;
      const int p = priority(e);
      if (best == kNone || p < bestPriority) {
        best = e;
        bestPriority = p;
      }
    }
  }
  return best;
}

int InterruptController::takeable() const {
  const int e = highestPending();
  if (e == kNone) return kNone;
  return groupPriority(e) < executionPriority() ? e : kNone;
}

void InterruptController::enter(int exception) {
  setPendingBit(exception, false);
  if (active_[exception]) return;
  active_[exception] = true;
  stack_[activeCount_++] = exception;
}

void InterruptController::exit(int exception) {
  if (!active_[exception]) return;
  active_[exception] = false;
  int i = activeCount_ - 1;
  while (i >= 0 && stack_[i] != exception) --i;
  for (; i >= 0 && i < activeCount_ - 1; ++i) stack_[i] = stack_[i + 1];
  --activeCount_;
  if (isDevice(exception) && level_[exception - 16]) setPendingBit(exception, true);
}

}  // namespace sim
