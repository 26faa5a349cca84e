/*
 * Reads the firmware's tick and tracks, process-wide, whether a boot was claimed.
 */
#include "host_run.h"

#include "stm32l4xx_hal.h"

namespace hostrun {

uint32_t tick() { return uwTick; }

bool firstBootInProcess() {
  static bool booted = false;
  const bool first = !booted;
  booted = true;
  return first;
}

}  // namespace hostrun
