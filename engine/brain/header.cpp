// header.cpp -- the parameter header of a brain: header lines, the
// parameter table of record field 35, the header signature and its check,
// value conversion by kind and applying the parameters to a slot.
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/units.h"
#include "ui/panel.h"

static uint32_t rotl(uint32_t v, uint32_t k) {
  k &= 31;
  // With k equal to 0 the right shift would be by 32, which C++ leaves undefined, hence the
  // separate case.
  return k ? (v << k) | (v >> (32 - k)) : v;
}

static int starts(const text* s, const char* p) {
  int32_t n = (int32_t)strlen(p);
  return s->length >= n && memcmp(s->chars, p, (size_t)n) == 0;
}

// The comparison is case-sensitive and skips no leading blanks, so callers prepare the line first.
// "usermet " gives 3; a "user" line with none of the six unit codes is PARAM_UNTYPED, and other
// lines give -1.
int32_t header_line_kind(const text* line) {
  if (starts(line, "var ")) return PARAM_VAR;
  if (!starts(line, "user")) return -1;
  static const char* const units[] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};
  if (line->length >= 8)
    for (int32_t k = 0; k < 6; ++k)
      if (memcmp(line->chars + 4, units[k], 4) == 0) return k + 1;
  return PARAM_UNTYPED;
}

// The last character is added unrotated, the one before it rotated by 1, and so on, so order
// counts: "ab" gives 98 + 2 * 97 = 292, "ba" gives 97 + 2 * 98 = 293.
uint32_t brain_line_hash(const text* line) {
  uint32_t h = 0;
  for (int32_t i = line->length - 1, k = 0; i >= 0; --i, ++k)
    h += rotl((uint8_t)line->chars[i], (uint32_t)k);
  return h;
}

int32_t brain_header_signature(const text* path) {
  // Cleared before the read, so that a missing file does not leave the count of the previous brain
  // for brain_check_header.
  BRAINFILES.user_lines = 0;
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(path, &size);
  if (!b) return 0;
  LineCursor c = {b, size, 0, 0};
  text* line = text_new();
  uint32_t s = 0, n = 0;
  while (c.pos < size) {
    line_next(&c, line);
    text_copy(line, brain_line_normalise(line));
    if (starts(line, "var ") || starts(line, "user")) {
      if (starts(line, "user")) BRAINFILES.user_lines++;
      // Rotating by the line's index makes the signature change when two header lines swap places;
      // a plain xor would not notice it.
      s ^= rotl(brain_line_hash(line), n);
      ++n;
    }
  }
  text_release(line);
  bytes_free(b);
  return (int32_t)s;
}

// The value of a header line: after the first '=', cut at ';', trimmed;
// '/' and '|' are left out so the value cannot break the table or record.
static void header_value(const text* line, text* out) {
  out->length = 0;
  int32_t i = 0;
  while (i < line->length && line->chars[i] != '=') ++i;
  // Starts behind the '='. For "uservel a = 12 ; speed" the value is "12"; a line without '='
  // gives an empty value.
  for (++i; i < line->length && line->chars[i] != ';'; ++i)
    if (line->chars[i] != '/' && line->chars[i] != '|') out->chars[out->length++] = line->chars[i];
  text_copy(out, text_trim(out));
}

// Builds "count/kind/value/offset/kind/value/offset...": a "usermet" line with 10 and a "userint"
// line with 7 give "2/3/10/1020/2/7/1016". If the file can't be read, the table is "0".
void brain_parse_header(int32_t element) {
  if (!record_valid(element)) return;
  text* table = text_new();
  text* line = text_new();
  text* value = text_new();
  text_set(table, "0");
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(brain_path(element), &size);
  // Room the table may take in the record.
  int32_t room = TEXT_CAPACITY - (ELEMENT_RECORDS[element]->length -
                                  field_get(ELEMENT_RECORDS[element], F_PARAMETERS, '|')->length);
  int32_t fields = field_count(ELEMENT_RECORDS[element], '|');
  // A record that ends before the parameter field needs a '|' for each field still to be added;
  // with 30 fields and the table in field 35 that takes 5 characters from the room.
  if (fields < F_PARAMETERS) room -= F_PARAMETERS - (fields ? fields : 1);
  if (b) {
    LineCursor c = {b, size, 0, 0};
    text* items = text_new();  // the table without its count
    int32_t i = 0, offset = 1020;
    while (c.pos < size && i < PARAM_MAX) {
      line_next(&c, line);
      text_copy(line, text_trim(text_lower(line)));
      int32_t kind = header_line_kind(line);
      if (kind < 0) continue;
      header_value(line, value);
      text* piece = text_new();
      text_set(piece, "/");
      text_append(piece, text_from_int(kind));
      text_append_c(piece, "/");
      text_append(piece, value);
      text_append_c(piece, "/");
      text_append(piece, text_from_int(offset));
      // The 3 is held back for the count, which is put in front only after the loop.
      int32_t fits = 3 + items->length + piece->length <= room;
      if (fits) text_append(items, piece);
      text_release(piece);
      // Leaving before i is raised keeps the count equal to the entries really in the table; the
      // remaining parameters are dropped.
      if (!fits) break;
      ++i;
      offset -= 4;
    }
    text_copy(table, text_from_int(i));
    text_append(table, items);
    text_release(items);
    bytes_free(b);
  }
  record_set_field(element, F_PARAMETERS, table);
  text_release(value);
  text_release(line);
  text_release(table);
}

// Returns 1 when the header changed and the table was rebuilt from the file, which discards
// configured values; 0 when the signature still matches or the element is invalid.
int32_t brain_check_header(int32_t element) {
  if (!record_valid(element)) return 0;
  int32_t signature = brain_header_signature(brain_path(element));
  if (signature == record_field_int(element, F_SIGNATURE)) return 0;
  // user_lines was set by the signature call above. A change in a header with only "var " lines
  // resets the table without a message.
  if (BRAINFILES.user_lines > 0) {
    text* body = text_new();
    text* ok = text_new();
    text* none = text_new();
    text_set(body, "A brain's header modification has occurred, so the|");
    text_append(body, record_field(element, F_NAME));
    text_append_c(body, "|element configuration (if any) was reset.|"
                        "To cofigure again the element, enter the Info panel for it");
    text_set(ok, " OK ");
    panel_message(body, ok, none);
    text_release(none);
    text_release(ok);
    text_release(body);
  }
  brain_parse_header(element);
  text* t = text_new();
  text_copy(t, text_from_int(signature));
  record_set_field(element, F_SIGNATURE, t);
  // The stored info panel position belongs to the old parameter list, so it goes back to the
  // start.
  text_set(t, "0");
  record_set_field(element, F_INFO_PARAM, t);
  record_set_field(element, F_INFO_PAGE, t);
  text_release(t);
  return 1;
}
