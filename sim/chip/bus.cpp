/*
 * Attaching a block enters it in the table of each 1 KB page it touches, and the tables, one per
 * 16 MB region, are made as blocks need them. Reads and writes both look the address up there and
 * hand the model an offset from its base; with no owner they return false and leave the value
 * alone.
 */
#include "bus.h"

namespace sim {

namespace {
constexpr uint32_t kPageShift = 10;
constexpr uint32_t kRegionPages = 1u << 14;  // 16 MB per region
}  // namespace

void Bus::attach(Peripheral& p) {
  all_.push_back(&p);
  const uint32_t firstPage = p.base() >> kPageShift;
  const uint32_t lastPage = (p.base() + p.size() - 1) >> kPageShift;
  for (uint32_t page = firstPage; page <= lastPage; ++page) {
    const uint32_t regionFirst = page & ~(kRegionPages - 1);
    Region* region = nullptr;
    for (Region& r : regions_)
      if (r.first == regionFirst) region = &r;
    if (!region) {
      regions_.push_back(
          Region{regionFirst, std::vector<Peripheral*>(kRegionPages, nullptr), std::vector<bool>(kRegionPages, false)});
      region = &regions_.back();
    }
    Peripheral*& slot = region->pages[page - regionFirst];
    // The slot keeps its first block; once the page is marked shared, find() searches sharing_
    // instead, so both blocks must be listed there.
    if (slot && slot != &p) {
      region->shared[page - regionFirst] = true;
      for (Peripheral* q : {slot, &p}) {
        bool known = false;
        for (Peripheral* s : sharing_) known = known || s == q;
        if (!known) sharing_.push_back(q);
      }
    } else {
      slot = &p;
    }
  }
}

Peripheral* Bus::find(uint32_t addr) const {
  const uint32_t page = addr >> kPageShift;
  for (const Region& r : regions_) {
    // Unsigned wrap makes a page below the region fail this one compare too. Address 0xE000E100 is
    // page 0x380038: region 0x380000, slot 0x38.
    if (page - r.first < kRegionPages) {
      Peripheral* p = r.pages[page - r.first];
      if (!r.shared[page - r.first]) return p && addr - p->base() < p->size() ? p : nullptr;
      Peripheral* best = nullptr;
      for (Peripheral* s : sharing_)
        if (addr - s->base() < s->size() && (!best || s->size() < best->size())) best = s;
      return best;
    }
  }
  return nullptr;
}

bool Bus::read(uint32_t addr, unsigned size, uint32_t& value) const {
  Peripheral* p = find(addr);
  if (!p) return false;
  value = p->read(addr - p->base(), size);
  return true;
}

bool Bus::write(uint32_t addr, uint64_t value, unsigned size) const {
  Peripheral* p = find(addr);
  if (!p) return false;
  p->write(addr - p->base(), value, size);
  return true;
}

}  // namespace sim
