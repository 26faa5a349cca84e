// The chip maker's SVD description of the STM32L432, read with tinyxml2:
// every peripheral with its base address, registers (offset, reset value)
// and fields (position, width, access), and the interrupt numbers. A
// peripheral derived from another has the registers of the one it derives
// from at its own base address.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace svd {

struct Field {
  std::string name;
  uint32_t lsb = 0;
  uint32_t width = 0;
  // "read-write", "read-only", "write-only" (or the SVD's once-variants):
  // the field's own, else its register's, else its peripheral's.
  std::string access;
  // What a write or a read does besides ("oneToClear", "zeroToClear"; "clear"):
  // the field's own, else its register's; empty when nothing.
  std::string modifiedWriteValues;
  std::string readAction;
  uint32_t mask() const { return (width >= 32 ? ~0u : ((1u << width) - 1u)) << lsb; }
};

struct Register {
  std::string name;
  uint32_t offset = 0;
  uint32_t reset = 0;  // its own, else the peripheral's, else the device's
  std::string access;
  std::string modifiedWriteValues;
  std::string readAction;
  std::vector<Field> fields;
  const Field* field(const std::string& fieldName) const;
};

struct Peripheral {
  std::string name;
  uint32_t base = 0;
  std::vector<Register> registers;  // in the file's order
  const Register* reg(const std::string& regName) const;
  const Register* at(uint32_t offset) const;  // the first at that offset
};

struct Device {
  std::map<std::string, Peripheral> peripherals;
  std::map<std::string, int> interrupts;  // name -> device interrupt number
  const Peripheral* peripheral(const std::string& name) const;
  const Register* reg(const std::string& peripheralName, const std::string& regName) const;
};

// The file the tests read: svd/STM32L432.svd in the shared data folder.
std::string chipPath();

// What reading the chip's SVD gave, read once per process.
struct Load {
  std::shared_ptr<const Device> device;  // empty: see `absent` and `error`
  bool absent = false;                   // no file there: the tests skip
  std::string error;                     // the file is there but is no SVD we can read: the tests fail
};
const Load& chip();

// Reads one SVD file (for chip() and for tests of the reader itself).
Load read(const std::string& path);

}  // namespace svd
