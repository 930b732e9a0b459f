// field.cpp -- text records: fields separated by one delimiter character,
// numbered from 1; read one, replace one, count them.
#include "text/text.h"
#include "text/text_internal.h"

text* field_get(const text* record, int32_t n, char delimiter) {
  text* r = text_arg(record);
  TEXT_RESULT.length = 0;
  if (n > 0 && delimiter != 0) {
    int32_t i = 0, len = r->length, skipped = 0;
    while (skipped < n - 1 && i < len)
      if (r->chars[i++] == delimiter) ++skipped;
    if (skipped == n - 1) {  // else the record ended first: empty result
      int32_t end = i;
      while (end < len && r->chars[end] != delimiter) ++end;
      text_put_bytes(&TEXT_RESULT, r->chars + i, end - i);
    }
  }
  text_release(r);
  return &TEXT_RESULT;
}

text* field_set(const text* record, int32_t n, const text* value, char delimiter) {
  text* r = text_arg(record);
  text_copy(&TEXT_WORK_VALUE, value);
  TEXT_RESULT.length = 0;
  if (n > 0 && delimiter != 0) {
    int32_t i = 0, len = r->length, copied = 0;
    while (copied < n - 1 && i < len) {
      char c = r->chars[i++];
      text_put(&TEXT_RESULT, c);
      if (c == delimiter) ++copied;
    }
    if (copied < n - 1) {  // record too short: pad with empty fields
      for (; copied < n - 1 && TEXT_RESULT.length < TEXT_CAPACITY; ++copied)
        text_put(&TEXT_RESULT, delimiter);
      text_append(&TEXT_RESULT, &TEXT_WORK_VALUE);
    } else {
      text_append(&TEXT_RESULT, &TEXT_WORK_VALUE);
      while (i < len && r->chars[i] != delimiter) ++i;  // skip the old field
      text_put_bytes(&TEXT_RESULT, r->chars + i, len - i);
    }
  }
  text_release(r);
  return &TEXT_RESULT;
}

int32_t field_count(const text* record, char delimiter) {
  int32_t len = text_len_of(record);
  if (len == 0 || delimiter == 0) return 0;
  int32_t count = 1;
  for (int32_t i = 0; i < len; ++i)
    if (record->chars[i] == delimiter) ++count;
  return count;
}
