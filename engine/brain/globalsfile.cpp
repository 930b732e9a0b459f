// globalsfile.cpp -- the globals file (one signed decimal per global of a
// range, CR LF lines) and the state file of saved game states.
#include <stdlib.h>
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "replay/replay.h"
#include "text/files.h"
#include "ui/panel.h"

// Both ends limited to the 2048 globals.
static void range_limit(int32_t* low, int32_t* high) {
  if (*low < 0) *low = 0;
  if (*low > GLOBALS_COUNT - 1) *low = GLOBALS_COUNT - 1;
  if (*high < 0) *high = 0;
  if (*high > GLOBALS_COUNT - 1) *high = GLOBALS_COUNT - 1;
}

int32_t globals_save(const text* name, int32_t low, int32_t high) {
  range_limit(&low, &high);
  text* path = text_new();
  text_copy(path, name);
  // The caller may be in the middle of writing to another output slot, so the selection is kept
  // here and put back after slot 1 is closed.
  int32_t saved = FILES.output_slot;
  int32_t ok = file_open_write(1, path);
  if (ok) {
    file_select_output(1);
    text* line = text_new();
    // A range with low above high writes no lines, yet the call still returns 1 once the file is
    // open.
    for (int32_t g = low; g <= high; ++g) {
      text_copy(line, text_from_int(BLOCKS.globals[g]));
      text_append_c(line, "\r\n");
      file_write_bytes(line->chars, line->length);
    }
    text_release(line);
    file_close(1);
  }
  FILES.output_slot = saved;
  text_release(path);
  return ok;
}

// The file holds no indices: its first line goes to globals[low], the next to low + 1, so the
// range must start where the one used for saving did.
int32_t globals_load(const text* name, int32_t low, int32_t high) {
  range_limit(&low, &high);
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(name, &size);
  if (!replay_value(RV_GLOBALS, b != 0)) {  // a replay gives the recorded content
    bytes_free(b);
    return 0;
  }
  // In a replay the recorded answer can lead here with b null; the cursor then gets size 0.
  LineCursor c = {b, b ? size : 0, 0, 0};
  text* line = text_new();
  // The loop covers the whole range even if the file has fewer lines, so the count of values
  // passed through replay_value depends on low and high alone.
  for (int32_t g = low; g <= high; ++g) {
    line_next(&c, line);
    BLOCKS.globals[g] = replay_value(RV_GLOBALS, text_to_int(line));
  }
  text_release(line);
  bytes_free(b);
  return 1;
}

void globals_file_report(const text* path, int32_t writing) {
  text* body = text_new();
  text_set(body, writing ? "Globals file could not be written:|" : "Globals file could not be read:|");
  text_append(body, path);
  panel_report(body);
  text_release(body);
}

// Slot 3 gives "curr3.dat" behind the folder. The name is returned in the shared result text, so
// copy it before calling further text functions.
text* state_file_name(int32_t save_slot) {
  text* t = text_new();
  if (ENGINE.standalone || PROJECT.folder.length == 0) text_copy(t, project_working_folder());
  else text_copy(t, &PROJECT.folder);
  text_append_c(t, "curr");
  text_append(t, text_from_int(save_slot));
  text_append_c(t, ".dat");
  text_copy(text_result(), t);
  text_release(t);
  return text_result();
}

// 8 bytes for level and hearer, 262144 for the slots and 8192 for 2048 globals of 4 bytes: 270344
// in all.
enum { STATE_BYTES = 8 + 262144 + 8192 };

int32_t state_write(const text* name, int32_t level, int32_t hearer) {
  text* path = text_new();
  text_copy(path, name);
  int32_t saved = FILES.output_slot;
  int32_t ok = file_open_write(1, path);
  if (ok) {
    file_select_output(1);
    // This order is the file format: state_read and state_level pick the fields by these fixed
    // positions.
    file_write_bytes(&level, 4);
    file_write_bytes(&hearer, 4);
    file_write_bytes(BLOCKS.slots, 262144);
    file_write_bytes(BLOCKS.globals, GLOBALS_COUNT * 4);
    file_close(1);
  }
  FILES.output_slot = saved;
  text_release(path);
  return ok;
}

int32_t state_read(const text* name, int32_t* level, int32_t* hearer) {
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(name, &size);
  // The size is checked before the first copy, so a missing or short file leaves slots and globals
  // as they were.
  int32_t ok = b && size >= STATE_BYTES;
  if (ok) {
    if (level) memcpy(level, b, 4);
    if (hearer) memcpy(hearer, b + 4, 4);
    memcpy(BLOCKS.slots, b + 8, 262144);
    memcpy(BLOCKS.globals, b + 8 + 262144, GLOBALS_COUNT * 4);
  }
  bytes_free(b);
  return ok;
}

// Needs just the first 4 bytes, not a full state; -1 means the file is missing or shorter than
// that.
int32_t state_level(const text* name) {
  int32_t size = 0, level = -1;
  uint8_t* b = bytes_read_whole(name, &size);
  if (b && size >= 4) memcpy(&level, b, 4);
  bytes_free(b);
  return level;
}
