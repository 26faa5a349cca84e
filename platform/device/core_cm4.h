// The Armv7-M system control space of the Cortex-M4: interrupt controller
// (NVIC), system control block (SCB), SysTick timer, and the access functions
// the platform layer uses. Included by the device header, which first defines
// IRQn_Type and __NVIC_PRIO_BITS.
//
// Every access is a whole 32-bit word: the 8-bit priority fields are updated
// by reading their word, changing one byte lane and writing the word back,
// so that the host's register binding sees only 32-bit reads and writes.
// Register tables aligned by hand, and read as text by the SVD check:
// clang-format off
#pragma once

#include <stdint.h>

#include "device_target.h"

#ifndef __NVIC_PRIO_BITS
#error "include the device header (stm32l432xx.h), not core_cm4.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef __IO
#define __I   volatile const
#define __O   volatile
#define __IO  volatile
#define __IM  volatile const
#define __OM  volatile
#define __IOM volatile
#endif

// ---------------------------------------------------------------------------
// Register blocks
// ---------------------------------------------------------------------------

typedef struct {
  reg32_t ISER[8];          // 0x000 write 1: enable line
  uint32_t RESERVED0[24];
  reg32_t ICER[8];          // 0x080 write 1: disable line
  uint32_t RESERVED1[24];
  reg32_t ISPR[8];          // 0x100 write 1: set pending; read: pending lines
  uint32_t RESERVED2[24];
  reg32_t ICPR[8];          // 0x180 write 1: clear pending
  uint32_t RESERVED3[24];
  reg32_t IABR[8];          // 0x200 active lines
  uint32_t RESERVED4[56];
  reg32_t IPR[60];          // 0x300 one priority byte per line, four lines per word
  uint32_t RESERVED5[644];
  reg32_t STIR;             // 0xE00 software trigger
} NVIC_Type;

typedef struct {
  reg32_t CPUID;            // 0x00
  reg32_t ICSR;             // 0x04 pending and active exception state
  reg32_t VTOR;             // 0x08 vector table offset
  reg32_t AIRCR;            // 0x0C priority grouping, reset request (write key 0x5FA)
  reg32_t SCR;              // 0x10 sleep-on-exit, deep sleep
  reg32_t CCR;              // 0x14
  reg32_t SHPR[3];          // 0x18 system handler priorities, exceptions 4..15, one byte each
  reg32_t SHCSR;            // 0x24
  reg32_t CFSR;             // 0x28 configurable fault status (MMFSR, BFSR, UFSR)
  reg32_t HFSR;             // 0x2C
  reg32_t DFSR;             // 0x30
  reg32_t MMFAR;            // 0x34
  reg32_t BFAR;             // 0x38
  reg32_t AFSR;             // 0x3C
  reg32_t PFR[2];           // 0x40
  reg32_t DFR;              // 0x48
  reg32_t ADR;              // 0x4C
  reg32_t MMFR[4];          // 0x50
  reg32_t ISAR[5];          // 0x60
  uint32_t RESERVED0[5];
  reg32_t CPACR;            // 0x88 coprocessor access: CP10/CP11 are the FPU
} SCB_Type;

typedef struct {
  reg32_t CTRL;             // 0x00
  reg32_t LOAD;             // 0x04 reload value, 24 bits
  reg32_t VAL;              // 0x08 current value; any write clears it
  reg32_t CALIB;            // 0x0C
} SysTick_Type;

#define SCS_BASE     (VGATERM_PPB_BASE + 0xE000UL)
#define SysTick_BASE (SCS_BASE + 0x0010UL)
#define NVIC_BASE    (SCS_BASE + 0x0100UL)
#define SCB_BASE     (SCS_BASE + 0x0D00UL)

#define SysTick      ((SysTick_Type *) SysTick_BASE)
#define NVIC         ((NVIC_Type *) NVIC_BASE)
#define SCB          ((SCB_Type *) SCB_BASE)

