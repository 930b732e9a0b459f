// text.cpp -- the text pool, the shared result text and the basic text
// operations (copy, append, substrings, case, trim, find, replace, repeat).
//
// Every operation that reads a text argument first takes a pooled copy of it
// (text_by_value), so the result text may be passed back in as an argument.
// Every write is bounded: a result that would pass TEXT_CAPACITY is cut.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "text/text.h"
#include "text/text_internal.h"

// The pool: a block used as a last-in-first-out stack of 1024-byte texts.
static struct {
  uint8_t* start;   // lowest address of the block
  uint8_t* end;     // one past the block
  uint8_t* top;     // the most recently taken text; end when none taken
} POOL;

// Library-owned texts: the shared result and the work texts.
text TEXT_RESULT;          // returned by every operation that yields text
text TEXT_WORK_VALUE;      // field_set: the new field value
text TEXT_WORK_SEARCH;     // text_replace: the search text
text TEXT_WORK_REPLACE;    // text_replace: the replacement text

void text_fail(const char* why) {
  fprintf(stderr, "TEXT: %s\n", why);
  abort();
}

void text_pool_init(void* block, int32_t bytes) {
  POOL.start = (uint8_t*)block;
  POOL.end = POOL.start + (bytes / TEXT_BYTES) * TEXT_BYTES;
  POOL.top = POOL.end;
}

int32_t text_pool_free(void) { return (int32_t)((POOL.top - POOL.start) / TEXT_BYTES); }

text* text_new(void) {
  if (!POOL.start) text_fail("text pool used before it was set up");
  if (POOL.top - POOL.start < TEXT_BYTES) text_fail("text pool ran dry");
  POOL.top -= TEXT_BYTES;
  text* t = (text*)POOL.top;
  t->length = 0;
  return t;
}

void text_release(text* t) {
  if ((uint8_t*)t != POOL.top || POOL.top >= POOL.end)
    text_fail("text released out of order");
  POOL.top += TEXT_BYTES;
}

void text_new_array(text** array, int32_t n) {
  for (int32_t i = 0; i <= n; ++i) array[i] = text_new();
}

void text_by_value(text** variable) {
  text* copy = text_new();
  text_copy(copy, *variable);
  *variable = copy;
}

text* text_result(void) { return &TEXT_RESULT; }

// A length held in a text, limited to what a text can hold.
int32_t text_len_of(const text* s) {
  int32_t n = s->length;
  if (n < 0) return 0;
  return n > TEXT_CAPACITY ? TEXT_CAPACITY : n;
}

text* text_arg(const text* s) {
  text* copy = text_new();
  text_copy(copy, s);
  return copy;
}

void text_put(text* t, char c) {
  if (t->length < TEXT_CAPACITY) t->chars[t->length++] = c;
}

void text_put_bytes(text* t, const char* p, int32_t n) {
  if (n <= 0) return;
  int32_t room = TEXT_CAPACITY - t->length;
  if (n > room) n = room;
  if (n <= 0) return;
  memmove(t->chars + t->length, p, (size_t)n);
  t->length += n;
}

text* text_set(text* destination, const char* s) {
  destination->length = 0;
  if (s) text_put_bytes(destination, s, (int32_t)strnlen(s, TEXT_CAPACITY));
  return destination;
}

const char* text_cstr(const text* s) {
  static char ring[8][TEXT_CAPACITY + 1];  // the last 8 views stay valid
  static int32_t next;
  char* out = ring[next];
  next = (next + 1) & 7;
  int32_t n = text_len_of(s);
  memcpy(out, s->chars, (size_t)n);
  out[n] = 0;
  return out;
}

void text_copy(text* destination, const text* source) {
  if (destination == source) return;
  int32_t n = text_len_of(source);
  memmove(destination->chars, source->chars, (size_t)n);
  destination->length = n;
}

void text_append(text* destination, const text* source) {
  destination->length = text_len_of(destination);
  text_put_bytes(destination, source->chars, text_len_of(source));
}

void text_append_c(text* destination, const char* s) {
  destination->length = text_len_of(destination);
  if (s) text_put_bytes(destination, s, (int32_t)strnlen(s, TEXT_CAPACITY));
}

int32_t text_equal(const text* a, const text* b) {
  int32_t na = text_len_of(a), nb = text_len_of(b);
  if (na != nb) return na - nb;
  return memcmp(a->chars, b->chars, (size_t)na) != 0 ? 1 : 0;
}

int32_t text_length(const text* s) { return s->length; }

