@ HardFault after an undefined instruction.
  .set FAULT_KIND, 0
  .include "fault_body.inc"