// ---------------------------------------------------------------------------
// SCB bit fields
// ---------------------------------------------------------------------------
#define SCB_CPUID_IMPLEMENTER_Pos      24U
#define SCB_CPUID_IMPLEMENTER_Msk      (0xFFU << SCB_CPUID_IMPLEMENTER_Pos)
#define SCB_CPUID_VARIANT_Pos          20U
#define SCB_CPUID_VARIANT_Msk          (0xFU << SCB_CPUID_VARIANT_Pos)
#define SCB_CPUID_ARCHITECTURE_Pos     16U
#define SCB_CPUID_ARCHITECTURE_Msk     (0xFU << SCB_CPUID_ARCHITECTURE_Pos)
#define SCB_CPUID_PARTNO_Pos           4U
#define SCB_CPUID_PARTNO_Msk           (0xFFFU << SCB_CPUID_PARTNO_Pos)
#define SCB_CPUID_REVISION_Pos         0U
#define SCB_CPUID_REVISION_Msk         (0xFU << SCB_CPUID_REVISION_Pos)

#define SCB_ICSR_NMIPENDSET_Pos        31U
#define SCB_ICSR_NMIPENDSET_Msk        (1U << SCB_ICSR_NMIPENDSET_Pos)
#define SCB_ICSR_PENDSVSET_Pos         28U
#define SCB_ICSR_PENDSVSET_Msk         (1U << SCB_ICSR_PENDSVSET_Pos)
#define SCB_ICSR_PENDSVCLR_Pos         27U
#define SCB_ICSR_PENDSVCLR_Msk         (1U << SCB_ICSR_PENDSVCLR_Pos)
#define SCB_ICSR_PENDSTSET_Pos         26U
#define SCB_ICSR_PENDSTSET_Msk         (1U << SCB_ICSR_PENDSTSET_Pos)
#define SCB_ICSR_PENDSTCLR_Pos         25U
#define SCB_ICSR_PENDSTCLR_Msk         (1U << SCB_ICSR_PENDSTCLR_Pos)
#define SCB_ICSR_ISRPREEMPT_Pos        23U
#define SCB_ICSR_ISRPREEMPT_Msk        (1U << SCB_ICSR_ISRPREEMPT_Pos)
#define SCB_ICSR_ISRPENDING_Pos        22U
#define SCB_ICSR_ISRPENDING_Msk        (1U << SCB_ICSR_ISRPENDING_Pos)
#define SCB_ICSR_VECTPENDING_Pos       12U
#define SCB_ICSR_VECTPENDING_Msk       (0x1FFU << SCB_ICSR_VECTPENDING_Pos)
#define SCB_ICSR_RETTOBASE_Pos         11U
#define SCB_ICSR_RETTOBASE_Msk         (1U << SCB_ICSR_RETTOBASE_Pos)
#define SCB_ICSR_VECTACTIVE_Pos        0U
#define SCB_ICSR_VECTACTIVE_Msk        (0x1FFU << SCB_ICSR_VECTACTIVE_Pos)

#define SCB_VTOR_TBLOFF_Pos            7U
#define SCB_VTOR_TBLOFF_Msk            (0x1FFFFFFU << SCB_VTOR_TBLOFF_Pos)

#define SCB_AIRCR_VECTKEY_Pos          16U
#define SCB_AIRCR_VECTKEY_Msk          (0xFFFFU << SCB_AIRCR_VECTKEY_Pos)
#define SCB_AIRCR_VECTKEY_VALUE        0x5FAU  // writes without it are ignored
#define SCB_AIRCR_VECTKEYSTAT_Pos      16U
#define SCB_AIRCR_VECTKEYSTAT_Msk      (0xFFFFU << SCB_AIRCR_VECTKEYSTAT_Pos)  // reads 0xFA05
#define SCB_AIRCR_ENDIANESS_Pos        15U
#define SCB_AIRCR_ENDIANESS_Msk        (1U << SCB_AIRCR_ENDIANESS_Pos)
#define SCB_AIRCR_PRIGROUP_Pos         8U
#define SCB_AIRCR_PRIGROUP_Msk         (7U << SCB_AIRCR_PRIGROUP_Pos)
#define SCB_AIRCR_SYSRESETREQ_Pos      2U
#define SCB_AIRCR_SYSRESETREQ_Msk      (1U << SCB_AIRCR_SYSRESETREQ_Pos)
#define SCB_AIRCR_VECTCLRACTIVE_Pos    1U
#define SCB_AIRCR_VECTCLRACTIVE_Msk    (1U << SCB_AIRCR_VECTCLRACTIVE_Pos)
#define SCB_AIRCR_VECTRESET_Pos        0U
#define SCB_AIRCR_VECTRESET_Msk        (1U << SCB_AIRCR_VECTRESET_Pos)

