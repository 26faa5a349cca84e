// The device address map: which model answers which address.
#pragma once

#include <cstdint>
#include <vector>

#include "peripheral.h"

namespace sim {

class Bus {
 public:
  void attach(Peripheral& p);
  // The model whose block holds `addr`, or nullptr when no model claims it.
  Peripheral* find(uint32_t addr) const;

  // False when no model claims the address (the caller reports it).
  bool read(uint32_t addr, unsigned size, uint32_t& value) const;
  bool write(uint32_t addr, uint64_t value, unsigned size) const;

  const std::vector<Peripheral*>& peripherals() const { return all_; }

 private:
  // Most blocks are at least 1 KB aligned: a page table keyed by addr >> 10
  // over the regions in use keeps the lookup to two array reads. The core's
  // system control space packs SysTick, NVIC and SCB into shared pages (and
  // the NVIC's range, which ends with STIR, spans the SCB's): a page claimed
  // by several blocks falls back to the smallest of them that holds the address.
  struct Region {
    uint32_t first;  // addr >> 10 of the region's first page
    std::vector<Peripheral*> pages;
    std::vector<bool> shared;
  };
  std::vector<Peripheral*> all_;
  std::vector<Region> regions_;
  std::vector<Peripheral*> sharing_;  // blocks that share a page with another
};

}  // namespace sim
