#include "interrupt_controller.h"

namespace sim {

namespace {
// Only the upper four bits of a priority field exist on the STM32L432.
constexpr uint8_t kImplementedPriorityBits = 0xF0;

bool isDevice(int exception) { return exception >= 16 && exception < InterruptController::kExceptions; }
// The exceptions whose enable a register holds: the device lines and the
// three configurable faults.
bool hasEnable(int exception) {
  return isDevice(exception) || (exception >= InterruptController::kMemManage &&
                                 exception <= InterruptController::kUsageFault);
}
}  // namespace

InterruptController::InterruptController() {
  // NMI, HardFault, SVCall, DebugMonitor, PendSV and SysTick have no enable bit.
  const int alwaysEnabled[] = {kNmi, kHardFault, kSvCall, kDebugMonitor, kPendSv, kSysTick};
  for (int e : alwaysEnabled) enabled_[e] = true;
  priority_[kNmi] = -2;
  priority_[kHardFault] = -1;
}

void InterruptController::setEnabled(int exception, bool on) {
  if (hasEnable(exception)) enabled_[exception] = on;
}

void InterruptController::setPriorityField(int exception, uint8_t field) {
  if (exception > kHardFault && exception < kExceptions)
    priority_[exception] = static_cast<int16_t>(field & kImplementedPriorityBits);
}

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

int InterruptController::groupOf(int priorityValue) const {
  if (priorityValue < 0) return priorityValue;
  // PRIGROUP n: bits [7:n+1] are the group priority, bits [n:0] the sub-priority.
  return priorityValue >> (priGroup_ + 1);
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
      if (!enabled_[e]) continue;
      const int p = priority_[e];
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
