// watch_lines.h -- code area offset to brain line, for the watchdog's
// message. Every compilation keeps it: one entry per brain line that writes
// code (its first code byte) and one per brain (its entry and element).
#pragma once
#include <stdint.h>

#include "text/text.h"

// Empties the map (a new compilation of all brains).
void watch_lines_clear(void);
// The brains compiled next belong to element (-1: none known).
void watch_lines_element(int32_t element);
// A brain starts at code offset start; earlier entries at or past it go.
void watch_lines_brain(uint32_t start);
// Brain line `line` starts writing code at offset.
void watch_lines_mark(uint32_t offset, int32_t line);
// A brain that failed: its lines from start on go.
void watch_lines_cut(uint32_t start);
// The brain line whose code holds offset; 0 when none is known.
int32_t watch_lines_line(uint32_t offset);
// "Brain of 'NAME' did not finish (line N: TEXT). The run was stopped." for
// the brain the watchdog stopped (text_result).
text* watch_message(void);
