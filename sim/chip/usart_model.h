// USART1 / USART2 of the STM32L432 as receivers of 8N1 frames, with
// reception by DMA (USART1_RX on DMA1 channel 5, USART2_RX on channel 6,
// both request 2).
//
// The line side is frame by frame: a serial source calls lineFrame() when a
// whole frame has arrived at the RX pin at the sender's bit rate. The
// receiver samples it as the chip does with 16x oversampling: the middle
// three samples of each of its own bit times (7/16, 8/16, 9/16; only the
// middle one with ONEBIT), majority vote, counted from the start edge. At
// equal rates every bit is read in its middle; the further the two rates
// differ, the further the samples drift, and from about 4.5 % on the stop
// bit or data bits are read from the wrong place. So:
//   - an invalid start bit (its samples read high) gives nothing;
//   - a stop bit read low gives the byte as sampled, with FE;
//   - samples that disagree set NF.
// The receiver sees the line idle (high) after the sender's stop bit.
// A frame that would follow a misread one is not re-framed: one frame in,
// at most one frame out.
//
// Received data goes to RDR with RXNE; with DMAR the channel takes it at
// once through request() (its read of RDR clears RXNE). Without a taker and
// with RXNE still set, the next frame is lost with ORE; and while ORE is set
// the receiver moves no further frame into RDR, so no RXNE and no DMA
// request follow until software writes ORECF (the chip's overrun rule). With
// OVRDIS there is no ORE: a new frame overwrites the unread one. With DDRE an
// error flag masks the DMA request until it is cleared.
//
// The model counts what became of the frames at the RX pin (lineCounts()),
// for the runners' reports: lost with the receiver off or the pin not
// routed, lost to an overrun (ORE set or RDR overwritten), and those sampled
// with a framing error or noise.
//
// Nothing is transmitted: TDR writes with UE and TE are counted and leave at
// once (TXE and TC stay set). TEACK and REACK follow TE and RE while UE is
// set, without delay. BRR and the frame format in CR1 are written only while
// UE is clear, as on the chip (write rules of the description).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "clock_tree.h"
#include "dma_model.h"
#include "irq_lines.h"
#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

namespace sim {

class UsartModel : public RegisterBlock<UsartModel>, public DmaRequester {
 public:
  // cppcheck-suppress duplInheritedMember ; the base reads the model's own trait
  static constexpr bool kWholeWordWrites = true;

  // info (blocks::kUsart1 or kUsart2) gives the wiring: the receive DMA
  // channel, the interrupt line and which kernel clock drives the port.
  UsartModel(const PeripheralInfo& info, Scheduler& sched, IrqLines& irq, const ClockTree& clocks, DmaModel& dma);

  // The line side.
  // UE and RE set and reception by DMA on (DMAR): bytes sent now are kept.
  bool receiverReady() const;
  // The receiver's bit rate: kernel clock / BRR (16x oversampling) or
  // 2 x kernel clock / USARTDIV (8x); 0 while BRR is below 16.
  uint32_t baud() const;
  // A whole 8N1 frame carrying `byte` has arrived at the RX pin, sent at
  // `lineBaud` bits per second.
  void lineFrame(uint8_t byte, uint32_t lineBaud);
  // Whether the RX pin connects the line (the board's pin routing); while it
  // does not, the receiver sees an idle line and frames sent are lost.
  void connectRx(std::function<bool()> connected) { rxConnected_ = std::move(connected); }
  // TDR writes that were sent (the firmware never sends).
  uint64_t bytesTransmitted() const { return transmitted_; }
  // Frames whose start bit the receiver saw (taken into RDR or lost to an
  // overrun): what the port took off the line.
  uint64_t framesReceived() const { return counts_.received; }

  struct LineCounts {
    uint64_t frames = 0;       // whole frames that reached the RX pin
    uint64_t received = 0;     // of those, the ones whose start bit the receiver saw
    uint64_t receiverOff = 0;  // of those, lost: receiver off, pin not routed, no bit rate
    uint64_t overruns = 0;     // lost because RDR was unread or ORE was set
    uint64_t framing = 0;      // sampled with the stop bit low
    uint64_t noise = 0;        // sampled with disagreeing samples
  };
  const LineCounts& lineCounts() const { return counts_; }
  // A chip reset rebuilds the model; the run's counts go on.
  void carryLineCounts(const LineCounts& counts) { counts_ = counts; }

  int dmaChannel() const { return channel_; }
  int irqNumber() const { return irqn_; }

  void dmaReady(int channel) override;

  // Where the receiver samples a frame: for each of its ten bits, the sender
  // bit under each sample (0 start, 1..8 data, 9 stop and idle line).
  struct SamplePoints {
    double ratio = -1;  // receiver bit time over sender bit time
    bool oneBit = false;
    uint8_t at[10][3] = {};
  };

 private:
  double rxBaud() const;
  uint32_t isr() const;
  void serveDma();
  void updateIrq();
  friend class RegisterBlock<UsartModel>;
  uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask);

  [[maybe_unused]] Scheduler& sched_;
  IrqLines& irq_;
  const ClockTree& clocks_;
  DmaModel& dma_;
  std::function<bool()> rxConnected_;
  bool usart1_;
  int channel_;
  int request_;
  int irqn_;

  // In the base's storage: ISR's flags (PE, FE, NF, ORE, IDLE, RXNE, TC,
  // TXE), CR1 and CR3.
  uint32_t* isr_;
  const uint32_t* cr1_;
  const uint32_t* cr3_;
  bool line_ = false;
  uint64_t transmitted_ = 0;
  LineCounts counts_;
  SamplePoints points_;
};

// Built once, in usart_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<UsartModel>;

}  // namespace sim
