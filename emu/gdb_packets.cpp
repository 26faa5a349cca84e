/*
 * Turns a byte stream into packets and events, and builds the framed text and hex fields that go
 * back. PacketReader keeps its state between calls of feed, so a packet may arrive in pieces, and
 * one call may yield several entries. Its sum covers the bytes as sent, while the body holds them
 * with escapes undone. The hex parsers report bad input by returning false.
 */
#include "gdb_packets.h"

namespace emu::gdb {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char kDigits[] = "0123456789abcdef";

}  // namespace

void PacketReader::feed(const char* data, size_t n, std::vector<Incoming>& out) {
  for (size_t i = 0; i < n; ++i) {
    const char c = data[i];
    switch (state_) {
      case State::Idle:
        if (c == '$') {
          body_.clear();
          sum_ = 0;
          overflow_ = false;
          state_ = State::Body;
        } else if (c == '\x03') {
          out.push_back({Incoming::Kind::Interrupt, {}});
        } else if (c == '+') {
          out.push_back({Incoming::Kind::Ack, {}});
        } else if (c == '-') {
          out.push_back({Incoming::Kind::Nak, {}});
        }
        break;
      case State::Body:
      case State::Escape:
        if (c == '#') {
          // A '#' always ends the payload, even right after an escape byte.
          state_ = State::Sum1;
          break;
        }
        // A payload has to escape its own '$', so a bare one can be taken as a start. The dropped
        // packet yields no entry.
        if (c == '$') {
          // A new packet start inside a packet: the first one was cut off.
          body_.clear();
          sum_ = 0;
          overflow_ = false;
          state_ = State::Body;
          break;
        }
        sum_ = static_cast<uint8_t>(sum_ + static_cast<uint8_t>(c));
        if (state_ == State::Body && c == '}') {
          state_ = State::Escape;
          break;
        }
        // Past the limit, bytes still go into the sum but are dropped, so the body stays bounded
        // while the reader looks for the '#'.
        if (body_.size() >= kMaxPacket)
          overflow_ = true;
        else
          body_.push_back(state_ == State::Escape ? static_cast<char>(c ^ 0x20) : c);
        state_ = State::Body;
        break;
      case State::Sum1: {
        const int d = hexDigit(c);
        if (d < 0) {
          state_ = State::Idle;
          out.push_back({Incoming::Kind::BadChecksum, {}});
          break;
        }
        given_ = static_cast<uint8_t>(d << 4);
        state_ = State::Sum2;
        break;
      }
      case State::Sum2: {
        const int d = hexDigit(c);
        state_ = State::Idle;
        // Length is judged before the checksum, so an oversized packet yields TooLong even if its
        // digits are wrong.
        if (overflow_) {
          out.push_back({Incoming::Kind::TooLong, {}});
        } else if (d < 0 || static_cast<uint8_t>(given_ | d) != sum_) {
          out.push_back({Incoming::Kind::BadChecksum, {}});
        } else {
          out.push_back({Incoming::Kind::Packet, body_});
        }
        body_.clear();
        break;
      }
    }
  }
}

// "OK" sums to 0x4F + 0x4B = 0x9A and becomes "$OK#9a". A '#' goes out as '}' and 0x03, and both
// of these bytes count in the sum.
std::string frame(const std::string& payload) {
  std::string out = "$";
  uint8_t sum = 0;
  for (char c : payload) {
    if (c == '#' || c == '$' || c == '}' || c == '*') {
      out.push_back('}');
      sum = static_cast<uint8_t>(sum + '}');
      c = static_cast<char>(c ^ 0x20);
    }
    out.push_back(c);
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  }
  out.push_back('#');
  out.push_back(kDigits[sum >> 4]);
  out.push_back(kDigits[sum & 15]);
  return out;
}

std::string toHex(const uint8_t* data, size_t n) {
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 15]);
  }
  return out;
}

std::string toHex(const std::string& text) { return toHex(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

// Empty text succeeds with no bytes. A bad digit leaves the pairs decoded before it in out, so out
// means nothing after a failure.
bool fromHex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

// Sixteen digits fill 64 bits exactly, so the shift loses none; value is written only on success.
bool parseHexNumber(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  value = v;
  return true;
}

// Low byte first: 0x08000101 becomes "01010008".
std::string wordHex(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return toHex(bytes, 4);
}

}  // namespace emu::gdb
