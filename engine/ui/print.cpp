// print.cpp -- printing a text: into the selected output file, or onto the
// panel screen at the text cursor.
#include "text/files.h"
#include "text/text.h"
#include "text/text_internal.h"
#include "ui/panel.h"

void text_print(const text* s) {
  if (text_len_of(s) == 0) return;
  if (FILES.output_slot >= 0) file_write_bytes(s->chars, text_len_of(s));
  else panel_print(s);
}

void text_print_line(const text* s) {
  if (FILES.output_slot >= 0) {
    file_write_bytes(s->chars, text_len_of(s));
    file_write_bytes("\r\n", 2);
    return;
  }
  text* line = text_arg(s);
  text_put(line, '\r');
  text_put(line, '\n');
  panel_print(line);
  text_release(line);
}
