// text_test.cpp -- the text pool and the basic text operations.
#include <gtest/gtest.h>

#include "text_support.h"

// Checks the text library at three levels: the pool that hands out texts, the operations that
// build results, and the cut at TEXT_CAPACITY. T makes argument texts outside the pool and S turns
// a result back into a C++ string, so a pool count taken before and after shows only what the
// library and the test themselves took. Pool texts must go back newest first, and each test calls
// text_env before it touches a text.
TEST(TextPool, TakesAndGivesBackInReverseOrder) {
  text_env();
  int32_t before = text_pool_free();
  text* a = text_new();
  text* b = text_new();
  EXPECT_EQ(text_pool_free(), before - 2);
  EXPECT_EQ((char*)a - (char*)b, TEXT_BYTES);  // the top moves down
  EXPECT_EQ(a->length, 0);
  text_release(b);
  text_release(a);
  EXPECT_EQ(text_pool_free(), before);

  text* arr[4];
  text_new_array(arr, 3);  // n + 1 texts, in taking order
  EXPECT_EQ(text_pool_free(), before - 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(arr[i]->length, 0);
  // The loop runs downwards because the texts were taken in index order and only the newest may be
  // released.
  for (int i = 3; i >= 0; --i) text_release(arr[i]);

  const text* original = T("by value");
  text* v = (text*)original;
  // The pointer goes in by address and comes back pointing to a pool copy, which the caller then
  // owns: without the release below, the last count would be one short.
  text_by_value(&v);
  EXPECT_NE(v, original);
  EXPECT_EQ(S(v), "by value");
  text_release(v);
  EXPECT_EQ(text_pool_free(), before);
}

TEST(TextPoolDeathTest, MisuseStopsTheEngine) {
  text_env();
  // The second text is newer than a, so releasing a breaks the order. The statement runs in a
  // child process, so this process's pool keeps its count.
  EXPECT_DEATH(
      {
        text* a = text_new();
        text_new();
        text_release(a);
      },
      "released out of order");
  EXPECT_DEATH(
      {
        for (;;) text_new();
      },
      "ran dry");
}

// Every operation gives back the temporaries it took, and accepts the
// result text itself as an argument.
TEST(TextPool, OperationsBalanceThePoolAndAcceptTheResultText) {
  text_env();
  int32_t before = text_pool_free();
  text* r = text_result();
  text_copy(r, T("Hello World"));
  // Positions count from 1: four characters from position 2 of "HELLO WORLD" are "ELLO".
  EXPECT_EQ(S(text_mid(text_upper(r), 2, 4)), "ELLO");
  text_copy(r, T("a|b|c"));
  // The value is read from the text being rebuilt: field 2 of "a|b|c" becomes the whole old text,
  // giving "a|" + "a|b|c" + "|c".
  EXPECT_EQ(S(field_set(r, 2, r, '|')), "a|a|b|c|c");
  text_copy(r, T("abab"));
  EXPECT_EQ(S(text_replace(r, T("b"), r)), "aababaabab");
  text_copy(r, T("  x  "));
  EXPECT_EQ(S(text_trim(r)), "x");
  text_copy(r, T("ab"));
  EXPECT_EQ(S(text_repeat(r, 3)), "ababab");
  text_copy(r, T("7.25"));
  EXPECT_EQ(text_to_milli(r), 7250);
  text_copy(r, T("x/y"));
  EXPECT_EQ(S(field_get(r, 2, '/')), "y");
  EXPECT_EQ(text_pool_free(), before);
}

TEST(Text, CopyAppendEqualAndCString) {
  text_env();
  text* d = text_new();
  // The explicit length 3 carries the NUL into the text; a plain C string would end after "a".
  text_copy(d, T(std::string("a\0b", 3)));
  EXPECT_EQ(S(d), std::string("a\0b", 3));
  text_copy(d, d);
  EXPECT_EQ(d->length, 3);
  text_append(d, T("cd"));
  text_append_c(d, "ef");
  EXPECT_EQ(S(d), std::string("a\0bcdef", 7));
  text_append(d, d);  // appending a text to itself doubles it
  EXPECT_EQ(d->length, 14);
  EXPECT_EQ(S(text_set(d, "plain")), "plain");
  EXPECT_STREQ(text_cstr(d), "plain");
  const char* first = text_cstr(T("one"));
  const char* second = text_cstr(T("two"));
  EXPECT_STREQ(first, "one");  // earlier views stay valid for a while
  EXPECT_STREQ(second, "two");
  text_release(d);

  struct { const char* a; const char* b; bool equal; } cases[] = {
      {"", "", true}, {"abc", "abc", true}, {"abc", "abC", false},
      {"abc", "ab", false}, {"", "x", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(text_equal(T(c.a), T(c.b)) == 0, c.equal) << c.a << " vs " << c.b;
}

TEST(Text, Substrings) {
  text_env();
  enum Op { MID, LEFT, RIGHT, DROP_LEFT, DROP_RIGHT };
  // Only MID uses b, as its count. A start below 1 counts as 1 without shortening the count, so -5
  // with count 2 still gives "ab".
  struct { Op op; const char* s; int32_t a, b; const char* want; } cases[] = {
      {MID, "abcdef", 2, 3, "bcd"},   {MID, "abcdef", 0, 2, "ab"},
      {MID, "abcdef", -5, 2, "ab"},   {MID, "abcdef", 5, 10, "ef"},
      {MID, "abcdef", 7, 1, ""},      {MID, "abcdef", 6, 1, "f"},
      {MID, "abcdef", 2, 0, ""},      {MID, "abcdef", 2, -1, ""},
      {MID, "", 1, 1, ""},            {LEFT, "abcdef", 2, 0, "ab"},
      {LEFT, "abc", 9, 0, "abc"},     {LEFT, "abc", 0, 0, ""},
      {RIGHT, "abcdef", 2, 0, "ef"},  {RIGHT, "abc", 3, 0, "abc"},
      {RIGHT, "abc", 10, 0, "abc"},   {RIGHT, "abc", 0, 0, ""},
      {DROP_LEFT, "abcdef", 2, 0, "cdef"}, {DROP_LEFT, "abc", 3, 0, ""},
      {DROP_LEFT, "abc", 0, 0, "abc"},     {DROP_RIGHT, "abcdef", 2, 0, "abcd"},
      {DROP_RIGHT, "abc", 3, 0, ""},       {DROP_RIGHT, "abc", 7, 0, ""},
  };
  for (auto& c : cases) {
    text* r = nullptr;
    switch (c.op) {
      case MID: r = text_mid(T(c.s), c.a, c.b); break;
      case LEFT: r = text_left(T(c.s), c.a); break;
      case RIGHT: r = text_right(T(c.s), c.a); break;
      case DROP_LEFT: r = text_drop_left(T(c.s), c.a); break;
      case DROP_RIGHT: r = text_drop_right(T(c.s), c.a); break;
    }
    EXPECT_EQ(S(r), c.want) << "op " << c.op << " of \"" << c.s << "\" " << c.a << "," << c.b;
  }
}

TEST(Text, CaseAndTrim) {
  text_env();
  EXPECT_EQ(S(text_upper(T("aZ\tq1\xe4"))), "AZ Q1\xe4");
  // The characters @ [ ` { are the direct neighbours of A-Z and a-z, so a range check that is off
  // by one shows here.
  EXPECT_EQ(S(text_lower(T("AbZ\t@[`{"))), "abz @[`{");
  struct { const char* s; const char* want; } trims[] = {
      {"  a b  ", "a b"}, {"\t a\t", "a"}, {"   ", ""}, {"", ""}, {"x", "x"},
      {"\na\n", "\na\n"},  // only blanks and TABs are trimmed
  };
  for (auto& c : trims) EXPECT_EQ(S(text_trim(T(c.s))), c.want) << c.s;
  // A long text keeps every interior blank.
  std::string inner = std::string(300, 'x') + "   " + std::string(300, 'y');
  EXPECT_EQ(S(text_trim(T("  " + inner + " \t"))), inner);
}

TEST(Text, FindReplaceRepeatCharCode) {
  text_env();
  // Results are positions from 1, and 0 means not found. A start of 0, a start past the end and an
  // empty search text all give 0.
  struct { const char* h; const char* n; int32_t start; int32_t want; } finds[] = {
      {"abcabc", "c", 4, 6}, {"abcabc", "abc", 1, 1}, {"abcabc", "abc", 2, 4},
      {"abc", "", 1, 0},     {"abc", "a", 0, 0},      {"abc", "a", 4, 0},
      {"abc", "bcd", 2, 0},  {"abc", "c", 3, 3},      {"aBc", "b", 1, 0},
  };
  for (auto& c : finds)
    EXPECT_EQ(text_find(T(c.h), T(c.n), c.start), c.want) << c.h << " / " << c.n << " @" << c.start;

  // The scan goes left to right and skips what it has replaced: "aaa" gives "ba", and the "bb" put
  // in for "b" is not searched again.
  struct { const char* s; const char* from; const char* to; const char* want; } replaces[] = {
      {"aaa", "aa", "b", "ba"}, {"", "a", "b", ""},       {"abc", "", "x", "abc"},
      {"a.b.c", ".", "--", "a--b--c"}, {"abc", "abcd", "x", "abc"},
      {"xyxy", "xy", "", ""},   {"abab", "b", "bb", "abbabb"},
  };
  for (auto& c : replaces)
    EXPECT_EQ(S(text_replace(T(c.s), T(c.from), T(c.to))), c.want) << c.s;

  EXPECT_EQ(S(text_repeat(T("ab"), 3)), "ababab");
  EXPECT_EQ(S(text_repeat(T("ab"), 1)), "ab");
  EXPECT_EQ(S(text_repeat(T("ab"), -4)), "ab");
  EXPECT_EQ(S(text_repeat(T(""), 2000000000)), "");
  EXPECT_EQ(S(text_char(0)), std::string("\0", 1));
  EXPECT_EQ(S(text_char(0x141)), "A");  // only the low byte counts
  // The byte is read as unsigned: 0xff gives 255, not -1.
  EXPECT_EQ(text_code(T("\xff")), 255);
  EXPECT_EQ(text_code(T("")), 0);
}

// Results are cut at the capacity and never written past a text.
TEST(Text, ResultsStopAtTheCapacity) {
  text_env();
  text* d = text_new();
  text_copy(d, T(std::string(1000, 'a')));
  text_append(d, T(std::string(100, 'b')));
  EXPECT_EQ(d->length, TEXT_CAPACITY);
  // A 'b' in the last place shows that the append filled the remaining room instead of being
  // refused whole.
  EXPECT_EQ(d->chars[TEXT_CAPACITY - 1], 'b');
  text_append_c(d, "more");
  EXPECT_EQ(d->length, TEXT_CAPACITY);
  EXPECT_EQ(text_set(d, std::string(2000, 'z').c_str())->length, TEXT_CAPACITY);
  text_release(d);

  EXPECT_EQ(text_repeat(T("abc"), 1000)->length, TEXT_CAPACITY);
  EXPECT_EQ(text_replace(T(std::string(600, 'a')), T("a"), T("bb"))->length, TEXT_CAPACITY);
  // Field 5000 needs 4,999 separators in front of it, so the room is used up by '|' and the value
  // never gets in.
  text* f = field_set(T("a"), 5000, T("v"), '|');
  EXPECT_EQ(f->length, TEXT_CAPACITY);
  EXPECT_EQ(f->chars[TEXT_CAPACITY - 1], '|');
  // Without a separator the whole text is field 1, so only the five new characters remain. In the
  // next line field 2 is the empty one after the '|', and 1019 + 1 + 5 = 1025 characters are cut.
  EXPECT_EQ(field_set(T(std::string(1019, 'x')), 1, T("12345"), '|')->length, 5);
  EXPECT_EQ(field_set(T(std::string(1019, 'x') + "|"), 2, T("12345"), '|')->length, TEXT_CAPACITY);
}
