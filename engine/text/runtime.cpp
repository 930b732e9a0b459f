// runtime.cpp -- small helpers every family calls: case-insensitive ordering
// and sorting of texts, clamping and wrapping, the table-driven square root,
// the standard pseudo-random fraction and the text cursor (printing is the
// panel layer's, ui/print.cpp).
#include <math.h>
#include <stdlib.h>

#include "text/text.h"
#include "text/text_internal.h"

TextRuntime TEXTRT;

static uint8_t fold(char c) {
  uint8_t b = (uint8_t)c;
  return (b >= 'A' && b <= 'Z') ? (uint8_t)(b + ('a' - 'A')) : b;
}

int32_t text_order(const text* a, const text* b) {
  int32_t na = text_len_of(a), nb = text_len_of(b);
  if (na != nb) {
    if (na == 0) return -1;
    if (nb == 0) return 1;
  }
  int32_t n = na < nb ? na : nb;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t x = fold(a->chars[i]), y = fold(b->chars[i]);
    if (x != y) return x > y ? 1 : -1;
  }
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

// Quicksort over first..last inclusive; the middle entry is the pivot. Only
// the addresses move.
void sort_texts(text** array, int32_t first, int32_t last) {
  while (first < last) {
    text* t = array[first];
    int32_t middle = first + (last - first) / 2;
    array[first] = array[middle];
    array[middle] = t;
    int32_t i = first;
    for (int32_t j = first + 1; j <= last; ++j) {
      if (text_order(array[j], array[first]) < 0) {
        ++i;
        t = array[i]; array[i] = array[j]; array[j] = t;
      }
    }
    t = array[first]; array[first] = array[i]; array[i] = t;
    // Recurse into the smaller side, loop over the larger: bounded depth.
    if (i - first < last - i) {
      sort_texts(array, first, i - 1);
      first = i + 1;
    } else {
      sort_texts(array, i + 1, last);
      last = i - 1;
    }
  }
}

int32_t clamp_value(int32_t value, int32_t low, int32_t high) {
  if (value < low) return low;
  if (value >= high) return high;
  return value;
}

int32_t wrap_value(int32_t value, int32_t low, int32_t high) {
  if (low >= high) return high;
  if (value >= low && value <= high) return value;
  int64_t range = (int64_t)high - low + 1;
  int64_t m;
  if (value > high) {
    m = ((int64_t)value - high - 1) % range;
  } else {
    m = ((int64_t)value - low) % range;
    if (m < 0) m += range;
  }
  return (int32_t)(low + m);
}

// The square root table: entry i is round(16 * sqrt(i)), 0 .. 255.
static uint8_t SQRT_TABLE[256];

static void sqrt_table_build(void) {
  for (int32_t i = 0; i < 256; ++i) SQRT_TABLE[i] = (uint8_t)lround(16.0 * sqrt((double)i));
}

uint32_t approx_sqrt(uint32_t x) {
  static int built = (sqrt_table_build(), 1);
  (void)built;
  if (x < 4) return SQRT_TABLE[x * 64] >> 7;
  if (x < 16) return SQRT_TABLE[x * 16] >> 6;
  if (x < 64) return SQRT_TABLE[x * 4] >> 5;
  if (x < 256) return SQRT_TABLE[x] >> 4;
  if (x < 1024) return SQRT_TABLE[x >> 2] >> 3;
  if (x < 4096) return SQRT_TABLE[x >> 4] >> 2;
  if (x < 16384) return SQRT_TABLE[x >> 6] >> 1;
  if (x < 65536) return SQRT_TABLE[x >> 8];
  // From 2^16 up: an even shift of 2s + 8 bits brings x into the table.
  int32_t s = 1;
  while (s < 8 && (x >> (2 * s + 8)) >= 256) ++s;
  return (uint32_t)SQRT_TABLE[x >> (2 * s + 8)] << s;
}

double random_fraction(void) { return (double)(rand() & 0x7FFF) * (1.0 / 65535.0); }

void set_text_cursor(int32_t x, int32_t y) {
  TEXTRT.text_cursor_x = x;
  TEXTRT.text_cursor_y = y;
}
