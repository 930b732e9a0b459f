// isolate.h -- running a piece of work that may crash (a third-party file
// reader on a user's file) in a child process, so a crash there ends only
// the child. The child sends its result back as bytes through a pipe.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

// The work: reads arg, appends its result to out. Runs in the child.
typedef void (*isolate_work)(const void* arg, std::vector<uint8_t>* out);

enum { ISOLATE_DONE = 1, ISOLATE_CRASHED = 2, ISOLATE_TIMED_OUT = 3, ISOLATE_UNAVAILABLE = 4 };

// Runs work(arg) in a new child process and collects what it sends, at most
// limit bytes. ISOLATE_DONE when the child ended normally; ISOLATE_CRASHED
// when it died (signal, abnormal exit, too much output); ISOLATE_TIMED_OUT
// when it did not end within timeout_ms (it is killed); ISOLATE_UNAVAILABLE
// when no child could be started (the caller may then do the work itself).
int32_t isolate_run(isolate_work work, const void* arg, std::vector<uint8_t>* result, size_t limit,
                    int32_t timeout_ms);
