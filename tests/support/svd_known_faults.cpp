// The list of where the SVD and our descriptions part, each with its reason.
#include "svd_known_faults.h"

namespace svd {

namespace {

// Each row gives the kind, peripheral, register, field, our name where one is needed, a number and
// the reason. The number is nonzero only in FieldBits and FieldPosition rows. For FieldBits it is
// a mask counted from the field's lowest bit: 0x1007 is bits 0 to 2 and 12, so OC1M, starting at
// bit 4, also gets bit 16, and OC2M, starting at bit 12, gets bit 24. Interrupt rows put the
// line's name in the register column. RegisterMissing and FieldNotInSvd rows carry our own name
// for the missing item, as the SVD has none.
const std::vector<KnownFault> kKnownFaults = {
    // ---- registers the firmware names otherwise
    {Fault::RegisterName, "GPIO*", "AFRL", "", "AFR[0]", 0, "the firmware's GPIO_TypeDef has AFR[2]"},
    {Fault::RegisterName, "GPIO*", "AFRH", "", "AFR[1]", 0, "the firmware's GPIO_TypeDef has AFR[2]"},
    {Fault::RegisterName, "DBGMCU", "APB2FZR", "", "APB2FZ", 0, "the firmware names it APB2FZ"},
    {Fault::RegisterName, "TIM*", "CCMR1_Output", "", "CCMR1", 0, "one register with an input and an output view"},
    {Fault::RegisterName, "TIM*", "CCMR2_Output", "", "CCMR2", 0, "one register with an input and an output view"},
    {Fault::RegisterName, "TIM1", "CCMR3_Output", "", "CCMR3", 0, "the firmware names it CCMR3"},
    {Fault::RegisterName, "TIM2", "OR", "", "OR1", 0, "the firmware names TIM2's option register OR1, as TIM1's"},
    {Fault::RegisterView, "TIM*", "CCMR1_Input", "", "CCMR1", 0, "the input-capture view of CCMR1"},
    {Fault::RegisterView, "TIM*", "CCMR2_Input", "", "CCMR2", 0, "the input-capture view of CCMR2"},

    // ---- registers the SVD leaves out
    {Fault::RegisterMissing, "GPIO*", "BRR", "", "", 0, "the L4 ports' bit reset register (0x28) is not in this SVD"},
    {Fault::RegisterMissing, "GPIO*", "ASCR", "", "", 0, "the analog switch register (0x2C) is not in this SVD"},
    {Fault::RegisterMissing, "RCC", "CCIPR2", "", "", 0,
     "the second clock selection register (I2C4SEL) is not in this SVD"},

    // ---- wrong reset values
    {Fault::ResetValue, "GPIO*", "MODER", "", "", 0,
     "the SVD gives another part's values; every pin but the debug port resets to analog"},
    {Fault::ResetValue, "GPIO*", "OSPEEDR", "", "", 0, "the SVD gives another part's values (the debug pins' speeds)"},
    {Fault::ResetValue, "GPIO*", "PUPDR", "", "", 0, "the SVD gives another part's values (the debug pins' pulls)"},
    {Fault::ResetValue, "DBGMCU", "IDCODE", "", "", 0,
     "the SVD gives 0; the device identifier of this part is read from the chip"},
    {Fault::ResetValue, "TIM*", "ARR", "", "", 0,
     "the auto-reload register resets to all ones on the chip; the SVD says 0"},
    {Fault::ResetValue, "SPI1", "CR2", "", "", 0, "DS resets to 0111 (8-bit frames); the SVD says 0"},
    {Fault::ResetValue, "RCC", "CRRCR", "", "", 0, "the SVD repeats CSR's reset value; HSI48 is off after reset"},

    // ---- fields named after other parts of the family, or otherwise
    {Fault::FieldName, "RCC", "APB1ENR1", "SPI1EN", "SPI2EN", 0,
     "bit 14 gates SPI2; the SVD takes the name from another part (SPI1 is on APB2)"},
    {Fault::FieldName, "RCC", "APB1ENR1", "USART1EN", "USART3EN", 0,
     "bit 18 gates USART3; the SVD takes the name from another part (USART1 is on APB2)"},
    {Fault::FieldName, "RCC", "APB1ENR1", "USBF", "USBFSEN", 0, "USB FS clock enable, truncated name in the SVD"},
    {Fault::FieldName, "RCC", "APB1RSTR1", "USART1RST", "USART3RST", 0, "bit 18 resets USART3, as in APB1ENR1"},
    {Fault::FieldName, "RCC", "APB1RSTR1", "USART4RST", "UART4RST", 0, "the peripheral is UART4"},
    {Fault::FieldName, "RCC", "CCIPR", "USART4SEL", "UART4SEL", 0, "the peripheral is UART4"},
    {Fault::FieldName, "RCC", "APB1SMENR1", "SP3SMEN", "SPI3SMEN", 0, "SPI3's Sleep-mode clock enable, misspelt"},
    {Fault::FieldName, "RCC", "APB1SMENR1", "USART1SMEN", "USART2SMEN", 0,
     "bit 17 is USART2's, as in APB1ENR1 (USART1 is on APB2)"},
    {Fault::FieldName, "RCC", "APB1SMENR1", "USART2SMEN", "USART3SMEN", 0, "bit 18 is USART3's, as in APB1ENR1"},
    {Fault::FieldName, "SPI1", "CR1", "DFF", "CRCL", 0,
     "bit 11 is the CRC length on this SPI; the frame size is CR2 DS"},
    {Fault::FieldName, "SPI1", "CR2", "LDMA_RX", "LDMARX", 0, "the firmware's spelling"},
    {Fault::FieldName, "SPI1", "CR2", "LDMA_TX", "LDMATX", 0, "the firmware's spelling"},
    {Fault::FieldName, "SPI1", "SR", "TIFRFE", "FRE", 0, "frame format error flag"},

    // ---- fields of the wrong width: the mode selectors have a fourth bit far above the other three
    {Fault::FieldBits, "TIM*", "SMCR", "SMS", "SMS_3", 0x10007, "SMS[3] is bit 16, missing from the SVD"},
    {Fault::FieldBits, "TIM*", "CCMR1_Output", "OC1M", "OC1M_3", 0x1007, "OC1M[3] is bit 16, missing from the SVD"},
    {Fault::FieldBits, "TIM*", "CCMR1_Output", "OC2M", "OC2M_3", 0x1007, "OC2M[3] is bit 24, missing from the SVD"},
    {Fault::FieldBits, "TIM*", "CCMR2_Output", "OC3M", "OC3M_3", 0x1007, "OC3M[3] is bit 16, missing from the SVD"},
    {Fault::FieldBits, "TIM*", "CCMR2_Output", "OC4M", "OC4M_3", 0x1007, "OC4M[3] is bit 24, missing from the SVD"},
    {Fault::FieldBits, "TIM1", "CCMR3_Output", "OC5M", "OC5M_bit3", 0x1007, "OC5M[3] is bit 16"},
    {Fault::FieldBits, "TIM1", "CCMR3_Output", "OC6M", "OC6M_bit3", 0x1007, "OC6M[3] is bit 24"},
    {Fault::NotAField, "TIM1", "CCMR3_Output", "OC5M_bit3", "", 0,
     "the SVD gives OC5M[3] as three bits at 16 and OC6M[3] apart; both are part of OC5M/OC6M"},
    {Fault::NotAField, "TIM1", "CCMR3_Output", "OC6M_bit3", "", 0, "part of OC6M"},

    // ---- fields at the wrong place
    {Fault::FieldPosition, "RCC", "AHB1RSTR", "CRCRST", "", 12,
     "the CRC's reset is bit 12, where its clock enables are (AHB1ENR, AHB1SMENR); the SVD says bit 11"},

    // ---- fields whose access the SVD gives wrong: it marks no flag as
    // cleared by a write, and gives set-by-software bits as read-write
    {Fault::FieldAccess, "RCC", "CR", "MSIRGSEL", "ReadWrite", 0,
     "set by software and read back (the platform reads it to know which MSI range is in use); a 0 leaves it"},
    {Fault::FieldAccess, "RCC", "CR", "CSSON", "ReadWrite", 0,
     "set by software and read back; a 0 leaves it, a reset or a clock failure clears it"},
    {Fault::FieldAccess, "RCC", "CFGR", "MCOPRE", "ReadWrite", 0, "the MCO prescaler is set by software"},
    {Fault::FieldAccess, "FLASH", "SR", "*", "WriteOneToClear", 0,
     "the end-of-operation and error flags clear on a 1; the SVD gives them as read-write"},
    {Fault::FieldAccess, "FLASH", "ECCR", "ECCC", "WriteOneToClear", 0, "the ECC correction flag clears on a 1"},
    {Fault::FieldAccess, "FLASH", "ECCR", "ECCD", "WriteOneToClear", 0, "the ECC detection flag clears on a 1"},

    {Fault::FieldAccess, "SYSCFG", "CFGR1", "FWDIS", "WriteZeroToClear", 0,
     "a 0 clears it (the firewall is then on until reset), a 1 leaves it"},
    {Fault::FieldAccess, "SYSCFG", "SCSR", "SRAM2ER", "WriteOnly", 0,
     "a 1 starts the erase; the bit reads 1 only while the erase runs, which here ends at once"},
    {Fault::FieldAccess, "SYSCFG", "CFGR2", "SPF", "WriteOneToClear", 0, "the SRAM2 parity error flag clears on a 1"},

    {Fault::FieldAccess, "SPI1", "SR", "CRCERR", "WriteZeroToClear", 0,
     "the CRC error flag clears on a 0; the SVD gives it as read-write"},
    {Fault::FieldNotInSvd, "USART*", "CR3", "TCBGTIE", "", 0,
     "bit 24 enables the interrupt of TCBGT (transmission complete before guard time), which this SVD leaves out"},

    // ---- the Sleep-mode clock enables of larger parts of the family: set
    // at reset on this part too (the SVD's reset values have them) and kept
    // writable; nothing writes them
    {Fault::FieldNotInSvd, "RCC", "AHB2SMENR", "GPIOFSMEN", "", 0, "bit 5, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "AHB2SMENR", "GPIOGSMEN", "", 0, "bit 6, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "AHB2SMENR", "OTGFSSMEN", "", 0, "bit 12, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "AHB3SMENR", "FMCSMEN", "", 0, "bit 0, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB1SMENR1", "TIM3SMEN", "", 0, "bit 1, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB1SMENR1", "TIM4SMEN", "", 0, "bit 2, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB1SMENR1", "TIM5SMEN", "", 0, "bit 3, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB1SMENR1", "UART4SMEN", "", 0, "bit 19, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB1SMENR1", "UART5SMEN", "", 0, "bit 20, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB2SMENR", "TIM8SMEN", "", 0, "bit 13, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB2SMENR", "TIM17SMEN", "", 0, "bit 18, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB2SMENR", "SAI2SMEN", "", 0, "bit 22, set at reset"},
    {Fault::FieldNotInSvd, "RCC", "APB2SMENR", "DFSDMSMEN", "", 0, "bit 24, set at reset"},

    // ---- the timers: this SVD describes an older timer, without the fifth
    // and sixth channels, the second break input, the break filters, the
    // copy of the update flag and the top bits of the trigger selector
    {Fault::FieldAccess, "TIM*", "SR", "*", "WriteZeroToClear", 0,
     "the status flags clear on a 0 and a 1 leaves them; the SVD gives them as read-write"},
    {Fault::FieldAccess, "TIM*", "DMAR", "DMAB", "WriteOnly", 0,
     "a window onto the register DCR's base address names, holding nothing itself; the model does no DMA bursts"},
    {Fault::FieldBits, "TIM1", "RCR", "REP", "", 0xFFFF, "the repetition counter is 16 bits on this timer, not 8"},
    {Fault::FieldNotInSvd, "TIM*", "CR1", "UIFREMAP", "", 0, "bit 11 copies the update flag into CNT bit 31"},
    {Fault::FieldNotInSvd, "TIM*", "SMCR", "OCCS", "", 0, "bit 3 selects the OCREF clear source"},
    {Fault::FieldNotInSvd, "TIM*", "SMCR", "TS_4_3", "", 0, "bits 20 and 21 are the trigger selector's top bits"},
    {Fault::FieldNotInSvd, "TIM1", "CNT", "UIFCPY", "", 0, "bit 31 of the 16-bit timer's counter copies UIF"},
    {Fault::FieldNotInSvd, "TIM1", "CR2", "MMS2", "", 0, "bits 20 to 23 select the second trigger output"},
    {Fault::FieldNotInSvd, "TIM1", "CR2", "OIS5", "", 0, "bit 16: channel 5's idle state"},
    {Fault::FieldNotInSvd, "TIM1", "CR2", "OIS6", "", 0, "bit 18: channel 6's idle state"},
    {Fault::FieldNotInSvd, "TIM1", "CCER", "CC4NP", "", 0, "bit 15: channel 4's complementary polarity"},
    {Fault::FieldNotInSvd, "TIM1", "CCER", "CC4NE", "", 0,
     "bit 14, reserved on the chip, stays writable as the model's write mask always had it; nothing writes it"},
    {Fault::FieldNotInSvd, "TIM1", "CCER", "CC5E", "", 0, "bit 16: channel 5's output enable"},
    {Fault::FieldNotInSvd, "TIM1", "CCER", "CC5P", "", 0, "bit 17: channel 5's polarity"},
    {Fault::FieldNotInSvd, "TIM1", "CCER", "CC6E", "", 0, "bit 20: channel 6's output enable"},
    {Fault::FieldNotInSvd, "TIM1", "CCER", "CC6P", "", 0, "bit 21: channel 6's polarity"},
    {Fault::FieldNotInSvd, "TIM1", "SR", "B2IF", "", 0, "bit 8: the second break input's flag"},
    {Fault::FieldNotInSvd, "TIM1", "SR", "SBIF", "", 0, "bit 13: the system break flag"},
    {Fault::FieldNotInSvd, "TIM1", "SR", "CC5IF", "", 0, "bit 16: channel 5's compare flag"},
    {Fault::FieldNotInSvd, "TIM1", "SR", "CC6IF", "", 0, "bit 17: channel 6's compare flag"},
    {Fault::FieldNotInSvd, "TIM1", "EGR", "B2G", "", 0, "bit 8 generates a second-break event"},
    {Fault::FieldNotInSvd, "TIM1", "BDTR", "BKF", "", 0, "bits 16 to 19: the break input's filter"},
    {Fault::FieldNotInSvd, "TIM1", "BDTR", "BK2F", "", 0, "bits 20 to 23: the second break input's filter"},
    {Fault::FieldNotInSvd, "TIM1", "BDTR", "BK2E", "", 0, "bit 24 enables the second break input"},
    {Fault::FieldNotInSvd, "TIM1", "BDTR", "BK2P", "", 0, "bit 25: the second break input's polarity"},
    {Fault::FieldOmitted, "TIM2", "DIER", "COMDE", "", 0,
     "TIM2 has no commutation event; bit 13 is the advanced timer's, copied into this SVD"},
    // TIM2's 32-bit registers: one field each, where the SVD gives two halves
    {Fault::FieldNotInSvd, "TIM2", "CNT", "CNT", "", 0, "the 32-bit counter, which the SVD splits in two halves"},
    {Fault::NotAField, "TIM2", "CNT", "CNT_L", "", 0, "the low half of the 32-bit CNT"},
    {Fault::NotAField, "TIM2", "CNT", "CNT_H", "", 0, "the high half of the 32-bit CNT"},
    {Fault::FieldNotInSvd, "TIM2", "ARR", "ARR", "", 0, "the 32-bit auto-reload value, split in two by the SVD"},
    {Fault::NotAField, "TIM2", "ARR", "ARR_L", "", 0, "the low half of the 32-bit ARR"},
    {Fault::NotAField, "TIM2", "ARR", "ARR_H", "", 0, "the high half of the 32-bit ARR"},
    {Fault::FieldNotInSvd, "TIM2", "CCR1", "CCR1", "", 0, "a 32-bit compare value, split in two by the SVD"},
    {Fault::NotAField, "TIM2", "CCR1", "CCR1_L", "", 0, "the low half of the 32-bit CCR1"},
    {Fault::NotAField, "TIM2", "CCR1", "CCR1_H", "", 0, "the high half of the 32-bit CCR1"},
    {Fault::FieldNotInSvd, "TIM2", "CCR2", "CCR2", "", 0, "a 32-bit compare value, split in two by the SVD"},
    {Fault::NotAField, "TIM2", "CCR2", "CCR2_L", "", 0, "the low half of the 32-bit CCR2"},
    {Fault::NotAField, "TIM2", "CCR2", "CCR2_H", "", 0, "the high half of the 32-bit CCR2"},
    {Fault::FieldNotInSvd, "TIM2", "CCR3", "CCR3", "", 0, "a 32-bit compare value, split in two by the SVD"},
    {Fault::NotAField, "TIM2", "CCR3", "CCR3_L", "", 0, "the low half of the 32-bit CCR3"},
    {Fault::NotAField, "TIM2", "CCR3", "CCR3_H", "", 0, "the high half of the 32-bit CCR3"},
    {Fault::FieldNotInSvd, "TIM2", "CCR4", "CCR4", "", 0, "a 32-bit compare value, split in two by the SVD"},
    {Fault::NotAField, "TIM2", "CCR4", "CCR4_L", "", 0, "the low half of the 32-bit CCR4"},
    {Fault::NotAField, "TIM2", "CCR4", "CCR4_H", "", 0, "the high half of the 32-bit CCR4"},

    // ---- interrupts the firmware names otherwise
    {Fault::InterruptName, "*", "DMA1_CH*", "", "DMA1_Channel*", 0, "the firmware's names of the DMA channel lines"},
    {Fault::InterruptName, "*", "DMA2_CH*", "", "DMA2_Channel*", 0, "the firmware's names of the DMA channel lines"},
    {Fault::InterruptName, "*", "RTC_TAMP_STAMP", "", "TAMP_STAMP", 0, "the firmware's name of the line"},
    {Fault::InterruptName, "*", "RTC_ALARM", "", "RTC_Alarm", 0, "the firmware's name of the line"},
    {Fault::InterruptName, "*", "TIM6_DACUNDER", "", "TIM6_DAC", 0, "the firmware's name of the line"},
    {Fault::InterruptName, "*", "USB_FS", "", "USB", 0, "the firmware's name of the line"},
    {Fault::InterruptMissing, "*", "FPU", "", "", 0, "the floating-point unit's line (81) is not in this SVD"},
};

// "*" matches every name, "GPIO*" every name that starts so.
bool matches(const std::string& pattern, const std::string& name) {
  // Compares as many leading characters as stand before the star: "TIM*" takes "TIM1" and also
  // plain "TIM" by their first three, while "TI" fails because it is shorter than the prefix. A
  // lone "*" compares no characters, so even an empty name fits. A star counts only at the end of
  // a pattern; anywhere else it is an ordinary character.
  if (!pattern.empty() && pattern.back() == '*')
    return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  // An empty pattern lands here and matches only an empty name, which keeps rows without a field
  // from answering a query about one. Case counts too: "RTC_ALARM" is not "RTC_Alarm".
  return pattern == name;
}

}  // namespace

// Gives out the table itself, not a copy. The table is built during static initialisation, whose
// order between source files is not fixed, so a static initialiser in another file must not call
// this or the lookups below.
const std::vector<KnownFault>& knownFaults() { return kKnownFaults; }

// Finds the first row that fits all four keys, or gives null. The peripheral and field columns may
// hold patterns, but the register is compared whole: "TIM2", "SR" and any field name reach the
// FieldAccess row of TIM* for SR, while a starred register such as "DMA1_CH*" is found only by
// that literal text. Because the first row wins, a narrow row must stand above a starred one of
// the same kind that also fits. The pointer leads into the constant table, so the caller does not
// own it.
const KnownFault* knownFault(Fault kind, const std::string& peripheral, const std::string& reg,
                             const std::string& field) {
  for (const KnownFault& f : kKnownFaults)
    if (f.kind == kind && matches(f.peripheral, peripheral) && reg == f.reg && matches(f.field, field)) return &f;
  return nullptr;
}

// Only RegisterName rows rename: on TIM1 "CCMR1_Output" becomes "CCMR1", but "CCMR1_Input" comes
// back as it is, since its row is of the kind RegisterView. A register without a row also keeps
// its name, so the result alone does not tell whether a row was found. The field left out of the
// call has to default to an empty one, because these rows have an empty field, which matches
// nothing else.
std::string ourRegisterName(const std::string& peripheral, const std::string& svdReg) {
  const KnownFault* f = knownFault(Fault::RegisterName, peripheral, svdReg);
  return f ? f->ours : svdReg;
}

// Goes the other way by searching the column of our names, which knownFault does not look at,
// hence a loop of its own. Several SVD registers can share one of our names: for "CCMR1" on TIM1
// both the output and the input row fit, and the kind test leaves just "CCMR1_Output". If two
// RegisterName rows gave one peripheral the same name of ours, the later one could not be reached
// from here.
std::string svdRegisterName(const std::string& peripheral, const std::string& ourReg) {
  for (const KnownFault& f : kKnownFaults)
    if (f.kind == Fault::RegisterName && matches(f.peripheral, peripheral) && ourReg == f.ours) return f.reg;
  return ourReg;
}

// Takes one step only, which matters where names shift along: in RCC APB1SMENR1 the SVD's
// "USART1SMEN" becomes "USART2SMEN", and its "USART2SMEN" becomes "USART3SMEN". Passing a result
// in again would therefore move it a second time. The register must be given under its SVD name.
// FieldBits rows are not consulted, so the field "SMS" stays "SMS" although its row holds "SMS_3"
// in the column of our names.
std::string ourFieldName(const std::string& peripheral, const std::string& svdReg, const std::string& svdField) {
  const KnownFault* f = knownFault(Fault::FieldName, peripheral, svdReg, svdField);
  return f ? f->ours : svdField;
}

// Undoes ourFieldName within one register: our "USART2SMEN" in RCC APB1SMENR1 gives back the SVD's
// "USART1SMEN". The register is part of the key because a rename holds only there; the same field
// name in another register is returned unchanged. The arguments mix the two sides, the SVD's
// register name with our field name, so a caller that starts from our register name has to convert
// it with svdRegisterName first.
std::string svdFieldName(const std::string& peripheral, const std::string& svdReg, const std::string& ourField) {
  for (const KnownFault& f : kKnownFaults)
    if (f.kind == Fault::FieldName && matches(f.peripheral, peripheral) && svdReg == f.reg && ourField == f.ours)
      return f.field;
  return ourField;
}

// Walks the table itself, because an interrupt row can hold a star in the register column, which
// knownFault would compare literally. The peripheral column is not looked at, as a line is found
// by its name alone.
std::string ourInterruptName(const std::string& svdName) {
  for (const KnownFault& f : kKnownFaults) {
    // InterruptMissing rows are passed over here as well, so "FPU" would come back unchanged.
    if (f.kind != Fault::InterruptName || !matches(f.reg, svdName)) continue;
    const std::string svdPattern = f.reg, ours = f.ours;
    // A row without a star names a single line, so its replacement is already complete: "USB_FS"
    // gives "USB".
    if (svdPattern.back() != '*') return ours;
    // The part under the star is carried over. For "DMA1_CH3" the pattern "DMA1_CH*" has 8
    // characters, so the name from position 7 on is "3"; our side without its last character is
    // "DMA1_Channel", which gives "DMA1_Channel3". That last character is dropped without a look
    // at it, so a row with a star in the SVD's name needs one at the end of ours too.
    return ours.substr(0, ours.size() - 1) + svdName.substr(svdPattern.size() - 1);
  }
  // Reached when no row fits, so both sides are taken to share the name.
  return svdName;
}

}  // namespace svd
