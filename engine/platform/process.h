// process.h -- starting other programs from an argument list (never through
// a shell, so no text a brain or project gives can become a command) and
// waiting for them.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { PROCESS_ARGS_MAX = 64 };  // words of a command line passed on

// Runs program with one argument (none when argument is empty) in the
// current folder and waits for it. Returns its exit status, -1 when it
// could not be started or did not end normally.
int32_t process_run_wait(const text* program, const text* argument);

// Starts a command line: its blank- or tab-separated words are the program
// and its arguments, passed as they are. A program name with '/' is a path
// (found case-insensitively like every file name); a bare name is looked for
// in the current folder first, then along PATH. wait 1: waits until it
// ends; wait 0: it runs on beside the engine and is collected once it ends.
// Returns 1 when it was started, 0 when it could not be (empty line, no such
// program, not executable).
int32_t process_start(const text* command_line, int32_t wait);
// Runs argv[0] (a path) with the arguments argv[1..] (0-terminated list) in
// the current folder and waits: its exit status, -1 when it could not be
// started or did not end normally.
int32_t process_run_list(char* const* argv);
// The running program's own file, NUL-terminated; 0 when unknown.
int32_t process_self_path(char* out, int32_t room);
// Collects background programs that have ended; returns how many still run.
int32_t process_background_running(void);

// ---- programs started from an argument list, watched by the caller --------------
// Starts argv[0] with the arguments argv (0-terminated) in folder, its
// environment this one's plus env ("NAME=value" entries, 0-terminated, may
// be 0). The process id, or -1 when it could not be started.
int32_t process_spawn(const char* folder, char* const* argv, char* const* env);
// Whether process pid has ended (waiting at most wait_ms); 1 with its exit
// status in *status (-1 when it did not end normally), 0 still running.
int32_t process_ended(int32_t pid, int32_t wait_ms, int32_t* status);
// Asks process pid to end (SIGTERM), or ends it at once (SIGKILL) when hard.
void process_stop(int32_t pid, int32_t hard);
// From now on a request to end (SIGTERM) only raises a flag that
// process_stop_requested reports, so the run can end in order.
void process_catch_stop(void);
int32_t process_stop_requested(void);
