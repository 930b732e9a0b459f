// compiler_all.cpp -- compiling every element's brain before a run, with
// brains of equal content sharing one compiled copy.
#include <stdlib.h>
#include <string.h>

#include "brain/brainfile.h"
#include "brain/compiler_internal.h"
#include "brain/linemap.h"
#include "debugger/debug.h"
#include "brain/tick.h"
#include "brain/watch_lines.h"
#include "core/engine.h"
#include "platform/codemem.h"
#include "platform/watchdog.h"
#include "project/project.h"
#include "project/slot.h"
#include "ui/panel.h"

BrainCompiler BRAINC;
int32_t BRAIN_TEMPS[BRAIN_TEMP_COUNT];

void brain_compile_begin(void) {
  BRAINC.area = codemem_area();
  codemem_writable();
  BRAINC.start = BRAINC.write = 0;
  BRAINC.literal_fill = 0;
  brain_entries_clear();
  watch_lines_clear();
  watchdog_reset();
}

void brain_compile_end(void) { codemem_executable(); }

// 1 when both files hold the same bytes, or both are the same missing file
// (one "Brain not found" message per missing file).
static int32_t brain_files_equal(const text* a, const text* b) {
  int32_t na, nb;
  char* x = brain_file_read(a, &na);
  char* y = brain_file_read(b, &nb);
  int32_t same = (!x && !y && text_equal(a, b) == 0) || (x && y && na == nb && memcmp(x, y, na) == 0);
  free(x);
  free(y);
  return same;
}

// The failure box: "'" + element name + "' brain ERROR!|" + message, " OK ".
static void brain_failure_box(int32_t element, const text* message) {
  text body, ok, none;
  text_set(&body, "'");
  text_append(&body, field_get(ELEMENT_RECORDS[element], F_NAME, '|'));
  text_append_c(&body, "' brain ERROR!|");
  text_append(&body, message);
  text_set(&ok, " OK ");
  none.length = 0;
  panel_message(&body, &ok, &none);
}

int32_t brains_compile_all(void) {
  TICK.picking = 0;
  linemap_all_begin();
  brain_compile_begin();
  if (!BRAINC.area) return 0;
  int32_t count = project_element_count();
  if (count > MAX_ELEMENTS) count = MAX_ELEMENTS;
  if (count < 0) count = 0;

  // Brains with equal content checksums share the first one's code. The
  // checksum ignores a tail of 1 to 3 bytes and the order of the words, so
  // equal sums are confirmed by comparing the contents before sharing.
  // A missing file and "-" (no brain file) both read as absent: they never
  // share, so a missing brain still fails with its message.
  static uint32_t checksum[MAX_ELEMENTS];
  static uint8_t no_file[MAX_ELEMENTS];
  for (int32_t i = 0; i < count; ++i) {
    text path;
    text_copy(&path, brain_path(i));
    checksum[i] = brain_checksum(&path);
    no_file[i] = path.length == 1 && path.chars[0] == '-';
    BRAINC.owner[i] = i;
    for (int32_t j = 0; j < i; ++j) {
      if (BRAINC.owner[j] != j || checksum[j] != checksum[i] || no_file[j] != no_file[i]) continue;
      text other;
      text_copy(&other, brain_path(j));
      if (brain_files_equal(&path, &other)) { BRAINC.owner[i] = j; break; }
    }
  }

  BRAINC.failed = 0;
  text path, message;
  for (int32_t i = 0; i < count; ++i) {
    int32_t* slot = BLOCKS.slots + SLOT_WORDS * i;
    if (BRAINC.owner[i] != i) {
      slot[W_BRAIN] = BLOCKS.slots[SLOT_WORDS * BRAINC.owner[i] + W_BRAIN];
      if (LINEMAP.recording) linemap_keep(i, BRAINC.owner[i]);
      continue;
    }
    slot[W_BRAIN] = (int32_t)(uintptr_t)(BRAINC.area + BRAINC.start);
    text_copy(&path, brain_path(i));
    watch_lines_element(i);
    // "-" is an element without a brain file of its own (the default camera
    // of a new project): it runs the empty brain, without an error box.
    int32_t none = path.length == 1 && path.chars[0] == '-';
    if (none ? brain_compile_source("", 0, &message) : brain_compile_file(&path, &message)) {
      BRAINC.start = BRAINC.write;
      if (LINEMAP.recording) linemap_keep(i, i);
      continue;
    }
    if (LINEMAP.debug_build) debug_compile_error(i, &message);
    // The failed brain does nothing: a single return at its start.
    BRAINC.error_flag = 1;
    BRAINC.failed++;
    brain_failure_box(i, &message);
    BRAINC.area[BRAINC.start] = 0xC3;  // ret
    brain_entry_add(BRAINC.start);
    watch_lines_brain(BRAINC.start);
    BRAINC.write = ++BRAINC.start;
  }

  watch_lines_element(-1);
  if (LINEMAP.debug_build) debug_compile_conditions();
  TICK.count = 0;
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i) BRAINC.owner[i] = i;
  for (int32_t i = 0; i < 4096; ++i) BLOCKS.identity4096[i] = i;
  brain_compile_end();
  return BRAINC.failed;
}