#define SCB_SCR_SEVONPEND_Pos          4U
#define SCB_SCR_SEVONPEND_Msk          (1U << SCB_SCR_SEVONPEND_Pos)
#define SCB_SCR_SLEEPDEEP_Pos          2U
#define SCB_SCR_SLEEPDEEP_Msk          (1U << SCB_SCR_SLEEPDEEP_Pos)
#define SCB_SCR_SLEEPONEXIT_Pos        1U
#define SCB_SCR_SLEEPONEXIT_Msk        (1U << SCB_SCR_SLEEPONEXIT_Pos)

#define SCB_CCR_STKALIGN_Pos           9U
#define SCB_CCR_STKALIGN_Msk           (1U << SCB_CCR_STKALIGN_Pos)
#define SCB_CCR_BFHFNMIGN_Pos          8U
#define SCB_CCR_BFHFNMIGN_Msk          (1U << SCB_CCR_BFHFNMIGN_Pos)
#define SCB_CCR_DIV_0_TRP_Pos          4U
#define SCB_CCR_DIV_0_TRP_Msk          (1U << SCB_CCR_DIV_0_TRP_Pos)
#define SCB_CCR_UNALIGN_TRP_Pos        3U
#define SCB_CCR_UNALIGN_TRP_Msk        (1U << SCB_CCR_UNALIGN_TRP_Pos)
#define SCB_CCR_USERSETMPEND_Pos       1U
#define SCB_CCR_USERSETMPEND_Msk       (1U << SCB_CCR_USERSETMPEND_Pos)
#define SCB_CCR_NONBASETHRDENA_Pos     0U
#define SCB_CCR_NONBASETHRDENA_Msk     (1U << SCB_CCR_NONBASETHRDENA_Pos)

#define SCB_SHCSR_USGFAULTENA_Pos      18U
#define SCB_SHCSR_USGFAULTENA_Msk      (1U << SCB_SHCSR_USGFAULTENA_Pos)
#define SCB_SHCSR_BUSFAULTENA_Pos      17U
#define SCB_SHCSR_BUSFAULTENA_Msk      (1U << SCB_SHCSR_BUSFAULTENA_Pos)
#define SCB_SHCSR_MEMFAULTENA_Pos      16U
#define SCB_SHCSR_MEMFAULTENA_Msk      (1U << SCB_SHCSR_MEMFAULTENA_Pos)
#define SCB_SHCSR_SVCALLPENDED_Pos     15U
#define SCB_SHCSR_SVCALLPENDED_Msk     (1U << SCB_SHCSR_SVCALLPENDED_Pos)
#define SCB_SHCSR_BUSFAULTPENDED_Pos   14U
#define SCB_SHCSR_BUSFAULTPENDED_Msk   (1U << SCB_SHCSR_BUSFAULTPENDED_Pos)
#define SCB_SHCSR_MEMFAULTPENDED_Pos   13U
#define SCB_SHCSR_MEMFAULTPENDED_Msk   (1U << SCB_SHCSR_MEMFAULTPENDED_Pos)
#define SCB_SHCSR_USGFAULTPENDED_Pos   12U
#define SCB_SHCSR_USGFAULTPENDED_Msk   (1U << SCB_SHCSR_USGFAULTPENDED_Pos)
#define SCB_SHCSR_SYSTICKACT_Pos       11U
#define SCB_SHCSR_SYSTICKACT_Msk       (1U << SCB_SHCSR_SYSTICKACT_Pos)
#define SCB_SHCSR_PENDSVACT_Pos        10U
#define SCB_SHCSR_PENDSVACT_Msk        (1U << SCB_SHCSR_PENDSVACT_Pos)
#define SCB_SHCSR_MONITORACT_Pos       8U
#define SCB_SHCSR_MONITORACT_Msk       (1U << SCB_SHCSR_MONITORACT_Pos)
#define SCB_SHCSR_SVCALLACT_Pos        7U
#define SCB_SHCSR_SVCALLACT_Msk        (1U << SCB_SHCSR_SVCALLACT_Pos)
#define SCB_SHCSR_USGFAULTACT_Pos      3U
#define SCB_SHCSR_USGFAULTACT_Msk      (1U << SCB_SHCSR_USGFAULTACT_Pos)
#define SCB_SHCSR_BUSFAULTACT_Pos      1U
#define SCB_SHCSR_BUSFAULTACT_Msk      (1U << SCB_SHCSR_BUSFAULTACT_Pos)
#define SCB_SHCSR_MEMFAULTACT_Pos      0U
#define SCB_SHCSR_MEMFAULTACT_Msk      (1U << SCB_SHCSR_MEMFAULTACT_Pos)

