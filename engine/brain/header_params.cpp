// header_params.cpp -- the parameter table of record field 35: access,
// value conversion by kind, applying to a slot, renumbering after an
// element is inserted, the info panel's parameter descriptions.
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/slot.h"
#include "project/units.h"

// Subfield n of element i's table (result text).
static text* table_item(int32_t element, int32_t n) {
  // Subfields count from 1: the first is the number of parameters, and parameter i has its kind,
  // value and offset at 3i + 2, 3i + 3 and 3i + 4.
  return field_get(record_field(element, F_PARAMETERS), n, '/');
}

int32_t param_count(int32_t element) {
  text* table = text_new();
  text_copy(table, record_field(element, F_PARAMETERS));
  int32_t n = text_to_int(field_get(table, 1, '/'));
  // "5/2/7/1020" has 4 subfields, so (4 - 1) / 3 = 1 entry is present and the result is 1, not 5.
  int32_t present = (field_count(table, '/') - 1) / 3;  // a count beyond the entries is not believed
  text_release(table);
  if (n > present) n = present;
  if (n < 0) return 0;
  return n > PARAM_MAX ? PARAM_MAX : n;
}

int32_t param_kind(int32_t element, int32_t i) { return text_to_int(table_item(element, 3 * i + 2)); }
text* param_value(int32_t element, int32_t i) { return table_item(element, 3 * i + 3); }
int32_t param_offset(int32_t element, int32_t i) { return text_to_int(table_item(element, 3 * i + 4)); }

// Returns 0 and leaves the record alone when i is not an existing parameter. Otherwise one
// subfield is exchanged, while count, kinds and offsets stay.
int32_t param_set_value(int32_t element, int32_t i, const text* value) {
  // The value may be the result text: keep it before any library call.
  text* v = text_new();
  for (int32_t k = 0; k < value->length; ++k)  // '/' and '|' would break the table
    if (value->chars[k] != '/' && value->chars[k] != '|') v->chars[v->length++] = value->chars[k];
  if (i < 0 || i >= param_count(element)) {
    text_release(v);
    return 0;
  }
  text* table = text_new();
  text_copy(table, record_field(element, F_PARAMETERS));
  text_copy(table, field_set(table, 3 * i + 3, v, '/'));
  int32_t ok = record_set_field(element, F_PARAMETERS, table);
  text_release(table);
  text_release(v);
  return ok;
}

// Works on the digits as text, without floating point: "1.5" becomes "1" and "500", so 1500; "2"
// gives 2000; "1.23456" is cut to 1234. Joining text also keeps the minus of "-0.25", which
// becomes "-0250".
int32_t header_fixed_milli(const text* s) {
  text* t = text_new();
  int32_t dot = 0;
  while (dot < s->length && s->chars[dot] != '.') ++dot;
  text_copy(t, text_left(s, dot));
  if (dot < s->length) {
    text* frac = text_new();
    text_copy(frac, text_drop_left(s, dot + 1));
    text_append_c(frac, "000");
    text_append(t, text_left(frac, 3));
    text_release(frac);
  } else {
    text_append_c(t, "000");
  }
  int32_t v = text_to_int(t);
  text_release(t);
  return v;
}

// A brain literal: an integer, or a fixed-point number with a unit suffix
// "mt", "dg", "ms" or "rm". Anything else gives 0.
static int32_t literal_value(const text* s) {
  // text_to_int gives 0 for zero and for a non-number alike, so a leading "0" or "-0" is tested as
  // well; otherwise "0.5mt" would be dropped.
  int is_number = (s->length >= 1 && s->chars[0] == '0') ||
                  (s->length >= 2 && s->chars[0] == '-' && s->chars[1] == '0') || text_to_int(s) != 0;
  if (!is_number) return 0;
  if (s->length >= 2) {
    static const char* const suffix[] = {"mt", "dg", "ms", "rm"};
    for (int32_t u = 0; u < 4; ++u)
      if (memcmp(s->chars + s->length - 2, suffix[u], 2) == 0) {
        text* t = text_new();
        text_copy(t, text_drop_right(s, 2));
        // The suffix order must match the unit constants that start at UNIT_METRES, since u is
        // added to it. "1.5mt" is passed on as 1500 with u = 0.
        int32_t v = unit_convert(UNIT_METRES + u, header_fixed_milli(t));
        text_release(t);
        return v;
      }
  }
  return text_to_int(s);
}

