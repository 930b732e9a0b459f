// text_internal.h -- helpers shared by the text library's own files: the
// library-owned texts, bounded appends and the by-value argument copy.
#pragma once
#include "text/text.h"

extern text TEXT_RESULT;        // the shared result text
extern text TEXT_WORK_VALUE;    // field_set's value
extern text TEXT_WORK_SEARCH;   // text_replace's search text
extern text TEXT_WORK_REPLACE;  // text_replace's replacement

[[noreturn]] void text_fail(const char* why);  // message to stderr, abort
int32_t text_len_of(const text* s);            // length limited to 0..capacity
text* text_arg(const text* s);                 // pooled copy; release it later
void text_put(text* t, char c);                // append one byte if room
void text_put_bytes(text* t, const char* p, int32_t n);  // append, cut at capacity
