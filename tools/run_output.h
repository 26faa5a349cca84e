// Output files of a run: the monitor's picture and the framebuffer dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vga_monitor.h"

namespace tools {

// The last complete frame, or the frame in progress when no frame has
// completed yet (a very short run).
bool writeMonitorPng(const std::string& path, const sim::VgaMonitor& monitor, std::string& error);

// The framebuffer as it is in memory: 480 rows of 79 bytes, row 0 first.
constexpr size_t kFramebufferBytes = 480 * 79;
bool writeFramebuffer(const std::string& path, const uint8_t* fb, std::string& error);

}  // namespace tools
