// record.cpp -- the element record table: checked field access, bounded
// field replacement and insertion of a record with everything that points
// at element indices renumbered.
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/project_internal.h"

// Guards access to the element table and keeps the data tied to element indices consistent when
// records change. Reads go through a range check that yields an empty text for a bad index.
// Replacing a field first works out the new length and asks the stored forms whether it fits;
// inserting shifts records, stored forms, parameters and collision pairs together.
int32_t record_valid(int32_t element) { return element >= 0 && element <= PROJECT.last; }

text* record_field(int32_t element, int32_t n) {
  if (!record_valid(element)) {
    text* r = text_result();
    r->length = 0;
    return r;
  }
  return field_get(ELEMENT_RECORDS[element], n, '|');
}

int32_t record_field_int(int32_t element, int32_t n) { return text_to_int(record_field(element, n)); }

int32_t record_field_milli(int32_t element, int32_t n) {
  return text_to_milli(record_field(element, n));
}

// Replacing field 2 of "a|bb|c" with "xyz" gives 6 - 2 + 3 = 7. Setting a missing field 5 to "x"
// adds two delimiters: 6 + 2 + 1 = 9. An empty record has no fields, so it needs n - 1 delimiters.
int32_t record_field_set_length(const text* record, int32_t n, const text* value, char d) {
  int32_t len = record->length, fields = field_count(record, d);
  if (n <= fields) {
    int32_t i = 0, seen = 0;
    while (seen < n - 1) if (record->chars[i++] == d) ++seen;
    int32_t end = i;
    while (end < len && record->chars[end] != d) ++end;
    return len - (end - i) + value->length;
  }
  int32_t delimiters = fields == 0 ? n - 1 : n - fields;
  return len + delimiters + value->length;
}

int32_t record_set_field(int32_t element, int32_t n, const text* value) {
  if (!record_valid(element) || n <= 0) return 0;
  text* record = ELEMENT_RECORDS[element];
  // Must come before field_set, since this call may shorten the loaded record to make room.
  if (!stored_field_change(element, n, value, record_field_set_length(record, n, value, '|'))) return 0;
  text_copy(record, field_set(record, n, value, '|'));
  return 1;
}

int32_t record_insert(const text* record, int32_t index) {
  if (PROJECT.last >= MAX_ELEMENTS - 1) return 0;
  if (index < 0) index = 0;
  if (index > PROJECT.last + 1) index = PROJECT.last + 1;
  // Runs from the top down so that no record is overwritten before it has moved. The record passed
  // in must not be a table entry above index, as the shift would change it first.
  for (int32_t i = PROJECT.last; i >= index; --i) text_copy(ELEMENT_RECORDS[i + 1], ELEMENT_RECORDS[i]);
  text_copy(ELEMENT_RECORDS[index], record);
  PROJECT.last++;
  stored_insert(index);
  if (index < PROJECT.last) {
    param_renumber_after_insert(index);
    // Open an empty row and column at index: rows, then columns, move up.
    uint8_t* map = BLOCKS.collision_map;
    for (int32_t r = PROJECT.last; r > index; --r) memcpy(map + 256 * r, map + 256 * (r - 1), 256);
    memset(map + 256 * index, 0, 256);
    for (int32_t r = 0; r <= PROJECT.last; ++r) {  // the settings block below stays
      uint8_t* row = map + 256 * r;
      // The ranges overlap, hence memmove. With index 1 and last 3, columns 1 and 2 move to 2 and
      // 3, and column 1 is cleared.
      memmove(row + index + 1, row + index, (size_t)(PROJECT.last - index));
      row[index] = 0;
    }
  }
  return 1;
}
