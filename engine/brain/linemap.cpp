// linemap.cpp -- recording the line map of a brain while it compiles, the
// hook sequences and line stub of the debug build, and the kept maps.
#include "brain/linemap.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "brain/compiler_internal.h"
#include "platform/codemem.h"

// Collects, for the brain being compiled, where each statement's code starts and which variables
// it has, and keeps a copy per element for later lookup. linemap_all_begin opens a run and picks
// the build; each brain then goes through linemap_begin, linemap_statement per line and
// linemap_finish, which fill LINEMAP.current, before linemap_keep copies it. The lookups read only
// the kept copies.
LineMap LINEMAP;

static uint8_t* linemap_stub(void) { return CODEGEN.area + CODE_AREA_BYTES - LINEMAP_STUB_BYTES; }

// The line stub: returns at once while the flag is 0.
static void linemap_stub_write(void) {
  uint8_t* s = linemap_stub();
  uint32_t flag = (uint32_t)(uintptr_t)&DEBUG_HOOK_FLAG;
  uint32_t slow = (uint32_t)(uintptr_t)&debug_line_slow;
  uint8_t t[LINEMAP_STUB_BYTES] = {
      0x80, 0x3D, 0, 0, 0, 0, 0x00,  // cmp byte ptr [flag], 0
      0x75, 0x01,                    // jne +1
      0xC3,                          // ret
      0xE9, 0, 0, 0, 0,              // jmp debug_line_slow
      0xCC};                         // int3 (never reached)
  memcpy(t + 2, &flag, 4);
  // A jmp distance counts from the next instruction: the E9 at byte 10 and its four distance bytes
  // end at byte 15.
  uint32_t rel = slow - (uint32_t)(uintptr_t)(s + 15);
  memcpy(t + 11, &rel, 4);
  memcpy(s, t, sizeof t);
}

void linemap_begin(uint32_t start) {
  BrainMap* m = &LINEMAP.current;
  m->start = start;
  m->length = 0;
  m->line_count = 0;
  m->var_count = 0;
  // hooks minus hooks_before gives the hooks of this brain alone.
  LINEMAP.hooks_before = LINEMAP.hooks;
  if (LINEMAP.debug_build && CODEGEN.area) linemap_stub_write();
}

// else and endif (blanks removed) give no hook: their jumps land on the
// next line's hook.
static int32_t linemap_no_hook(const text* t) {
  char s[8];
  int32_t n = 0;
  // Seven kept characters are enough: "elsewhere" becomes "elsewhe" and does not match "else".
  for (int32_t i = 0; i < t->length && n < 7; ++i)
    if (t->chars[i] != ' ') s[n++] = t->chars[i];
  s[n] = 0;
  return !strcmp(s, "else") || !strcmp(s, "endif");
}

void linemap_statement(int32_t line, const text* t) {
  if (linemap_no_hook(t)) return;
  BrainMap* m = &LINEMAP.current;
  if (m->line_count == m->line_room) {
    int32_t room = m->line_room ? m->line_room * 2 : 256;
    // The room goes 0, 256, 512 and so on. When realloc fails the old array stays valid, and the
    // line gets neither an entry nor a hook.
    LineMapLine* grown = (LineMapLine*)realloc(m->lines, room * sizeof *grown);
    if (!grown) return;
    m->lines = grown;
    m->line_room = room;
  }
  m->lines[m->line_count].line = line;
  // Taken before the hook is emitted, so in a debug build the offset points at the hook's first
  // byte.
  m->lines[m->line_count].offset = CODEGEN.write - m->start;
  m->line_count++;
  if (!LINEMAP.debug_build) return;
  operand number = {OPERAND_CONSTANT, line, 0};
  emit_load(ARG_EAX, &number);                                       // mov eax, line
  emit_call((uint32_t)(uintptr_t)(CODEGEN.area + CODE_AREA_BYTES - LINEMAP_STUB_BYTES));  // call stub
  if (!CODEGEN.full) LINEMAP.hooks++;
}

void linemap_finish(uint32_t write) {
  BrainMap* m = &LINEMAP.current;
  m->length = write - m->start;
  m->var_count = UNIT.variable_count;
  for (int32_t i = 0; i < UNIT.variable_count; ++i) {
    const brain_variable* v = &UNIT.variables[i];
    LineMapVar* out = &m->vars[i];
    out->kind = v->kind;
    out->offset = v->offset;
    int32_t n = v->length < LINEMAP_NAME_BYTES - 1 ? v->length : LINEMAP_NAME_BYTES - 1;
    memcpy(out->name, v->name, n);
    out->name[n] = 0;
  }
}

void linemap_all_begin(void) {
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i) {
    BrainMap* m = LINEMAP.kept[i];
    if (!m) continue;
    // Elements can share one map through linemap_keep; the later pointers to it are cleared first
    // so that it is freed once.
    for (int32_t j = i + 1; j < MAX_ELEMENTS; ++j)
      if (LINEMAP.kept[j] == m) LINEMAP.kept[j] = 0;
    free(m->lines);
    free(m);
    LINEMAP.kept[i] = 0;
  }
  LINEMAP.debug_build = LINEMAP.wanted && ENGINE.run_mode == 1 && !ENGINE.standalone &&
                        !BRAINC.editor_mode;
  LINEMAP.recording = LINEMAP.debug_build;
  LINEMAP.hooks = 0;
}

void linemap_keep(int32_t element, int32_t owner) {
  if (element < 0 || element >= MAX_ELEMENTS) return;
  if (owner != element) {
    // Sharing copies only the pointer, so the owner must have been kept earlier in the same run.
    LINEMAP.kept[element] = owner >= 0 && owner < MAX_ELEMENTS ? LINEMAP.kept[owner] : 0;
    return;
  }
  BrainMap* m = (BrainMap*)malloc(sizeof *m);
  if (!m) return;
  *m = LINEMAP.current;
  // The struct copy still points at the array of LINEMAP.current, which the next brain overwrites,
  // so the kept map gets its own. The extra entry keeps the size above zero for a brain without
  // lines.
  m->lines = (LineMapLine*)malloc((m->line_count + 1) * sizeof *m->lines);
  m->line_room = m->line_count;
  if (m->lines && m->line_count) memcpy(m->lines, LINEMAP.current.lines, m->line_count * sizeof *m->lines);
  LINEMAP.kept[element] = m;
}

const BrainMap* linemap_of(int32_t element) {
  return element >= 0 && element < MAX_ELEMENTS ? LINEMAP.kept[element] : 0;
}

int32_t linemap_has_line(const BrainMap* m, int32_t line) {
  if (!m) return 0;
  for (int32_t i = 0; i < m->line_count; ++i)
    if (m->lines[i].line == line) return 1;
  return 0;
}

const LineMapVar* linemap_var(const BrainMap* m, const char* name) {
  if (!m || !name) return 0;
  for (int32_t i = 0; i < m->var_count; ++i)
    if (!strcasecmp(m->vars[i].name, name)) return &m->vars[i];
  return 0;
}
