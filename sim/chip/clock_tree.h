// The frequencies that the clock controller's registers give at this moment,
// and who is told when they change. Implemented by the RCC model; read by
// every model that counts a clock and by the runners, whose cost of an
// instruction depends on HCLK.
//
// A user that keeps something derived from a clock (a cost per cycle, a
// timer's rate) subscribes to that clock instead of asking after every
// register write: the tree tells it once the new frequency holds, whether
// the change came with a register write (a prescaler) or later (a system
// clock switch completes when its source becomes ready).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

// The clock outputs a user may subscribe to.
enum class Clock : uint8_t {
  Sysclk,
  Hclk,
  Pclk1,
  Pclk2,
  TimerApb1,
  TimerApb2,
  Usart1Kernel,
  Usart2Kernel,
};
constexpr unsigned kClockCount = 8;

// A set of clock outputs: Clock::Hclk | Clock::Pclk1.
struct ClockSet {
  uint32_t bits = 0;
  constexpr ClockSet() = default;
  constexpr ClockSet(Clock c) : bits(1u << static_cast<unsigned>(c)) {}  // NOLINT(google-explicit-constructor)
  constexpr bool has(Clock c) const { return (bits >> static_cast<unsigned>(c)) & 1u; }
  constexpr bool any() const { return bits != 0; }
  constexpr bool overlaps(ClockSet o) const { return (bits & o.bits) != 0; }
  constexpr ClockSet operator|(ClockSet o) const { return fromBits(bits | o.bits); }
  static constexpr ClockSet fromBits(uint32_t b) {
    ClockSet s;
    s.bits = b;
    return s;
  }
};
constexpr ClockSet operator|(Clock a, Clock b) { return ClockSet(a) | ClockSet(b); }

class ClockTree {
 public:
  virtual ~ClockTree() = default;
  virtual uint32_t sysclkHz() const = 0;
  virtual uint32_t hclkHz() const = 0;
  virtual uint32_t pclk1Hz() const = 0;
  virtual uint32_t pclk2Hz() const = 0;
  // Timers on APB1/APB2 run at twice PCLKx whenever that APB divider is not 1.
  virtual uint32_t timerApb1Hz() const = 0;
  virtual uint32_t timerApb2Hz() const = 0;
  // USART kernel clocks after the CCIPR selection (PCLK, SYSCLK, HSI16 or LSE).
  virtual uint32_t usart1KernelHz() const = 0;
  virtual uint32_t usart2KernelHz() const = 0;

  uint32_t hz(Clock c) const;

  // `onChange` runs each time one or more of `clocks` have taken a new
  // frequency, once per change and after every output holds its new value
  // (it reads them from the tree). It runs inside the register write or the
  // event that made the change, at that moment of simulated time. `owner`
  // names the subscription for unsubscribe(). Subscribing changes no clock,
  // so it may be done on a tree seen as const.
  struct Subscription {
    const void* owner = nullptr;
    ClockSet clocks;
    std::function<void()> onChange;
  };
  void subscribe(const void* owner, ClockSet clocks, std::function<void()> onChange) const {
    subs_.push_back(Subscription{owner, clocks, std::move(onChange)});
  }
  void unsubscribe(const void* owner) const;

  // For a reset of the chip, which builds the clock controller anew: the
  // subscriptions whose owner lies outside [begin, end) (the runners', not
  // those of the models rebuilt with it) are taken out, to be handed to the
  // new one, which tells each of them once of its frequencies.
  std::vector<Subscription> takeSubscriptionsOutside(const void* begin, const void* end) const;
  void adoptSubscriptions(std::vector<Subscription> subs) const;

 protected:
  // The implementation's side: tells the subscribers of the outputs in `changed`.
  void notify(ClockSet changed) const;

 private:
  mutable std::vector<Subscription> subs_;
};

}  // namespace sim
