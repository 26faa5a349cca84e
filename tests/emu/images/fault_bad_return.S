@ HardFault after an exception return with a reserved EXC_RETURN.
  .set FAULT_KIND, 2
  .include "fault_body.inc"
