@ An exception return to a frame with the floating-point registers.
  .set KIND, 1
  .include "unmodelled_body.inc"
