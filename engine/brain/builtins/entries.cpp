// entries.cpp -- entry addresses of the table rows and engine routines, the
// dispatch the assembly entries call, and lookup of rows by name.
#include <string.h>

#include "brain/builtins/builtins.h"

extern "C" char builtin_entries[];

enum { ENTRY_STRIDE = 16 };

uint32_t builtin_entry(int32_t row) {
  if (row < 0 || row >= BUILTIN_COUNT) return 0;
  // Synonyms share the entry of the first row with the same handler.
  for (int32_t r = 0; r < row; ++r)
    if (BUILTINS[r].handler == BUILTINS[row].handler) { row = r; break; }
  return (uint32_t)(uintptr_t)(builtin_entries + ENTRY_STRIDE * row);
}

uint32_t routine_entry(int32_t routine) {
  if (routine < 0 || routine >= ROUTINE_COUNT) return 0;
  return (uint32_t)(uintptr_t)(builtin_entries + ENTRY_STRIDE * (BUILTIN_COUNT + routine));
}

extern "C" int32_t builtin_dispatch(int32_t index, int32_t* self, int32_t a1,
                                    int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  builtin_handler h = nullptr;
  if (index >= 0 && index < BUILTIN_COUNT) h = BUILTINS[index].handler;
  else if (index >= BUILTIN_COUNT && index < BUILTIN_COUNT + ROUTINE_COUNT)
    h = BRAIN_ROUTINES[index - BUILTIN_COUNT];
  return h ? h(self, a1, a2, a3, a4, a5) : 0;
}

// Field n (1-based) of a descriptor: start and length.
static int32_t descriptor_field(const char* d, int32_t n, int32_t* length) {
  int32_t start = 0, field = 1;
  for (int32_t i = 0; i < 32 && d[i]; ++i) {
    if (d[i] != '|') continue;
    if (field == n) { *length = i - start; return start; }
    ++field;
    start = i + 1;
  }
  *length = 0;
  return -1;
}

int32_t builtin_find(const char* name, int32_t length) {
  for (int32_t r = 0; r < BUILTIN_COUNT && BUILTINS[r].descriptor[1] == '|'; ++r) {
    int32_t n;
    int32_t s = descriptor_field(BUILTINS[r].descriptor, 2, &n);
    if (s >= 0 && n == length && memcmp(BUILTINS[r].descriptor + s, name, n) == 0) return r;
  }
  return -1;
}

int32_t builtin_param_count(int32_t row) {
  if (row < 0 || row >= BUILTIN_COUNT) return -1;
  int32_t n;
  int32_t s = descriptor_field(BUILTINS[row].descriptor, 3, &n);
  if (s < 0 || n != 1) return -1;
  return BUILTINS[row].descriptor[s] - '0';
}
