// What became of the bytes sent into the USB serial port: received by the
// port, handed by the firmware's reader to the terminal, or lost (written
// over in the ring before the reader came to them, or never stored). The
// reader's state and the ring's channel count are read as the firmware left
// them, often enough that neither moves by a whole ring between two looks.
#pragma once

#include <cstdint>

namespace vgaterm_host {
class HostSystem;
}

namespace web {

class ByteAccount {
 public:
  explicit ByteAccount(vgaterm_host::HostSystem& system) : system_(system) {}

  // Brings the counts up to date; `received` is what the line delivered so far.
  void sample(uint64_t received);

  uint64_t received() const { return received_; }
  uint64_t handed() const { return handed_; }
  uint64_t waiting() const;
  uint64_t lost() const;

 private:
  vgaterm_host::HostSystem& system_;
  uint64_t received_ = 0;
  uint64_t handed_ = 0;
  uintptr_t lastRead_ = 0;  // the reader's pointer at the last look, 0 before the ring is set up
  uint32_t lastCount_ = 0;  // the channel's remaining count at the last look
};

}  // namespace web
