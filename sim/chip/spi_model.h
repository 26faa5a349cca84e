// SPI1 of the STM32L432 as the pixel shifter: master, 8-bit frames, MSB
// first, MOSI = PB5 carries the pixels. Bit rate PCLK2 / 2^(BR+1).
//
// Transmission by DMA (DMA1 channel 3, request 1) is computed per burst,
// not per byte. When SPE, MSTR and TXDMAEN are set and the channel is ready,
// the burst's timetable is fixed at once:
//   t0 = that moment (or the end of a run still leaving MOSI);
//   byte 0 is taken at t0 + kDmaTransferCycles and goes straight into the
//   shift register: its first bit leaves MOSI then (firstBit);
//   bytes 1..3 follow back to back, kDmaTransferCycles apart, into the TX
//   FIFO. The FIFO is 32 bits deep, but TXE (and with it the DMA request)
//   stays high only while it holds at most half of that, two 8-bit frames:
//   the DMA keeps at most three bytes queued;
//   byte j >= 4 is taken kDmaTransferCycles after byte j-3 enters the shift
//   register (the FIFO falls to two), that is at
//   firstBit + 8 bit-times * (j - 3) + kDmaTransferCycles.
// From idle the request, once through its synchronisation
// (kDmaRequestCycles), waits for the DMA controller's master port while
// another channel's transfer holds it (DmaModel::portFreeAt); a request of
// another channel that comes after TXDMAEN is taken to lose the
// arbitration.
// The DMA reads the bytes from memory at the start, keeps CNDTR live from
// the timetable and raises TC when the last byte is taken. The run is handed
// to VideoSignals::pixels when it ends (last byte taken, TXDMAEN or SPE
// cleared, or the channel disabled), cut to the bytes actually taken, after
// every sync edge up to that moment has been reported (addSyncTimer).
//
// The receive side shifts in one (zero) byte per byte sent. Nobody reads it
// while pixels go out, so the 4-byte RX FIFO fills and OVR is set; further
// bytes are lost until DR and then SR are read. RXNE, FRLVL, TXE, FTLVL and
// BSY are computed from the timetable when SR is read.
//
// A master whose NSS input is low takes a mode fault (MODF; MSTR and SPE
// fall): SSI low under software management, or, without it, the NSS pin,
// which nothing drives on this board, unless SSOE makes the master drive it.
// The CR1 configuration and CRCPR are fixed while SPE is set (write rules
// of the description; refused writes are counted).
//
// Not modelled: slave mode, CRC, TI mode, frame sizes other than 8 bits,
// and bytes written to DR by the processor while a run is still leaving
// (dropped).
// The interrupt line follows the flags at register accesses and burst
// boundaries, not at the cycle an overrun happens.
#pragma once

#include <cstdint>
#include <vector>

#include "clock_tree.h"
#include "dma_model.h"
#include "irq_lines.h"
#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"
#include "tim_model.h"
#include "video_signals.h"

namespace sim {

class SpiModel : public RegisterBlock<SpiModel>, public DmaRequester {
 public:
  // cppcheck-suppress duplInheritedMember ; the base reads the model's own trait
  static constexpr bool kWholeWordWrites = true;
  static constexpr int kIrq = blocks::kSpi1.irq("SPI1");
  static constexpr int kTxChannel = blocks::kSpi1.dmaChannel("TX");
  static constexpr int kTxRequest = blocks::kSpi1.dmaRequest("TX");
  static constexpr uint32_t kTxFifoBytes = 4;
  // What the DMA keeps queued in the FIFO: TXE clears above half its depth.
  static constexpr uint32_t kTxDmaQueued = kTxFifoBytes / 2 + 1;
  // From a DMA request to the byte in the SPI: arbitration, memory read,
  // peripheral write.
  static constexpr Cycles kDmaTransferCycles = 2;
  // From TXDMAEN set on an idle SPI to the first bit on MOSI on the chip:
  // the request's synchronisation and arbitration, the AHB read of the byte,
  // the APB write into the SPI and the load into the shift register (about
  // 8 cycles). The model starts with kDmaTransferCycles; the emulator's board
  // model sets the chip's figure (its cost table).
  SpiModel(Scheduler& sched, IrqLines& irq, const ClockTree& clocks, DmaModel& dma, VideoSignals& video);

  // Of that start, the request's synchronisation into the DMA controller,
  // after which the arbiter grants it the port (est).
  static constexpr Cycles kDmaRequestCycles = 2;

  // The delay from TXDMAEN on an idle SPI to the first bit.
  void setDmaStartCycles(Cycles c) { startCycles_ = c < kDmaTransferCycles ? kDmaTransferCycles : c; }
  Cycles dmaStartCycles() const { return startCycles_; }
  // Cycles the last run's first transfer waited for the DMA's master port.
  Cycles lastStartPortWait() const { return portWait_; }

  // A timer whose sync edges must reach the monitor before a pixel run.
  void addSyncTimer(TimModel& timer) { syncTimers_.push_back(&timer); }

  // Bytes handed to the monitor so far.
  uint64_t bytesSent() const { return bytesSent_; }

  void dmaReady(int channel) override;
  void dmaStreamEnded(int channel, uint32_t taken, Cycles t) override;

 private:
  Cycles cyclesPerBit() const;
  uint32_t takenAt(Cycles t) const;
  uint32_t receivedAt(Cycles t) const;
  Cycles runEnd() const { return firstBit_ + Cycles(runLen_) * 8 * bitCycles_; }
  uint32_t status(Cycles t) const;
  inline void syncRx(Cycles t);
  void tryStart();
  void startRun();
  void stopPulling();
  void finishRun(uint32_t taken);
  void handOver(const uint8_t* bytes, uint32_t count);
  inline void updateIrq();
  friend class RegisterBlock<SpiModel>;
  inline uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask);

  Scheduler& sched_;
  IrqLines& irq_;
  const ClockTree& clocks_;
  DmaModel& dma_;
  VideoSignals& video_;
  std::vector<TimModel*> syncTimers_;

  uint32_t* sr_;            // SR in the base's storage: OVR, MODF and CRCERR, until cleared
  bool ovrDrRead_ = false;  // DR read while OVR: the next SR read clears it
  bool modfSeen_ = false;   // SR accessed while MODF: the next CR1 write clears it
  uint32_t rxFifo_ = 0;
  bool line_ = false;

  // The current (or last) run on MOSI.
  bool streamActive_ = false;
  DmaPacing pacing_;
  uint32_t streamLen_ = 0;
  uint32_t runLen_ = 0;  // bytes of the run, once it has ended
  Cycles firstBit_ = 0;
  Cycles startCycles_ = kDmaTransferCycles;
  Cycles portWait_ = 0;
  Cycles bitCycles_ = 0;  // 0: nothing sent yet
  uint32_t rxAccounted_ = 0;
  std::vector<uint8_t> runBytes_;
  uint64_t bytesSent_ = 0;
};

// Built once, in spi_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<SpiModel>;

}  // namespace sim
