// How a peripheral model signals the interrupt controller. Peripheral
// interrupts are level-sensitive: a line is high while a flag and its enable
// are both set; the controller latches it as pending and pends it again after
// the handler returns if the line is still high.
#pragma once

namespace sim {

class IrqLines {
 public:
  virtual ~IrqLines() = default;
  // irqn: the device interrupt number (TIM1_CC_IRQn = 27, ...).
  virtual void setLevel(int irqn, bool high) = 0;
};

}  // namespace sim
