// codemem.h -- the brain code area: one mapping of 8 MB, writable
// while brains are compiled and executable while they run (never both), with
// inaccessible guard pages on either side, and the division-fault recovery
// for brain code.
#pragma once
#include <stdint.h>

enum { CODE_AREA_BYTES = 8 * 1024 * 1024 };  // room for 256 distinct brains of a few hundred lines

// Maps the area once (later calls return the same address); 0 on failure.
uint8_t* codemem_area(void);
// Switches the area to read + write (compiling) or read + execute (running).
void codemem_writable(void);
void codemem_executable(void);
// 1 while the area is writable.
int32_t codemem_is_writable(void);
// hold 1: brain code may not run (read only) until codemem_hold(0) makes the
// executable area executable again. Safe inside a signal handler.
void codemem_hold(int32_t hold);

// Installs the SIGFPE handler that recovers from a division fault of the
// brain division template (F7 F9) inside the code area: a zero divisor gives
// 0, INT_MIN / -1 gives INT_MIN; EDX is cleared and the brain goes on after
// the instruction. Any other SIGFPE keeps the default action. Idempotent.
void codemem_fault_handler_install(void);
// Number of division faults recovered since start.
uint32_t codemem_division_faults(void);
