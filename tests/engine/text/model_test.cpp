// model_test.cpp -- seeded random texts checked against plain std::string
// models of the field, search, replace and ordering operations.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text_support.h"

namespace {

// Compares the engine's text operations with simple models on std::string over 3000 random rounds.
// Each round draws a record, a value and search texts from tiny alphabets, so that separators,
// matches and empty texts come up often, and numbers that reach past both ends. The models build
// on split and join: an empty text splits into one empty part, and a trailing separator adds
// another.
std::vector<std::string> split(const std::string& s, char d) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == d) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts, char d) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, d) : "") + parts[i];
  return out;
}

std::string model_get(const std::string& r, int n) {
  std::vector<std::string> p = split(r, '|');
  return n >= 1 && n <= (int)p.size() ? p[n - 1] : "";
}

// Missing fields are filled with empty ones: setting field 4 of "a|b" to "v" gives "a|b||v". A
// number below 1 gives an empty text, not the old record.
std::string model_set(const std::string& r, int n, const std::string& v) {
  if (n < 1) return "";
  std::vector<std::string> p = split(r, '|');
  if ((int)p.size() < n) p.resize(n);
  p[n - 1] = v;
  return join(p, '|');
}

// The search goes on behind each match and never looks into the replacement, so "aaa" with "aa" to
// "b" gives "ba". An empty search text would match without moving on, hence the early return.
std::string model_replace(const std::string& s, const std::string& a, const std::string& b) {
  if (a.empty()) return s;
  std::string out;
  size_t i = 0;
  for (size_t at; (at = s.find(a, i)) != std::string::npos; i = at + a.size()) out += s.substr(i, at - i) + b;
  return out + s.substr(i);
}

// Positions count from 1, and 0 means not found.
int model_find(const std::string& h, const std::string& n, int start) {
  if (n.empty() || start < 1 || start > (int)h.size()) return 0;
  size_t at = h.find(n, (size_t)start - 1);
  return at == std::string::npos ? 0 : (int)at + 1;
}

int model_order(std::string a, std::string b) {
  for (auto* s : {&a, &b})
    for (char& c : *s)
      if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  std::basic_string<unsigned char> x(a.begin(), a.end()), y(b.begin(), b.end());
  return x < y ? -1 : (y < x ? 1 : 0);
}

std::string random_text(std::mt19937& rng, const char* alphabet, int max_len) {
  std::string s;
  int len = (int)(rng() % (max_len + 1));
  size_t k = strlen(alphabet);
  for (int i = 0; i < len; ++i) s += alphabet[rng() % k];
  return s;
}

}  // namespace

TEST(Model, FieldsSearchReplaceAndOrderAgreeWithStringModels) {
  text_env();
  std::mt19937 rng(20240611);
  int32_t pool_before = text_pool_free();
  for (int round = 0; round < 3000; ++round) {
    std::string r = random_text(rng, "ab|", 9);
    std::string v = random_text(rng, "xy|", 3);
    int n = (int)(rng() % 8) - 1;
    ASSERT_EQ(S(field_get(T(r), n, '|')), model_get(r, n)) << r << " #" << n;
    ASSERT_EQ(S(field_set(T(r), n, T(v), '|')), model_set(r, n, v)) << r << " #" << n << " := " << v;
    // An empty record has no fields, although split returns one part for it.
    ASSERT_EQ(field_count(T(r), '|'), r.empty() ? 0 : (int)split(r, '|').size()) << r;

    std::string h = random_text(rng, "abA", 10), a = random_text(rng, "ab", 3);
    std::string b = random_text(rng, "abc", 3);
    int start = (int)(rng() % 13) - 1;
    ASSERT_EQ(text_find(T(h), T(a), start), model_find(h, a, start)) << h << " / " << a << " @" << start;
    ASSERT_EQ(S(text_replace(T(h), T(a), T(b))), model_replace(h, a, b)) << h << " " << a << "->" << b;
    ASSERT_EQ(text_order(T(h), T(a)), model_order(h, a)) << h << " vs " << a;
    int s0 = (int)(rng() % 14) - 2, cnt = (int)(rng() % 14) - 2;
    // A start below 1 counts as 1 without shortening the count: -2 and 2 on "abA" give "ab".
    std::string want = cnt <= 0 || h.empty() || std::max(s0, 1) > (int)h.size()
                           ? "" : h.substr(std::max(s0, 1) - 1, cnt);
    ASSERT_EQ(S(text_mid(T(h), s0, cnt)), want) << h << " mid " << s0 << "," << cnt;
  }
  // An entry kept back in some round would lower this count.
  EXPECT_EQ(text_pool_free(), pool_before);
}