#define SCB_HFSR_DEBUGEVT_Pos          31U
#define SCB_HFSR_DEBUGEVT_Msk          (1U << SCB_HFSR_DEBUGEVT_Pos)
#define SCB_HFSR_FORCED_Pos            30U
#define SCB_HFSR_FORCED_Msk            (1U << SCB_HFSR_FORCED_Pos)
#define SCB_HFSR_VECTTBL_Pos           1U
#define SCB_HFSR_VECTTBL_Msk           (1U << SCB_HFSR_VECTTBL_Pos)

// Two bits per coprocessor: 00 no access, 01 privileged, 11 full access.
#define SCB_CPACR_CP10_Pos             20U
#define SCB_CPACR_CP10_Msk             (3U << SCB_CPACR_CP10_Pos)
#define SCB_CPACR_CP11_Pos             22U
#define SCB_CPACR_CP11_Msk             (3U << SCB_CPACR_CP11_Pos)

// ---------------------------------------------------------------------------
// SysTick bit fields
// ---------------------------------------------------------------------------
#define SysTick_CTRL_COUNTFLAG_Pos     16U
#define SysTick_CTRL_COUNTFLAG_Msk     (1U << SysTick_CTRL_COUNTFLAG_Pos)
#define SysTick_CTRL_CLKSOURCE_Pos     2U
#define SysTick_CTRL_CLKSOURCE_Msk     (1U << SysTick_CTRL_CLKSOURCE_Pos)  // 1: processor clock
#define SysTick_CTRL_TICKINT_Pos       1U
#define SysTick_CTRL_TICKINT_Msk       (1U << SysTick_CTRL_TICKINT_Pos)
#define SysTick_CTRL_ENABLE_Pos        0U
#define SysTick_CTRL_ENABLE_Msk        (1U << SysTick_CTRL_ENABLE_Pos)
#define SysTick_LOAD_RELOAD_Pos        0U
#define SysTick_LOAD_RELOAD_Msk        (0xFFFFFFU << SysTick_LOAD_RELOAD_Pos)
#define SysTick_VAL_CURRENT_Pos        0U
#define SysTick_VAL_CURRENT_Msk        (0xFFFFFFU << SysTick_VAL_CURRENT_Pos)
#define SysTick_CALIB_NOREF_Pos        31U
#define SysTick_CALIB_NOREF_Msk        (1U << SysTick_CALIB_NOREF_Pos)
#define SysTick_CALIB_SKEW_Pos         30U
#define SysTick_CALIB_SKEW_Msk         (1U << SysTick_CALIB_SKEW_Pos)
#define SysTick_CALIB_TENMS_Pos        0U
#define SysTick_CALIB_TENMS_Msk        (0xFFFFFFU << SysTick_CALIB_TENMS_Pos)

// ---------------------------------------------------------------------------
// Interrupt controller functions
// ---------------------------------------------------------------------------

