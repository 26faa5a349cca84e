@ HardFault after a load from an address with no memory.
  .set FAULT_KIND, 1
  .include "fault_body.inc"
