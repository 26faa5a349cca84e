// DMA1 of the STM32L432: seven channels, each moving data between a
// peripheral register (CPAR) and memory (CMAR) on the requests of the
// peripheral that CSELR selects for it.
//
// Peripherals reach the controller in two ways:
//  - request(): one transfer now (the USART receivers: one byte per frame).
//    The byte is stored first and the remaining count lowered after, the
//    order the receive rings rely on.
//  - startStream(): a memory-to-peripheral run on a timetable that the
//    requester computes (the SPI transmitter: FIFO fill, then one byte per
//    frame time). The source bytes are read at once; CNDTR, HTIF and TCIF
//    follow the timetable, and a single event marks the end of the run.
//
// CPAR/CMAR keep the full 64-bit value written (a host pointer in the host
// build); reads give the low 32 bits. Transfers are byte-wide whatever
// PSIZE/MSIZE say: only the low byte moves, addresses step by the size.
#pragma once

#include <cstdint>
#include <vector>

#include "address_space.h"
#include "irq_lines.h"
#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

namespace sim {

// When a paced requester takes transfer k (0-based) of a run: the first
// `burst` back to back, `gap` cycles apart after `start`, then one every
// `interval` cycles from `steady` on.
struct DmaPacing {
  Cycles start = 0;
  uint32_t burst = 1;
  Cycles gap = 1;
  Cycles steady = 0;  // time of transfer number `burst`
  Cycles interval = 1;

  Cycles takeTime(uint32_t k) const { return k < burst ? start + gap * (k + 1) : steady + interval * (k - burst); }
  // Number of transfers whose time is at or before t.
  uint32_t takenBy(Cycles t) const;
};

// How long one transfer holds the controller's master port: the controller
// has one, so a channel's transfer waits for the transfer in progress,
// whatever the priorities (the emulator's board model gives the figure).
class DmaPortTiming {
 public:
  virtual ~DmaPortTiming() = default;
  // A transfer between the peripheral register at `peripheral` and memory.
  virtual Cycles transferCycles(uint64_t peripheral) = 0;
};

// A peripheral whose DMA request line is wired to DMA1.
class DmaRequester {
 public:
  virtual ~DmaRequester() = default;
  // The channel has just become able to serve this requester (enabled, this
  // request selected, transfers left): a request held high is served now.
  virtual void dmaReady(int /*channel*/) {}
  // A stream of this requester ended on the controller's side (last
  // transfer done, transfer error, or channel disabled) with `taken`
  // transfers done; `t` is the time of the end.
  virtual void dmaStreamEnded(int /*channel*/, uint32_t /*taken*/, Cycles /*t*/) {}
};

class DmaModel : public RegisterBlock<DmaModel> {
 public:
  // cppcheck-suppress duplInheritedMember ; the base reads the model's own trait
  static constexpr bool kWholeWordWrites = true;
  static constexpr int kChannels = static_cast<int>(blocks::dma::kChannels);
  static constexpr int kFirstIrq = blocks::kDma1.irq("DMA1_Channel1");  // channel n is kFirstIrq + n - 1
  // The requests a channel can select (its CnS field's values).
  static constexpr uint32_t kRequests = 1u << blocks::kDma1.field("CSELR", "C1S").width;

  DmaModel(Scheduler& sched, IrqLines& irq, AddressSpace& memory);
  ~DmaModel() override;

  // channel: 1..7; requestId: the CSELR value that selects the requester.
  void connect(int channel, int requestId, DmaRequester& requester);

  // The channel is enabled, selects requestId, has transfers left and is not
  // busy with a stream.
  bool ready(int channel, int requestId) const;

  // One transfer now, if ready(). False when nothing moved (not ready, or a
  // bus error, which sets TEIF and disables the channel).
  bool request(int channel, int requestId);

  // Starts a memory-to-peripheral stream of all remaining transfers if
  // ready() and the channel reads memory (DIR = 1). The source bytes are
  // read now into `bytes` (resized to the run's length; a source address
  // that does not answer cuts the run there and ends it with TEIF). Returns
  // false when no stream started.
  bool startStream(int channel, int requestId, const DmaPacing& pacing, std::vector<uint8_t>& bytes);
  // The requester stops requesting now (its request line falls). Returns the
  // transfers that were taken; the rest stay counted in CNDTR. No callback.
  uint32_t stopStream(int channel);
  bool streaming(int channel) const { return ch(channel).streaming; }

  // The port's timing; without one a transfer holds the port for no time.
  void setPortTiming(DmaPortTiming* timing) { portTiming_ = timing; }
  DmaPortTiming* portTiming() const { return portTiming_; }
  // When the single transfers of request() leave the port free. A stream's
  // own transfers are on its timetable; a request that comes while one of
  // them is under way is served at once (the waiting, a cycle or two of a
  // received byte's store, is not modelled).
  Cycles portFreeAt() const { return portFree_; }

 private:
  struct Channel {
    // In the base's storage: CCR and the count last written to CNDTR (the
    // reload of a circular channel).
    uint32_t* ccr = nullptr;
    const uint32_t* written = nullptr;
    uint32_t remaining = 0;  // what CNDTR reads: the transfers left
    uint32_t lapStart = 0;   // remaining when the address pointers were (re)loaded
    // CPAR/CMAR as written, all 64 bits (the base keeps the low 32 that a read gives).
    uint64_t cpar = 0;
    uint64_t cmar = 0;
    bool line = false;
    DmaRequester* requesters[kRequests] = {};  // by the CSELR value that selects each
    // Stream in progress.
    bool streaming = false;
    DmaPacing pacing;
    uint32_t streamStart = 0;  // remaining at the start of the stream
    uint32_t streamLen = 0;    // transfers that succeed
    bool streamError = false;  // transfer number streamLen fails
    DmaRequester* streamOwner = nullptr;
  };

  friend class RegisterBlock<DmaModel>;
  static void onEvent(void* ctx, Cycles when);
  Channel& ch(int channel) { return ch_[channel - 1]; }
  const Channel& ch(int channel) const { return ch_[channel - 1]; }
  uint32_t selected(int channel) const;
  // The channel's GIF, TCIF, HTIF, TEIF as ISR holds channel 1's; raise()
  // sets flags and GIF with them.
  uint32_t flags(int channel) const;
  void raise(int channel, uint32_t flags);
  inline uint32_t readReg(uint32_t offset, uint32_t lanes);
  __attribute__((noinline)) uint32_t isr();
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask);
  bool transferOne(int channel);
  void counted(int channel);  // after a transfer: HT, TC and the circular reload
  // Out of line: the register paths that may call them stay lean.
  // syncStream returns the channel's remaining count (CNDTR) at t.
  __attribute__((noinline)) uint32_t syncStream(int channel, Cycles t);
  __attribute__((noinline)) void cutStream(int channel, Cycles t);
  Cycles streamEnd(const Channel& c) const;
  Cycles streamHalf(const Channel& c) const;
  __attribute__((noinline)) void syncAll(Cycles t);
  void setStreaming(int channel, bool on);
  void notifyReady(int channel);
  void updateLine(int channel);
  void reschedule();

  Scheduler& sched_;
  IrqLines& irq_;
  AddressSpace& memory_;
  Channel ch_[kChannels];
  uint32_t* isr_;  // ISR in the base's storage: every channel's flags
  uint32_t streamingMask_ = 0;  // bit n-1: channel n runs a stream
  DmaPortTiming* portTiming_ = nullptr;
  Cycles portFree_ = 0;
  Event event_{&DmaModel::onEvent, this};
};

// Built once, in dma_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<DmaModel>;

}  // namespace sim
