// number_field_test.cpp -- number conversions and text-record fields.
#include <gtest/gtest.h>
#include <limits.h>

#include "text_support.h"

// Checks conversions between 32-bit numbers and text, then operations on records, which are texts
// cut into fields by a separator. Each test runs a table of inputs and expected results, T making
// the engine's text and S turning one back for comparison. Number reading skips leading spaces,
// stops at the first character that does not fit and gives 0 where no number stands.
TEST(Number, IntegersToAndFromText) {
  text_env();
  struct { int32_t v; const char* s; } out[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {1000, "1000"},
      {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
  };
  for (auto& c : out) EXPECT_EQ(S(text_from_int(c.v)), c.s) << c.v;

  // A plus sign or a tab is not skipped, and a minus must touch its digits, so "- 7" gives 0.
  // 4294967297 is 2^32 + 1 and wraps to 1.
  struct { const char* s; int32_t v; } in[] = {
      {"42", 42},         {"  42x", 42},       {"+5", 0},          {"12abc", 12},
      {" -7", -7},        {"- 7", 0},          {"", 0},            {"-", 0},
      {"\t5", 0},         {"007", 7},          {"-0", 0},          {"1 2", 1},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"2147483648", INT_MIN},    // wraps in 32 bits
      {"4294967297", 1},
  };
  for (auto& c : in) EXPECT_EQ(text_to_int(T(c.s)), c.v) << '"' << c.s << '"';
}

TEST(Number, HexAndZeroPad) {
  text_env();
  struct { uint32_t v; const char* s; } hex[] = {
      {255, "000000FF"}, {0, "00000000"}, {0xDEADBEEFu, "DEADBEEF"}, {0x80000001u, "80000001"},
  };
  for (auto& c : hex) EXPECT_EQ(S(text_hex(c.v)), c.s);

  // The width is exact, not a minimum: 1234 at width 3 loses its leading digit.
  struct { int32_t v, w; const char* s; } pads[] = {
      {5, 3, "005"},        {1234, 3, "234"},   {0, 1, "0"},
      {42, 14, "00000000000042"}, {123456, 6, "123456"}, {7, 0, ""},
  };
  for (auto& c : pads) EXPECT_EQ(S(text_zero_pad(c.v, c.w)), c.s) << c.v << " w" << c.w;
}

TEST(Number, Thousandths) {
  text_env();
  // Digits past the third are cut, not rounded, so "1.2345" gives 1234. The sign must survive a
  // whole part of zero: "-0.5" is -500.
  struct { const char* s; int32_t v; } in[] = {
      {"1.5", 1500},   {"-0.25", -250}, {"2", 2000},    {".5", 500},
      {"1.2345", 1234}, {"-0.5", -500}, {"3", 3000},    {"", 0},
      {"0.001", 1},    {"-1.999", -1999}, {"12.", 12000}, {"1.05", 1050},
      {" 4.2", 4200},  {"1.5.7", 1500},
  };
  for (auto& c : in) EXPECT_EQ(text_to_milli(T(c.s)), c.v) << '"' << c.s << '"';

  // INT_MIN has no positive counterpart in 32 bits, so simply negating it before splitting off the
  // digits would overflow.
  struct { int32_t v; const char* s; } out[] = {
      {1500, "1.500"}, {-5, "-0.005"}, {0, "0.000"}, {-500, "-0.500"},
      {123456, "123.456"}, {-1000, "-1.000"}, {INT_MIN, "-2147483.648"},
  };
  for (auto& c : out) EXPECT_EQ(S(text_from_milli(c.v)), c.s) << c.v;

  for (int32_t v : {0, 1, -1, 999, -1001, 65536000, -123456789})
    EXPECT_EQ(text_to_milli(text_from_milli(v)), v) << "round trip of " << v;
}

// Fields count from 1; a number outside the record or a zero separator gives an empty text.
TEST(Field, Get) {
  text_env();
  struct { const char* r; int32_t n; char d; const char* want; } cases[] = {
      {"a|b|c", 1, '|', "a"}, {"a|b|c", 2, '|', "b"}, {"a|b|c", 3, '|', "c"},
      {"a|b|c", 4, '|', ""},  {"a||c", 2, '|', ""},   {"a||c", 3, '|', "c"},
      {"", 1, '|', ""},       {"abc", 1, '|', "abc"}, {"abc", 0, '|', ""},
      {"abc", -1, '|', ""},   {"abc", 1, '\0', ""},   {"a|", 2, '|', ""},
      {"|x", 1, '|', ""},     {"|x", 2, '|', "x"},    {"1.2.3", 2, '.', "2"},
      {"k=v", 2, '=', "v"},
  };
  for (auto& c : cases)
    EXPECT_EQ(S(field_get(T(c.r), c.n, c.d)), c.want) << c.r << " #" << c.n;
}

// A separator inside the value is not escaped: writing "p|q" into field 2 of "a|b|c" leaves four
// fields.
TEST(Field, Set) {
  text_env();
  struct { const char* r; int32_t n; const char* v; const char* want; } cases[] = {
      {"a|b", 4, "v", "a|b||v"},   {"a|b|c", 2, "x", "a|x|c"},  {"a|b|c", 3, "", "a|b|"},
      {"", 1, "x", "x"},           {"", 3, "x", "||x"},         {"a|", 2, "x", "a|x"},
      {"a|b|c", 1, "x", "x|b|c"},  {"abc", 0, "v", ""},         {"abc", -2, "v", ""},
      {"a|b|c", 2, "p|q", "a|p|q|c"}, {"a||c", 2, "m", "a|m|c"}, {"a|b", 3, "", "a|b|"},
      {"long|x", 1, "", "|x"},
  };
  for (auto& c : cases)
    EXPECT_EQ(S(field_set(T(c.r), c.n, T(c.v), '|')), c.want) << c.r << " #" << c.n;
  EXPECT_EQ(S(field_set(T("abc"), 1, T("v"), '\0')), "");
  // The record argument itself is left alone.
  text* rec = T("a|b");
  field_set(rec, 1, T("z"), '|');
  EXPECT_EQ(S(rec), "a|b");
}

TEST(Field, CountAndAgreementWithGet) {
  text_env();
  // The count is the separators plus one, except for an empty record or a zero separator, which
  // give 0.
  struct { const char* r; char d; int32_t want; } cases[] = {
      {"", '|', 0}, {"a", '|', 1}, {"a|", '|', 2}, {"|", '|', 2}, {"||", '|', 3},
      {"a|b|c", '|', 3}, {"a|b", '\0', 0}, {"a/b/c", '/', 3},
  };
  for (auto& c : cases) EXPECT_EQ(field_count(T(c.r), c.d), c.want) << c.r;

  // Writing field n then reading it back gives the value, for fields inside
  // and beyond the record.
  for (int32_t n = 1; n <= 6; ++n) {
    text* r = text_new();
    text_copy(r, field_set(T("p|q|r"), n, T("new"), '|'));
    EXPECT_EQ(S(field_get(r, n, '|')), "new") << n;
    // Writing inside the record keeps its three fields; writing field 5 extends it to five.
    EXPECT_EQ(field_count(r, '|'), n > 3 ? n : 3) << n;
    text_release(r);
  }
}