static inline void NVIC_SetPriorityGrouping(uint32_t PriorityGroup) {
  uint32_t value = SCB->AIRCR;
  value &= ~(SCB_AIRCR_VECTKEY_Msk | SCB_AIRCR_PRIGROUP_Msk);
  value |= (SCB_AIRCR_VECTKEY_VALUE << SCB_AIRCR_VECTKEY_Pos) |
           ((PriorityGroup & 7U) << SCB_AIRCR_PRIGROUP_Pos);
  SCB->AIRCR = value;
}

static inline uint32_t NVIC_GetPriorityGrouping(void) {
  uint32_t value = SCB->AIRCR;
  return (value & SCB_AIRCR_PRIGROUP_Msk) >> SCB_AIRCR_PRIGROUP_Pos;
}

// The enable, pending and active registers are write-1 (ISER/ICER/ISPR/ICPR):
// a plain write changes only the line named, no read is needed. Line n is
// bit n % 32 of word n / 32.
static inline uint32_t NVIC_LineWord_(IRQn_Type IRQn) { return ((uint32_t)IRQn) >> 5; }
static inline uint32_t NVIC_LineMask_(IRQn_Type IRQn) { return 1U << (((uint32_t)IRQn) & 0x1FU); }

static inline void NVIC_EnableIRQ(IRQn_Type IRQn) {
  if ((int32_t)IRQn >= 0) NVIC->ISER[NVIC_LineWord_(IRQn)] = NVIC_LineMask_(IRQn);
}

static inline uint32_t NVIC_GetEnableIRQ(IRQn_Type IRQn) {
  if ((int32_t)IRQn < 0) return 0U;
  uint32_t word = NVIC->ISER[NVIC_LineWord_(IRQn)];
  return (word & NVIC_LineMask_(IRQn)) != 0U ? 1U : 0U;
}

static inline void NVIC_DisableIRQ(IRQn_Type IRQn) {
  if ((int32_t)IRQn >= 0) {
    NVIC->ICER[NVIC_LineWord_(IRQn)] = NVIC_LineMask_(IRQn);
    __DSB();
    __ISB();
  }
}

static inline uint32_t NVIC_GetPendingIRQ(IRQn_Type IRQn) {
  if ((int32_t)IRQn < 0) return 0U;
  uint32_t word = NVIC->ISPR[NVIC_LineWord_(IRQn)];
  return (word & NVIC_LineMask_(IRQn)) != 0U ? 1U : 0U;
}

static inline void NVIC_SetPendingIRQ(IRQn_Type IRQn) {
  if ((int32_t)IRQn >= 0) NVIC->ISPR[NVIC_LineWord_(IRQn)] = NVIC_LineMask_(IRQn);
}

static inline void NVIC_ClearPendingIRQ(IRQn_Type IRQn) {
  if ((int32_t)IRQn >= 0) NVIC->ICPR[NVIC_LineWord_(IRQn)] = NVIC_LineMask_(IRQn);
}

static inline uint32_t NVIC_GetActive(IRQn_Type IRQn) {
  if ((int32_t)IRQn < 0) return 0U;
  uint32_t word = NVIC->IABR[NVIC_LineWord_(IRQn)];
  return (word & NVIC_LineMask_(IRQn)) != 0U ? 1U : 0U;
}

// Device lines take their byte in NVIC IPR; the configurable core exceptions
// (MemManage = exception 4 ... SysTick = 15) take byte (exception - 4) of SHPR.
// Only the top __NVIC_PRIO_BITS of each byte exist. The byte is changed by
// reading its word and writing the whole word back.
static inline void NVIC_SetPriority(IRQn_Type IRQn, uint32_t priority) {
  uint32_t value = (priority << (8U - __NVIC_PRIO_BITS)) & 0xFFU;
  if ((int32_t)IRQn >= 0) {
    uint32_t n = (uint32_t)IRQn;
    uint32_t shift = (n & 3U) * 8U;
    uint32_t word = NVIC->IPR[n >> 2];
    NVIC->IPR[n >> 2] = (word & ~(0xFFU << shift)) | (value << shift);
  } else {
    uint32_t n = (((uint32_t)IRQn) & 0xFU) - 4U;
    uint32_t shift = (n & 3U) * 8U;
    uint32_t word = SCB->SHPR[n >> 2];
    SCB->SHPR[n >> 2] = (word & ~(0xFFU << shift)) | (value << shift);
  }
}

