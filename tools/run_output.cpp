#include "run_output.h"

#include "png_writer.h"

namespace tools {

bool writeMonitorPng(const std::string& path, const sim::VgaMonitor& monitor, std::string& error) {
  const std::vector<uint8_t> pic = monitor.hasCompleteFrame() ? monitor.picture() : monitor.pictureInProgress();
  return sim::writeGreyPng(path, pic.data(), sim::VgaMonitor::kWidth, sim::VgaMonitor::kHeight, error);
}

bool writeFramebuffer(const std::string& path, const uint8_t* fb, std::string& error) {
  return sim::writeFileAtomically(path, fb, kFramebufferBytes, error);
}

}  // namespace tools
