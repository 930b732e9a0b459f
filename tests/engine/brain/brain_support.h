// brain_support.h -- helpers for the brain compiler tests: compile a brain
// given as text, look at its bytes, run it on a real slot, and build
// expected byte strings.
#pragma once
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "brain/builtins/builtins.h"
#include "brain/compiler.h"
#include "core/engine.h"
#include "project/slot.h"

typedef std::vector<uint8_t> bytes;

// "B8 05 00 00 00" -> bytes
inline bytes hx(const char* s) {
  bytes out;
  for (const char* p = s; *p;) {
    while (*p == ' ' || *p == ';') ++p;
    if (!*p) break;
    out.push_back((uint8_t)strtoul(std::string(p, 2).c_str(), nullptr, 16));
    p += 2;
  }
  return out;
}
inline bytes le(uint32_t v) { return bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline bytes operator+(bytes a, const bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
inline uint32_t temp_address(int n) { return (uint32_t)(uintptr_t)&BRAIN_TEMPS[n]; }
inline std::string hex_of(const bytes& b) {
  std::string s;
  char t[4];
  for (uint8_t c : b) { snprintf(t, sizeof t, "%02X ", c); s += t; }
  return s;
}

struct compiled {
  bool ok;
  std::string message;
  bytes code;
  uint32_t entry;  // absolute address of the first byte
};

// Compiles one brain at the start of a fresh code area.
inline compiled compile_text(const std::string& source, bool editor = false) {
  engine_memory_init();
  brain_compile_begin();
  BRAINC.editor_mode = editor ? 1 : 0;
  text message;
  message.length = 0;
  uint32_t start = BRAINC.write;
  compiled c;
  c.ok = brain_compile_source(source.data(), (int32_t)source.size(), &message) != 0;
  BRAINC.editor_mode = 0;
  c.message.assign(message.chars, message.length);
  c.code.assign(BRAINC.area + start, BRAINC.area + BRAINC.write);
  c.entry = (uint32_t)(uintptr_t)(BRAINC.area + start);
  return c;
}

inline int32_t* slot_of(int element) { return BLOCKS.slots + SLOT_WORDS * element; }
// Variable n (0 = first declared) of a slot.
inline int32_t& var_of(int32_t* slot, int n) { return slot[255 - n]; }

// Compiles and runs a brain once on element 0's slot; `before` may set up
// variables. Returns the compile result (the brain ran only when ok).
template <class F>
inline compiled run_text(const std::string& source, F before) {
  compiled c = compile_text(source);
  brain_compile_end();
  if (!c.ok) return c;
  int32_t* slot = slot_of(0);
  slot[W_BRAIN] = (int32_t)c.entry;
  before(slot);
  brain_call(0);
  return c;
}

// Replaces a table row's handler for the life of the object.
struct handler_swap {
  int32_t row;
  builtin_handler saved;
  handler_swap(const char* name, builtin_handler h) {
    row = builtin_find(name, (int32_t)strlen(name));
    saved = BUILTINS[row].handler;
    BUILTINS[row].handler = h;
  }
  ~handler_swap() { BUILTINS[row].handler = saved; }
};
