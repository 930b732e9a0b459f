// process.h -- starting another program with an argument list (never
// through a shell) and waiting until it ends.
#pragma once
#include <stdint.h>
#include "text/text.h"

// Runs program with one argument (none when argument is empty) in the
// current folder and waits for it. Returns its exit status, -1 when it
// could not be started.
int32_t process_run_wait(const text* program, const text* argument);
