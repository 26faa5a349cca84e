// Interrupt controller and SysTick operations of the Cortex-M4 core.
#pragma once

#include "stm32l4xx_hal_def.h"

// PRIGROUP values of SCB AIRCR, named by the number of pre-emption bits out
// of the four priority bits that the STM32L432 implements.
#define NVIC_PRIORITYGROUP_0 0x00000007U  // 0 pre-emption bits, 4 sub-priority bits
#define NVIC_PRIORITYGROUP_1 0x00000006U  // 1, 3
#define NVIC_PRIORITYGROUP_2 0x00000005U  // 2, 2
#define NVIC_PRIORITYGROUP_3 0x00000004U  // 3, 1
#define NVIC_PRIORITYGROUP_4 0x00000003U  // 4, 0

#define SYSTICK_CLKSOURCE_HCLK_DIV8 0x00000000U
#define SYSTICK_CLKSOURCE_HCLK      0x00000004U

#define IS_NVIC_PRIORITY_GROUP(GROUP)                                                                             \
  (((GROUP) == NVIC_PRIORITYGROUP_0) || ((GROUP) == NVIC_PRIORITYGROUP_1) || ((GROUP) == NVIC_PRIORITYGROUP_2) || \
   ((GROUP) == NVIC_PRIORITYGROUP_3) || ((GROUP) == NVIC_PRIORITYGROUP_4))
#define IS_NVIC_PREEMPTION_PRIORITY(PRIORITY) ((PRIORITY) < 0x10U)
#define IS_NVIC_SUB_PRIORITY(PRIORITY)        ((PRIORITY) < 0x10U)
#define IS_NVIC_DEVICE_IRQ(IRQ)               ((IRQ) >= 0x00)

#ifdef __cplusplus
extern "C" {
#endif

void HAL_NVIC_SetPriorityGrouping(uint32_t PriorityGroup);
uint32_t HAL_NVIC_GetPriorityGrouping(void);
void HAL_NVIC_SetPriority(IRQn_Type IRQn, uint32_t PreemptPriority, uint32_t SubPriority);
void HAL_NVIC_GetPriority(IRQn_Type IRQn, uint32_t PriorityGroup, uint32_t* pPreemptPriority, uint32_t* pSubPriority);
void HAL_NVIC_EnableIRQ(IRQn_Type IRQn);
void HAL_NVIC_DisableIRQ(IRQn_Type IRQn);
void HAL_NVIC_SetPendingIRQ(IRQn_Type IRQn);
void HAL_NVIC_ClearPendingIRQ(IRQn_Type IRQn);
uint32_t HAL_NVIC_GetPendingIRQ(IRQn_Type IRQn);
uint32_t HAL_SYSTICK_Config(uint32_t TicksNumb);

#ifdef __cplusplus
}
#endif
