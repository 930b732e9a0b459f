// number.cpp -- conversions between texts and numbers: signed decimal,
// hexadecimal, zero-padded decimal and thousandths ("1.500" <-> 1500).
#include "text/text.h"
#include "text/text_internal.h"

// Decimal digits of a magnitude, most significant first, into t.
static void put_decimal(text* t, uint32_t m) {
  char digits[12];
  int32_t n = 0;
  do {
    digits[n++] = (char)('0' + m % 10);
    m /= 10;
  } while (m);
  while (n) text_put(t, digits[--n]);
}

static uint32_t magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

text* text_from_int(int32_t value) {
  TEXT_RESULT.length = 0;
  if (value < 0) text_put(&TEXT_RESULT, '-');
  put_decimal(&TEXT_RESULT, magnitude(value));
  return &TEXT_RESULT;
}

// Leading blanks (not TABs), an optional '-', then digits up to the first
// non-digit; the value wraps in 32 bits like the machine arithmetic.
int32_t text_to_int(const text* s) {
  int32_t n = text_len_of(s), i = 0;
  while (i < n && s->chars[i] == ' ') ++i;
  int negative = 0;
  if (i < n && s->chars[i] == '-') {
    negative = 1;
    ++i;
  }
  uint32_t v = 0;
  while (i < n && s->chars[i] >= '0' && s->chars[i] <= '9')
    v = v * 10u + (uint32_t)(s->chars[i++] - '0');
  return (int32_t)(negative ? 0u - v : v);
}

text* text_hex(uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int32_t i = 0; i < 8; ++i) TEXT_RESULT.chars[i] = digits[(value >> (28 - 4 * i)) & 15];
  TEXT_RESULT.length = 8;
  return &TEXT_RESULT;
}

// The last `width` characters of fourteen zeros followed by the decimal.
text* text_zero_pad(int32_t value, int32_t width) {
  char all[32];
  int32_t n = 0;
  for (; n < 14; ++n) all[n] = '0';
  text digits;
  digits.length = 0;
  if (value < 0) text_put(&digits, '-');
  put_decimal(&digits, magnitude(value));
  for (int32_t i = 0; i < digits.length; ++i) all[n++] = digits.chars[i];
  if (width > n) width = n;
  TEXT_RESULT.length = 0;
  if (width > 0) text_put_bytes(&TEXT_RESULT, all + n - width, width);
  return &TEXT_RESULT;
}

// Whole part and the first three fraction digits joined, then read as one
// integer, so the sign in front applies to the whole value.
int32_t text_to_milli(const text* s) {
  text* a = text_arg(s);
  text* whole = text_new();
  text* fraction = text_new();
  text_copy(whole, field_get(a, 1, '.'));
  text_copy(fraction, field_get(a, 2, '.'));
  text_append_c(fraction, "000");
  text_copy(fraction, text_left(fraction, 3));
  text_append(whole, fraction);
  int32_t v = text_to_int(whole);
  text_release(fraction);
  text_release(whole);
  text_release(a);
  return v;
}

text* text_from_milli(int32_t value) {
  uint32_t m = magnitude(value);
  TEXT_RESULT.length = 0;
  if (value < 0) text_put(&TEXT_RESULT, '-');
  put_decimal(&TEXT_RESULT, m / 1000);
  text_put(&TEXT_RESULT, '.');
  uint32_t f = m % 1000;
  text_put(&TEXT_RESULT, (char)('0' + f / 100));
  text_put(&TEXT_RESULT, (char)('0' + f / 10 % 10));
  text_put(&TEXT_RESULT, (char)('0' + f % 10));
  return &TEXT_RESULT;
}