static inline uint32_t NVIC_GetPriority(IRQn_Type IRQn) {
  uint32_t word;
  uint32_t shift;
  if ((int32_t)IRQn >= 0) {
    uint32_t n = (uint32_t)IRQn;
    shift = (n & 3U) * 8U;
    word = NVIC->IPR[n >> 2];
  } else {
    uint32_t n = (((uint32_t)IRQn) & 0xFU) - 4U;
    shift = (n & 3U) * 8U;
    word = SCB->SHPR[n >> 2];
  }
  return ((word >> shift) & 0xFFU) >> (8U - __NVIC_PRIO_BITS);
}

// Under grouping g (PRIGROUP), bits 7..g+1 of a priority byte are the
// pre-emption level and bits g..0 the sub-priority; of the 8 bits only the
// top __NVIC_PRIO_BITS exist, so the split is computed on those.
static inline uint32_t NVIC_EncodePriority(uint32_t PriorityGroup, uint32_t PreemptPriority,
                                           uint32_t SubPriority) {
  uint32_t group = PriorityGroup & 7U;
  uint32_t preemptBits = ((7U - group) > (uint32_t)__NVIC_PRIO_BITS) ? (uint32_t)__NVIC_PRIO_BITS
                                                                        : (7U - group);
  uint32_t subBits = ((group + (uint32_t)__NVIC_PRIO_BITS) < 7U)
                         ? 0U
                         : (group - 7U + (uint32_t)__NVIC_PRIO_BITS);
  return ((PreemptPriority & ((1U << preemptBits) - 1U)) << subBits) |
         (SubPriority & ((1U << subBits) - 1U));
}

static inline void NVIC_DecodePriority(uint32_t Priority, uint32_t PriorityGroup,
                                       uint32_t* const pPreemptPriority,
                                       uint32_t* const pSubPriority) {
  uint32_t group = PriorityGroup & 7U;
  uint32_t preemptBits = ((7U - group) > (uint32_t)__NVIC_PRIO_BITS) ? (uint32_t)__NVIC_PRIO_BITS
                                                                        : (7U - group);
  uint32_t subBits = ((group + (uint32_t)__NVIC_PRIO_BITS) < 7U)
                         ? 0U
                         : (group - 7U + (uint32_t)__NVIC_PRIO_BITS);
  *pPreemptPriority = (Priority >> subBits) & ((1U << preemptBits) - 1U);
  *pSubPriority = Priority & ((1U << subBits) - 1U);
}

static inline void NVIC_SystemReset(void) {
  __DSB();
  uint32_t value = SCB->AIRCR;
  value &= SCB_AIRCR_PRIGROUP_Msk;
  value |= (SCB_AIRCR_VECTKEY_VALUE << SCB_AIRCR_VECTKEY_Pos) | SCB_AIRCR_SYSRESETREQ_Msk;
  SCB->AIRCR = value;
  __DSB();
}

// ---------------------------------------------------------------------------
// SysTick
// ---------------------------------------------------------------------------

// Interrupt every `ticks` processor clocks at the lowest priority. Returns 1
// (and changes nothing) when the reload value does not fit in 24 bits.
static inline uint32_t SysTick_Config(uint32_t ticks) {
  if ((ticks - 1U) > SysTick_LOAD_RELOAD_Msk) {
    return 1U;
  }
  SysTick->LOAD = (uint32_t)(ticks - 1U);
  NVIC_SetPriority(SysTick_IRQn, (1U << __NVIC_PRIO_BITS) - 1U);
  SysTick->VAL = 0U;
  SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
  return 0U;
}

#ifdef __cplusplus
}
#endif
// clang-format on
