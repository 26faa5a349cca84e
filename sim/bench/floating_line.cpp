#include "floating_line.h"

#include "usart_model.h"

namespace sim {

FloatingLine::FloatingLine(Scheduler& sched, const GpioModel& port, const BoardPin& pin, UsartModel& usart,
                           uint64_t seed)
    : sched_(sched), port_(port), pin_(pin), usart_(usart), random_(seed) {
  scheduleNext(sched_.now());
}

FloatingLine::~FloatingLine() { sched_.cancel(glitch_); }

void FloatingLine::scheduleNext(Cycles from) { sched_.schedule(glitch_, from + 1 + static_cast<Cycles>(gap_(random_))); }

void FloatingLine::onGlitch(void* ctx, Cycles when) {
  auto* self = static_cast<FloatingLine*>(ctx);
  // Drawn whether or not the pin floats, so that a pull switched on or off
  // does not shift the glitches that follow.
  const auto byte = static_cast<uint8_t>(self->random_());
  const double rate = 0.6 + std::uniform_real_distribution<double>(0.0, 1.0)(self->random_);
  // Only a pin routed to the USART reaches it; only one without pull floats.
  if (carries(self->port_, self->pin_) && self->port_.pull(self->pin_.pin) == GpioModel::kNoPull) {
    const uint32_t rx = self->usart_.baud();
    if (rx > 0) {
      ++self->glitches_;
      self->usart_.lineFrame(byte, static_cast<uint32_t>(rx * rate));
    }
  }
  self->scheduleNext(when);
}

}  // namespace sim
