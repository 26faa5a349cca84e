// The frequencies that the clock controller's registers give at this moment.
// Implemented by the RCC model; read by every model that counts a clock.
#pragma once

#include <cstdint>

namespace sim {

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
};

}  // namespace sim
