// The register tables' fields: the masks and write rules that the register
// base applies follow from each field's access mode and condition. The
// masks every register had before its table listed fields are kept here, so
// that describing a register by its fields cannot change what a write does.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "peripheral_info.h"
#include "stm32l432_blocks.h"

namespace {

using sim::Access;
using sim::Field;
using sim::Modelled;
using sim::RegisterRow;

// One register's expected masks, one for each way a write or read can act on a bit. TIM2 CR1 with
// writable 0x00000BFF stores bits 0 to 9 and 11 and ignores bit 10. TIM2 SR has nothing writable
// but clearOnZero 0x00001E5F, so software can clear those flags and cannot set them. No bit stands
// in two masks of a row, as a field has a single access mode.
struct Masks {
  // The two names are the lookup keys and are compared as text, so they must be spelled as in the
  // block tables, brackets included, as in "AFR[0]".
  const char* block;
  const char* reg;
  // A row of four zeros does not mean that writes are ignored. A write-only trigger stores nothing
  // and clears nothing through these masks, so it adds no bit to them.
  uint32_t writable, clearOnOne, clearOnZero, clearOnRead;
};

// Every register's masks as the tables gave them by hand.
const Masks kMasksBeforeFields[] = {
    {"TIM2", "CR1", 0x00000BFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CR2", 0x000000F8, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "SMCR", 0x0031FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "DIER", 0x00005F5F, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "SR", 0x00000000, 0x00000000, 0x00001E5F, 0x00000000},
    {"TIM2", "EGR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCMR1", 0x0101FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCMR2", 0x0101FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCER", 0x0000BBBB, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CNT", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "PSC", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "ARR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCR1", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCR2", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCR3", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "CCR4", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "DCR", 0x00001F1F, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "DMAR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"TIM2", "OR1", 0x0000001F, 0x00000000, 0x00000000, 0x00000000},
    {"IWDG", "KR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"IWDG", "PR", 0x00000007, 0x00000000, 0x00000000, 0x00000000},
    {"IWDG", "RLR", 0x00000FFF, 0x00000000, 0x00000000, 0x00000000},
    {"IWDG", "SR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"IWDG", "WINR", 0x00000FFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "CR1", 0x1FFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "CR2", 0xFFFFFF70, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "CR3", 0x017EFFFF, 0x00000000, 0x00000000, 0x00000000},  // bit 16 is reserved
    {"USART2", "BRR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "GTPR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "RTOR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "RQR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "ISR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "ICR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "RDR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART2", "TDR", 0x000001FF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "CR1", 0x00004707, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "CR2", 0x000004DF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "CR3", 0x00008D1F, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "CR4", 0x0000231F, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "SR1", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "SR2", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "SCR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PUCRA", 0x0000BFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PDCRA", 0x00001FFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PUCRB", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PDCRB", 0x0000FFEF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PUCRC", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PDCRC", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PUCRD", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PDCRD", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PUCRE", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PDCRE", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PUCRH", 0x0000000B, 0x00000000, 0x00000000, 0x00000000},
    {"PWR", "PDCRH", 0x0000000B, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "MEMRMP", 0x0000010F, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "CFGR1", 0xFC7F0100, 0x00000000, 0x00000001, 0x00000000},
    {"SYSCFG", "EXTICR1", 0x00007777, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "EXTICR2", 0x00007777, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "EXTICR3", 0x00007777, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "EXTICR4", 0x00007777, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "SCSR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "CFGR2", 0x00000000, 0x00000100, 0x00000000, 0x00000000},
    {"SYSCFG", "SWPR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"SYSCFG", "SKR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CR1", 0x00000BFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CR2", 0x00F57FFD, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "SMCR", 0x0031FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "DIER", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "SR", 0x00000000, 0x00000000, 0x00033FFF, 0x00000000},
    {"TIM1", "EGR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCMR1", 0x0101FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCMR2", 0x0101FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCER", 0x0033FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CNT", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "PSC", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "ARR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "RCR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCR1", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCR2", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCR3", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCR4", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "BDTR", 0x03FFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "DCR", 0x00001F1F, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "DMAR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "OR1", 0x0000001F, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCMR3", 0x0101FCFC, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCR5", 0xE000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "CCR6", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "OR2", 0x0001FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"TIM1", "OR3", 0x0001FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"SPI1", "CR1", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"SPI1", "CR2", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"SPI1", "SR", 0x00000000, 0x00000000, 0x00000010, 0x00000000},
    {"SPI1", "DR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"SPI1", "CRCPR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"SPI1", "RXCRCR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"SPI1", "TXCRCR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "CR1", 0x1FFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "CR2", 0xFFFFFF70, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "CR3", 0x017EFFFF, 0x00000000, 0x00000000, 0x00000000},  // bit 16 is reserved
    {"USART1", "BRR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "GTPR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "RTOR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "RQR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "ISR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "ICR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "RDR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"USART1", "TDR", 0x000001FF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "ISR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "IFCR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CSELR", 0x0FFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR1", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR1", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR1", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR1", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR2", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR2", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR2", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR2", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR3", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR3", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR3", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR3", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR4", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR4", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR4", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR4", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR5", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR5", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR5", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR5", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR6", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR6", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR6", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR6", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CCR7", 0x00007FFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CNDTR7", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CPAR7", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DMA1", "CMAR7", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CR", 0x050D0BFD, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "ICSCR", 0x1F00FF00, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CFGR", 0x7700BFF3, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "PLLCFGR", 0xFF737F73, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "PLLSAI1CFGR", 0xFF737F00, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CIER", 0x0000067F, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CIFR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CICR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB1RSTR", 0x00011103, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB2RSTR", 0x0005209F, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB3RSTR", 0x00000100, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB1RSTR1", 0xF7EEC231, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB1RSTR2", 0x00000027, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB2RSTR", 0x01235C01, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB1ENR", 0x00011103, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB2ENR", 0x0005209F, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB3ENR", 0x00000100, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB1ENR1", 0xF7EECE33, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB1ENR2", 0x01000027, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB2ENR", 0x00235C81, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB1SMENR", 0x00011303, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB2SMENR", 0x000532FF, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "AHB3SMENR", 0x00000101, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB1SMENR1", 0xF7FECE3F, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB1SMENR2", 0x00000025, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "APB2SMENR", 0x01677C01, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CCIPR", 0x7CFFFCFF, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "BDCR", 0x0301833D, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CSR", 0x00800F01, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CRRCR", 0x00000001, 0x00000000, 0x00000000, 0x00000000},
    {"RCC", "CCIPR2", 0x00000003, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "ACR", 0x00007F07, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "PDKEYR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "KEYR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "OPTKEYR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "SR", 0x00000000, 0x0000C3FB, 0x00000000, 0x00000000},
    {"FLASH", "CR", 0xCF078FFF, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "ECCR", 0x01000000, 0xC0000000, 0x00000000, 0x00000000},
    {"FLASH", "OPTR", 0x0F8F77FF, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "PCROP1SR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "PCROP1ER", 0x8000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "WRP1AR", 0x00FF00FF, 0x00000000, 0x00000000, 0x00000000},
    {"FLASH", "WRP1BR", 0x00FF00FF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "MODER", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "OTYPER", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "OSPEEDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "PUPDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "IDR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "ODR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "BSRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "LCKR", 0x0001FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "AFR[0]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "AFR[1]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "BRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOA", "ASCR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "MODER", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "OTYPER", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "OSPEEDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "PUPDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "IDR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "ODR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "BSRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "LCKR", 0x0001FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "AFR[0]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "AFR[1]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "BRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOB", "ASCR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "MODER", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "OTYPER", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "OSPEEDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "PUPDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "IDR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "ODR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "BSRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "LCKR", 0x0001FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "AFR[0]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "AFR[1]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "BRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOC", "ASCR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "MODER", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "OTYPER", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "OSPEEDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "PUPDR", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "IDR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "ODR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "BSRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "LCKR", 0x0001FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "AFR[0]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "AFR[1]", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "BRR", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"GPIOH", "ASCR", 0x0000FFFF, 0x00000000, 0x00000000, 0x00000000},
    {"DBGMCU", "IDCODE", 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"DBGMCU", "CR", 0x000000E7, 0x00000000, 0x00000000, 0x00000000},
    {"DBGMCU", "APB1FZR1", 0x82E01C31, 0x00000000, 0x00000000, 0x00000000},
    {"DBGMCU", "APB1FZR2", 0x00000020, 0x00000000, 0x00000000, 0x00000000},
    {"DBGMCU", "APB2FZ", 0x00030800, 0x00000000, 0x00000000, 0x00000000},
};

// One write rule: the bits of fixed, in the register at offset, may not change while the whileSet
// bit of the register at whileOffset is 1. Both registers belong to the same block, and they may
// be one and the same. A fixed of all ones stands for the whole register.
struct Rule {
  const char* block;
  // Registers are given by offset here, unlike in Masks, because the rules of a block hold offsets
  // and the comparison is made on those numbers directly.
  uint32_t offset, fixed, whileOffset, whileSet;
};

// The write rules the blocks had before their registers listed fields. Where a register guards
// itself, fixed leaves out the guarding bit, or the block could never be disabled again: the DMA1
// row at 0x08 fixes 0x00007FF0 while bit 0 is set, so bits 0 to 3 can still be written. The SPI1
// row fixes 0x0000FFBF while bit 6 (0x40) is set, which is the one bit missing from its low half.
// A register may have several rows, each with its own condition, as TIM2 0x18 has.
const Rule kRulesBeforeFields[] = {
    {"TIM2", 0x18, 0x00000003, 0x20, 0x00000001},
    {"TIM2", 0x18, 0x00000300, 0x20, 0x00000010},
    {"TIM2", 0x1C, 0x00000003, 0x20, 0x00000100},
    {"TIM2", 0x1C, 0x00000300, 0x20, 0x00001000},
    {"USART2", 0x00, 0x13FF9E00, 0x00, 0x00000001},
    {"USART2", 0x0C, 0xFFFFFFFF, 0x00, 0x00000001},
    {"USART2", 0x08, 0x00003800, 0x00, 0x00000001},
    {"TIM1", 0x18, 0x00000003, 0x20, 0x00000001},
    {"TIM1", 0x18, 0x00000300, 0x20, 0x00000010},
    {"TIM1", 0x1C, 0x00000003, 0x20, 0x00000100},
    {"TIM1", 0x1C, 0x00000300, 0x20, 0x00001000},
    {"SPI1", 0x00, 0x0000FFBF, 0x00, 0x00000040},
    {"SPI1", 0x10, 0xFFFFFFFF, 0x00, 0x00000040},
    {"USART1", 0x00, 0x13FF9E00, 0x00, 0x00000001},
    {"USART1", 0x0C, 0xFFFFFFFF, 0x00, 0x00000001},
    {"USART1", 0x08, 0x00003800, 0x00, 0x00000001},
    {"DMA1", 0x08, 0x00007FF0, 0x08, 0x00000001},
    {"DMA1", 0x0C, 0xFFFFFFFF, 0x08, 0x00000001},
    {"DMA1", 0x10, 0xFFFFFFFF, 0x08, 0x00000001},
    {"DMA1", 0x14, 0xFFFFFFFF, 0x08, 0x00000001},
    {"DMA1", 0x1C, 0x00007FF0, 0x1C, 0x00000001},
    {"DMA1", 0x20, 0xFFFFFFFF, 0x1C, 0x00000001},
    {"DMA1", 0x24, 0xFFFFFFFF, 0x1C, 0x00000001},
    {"DMA1", 0x28, 0xFFFFFFFF, 0x1C, 0x00000001},
    {"DMA1", 0x30, 0x00007FF0, 0x30, 0x00000001},
    {"DMA1", 0x34, 0xFFFFFFFF, 0x30, 0x00000001},
    {"DMA1", 0x38, 0xFFFFFFFF, 0x30, 0x00000001},
    {"DMA1", 0x3C, 0xFFFFFFFF, 0x30, 0x00000001},
    {"DMA1", 0x44, 0x00007FF0, 0x44, 0x00000001},
    {"DMA1", 0x48, 0xFFFFFFFF, 0x44, 0x00000001},
    {"DMA1", 0x4C, 0xFFFFFFFF, 0x44, 0x00000001},
    {"DMA1", 0x50, 0xFFFFFFFF, 0x44, 0x00000001},
    {"DMA1", 0x58, 0x00007FF0, 0x58, 0x00000001},
    {"DMA1", 0x5C, 0xFFFFFFFF, 0x58, 0x00000001},
    {"DMA1", 0x60, 0xFFFFFFFF, 0x58, 0x00000001},
    {"DMA1", 0x64, 0xFFFFFFFF, 0x58, 0x00000001},
    {"DMA1", 0x6C, 0x00007FF0, 0x6C, 0x00000001},
    {"DMA1", 0x70, 0xFFFFFFFF, 0x6C, 0x00000001},
    {"DMA1", 0x74, 0xFFFFFFFF, 0x6C, 0x00000001},
    {"DMA1", 0x78, 0xFFFFFFFF, 0x6C, 0x00000001},
    {"DMA1", 0x80, 0x00007FF0, 0x80, 0x00000001},
    {"DMA1", 0x84, 0xFFFFFFFF, 0x80, 0x00000001},
    {"DMA1", 0x88, 0xFFFFFFFF, 0x80, 0x00000001},
    {"DMA1", 0x8C, 0xFFFFFFFF, 0x80, 0x00000001},
};

// Finds a block by a linear search through the chip's list, comparing the text of the names and
// not their pointers. The first match wins. The pointer refers to the table entry itself, so the
// caller does not own it.
const sim::PeripheralInfo* blockNamed(const std::string& name) {
  for (const sim::PeripheralInfo* b : sim::blocks::kAll)
    if (name == b->name) return b;
  // An unknown name gives null, so the caller has to test the result before using it.
  return nullptr;
}

// Compares in both directions. The total count finds a register that is in the tables but not in
// the list, and the lookup by name finds one that is in the list but no longer in the tables. Only
// after both names have resolved are the four masks compared.
TEST(RegisterFields, EveryRegisterKeepsTheMasksItHadBeforeItsFields) {
  size_t rows = 0;
  // Adds up the registers of all blocks, because the kept list is one flat table over the whole
  // chip.
  for (const sim::PeripheralInfo* b : sim::blocks::kAll) rows += b->registerCount;
  // EXPECT and not ASSERT, so that the masks are still compared when the counts differ and the
  // rows below can show which register is concerned.
  EXPECT_EQ(rows, std::size(kMasksBeforeFields)) << "a register was added or removed: extend the list";
  for (const Masks& m : kMasksBeforeFields) {
    // Names the register in each failure message. Without it a mismatch would show two numbers and
    // not the row of this long list they came from.
    SCOPED_TRACE(std::string(m.block) + " " + m.reg);
    const sim::PeripheralInfo* b = blockNamed(m.block);
    // ASSERT leaves the test at once, which keeps the next line from following a null pointer. It
    // also means that the rows after a misspelled or missing name are not compared in that run.
    ASSERT_NE(b, nullptr);
    const RegisterRow* r = b->reg(m.reg);
    ASSERT_NE(r, nullptr);
    // The four masks are checked with EXPECT, so a field given the wrong access mode shows up on
    // both sides in one run: its bit is missing from one mask and appears in another.
    EXPECT_EQ(r->writable, m.writable);
    EXPECT_EQ(r->clearOnOne, m.clearOnOne);
    EXPECT_EQ(r->clearOnZero, m.clearOnZero);
    // Every kept row expects 0 here, so this line only shows that no register of the chip has
    // gained a read-to-clear bit. The derivation of a nonzero mask is tested on the small block
    // further down.
    EXPECT_EQ(r->clearOnRead, m.clearOnRead);
  }
}

// Gathers the kept rules and the rules of the tables into two sets and compares them whole, so a
// lost rule, an added rule and a changed bit all make the test fail.
TEST(RegisterFields, EveryBlockKeepsTheWriteRulesItHadBeforeItsFields) {
  using Key = std::tuple<std::string, uint32_t, uint32_t, uint32_t, uint32_t>;
  // Sets make the order irrelevant: the kept list has USART2 0x0C before 0x08, while the tables
  // may produce them in another order. A rule that occurs twice counts once.
  std::set<Key> before, now;
  // The block name is part of the key because offsets repeat between blocks: TIM2 and TIM1 both
  // have a rule at 0x18 with the same numbers, and without the name the two would merge into one
  // entry. It is held as a std::string so that the set orders by text and not by address.
  for (const Rule& r : kRulesBeforeFields) before.insert({r.block, r.offset, r.fixed, r.whileOffset, r.whileSet});
  for (const sim::PeripheralInfo* b : sim::blocks::kAll)
    for (uint32_t i = 0; i < b->ruleCount; ++i) {
      // The rules are read from the finished block description, the same list a model built on
      // that block is given, so the test covers the result and not only the derivation.
      const sim::WriteRule& r = b->rules[i];
      now.insert({b->name, r.offset, r.fixed, r.whileOffset, r.whileSet});
    }
  // One comparison of the full sets. Splitting a rule also fails here: two rules fixing 0x00000003
  // and 0x00000300 under one condition are not equal to a single rule fixing 0x00000303.
  EXPECT_EQ(now, before);
}

// Fields whose bits lie in every register apart; no field overlaps another.
TEST(RegisterFields, FieldsOfARegisterDoNotOverlapAndFitItsWord) {
  // Walks every field of every register of the chip. The masks alone could not show an overlap,
  // since two fields that share a bit give the same combined mask as two that do not.
  for (const sim::PeripheralInfo* b : sim::blocks::kAll)
    for (uint32_t i = 0; i < b->registerCount; ++i) {
      const RegisterRow& r = b->registers[i];
      // Collects the bits taken so far. It starts again at 0 for each register, as fields of
      // different registers may of course use the same positions.
      uint32_t seen = 0;
      for (uint32_t k = 0; k < r.fieldCount; ++k) {
        const Field& f = r.fields[k];
        // The full name, in the form block, register, dot, field, points straight at the table
        // entry that has to be corrected.
        SCOPED_TRACE(std::string(b->name) + " " + r.name + "." + f.name);
        // A field of width 0 would have no bits, so the overlap check below could not notice it.
        EXPECT_GE(f.width, 1);
        // The field has to end within 32 bits. One with lsb 31 and width 1 just fits, as 31 + 1 =
        // 32, and width 2 at the same place would not.
        EXPECT_LE(f.lsb + f.width, 32);
        // Must come before the field is added to seen, otherwise each field would overlap itself.
        // With a field on bits 4 to 6 already seen (0x70), another starting at bit 6 would leave
        // 0x40 here and fail.
        EXPECT_EQ(seen & f.mask(), 0u) << "overlaps another field";
        seen |= f.mask();
      }
    }
}

// A small block of its own, for the derivation: a control register whose
// configuration is fixed while its enable bit is set, an address register
// that must not be written then, a status register of every kind of flag.
constexpr Field kCtl[] = {
    {"EN", 0, 1},
    {"IE", 1, 1},
    {"MODE", 4, 3, Access::ReadWrite, Modelled::Yes, {"CTL", "EN"}},
    {"FAST", 8, 1, Access::ReadWrite, Modelled::No, {"CTL", "EN"}},
    {"SPARE", 12, 4, Access::ReadWrite, Modelled::No},
    {"GO", 16, 1, Access::WriteOnly},
    {"KICK", 17, 1, Access::WriteOnly, Modelled::No},
    {"BUSY", 31, 1, Access::ReadOnly, Modelled::No},
};
// Both fields carry the same condition and together they are all the fields of the register. That
// is the case in which the rule widens from the fields' bits to the whole register. Bits 24 to 31
// belong to no field, so the two outcomes can be told apart.
constexpr Field kAddr[] = {
    {"LO", 0, 16, Access::ReadWrite, Modelled::Yes, {"CTL", "EN"}},
    {"HI", 16, 8, Access::ReadWrite, Modelled::Yes, {"CTL", "EN"}},
};
// One flag for each way of clearing, on neighbouring bits, so a mode that lands in the wrong mask
// changes the expected number. LEVEL is read-only and must not appear in any of them.
constexpr Field kStat[] = {
    {"DONE", 0, 1, Access::WriteOneToClear},
    {"ERR", 1, 1, Access::WriteZeroToClear},
    {"DATA", 2, 1, Access::ReadToClear},
    {"LEVEL", 8, 8, Access::ReadOnly},
};
// Its condition names a flag of STAT and not the enable bit in CTL, which shows that a condition
// is looked up by register and field name and is not tied to the first register.
constexpr Field kLen[] = {{"N", 0, 16, Access::ReadWrite, Modelled::Yes, {"STAT", "DONE"}}};
// The order matters to the tests below: the rules come out in the order of these rows, and
// kRows[1] is expected to be ADDR. Each row holds name, offset, reset value and fields.
constexpr RegisterRow kRows[] = {
    {"CTL", 0x0, 0, kCtl}, {"ADDR", 0x4, 0, kAddr}, {"STAT", 0x8, 0, kStat}, {"LEN", 0xC, 0, kLen}};
// The array's size is a template argument, so the rules are counted first and then filled in, all
// at compile time. The 4 is the number of rows and has to be changed in both places when a row is
// added.
constexpr auto kRules = sim::rulesOf<sim::ruleCount(kRows, 4)>(kRows, 4);

// The masks expected of a row of the small block. Besides the four of the kept list it has
// unmodelled, the bits whose change by a write is to be reported because the model does not
// implement them.
struct DerivedMasks {
  const char* reg;
  uint32_t writable, clearOnOne, clearOnZero, clearOnRead, unmodelled;
};

// Checks each mask against a number worked out by hand. For CTL, writable is EN 0x1, IE 0x2, MODE
// 0x70, FAST 0x100 and SPARE 0xF000, together 0xF173. Its unmodelled bits are FAST 0x100, SPARE
// 0xF000 and KICK 0x20000, together 0x2F100. GO is left out of the second sum because it is
// modelled, and BUSY because a write cannot change a read-only field.
TEST(RegisterFields, MasksFollowFromTheAccessModes) {
  const DerivedMasks kCases[] = {
      // Stored fields are writable; write-only and read-only ones are not.
      // Not modelled and counted: stored fields and triggers.
      {"CTL", 0x0000F173, 0, 0, 0, 0x0002F100},
      {"ADDR", 0x00FFFFFF, 0, 0, 0, 0},
      {"STAT", 0, 1u << 0, 1u << 1, 1u << 2, 0},
  };
  for (const DerivedMasks& c : kCases) {
    SCOPED_TRACE(c.reg);
    const RegisterRow* r = nullptr;
    // The small block has only rows and no PeripheralInfo, so the row is searched for here. The
    // loop variable has to be a reference: r keeps its address after the loop, and the address of
    // a copy would then be invalid.
    for (const RegisterRow& row : kRows)
      if (std::string(row.name) == c.reg) r = &row;
    // Guards the lines below against a name in kCases that matches no row.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->writable, c.writable);
    EXPECT_EQ(r->clearOnOne, c.clearOnOne);
    EXPECT_EQ(r->clearOnZero, c.clearOnZero);
    EXPECT_EQ(r->clearOnRead, c.clearOnRead);
    // Kept apart from writable on purpose: KICK is counted here though it is not writable, and
    // MODE is writable but not counted.
    EXPECT_EQ(r->unmodelled(), c.unmodelled);
  }
}

// Fields of one register that share a condition are merged into one rule, and a register without
// conditions gets none. MODE and FAST give the first rule, LO and HI the second, N the third, and
// STAT adds nothing, which makes three.
TEST(RegisterFields, ConditionsBecomeOneRulePerRegisterAndCondition) {
  // ASSERT, because the lines below index the rules and a shorter array must not be read past its
  // end.
  ASSERT_EQ(kRules.size(), 3u);
  // Some of CTL's fields are fixed while EN is set: those bits only.
  EXPECT_EQ(kRules[0].offset, 0x0u);
  // MODE is 0x70 and FAST is 0x100, together 0x170. EN itself has no condition and is not
  // included, so the write that clears it, and so lifts the rule, stays possible.
  EXPECT_EQ(kRules[0].fixed, 0x00000170u);
  EXPECT_EQ(kRules[0].whileOffset, 0x0u);
  EXPECT_EQ(kRules[0].whileSet, 1u);
  // Every field of ADDR is: the register must not be written then (all of
  // it, not only the bits of its fields).
  EXPECT_EQ(kRules[1].offset, 0x4u);
  // Joining the fields' bits would give only 0x00FFFFFF. As no field of ADDR is free of the
  // condition, the rule takes the special value for the whole register instead.
  EXPECT_EQ(kRules[1].fixed, sim::kWholeRegister);
  EXPECT_EQ(kRules[1].whileOffset, 0x0u);
  // The condition names its register and field.
  EXPECT_EQ(kRules[2].offset, 0xCu);
  // A single field is enough for this: N fills only bits 0 to 15, yet it is all the register has,
  // so the rule covers the whole word.
  EXPECT_EQ(kRules[2].fixed, sim::kWholeRegister);
  // 0x8 is the offset of STAT, found from the name in the condition, and the 1 expected next is
  // the mask of DONE, its bit 0.
  EXPECT_EQ(kRules[2].whileOffset, 0x8u);
  EXPECT_EQ(kRules[2].whileSet, 1u);
}

// The static_asserts are the real test here: they compile only if the lookups by name can be
// evaluated as constants, and a wrong result stops the build instead of failing at run time.
TEST(RegisterFields, NamesResolveToBitsAtCompileTime) {
  // Storing the result in a constexpr variable forces the lookup to happen at compile time. The
  // value is a mask in register position and not a width or a shift, here bits 0 to 2.
  constexpr uint32_t kLatency = sim::blocks::kFlash.bits("ACR", "LATENCY");
  static_assert(kLatency == 0x7u);
  static_assert(sim::blocks::kFlash.field("CR", "LOCK").lsb == 31);
  static_assert(sim::blocks::kFlash.offsetOf("CR") == 0x14);
  // of() takes a field's value out of a register word and moves it down to bit 0. The low byte
  // 0x5F is 0101 1111, and its bits 6 to 4 are 101, which is 5. The ones all around the field show
  // that neighbouring bits are masked off.
  static_assert(kCtl[2].of(0xFFFFFF5Fu) == 5u);  // MODE, bits 4-6
  // bits() joins all fields of the row: LO gives 0x0000FFFF and HI 0x00FF0000, and the top byte
  // stays 0.
  static_assert(kRows[1].bits() == 0x00FFFFFFu);
  // hasField answers a question and does not demand the field: an unknown name gives false, so it
  // can be used to ask before a lookup by name.
  EXPECT_TRUE(sim::blocks::kFlash.reg("CR")->hasField("OPTLOCK"));
  EXPECT_FALSE(sim::blocks::kFlash.reg("CR")->hasField("NOPE"));
}

}  // namespace
