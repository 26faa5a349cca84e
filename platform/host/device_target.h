// Host build: every register is an object whose reads and writes go to the
// peripheral models (see host_system.cpp). The register blocks live in two
// address windows of host memory laid out like the device's address map, so
// that base + offset arithmetic of the device definitions holds unchanged.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
uint32_t vgaterm_host_reg_read(const void* reg);
void vgaterm_host_reg_write(void* reg, uint64_t value);
void vgaterm_host_wfi(void);
void vgaterm_host_wfe(void);
void vgaterm_host_sev(void);
void vgaterm_host_yield(void);
#ifdef __cplusplus
}
#endif

// Where the two register windows lie (host_windows.h). A WebAssembly
// program's whole memory is its linear memory, which the web build caps
// below 1 GB: the device's own peripheral addresses are never the program's,
// so the windows are those addresses and cost no memory. Elsewhere two
// arrays of address space reserve them, which the linker keeps clear of
// everything else.
#if defined(__wasm32__)
#define VGATERM_HOST_WINDOWS_AT_DEVICE_ADDRESSES 1
#define VGATERM_PERIPH_BASE ((uintptr_t)0x40000000u)
#define VGATERM_PPB_BASE    ((uintptr_t)0xE0000000u)
#else
#define VGATERM_HOST_WINDOWS_AT_DEVICE_ADDRESSES 0
#ifdef __cplusplus
extern "C" {
#endif
extern unsigned char vgaterm_host_periph_window[];  // stands for 0x40000000...
extern unsigned char vgaterm_host_ppb_window[];     // stands for 0xE0000000...
#ifdef __cplusplus
}
#endif
#define VGATERM_PERIPH_BASE ((uintptr_t)vgaterm_host_periph_window)
#define VGATERM_PPB_BASE    ((uintptr_t)vgaterm_host_ppb_window)
#endif

#ifdef __cplusplus
// A 32-bit device register. Holds no value of its own: its address tells the
// binding which register of which model is meant. Never take a register's
// address except to hand it to a DMA address register.
class HostReg32 {
 public:
  operator uint32_t() const { return vgaterm_host_reg_read(this); }
  HostReg32& operator=(uint64_t v) {
    vgaterm_host_reg_write(this, v);
    return *this;
  }
  HostReg32& operator=(const HostReg32& other) { return *this = static_cast<uint64_t>(static_cast<uint32_t>(other)); }
  HostReg32& operator|=(uint32_t v) { return *this = static_cast<uint64_t>(static_cast<uint32_t>(*this) | v); }
  HostReg32& operator&=(uint32_t v) { return *this = static_cast<uint64_t>(static_cast<uint32_t>(*this) & v); }
  HostReg32& operator^=(uint32_t v) { return *this = static_cast<uint64_t>(static_cast<uint32_t>(*this) ^ v); }

 private:
  [[maybe_unused]] uint32_t placeholder_;  // keeps the register 4 bytes wide in its block
};
typedef HostReg32 reg32_t;
#endif

// Code the board runs from SRAM2 (see the board's device_target.h): on the
// host, ordinary code.
#define VGATERM_SRAM2_CODE

static inline void __WFI(void) { vgaterm_host_wfi(); }
static inline void __WFE(void) { vgaterm_host_wfe(); }
static inline void __SEV(void) { vgaterm_host_sev(); }
static inline void __NOP(void) {}
static inline void __DSB(void) {}
static inline void __ISB(void) {}
static inline void VGATERM_YIELD(void) { vgaterm_host_yield(); }
