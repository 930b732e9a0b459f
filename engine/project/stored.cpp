// stored.cpp -- the stored (file) form of element records kept beside the
// loaded ones, so a record that the working folder's path makes longer than
// a text is saved back whole, and records cut in the file are reported.
//
// While loaded, a record holds the working folder in place of "./" and the
// working copy's path in field 4; with a long installation folder that can
// pass the text capacity and the record's tail is cut. Such a record is
// "kept": it is saved from its stored form, into which every change made
// while it was loaded is merged, so nothing of the file is lost.
#include <string.h>

#include "core/engine.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "ui/panel.h"

enum { STORED_NONE = 0, STORED_AVAILABLE = 1, STORED_KEPT = 2 };

static struct {
  text stored[MAX_ELEMENTS + 1];  // '\' turned into '/', "./" folded, field 4 "-"
  text loaded[MAX_ELEMENTS + 1];  // the record as it stood once loaded
  int32_t complete[MAX_ELEMENTS + 1];  // fields of the loaded record not cut
  uint8_t state[MAX_ELEMENTS + 1];
  int32_t cut[8];                 // elements whose line in the file was cut
  int32_t cut_count;
} STORED;

void stored_clear(void) {
  memset(STORED.state, 0, sizeof STORED.state);
  STORED.cut_count = 0;
}

void stored_insert(int32_t index) {
  // Shifts the table like record_insert shifts the records; the new record
  // has no stored form.
  for (int32_t i = PROJECT.last - 1; i >= index; --i) {
    text_copy(&STORED.stored[i + 1], &STORED.stored[i]);
    text_copy(&STORED.loaded[i + 1], &STORED.loaded[i]);
    STORED.complete[i + 1] = STORED.complete[i];
    STORED.state[i + 1] = STORED.state[i];
  }
  STORED.state[index] = STORED_NONE;
}

void stored_set(int32_t element, const text* line, int32_t expanded_cut) {
  text* dash = text_new();
  text_set(dash, "-");
  text_copy(&STORED.stored[element], field_set(line, F_BRAIN, dash, '|'));
  text_release(dash);
  text_copy(&STORED.loaded[element], ELEMENT_RECORDS[element]);
  STORED.state[element] = expanded_cut ? STORED_KEPT : STORED_AVAILABLE;
  STORED.complete[element] = field_count(ELEMENT_RECORDS[element], '|') - (expanded_cut ? 1 : 0);
}

void stored_note_cut(int32_t element) {
  if (STORED.cut_count < 8) STORED.cut[STORED.cut_count] = element;
  ++STORED.cut_count;
}

void stored_loaded(int32_t first) {
  for (int32_t e = first; e <= PROJECT.last; ++e) text_copy(&STORED.loaded[e], ELEMENT_RECORDS[e]);
}

// Carries the complete fields of the loaded record that changed since
// loading into the stored form.
static void stored_merge(int32_t element, text* out) {
  text* now = text_new();
  text* was = text_new();
  for (int32_t n = 1; n <= STORED.complete[element]; ++n) {
    if (n == F_BRAIN) continue;
    text_copy(now, field_get(ELEMENT_RECORDS[element], n, '|'));
    text_copy(was, field_get(&STORED.loaded[element], n, '|'));
    if (text_equal(now, was) == 0) continue;
    project_fold_field(now);
    if (record_field_set_length(out, n, now, '|') <= TEXT_CAPACITY) text_copy(out, field_set(out, n, now, '|'));
  }
  text_release(was);
  text_release(now);
}

int32_t stored_field_change(int32_t element, int32_t n, const text* value, int32_t length) {
  uint8_t state = STORED.state[element];
  if (state == STORED_NONE) return length <= TEXT_CAPACITY;
  if (length <= TEXT_CAPACITY && state == STORED_AVAILABLE) return 1;
  text* record = ELEMENT_RECORDS[element];
  text* v = text_new();
  text_copy(v, value);
  project_fold_field(v);
  text* s = &STORED.stored[element];
  int32_t ok = n == F_BRAIN || record_field_set_length(s, n, v, '|') <= TEXT_CAPACITY;
  if (ok && length > TEXT_CAPACITY) {
    // Room in the loaded record: its tail goes, the stored form keeps it.
    int32_t fields = field_count(record, '|');
    if (n >= fields) {
      ok = 0;
    } else {
      if (state == STORED_AVAILABLE) {
        STORED.complete[element] = fields;
        stored_merge(element, s);
        STORED.state[element] = state = STORED_KEPT;
      }
      record->length -= length - TEXT_CAPACITY;
      int32_t left = field_count(record, '|') - 1;
      if (left < STORED.complete[element]) STORED.complete[element] = left;
      ok = n <= left;
    }
  }
  if (ok && state == STORED_KEPT && n != F_BRAIN) text_copy(s, field_set(s, n, v, '|'));
  text_release(v);
  return ok;
}

int32_t stored_record_for_save(int32_t element, text* out) {
  if (STORED.state[element] != STORED_KEPT) return 0;
  text_copy(out, &STORED.stored[element]);
  stored_merge(element, out);
  return 1;
}

void stored_report_cuts(void) {
  if (STORED.cut_count == 0) return;
  text* body = text_new();
  for (int32_t i = 0; i < STORED.cut_count && i < 8; ++i) {
    if (i) text_append_c(body, "|");
    text_append_c(body, "Element ");
    text_append(body, text_from_int(STORED.cut[i]));
    text_append_c(body, ": record longer than 1020 characters, cut");
  }
  if (STORED.cut_count > 8) {
    text_append_c(body, "|(");
    text_append(body, text_from_int(STORED.cut_count - 8));
    text_append_c(body, " more)");
  }
  panel_report(body);
  text_release(body);
  STORED.cut_count = 0;
}
