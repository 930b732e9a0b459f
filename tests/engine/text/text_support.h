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
#include "test_texts.h"


inline void text_env(void) { engine_memory_init(); }

// A fresh empty folder under /tmp, '/'-terminated.
inline std::string temp_folder(void) {
  char pattern[] = "/tmp/zelko-text-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? std::string(made) + "/" : std::string();
}
