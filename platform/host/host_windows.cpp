#include "host_windows.h"

#if !VGATERM_HOST_WINDOWS_AT_DEVICE_ADDRESSES
// Address space only: the binding never touches these bytes, so the pages
// stay unmapped zero pages however large the windows are. The 1 KB
// alignment keeps every register block at the same alignment as on the chip.
extern "C" {
alignas(1024) unsigned char vgaterm_host_periph_window[vgaterm_host::kPeriphWindowSize];
alignas(1024) unsigned char vgaterm_host_ppb_window[vgaterm_host::kPpbWindowSize];
}
#endif
