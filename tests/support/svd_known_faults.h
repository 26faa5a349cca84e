// Where the chip maker's SVD and our descriptions of the chip (the block
// tables of the models and the firmware's device header) part: the SVD's
// known faults, and the places where the firmware names a thing otherwise.
// One list, each entry with its reason; every test that holds something
// against the SVD takes its exceptions from here and from nowhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace svd {

enum class Fault {
  RegisterName,      // the SVD's register `reg` is ours called `ours`
  RegisterView,      // the SVD's register `reg` is a second view of our register `ours` at its offset
  RegisterMissing,   // our register `reg` is not in the SVD
  ResetValue,        // the SVD's reset value of register `reg` is wrong
  FieldName,         // the SVD's field `field` of `reg` is ours called `ours`
  FieldBits,         // the SVD's field `field` of `reg` has the bits `bits` (counted from its lowest);
                     // in a block table the field and the one called `ours` (its bits beyond) have them
  FieldPosition,     // the SVD's field `field` of `reg` is at the wrong place: its lowest bit is `bits`
  NotAField,         // the SVD's field `field` of `reg` is a part of another field
  FieldAccess,       // the SVD's access of field `field` of `reg` is wrong: ours is `ours` (an Access
                     // name); "*": every field of the register that the SVD gives as read-write
  FieldOmitted,      // the SVD's field `field` of `reg` is left out of our block table
  FieldNotInSvd,     // our field `field` of the SVD's register `reg` is not in the SVD
  InterruptName,     // the SVD's interrupt `reg` is ours called `ours`; a trailing '*' matches the rest
  InterruptMissing,  // our interrupt line `reg` is not in the SVD
};

struct KnownFault {
  Fault kind;
  const char* peripheral;  // the SVD's name; "*" every one, "GPIO*" every one so named
  const char* reg;         // the SVD's register name, ours for RegisterMissing, the interrupt's
  const char* field;       // the SVD's field name (ours for FieldNotInSvd); "" for the register's own faults
  const char* ours;        // our name where it differs; "" when the same
  uint32_t bits;           // FieldBits: the field's bits from its lowest
  const char* why;
};

const std::vector<KnownFault>& knownFaults();

// The fault of `kind` listed for that peripheral, register and field (a
// listed field "*" stands for every field); nullptr when none.
const KnownFault* knownFault(Fault kind, const std::string& peripheral, const std::string& reg,
                             const std::string& field = "");

// Our name for the SVD's register of that peripheral, and the SVD's for ours.
std::string ourRegisterName(const std::string& peripheral, const std::string& svdReg);
std::string svdRegisterName(const std::string& peripheral, const std::string& ourReg);

// Our name for the SVD's field of that register (the SVD's names of the
// register), and the SVD's for ours.
std::string ourFieldName(const std::string& peripheral, const std::string& svdReg, const std::string& svdField);
std::string svdFieldName(const std::string& peripheral, const std::string& svdReg, const std::string& ourField);

// Our name for the SVD's interrupt (the firmware's IRQn name without its suffix).
std::string ourInterruptName(const std::string& svdName);

}  // namespace svd
