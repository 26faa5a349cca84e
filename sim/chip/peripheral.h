// A memory-mapped register block of the board. Both runners reach the models
// only through read() and write() at the device's own addresses
// (0x40000000... for peripherals, 0xE000E000... for the core), so a model
// cannot tell whether the host build or the emulated processor talks to it.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

// Writes of one register that the block refused, as the chip does (a field
// fixed while the block is enabled, a register that must not be written then).
struct RefusedWrites {
  const char* reg;
  uint64_t count;
};

// Writes that changed a field the model does not implement (marked so in
// the block's table): the chip would act on them, the model does not.
struct UnmodelledWrites {
  const char* reg;
  const char* field;
  uint64_t count;
};

class Peripheral {
 public:
  Peripheral(const char* name, uint32_t base, uint32_t size) : name_(name), base_(base), size_(size) {}
  virtual ~Peripheral() = default;
  Peripheral(const Peripheral&) = delete;
  Peripheral& operator=(const Peripheral&) = delete;

  // offset: byte offset from base(); size: 1, 2 or 4 bytes. Registers are
  // 32-bit; narrower accesses see the addressed bytes of the register.
  virtual uint32_t read(uint32_t offset, unsigned size) = 0;
  // value is 64-bit so that the host build can hand a host pointer to an
  // address register (DMA CPAR/CMAR); on the board it is always < 2^32.
  virtual void write(uint32_t offset, uint64_t value, unsigned size) = 0;

  virtual std::vector<RefusedWrites> refusedWrites() const { return {}; }
  virtual std::vector<UnmodelledWrites> unmodelledWrites() const { return {}; }

  const char* name() const { return name_; }
  uint32_t base() const { return base_; }
  uint32_t size() const { return size_; }

 private:
  const char* name_;
  uint32_t base_;
  uint32_t size_;
};

}  // namespace sim
