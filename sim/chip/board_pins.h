// The pins the board uses and the peripheral signal each one carries. A
// signal reaches its pin only while the port's clock is on, the pin's mode
// (MODER) is alternate function and its AFR field selects that function;
// otherwise the pin is what the GPIO registers make of it: an input or an
// analog pin floats, an output holds its ODR level. Either way no edge of
// the peripheral reaches the wire, so the monitor sees no sync or no
// picture, and a receive pin not connected leaves its USART seeing an idle
// line (the host's frames are lost).
//
// Alternate functions: STM32L432KC datasheet (DS11451), Table 15
// "Alternate function AF0 to AF7".
//
//   pin   AF  signal        wire on the board
//   PA8   1   TIM1_CH1      HSYNC
//   PA0   1   TIM2_CH1      VSYNC
//   PA5   5   SPI1_SCK      bit clock (not wired to the monitor)
//   PB5   5   SPI1_MOSI     pixels
//   PA2   7   USART2_TX     USB virtual COM port, to the host
//   PA15  3   USART2_RX     USB virtual COM port, from the host
//   PA9   7   USART1_TX     logic-level port
//   PA10  7   USART1_RX     logic-level port
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpio_model.h"
#include "video_signals.h"

namespace sim {

struct BoardPin {
  const char* name;
  char port;  // 'A' or 'B'
  int pin;
  unsigned af;
  const char* signal;
};

constexpr BoardPin kHsyncPin{"PA8", 'A', 8, 1, "TIM1_CH1"};
constexpr BoardPin kVsyncPin{"PA0", 'A', 0, 1, "TIM2_CH1"};
constexpr BoardPin kSckPin{"PA5", 'A', 5, 5, "SPI1_SCK"};
constexpr BoardPin kMosiPin{"PB5", 'B', 5, 5, "SPI1_MOSI"};
constexpr BoardPin kUsart2TxPin{"PA2", 'A', 2, 7, "USART2_TX"};
constexpr BoardPin kUsart2RxPin{"PA15", 'A', 15, 3, "USART2_RX"};
constexpr BoardPin kUsart1TxPin{"PA9", 'A', 9, 7, "USART1_TX"};
constexpr BoardPin kUsart1RxPin{"PA10", 'A', 10, 7, "USART1_RX"};

// Whether `port` (the GPIO model of the pin's port) routes the pin's signal.
inline bool carries(const GpioModel& port, const BoardPin& p) {
  return port.clockOn() && port.mode(p.pin) == GpioModel::kAlternate && port.af(p.pin) == p.af;
}

// The VGA wires through their pins: what the timers and the SPI drive
// reaches the listeners (monitor, waveform writer) only through PA8, PA0
// and PB5 as the GPIO ports are set.
class VideoPins : public VideoSignals {
 public:
  VideoPins(const GpioModel& portA, const GpioModel& portB, VideoSignals& wires)
      : a_(portA), b_(portB), wires_(wires) {}
  void hsync(Cycles t, bool level) override {
    if (carries(a_, kHsyncPin)) wires_.hsync(t, level);
  }
  void vsync(Cycles t, bool level) override {
    if (carries(a_, kVsyncPin)) wires_.vsync(t, level);
  }
  void pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) override {
    if (carries(b_, kMosiPin)) wires_.pixels(t, bytes, count, cyclesPerBit);
  }

 private:
  const GpioModel& a_;
  const GpioModel& b_;
  VideoSignals& wires_;
};

}  // namespace sim
