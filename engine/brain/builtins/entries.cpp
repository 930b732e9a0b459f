// entries.cpp -- entry addresses of the table rows and engine routines
// (brain/thunk.S), and lookup of rows by name.
#include <string.h>

#include "brain/builtins/builtins.h"

extern "C" char builtin_entries[];

enum { ENTRY_STRIDE = 32 };  // bytes per entry in thunk.S

// A row or routine left without a handler gives 0, as it always did: its
// entry calls the handler the row holds, so the row gets this one.
static int32_t no_handler(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

uint32_t builtin_entry(int32_t row) {
  if (row < 0 || row >= BUILTIN_COUNT) return 0;
  if (!BUILTINS[row].handler) BUILTINS[row].handler = no_handler;
  // Synonyms share the entry of the first row with the same handler.
  for (int32_t r = 0; r < row; ++r)
    if (BUILTINS[r].handler == BUILTINS[row].handler) { row = r; break; }
  return (uint32_t)(uintptr_t)(builtin_entries + ENTRY_STRIDE * row);
}

uint32_t routine_entry(int32_t routine) {
  if (routine < 0 || routine >= ROUTINE_COUNT) return 0;
  if (!BRAIN_ROUTINES[routine]) BRAIN_ROUTINES[routine] = no_handler;
  return (uint32_t)(uintptr_t)(builtin_entries + ENTRY_STRIDE * (BUILTIN_COUNT + routine));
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

// Rows by name: an open-addressed table of 1 + row, filled once from the
// table (names are unique, so the first row of a name is its only one).
enum { NAME_SLOTS = 1024 };
static int16_t name_rows[NAME_SLOTS];
static int32_t name_rows_ready;

static uint32_t name_hash(const char* name, int32_t length) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < length; ++i) h = (h ^ (uint8_t)name[i]) * 16777619u;
  return h;
}

static int32_t row_named(int32_t r, const char* name, int32_t length) {
  int32_t n;
  int32_t s = descriptor_field(BUILTINS[r].descriptor, 2, &n);
  return s >= 0 && n == length && memcmp(BUILTINS[r].descriptor + s, name, n) == 0;
}

static void name_rows_fill(void) {
  static_assert(BUILTIN_COUNT < NAME_SLOTS / 2, "the name table keeps half its slots free");
  for (int32_t r = 0; r < BUILTIN_COUNT && BUILTINS[r].descriptor[1] == '|'; ++r) {
    int32_t n;
    int32_t s = descriptor_field(BUILTINS[r].descriptor, 2, &n);
    if (s < 0) continue;
    uint32_t k = name_hash(BUILTINS[r].descriptor + s, n) % NAME_SLOTS;
    while (name_rows[k] && !row_named(name_rows[k] - 1, BUILTINS[r].descriptor + s, n)) k = (k + 1) % NAME_SLOTS;
    if (!name_rows[k]) name_rows[k] = (int16_t)(r + 1);
  }
  name_rows_ready = 1;
}

int32_t builtin_find(const char* name, int32_t length) {
  if (!name_rows_ready) name_rows_fill();
  for (uint32_t k = name_hash(name, length) % NAME_SLOTS; name_rows[k]; k = (k + 1) % NAME_SLOTS)
    if (row_named(name_rows[k] - 1, name, length)) return name_rows[k] - 1;
  return -1;
}

int32_t builtin_param_count(int32_t row) {
  if (row < 0 || row >= BUILTIN_COUNT) return -1;
  int32_t n;
  int32_t s = descriptor_field(BUILTINS[row].descriptor, 3, &n);
  if (s < 0 || n != 1) return -1;
  return BUILTINS[row].descriptor[s] - '0';
}
