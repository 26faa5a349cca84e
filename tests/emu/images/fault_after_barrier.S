@ HardFault after a load from an address with no memory that follows a
@ barrier in the same block.
  .set FAULT_KIND, 3
  .include "fault_body.inc"