text* text_mid(const text* s, int32_t start, int32_t count) {
  text* a = text_arg(s);
  int32_t n = a->length;
  TEXT_RESULT.length = 0;
  if (count > 0 && n > 0) {
    if (start < 1) start = 1;
    if (start <= n) {
      if (count > n - start + 1) count = n - start + 1;
      text_put_bytes(&TEXT_RESULT, a->chars + start - 1, count);
    }
  }
  text_release(a);
  return &TEXT_RESULT;
}

text* text_left(const text* s, int32_t n) { return text_mid(s, 1, n); }

text* text_right(const text* s, int32_t n) {
  int32_t len = text_len_of(s);
  return text_mid(s, len - n + 1, n);
}

text* text_drop_right(const text* s, int32_t n) {
  int32_t len = text_len_of(s);
  return text_mid(s, 1, len - n);
}

text* text_drop_left(const text* s, int32_t n) {
  int32_t len = text_len_of(s);
  return text_mid(s, n + 1, len - n);
}

static text* text_change_case(const text* s, char from_low, char from_high, int delta) {
  text_copy(&TEXT_RESULT, s);
  for (int32_t i = 0; i < TEXT_RESULT.length; ++i) {
    char c = TEXT_RESULT.chars[i];
    if (c >= from_low && c <= from_high) TEXT_RESULT.chars[i] = (char)(c + delta);
    else if (c == '\t') TEXT_RESULT.chars[i] = ' ';
  }
  return &TEXT_RESULT;
}

text* text_upper(const text* s) { return text_change_case(s, 'a', 'z', 'A' - 'a'); }
text* text_lower(const text* s) { return text_change_case(s, 'A', 'Z', 'a' - 'A'); }

text* text_trim(const text* s) {
  text* a = text_arg(s);
  int32_t first = 0, last = a->length;
  while (first < last && (a->chars[first] == ' ' || a->chars[first] == '\t')) ++first;
  while (last > first && (a->chars[last - 1] == ' ' || a->chars[last - 1] == '\t')) --last;
  TEXT_RESULT.length = 0;
  text_put_bytes(&TEXT_RESULT, a->chars + first, last - first);
  text_release(a);
  return &TEXT_RESULT;
}

int32_t text_find(const text* haystack, const text* needle, int32_t start) {
  int32_t nh = text_len_of(haystack), nn = text_len_of(needle);
  if (nn == 0 || start < 1 || start > nh) return 0;
  for (int32_t i = start - 1; i + nn <= nh; ++i)
    if (memcmp(haystack->chars + i, needle->chars, (size_t)nn) == 0) return i + 1;
  return 0;
}

text* text_replace(const text* s, const text* search, const text* replacement) {
  text* a = text_arg(s);
  text_copy(&TEXT_WORK_SEARCH, search);
  text_copy(&TEXT_WORK_REPLACE, replacement);
  int32_t n = a->length, ns = TEXT_WORK_SEARCH.length;
  TEXT_RESULT.length = 0;
  if (ns == 0) {
    text_copy(&TEXT_RESULT, a);
  } else {
    int32_t i = 0;
    while (i < n) {
      if (n - i < ns) {  // too little left for a match: take the rest
        text_put_bytes(&TEXT_RESULT, a->chars + i, n - i);
        break;
      }
      if (memcmp(a->chars + i, TEXT_WORK_SEARCH.chars, (size_t)ns) == 0) {
        text_put_bytes(&TEXT_RESULT, TEXT_WORK_REPLACE.chars, TEXT_WORK_REPLACE.length);
        i += ns;
      } else {
        text_put(&TEXT_RESULT, a->chars[i]);
        ++i;
      }
    }
  }
  text_release(a);
  return &TEXT_RESULT;
}

text* text_repeat(const text* s, int32_t n) {
  text* a = text_arg(s);
  TEXT_RESULT.length = 0;
  if (n < 1) n = 1;
  for (int32_t i = 0; i < n && a->length > 0 && TEXT_RESULT.length < TEXT_CAPACITY; ++i)
    text_put_bytes(&TEXT_RESULT, a->chars, a->length);
  text_release(a);
  return &TEXT_RESULT;
}

text* text_char(int32_t byte_value) {
  TEXT_RESULT.chars[0] = (char)(byte_value & 255);
  TEXT_RESULT.length = 1;
  return &TEXT_RESULT;
}

int32_t text_code(const text* s) {
  return text_len_of(s) > 0 ? (uint8_t)s->chars[0] : 0;
}
