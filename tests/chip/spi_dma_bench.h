// SPI1 fed by DMA1 channel 3 on a fake bus, with the register sequences the
// scan-out engine uses: a full start, the row-complete re-arm with TXDMAEN
// clear, and the line event's single TXDMAEN write. The SPI's tests and the
// DMA controller's share it: the SPI is the DMA's busiest requester.
#pragma once

#include <gtest/gtest.h>

#include "dma_model.h"
#include "model_fakes.h"
#include "spi_model.h"
#include "stm32l432_blocks.h"

namespace spidma {

using fakes::rd;
using fakes::wr;
using sim::Cycles;

constexpr uint32_t kSpi = sim::blocks::kSpi1.base, kDma = sim::blocks::kDma1.base;
constexpr uint32_t SPI_CR1 = kSpi + 0x0, SPI_CR2 = kSpi + 0x4, SPI_SR = kSpi + 0x8, SPI_DR = kSpi + 0xC;
constexpr uint32_t DMA_ISR = kDma + 0x00, DMA_IFCR = kDma + 0x04, DMA_CSELR = kDma + 0xA8;
constexpr uint32_t ccr(int n) { return kDma + 0x08 + 0x14 * (n - 1); }
constexpr uint32_t cndtr(int n) { return ccr(n) + 4; }
constexpr uint32_t cpar(int n) { return ccr(n) + 8; }
constexpr uint32_t cmar(int n) { return ccr(n) + 12; }

// SPI bits.
constexpr uint32_t kCpha = 1u << 0, kMstr = 1u << 2, kSpe = 1u << 6, kSsi = 1u << 8, kSsm = 1u << 9, kBidioe = 1u << 14;
constexpr uint32_t kTxdmaen = 1u << 1, kErrie = 1u << 5, kDs8 = 7u << 8, kFrxth = 1u << 12, kLdmaTx = 1u << 14;
constexpr uint32_t kRxne = 1u << 0, kTxe = 1u << 1, kModf = 1u << 5, kOvr = 1u << 6, kBsy = 1u << 7;
constexpr uint32_t frlvl(uint32_t v) { return v << 9; }
constexpr uint32_t ftlvl(uint32_t v) { return v << 11; }
// DMA bits.
constexpr uint32_t kEn = 1u << 0, kTcie = 1u << 1, kHtie = 1u << 2, kTeie = 1u << 3, kDir = 1u << 4, kCirc = 1u << 5,
                   kMinc = 1u << 7, kPlVeryHigh = 3u << 12;
constexpr uint32_t flags(int n, uint32_t f) { return f << (4 * (n - 1)); }  // f: 1 GIF, 2 TC, 4 HT, 8 TE
constexpr uint32_t kGif = 1, kTc = 2, kHt = 4, kTe = 8;

constexpr int kIrqCh3 = sim::blocks::kDma1.irq("DMA1_Channel3"), kIrqSpi = sim::blocks::kSpi1.irq("SPI1");
constexpr uint32_t kRowBytes = 79;
constexpr uint64_t kFb = fakes::FakeMemory::kRamBase + 0x1000;

constexpr Cycles kGap = sim::SpiModel::kDmaTransferCycles;
constexpr Cycles kByte = 16;  // 8 bits of 2 cycles at 25.2 Mbit/s

class SpiDmaTest : public ::testing::Test {
 protected:
  sim::Scheduler sched;
  fakes::RecordingIrqLines irq{sched};
  fakes::FixedClocks clocks;
  fakes::FakeMemory memory;
  fakes::RecordingVideo video;
  sim::DmaModel dma{sched, irq, memory};
  sim::SpiModel spi{sched, irq, clocks, dma, video};

  SpiDmaTest() {
    memory.bus.attach(dma);
    memory.bus.attach(spi);
    for (uint32_t i = 0; i < 480 * kRowBytes; ++i) *memory.at(kFb + i) = static_cast<uint8_t>(i * 7 + i / kRowBytes);
  }

  uint32_t r(uint32_t addr) { return addr >= kDma ? rd(dma, addr) : rd(spi, addr); }
  void w(uint32_t addr, uint64_t v) {
    if (addr >= kDma)
      wr(dma, addr, v);
    else
      wr(spi, addr, v);
  }
  void set(uint32_t addr, uint32_t bits) { w(addr, r(addr) | bits); }
  void clear(uint32_t addr, uint32_t bits) { w(addr, r(addr) & ~bits); }
  uint64_t row(int n) const { return kFb + uint64_t(n) * kRowBytes; }

  // What the SPI and DMA set-up leave: master, 8-bit, software NSS high,
  // disabled; channel 3 memory to peripheral, request 1, disabled.
  void configure() {
    w(SPI_CR1, kMstr | kSsi | kSsm | kCpha);
    w(SPI_CR2, kDs8 | kFrxth);
    w(ccr(3), kDir | kMinc | kPlVeryHigh);
    w(DMA_CSELR, 1u << 8);
  }
  // The first row after reset.
  void fullStart(uint64_t src) {
    set(SPI_CR1, kBidioe);
    clear(SPI_CR2, kLdmaTx);
    clear(ccr(3), kEn);
    w(DMA_IFCR, flags(3, kGif));
    w(cndtr(3), kRowBytes);
    w(cpar(3), SPI_DR);
    w(cmar(3), src);
    clear(ccr(3), kHtie);
    set(ccr(3), kTcie | kTeie);
    set(ccr(3), kEn);
    if (!(r(SPI_CR1) & kSpe)) set(SPI_CR1, kSpe);
    set(SPI_CR2, kErrie);
    set(SPI_CR2, kTxdmaen);
  }
  // The row-complete handler: arms the next row with TXDMAEN clear.
  void rowComplete(uint64_t next) {
    clear(ccr(3), kTcie | kTeie);
    w(DMA_IFCR, flags(3, kTc));
    clear(SPI_CR2, kErrie);
    clear(SPI_CR2, kTxdmaen);
    (void)r(SPI_DR);
    (void)r(SPI_SR);
    clear(SPI_CR2, kLdmaTx);
    clear(ccr(3), kEn);
    w(DMA_IFCR, flags(3, kGif));
    w(cndtr(3), kRowBytes);
    w(cmar(3), next);
    set(ccr(3), kTcie | kTeie);
    clear(ccr(3), kHtie);
    if (!(r(SPI_CR1) & kSpe)) set(SPI_CR1, kSpe);
    set(ccr(3), kEn);
    set(SPI_CR2, kErrie);
  }
  std::vector<uint8_t> bytesAt(uint64_t addr, size_t n) { return {memory.at(addr), memory.at(addr) + n}; }
};

}  // namespace spidma