int32_t param_convert(int32_t kind, const text* value) {
  switch (kind) {
    case PARAM_ELEMENT: {
      int32_t e = clamp_value(text_to_int(value), 0, MAX_ELEMENTS);
      // The clamp above still lets MAX_ELEMENTS through, which would point one slot past the last.
      if (e > MAX_ELEMENTS - 1) e = MAX_ELEMENTS - 1;
      // An element parameter becomes the address of that element's slot, held in 32 bits. It
      // depends on where BLOCKS.slots lies, so the table keeps the number and the address is
      // formed on conversion.
      return (int32_t)(uintptr_t)(BLOCKS.slots + SLOT_WORDS * e);
    }
    case PARAM_METRES: return unit_metres(header_fixed_milli(value));
    case PARAM_DEGREES: return unit_degrees(header_fixed_milli(value));
    case PARAM_VELOCITY: return unit_velocity(header_fixed_milli(value));
    case PARAM_SPIN: return unit_spin(header_fixed_milli(value));
    case PARAM_VAR: return literal_value(value);
  }
  return text_to_int(value);
}

void brain_apply_parameters(int32_t element, int32_t* slot) {
  if (!record_valid(element) || !slot) return;
  text* value = text_new();
  int32_t n = param_count(element);
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = param_kind(element, i);
    // param_value returns the shared result text, which the text calls inside param_convert may
    // overwrite.
    text_copy(value, param_value(element, i));
    int32_t v = param_convert(kind, value);
    int32_t d = param_offset(element, i);
    // Small offsets count from byte 768 of the slot: 252 becomes 1020.
    if (d <= 255) d += 768;
    if (d < 0 || d > SLOT_BYTES - 4) continue;  // never outside the slot
    memcpy((uint8_t*)slot + d, &v, 4);
  }
  text_release(value);
}

// Keeps element references on the same element after an insertion: with index 4, a reference to 3
// stays and one to 4 becomes 5. The inserted element's own table is skipped.
void param_renumber_after_insert(int32_t index) {
  text* table = text_new();
  text* v = text_new();
  for (int32_t e = 0; e <= PROJECT.last; ++e) {
    if (e == index) continue;
    int32_t n = param_count(e), changed = 0;
    text_copy(table, record_field(e, F_PARAMETERS));
    for (int32_t i = 0; i < n; ++i) {
      // Other kinds hold plain quantities that may happen to equal an element number, so they must
      // not be shifted.
      if (text_to_int(field_get(table, 3 * i + 2, '/')) != PARAM_ELEMENT) continue;
      int32_t j = text_to_int(field_get(table, 3 * i + 3, '/'));
      if (j < index) continue;
      text_copy(v, text_from_int(j + 1));
      text_copy(table, field_set(table, 3 * i + 3, v, '/'));
      changed = 1;
    }
    if (changed) record_set_field(e, F_PARAMETERS, table);
  }
  text_release(v);
  text_release(table);
}

// Collects the ';' comments on the lines after the header line of parameter i, joined by blanks.
// It ends at the first line without ';' or with nothing behind it; a comment on the header line
// itself is not included.
text* param_description(int32_t element, int32_t i) {
  text* out = text_new();
  text* line = text_new();
  text* low = text_new();
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(brain_path(element), &size);
  if (b) {
    LineCursor c = {b, size, 0, 0};
    int32_t parameter = -1, users = 0, collecting = 0;
    while (c.pos < size) {
      line_next(&c, line);
      // The lowered copy serves only to recognise header lines; the description is cut from line,
      // which keeps its capitals.
      text_copy(low, text_trim(text_lower(line)));
      if (collecting) {
        int32_t semi = text_find(line, text_set(low, ";"), 1);
        if (semi == 0) break;
        // semi counts from 1, so dropping that many characters removes the ';' too: "; Speed"
        // gives "Speed".
        text_copy(low, text_trim(text_drop_left(line, semi)));
        if (low->length == 0) break;
        if (out->length > 0 && out->length < TEXT_CAPACITY) text_append_c(out, " ");
        text_append(out, low);
        continue;
      }
      int32_t kind = header_line_kind(low);
      if (kind < 0) continue;
      // "var " and "user" lines are both counted, as in brain_parse_header, so i means the same
      // parameter in both.
      if (++parameter > PARAM_MAX - 1) break;
      int32_t user = kind != PARAM_VAR;
      if (user) ++users;
      if (parameter == i) {
        // "var " parameters, and "user" ones after the 33rd, get an empty description.
        if (!user || users > 33) break;
        collecting = 1;
      }
    }
    bytes_free(b);
  }
  text_copy(text_result(), out);
  text_release(low);
  text_release(line);
  text_release(out);
  return text_result();
}
