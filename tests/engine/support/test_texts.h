// test_texts.h -- texts from and to std::string for tests: T(s) gives a text
// from a small ring of static texts (so several can go into one call), cut
// at the text capacity; S(t) gives its bytes back.
#pragma once
#include <string.h>
#include <string>

#include "text/text.h"

inline text* T(const std::string& s) {
  static text ring[16];
  static int next;
  text* t = &ring[next];
  next = (next + 1) % 16;
  t->length = (int32_t)(s.size() > (size_t)TEXT_CAPACITY ? (size_t)TEXT_CAPACITY : s.size());
  memcpy(t->chars, s.data(), (size_t)t->length);
  return t;
}

inline std::string S(const text* t) { return std::string(t->chars, (size_t)t->length); }
