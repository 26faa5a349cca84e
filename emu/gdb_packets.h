// The framing of GDB's remote serial protocol: packets are "$payload#cc"
// (cc: the payload's byte sum modulo 256 in two hex digits), acknowledged
// with '+' or '-'; a lone 0x03 byte outside a packet is an interrupt
// request (Ctrl-C in the debugger). Binary data inside a payload escapes
// '#', '$', '}' and '*' as '}' followed by the byte XOR 0x20.
//
// No sockets here: the reader is fed bytes and hands out what they make, so
// that malformed input can be tried in a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emu::gdb {

// Largest payload accepted (and announced to the debugger as PacketSize).
constexpr size_t kMaxPacket = 16384;

struct Incoming {
  enum class Kind {
    Packet,       // a well-formed packet; `payload` holds it, escapes undone
    Interrupt,    // 0x03 outside a packet
    Ack,          // '+'
    Nak,          // '-': the last reply should be sent again
    BadChecksum,  // a packet whose checksum did not match (answer '-')
    TooLong,      // a packet longer than kMaxPacket (the rest is skipped)
  };
  Kind kind;
  std::string payload;
};

class PacketReader {
 public:
  // Takes bytes as they arrive; anything complete goes to `out`. Bytes
  // outside a packet other than '+', '-' and 0x03 are ignored, as line
  // noise is.
  void feed(const char* data, size_t n, std::vector<Incoming>& out);

 private:
  enum class State { Idle, Body, Escape, Sum1, Sum2 };
  State state_ = State::Idle;
  std::string body_;
  uint8_t sum_ = 0;    // running sum of the raw payload bytes
  uint8_t given_ = 0;  // checksum as sent
  bool overflow_ = false;
};

// "$payload#cc" with the binary escapes applied.
std::string frame(const std::string& payload);

// Hex helpers of the protocol: lower-case pairs, bytes in memory order.
std::string toHex(const uint8_t* data, size_t n);
std::string toHex(const std::string& text);
// False unless `text` is an even number of hex digits.
bool fromHex(const std::string& text, std::vector<uint8_t>& out);
// An unsigned hex number of 1..16 digits, the whole of `text`.
bool parseHexNumber(const std::string& text, uint64_t& value);
// A 32-bit register value as the protocol carries it: target byte order.
std::string wordHex(uint32_t value);

}  // namespace emu::gdb
