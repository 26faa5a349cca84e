// "1 byte", "2 bytes": a count with its noun in the right number.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

inline std::string counted(uint64_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
inline std::string counted(uint64_t n, const std::string& noun) { return counted(n, noun, noun + "s"); }

}  // namespace sim
