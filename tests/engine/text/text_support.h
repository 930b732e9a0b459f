// text_support.h -- small helpers for the text library's tests: texts from
// C++ strings (NUL bytes allowed), strings from texts, and temp folders.
#pragma once
#include <stdlib.h>
#include <string.h>
#include <string>

#include "core/engine.h"
#include "text/files.h"
#include "text/text.h"

// A text built from s, in a ring of test-owned texts (not the pool), so
// several can be alive in one expression.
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

inline void text_env(void) { engine_memory_init(); }

// A fresh empty folder under /tmp, '/'-terminated.
inline std::string temp_folder(void) {
  char pattern[] = "/tmp/zelko-text-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? std::string(made) + "/" : std::string();
}
