@ An exception taken from a thread on the process stack.
  .set KIND, 0
  .include "unmodelled_body.inc"
