// files.h -- file slots, current input and output, lines, whole-file
// helpers, folder listing, and the lookup-table operations.
//
// Every '\' in a name becomes '/'. A name that is not found as written is
// retried with a case-insensitive match of each path component.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { FILE_SLOTS = 4, LISTING_CAPACITY = 511, FILE_BUFFER_BYTES = 1048576 };

// ---- files.cpp --------------------------------------------------------------
int32_t file_open_read(int32_t slot, const text* name);   // 1 opened, 0 not
int32_t file_open_write(int32_t slot, const text* name);  // created/truncated
void file_close(int32_t slot);
// Closes a slot opened for writing: 1 when every write since opening went
// through and the bytes reached the disk, 0 otherwise (disk full ...).
int32_t file_close_checked(int32_t slot);
void file_select_input(int32_t slot);
void file_select_output(int32_t slot);
void file_deselect_input(void);
void file_deselect_output(void);
text* read_line(void);                     // sets FILES.end_of_file
void file_write_bytes(const void* address, int32_t count);
int32_t file_read_piece(const text* name, int32_t offset, int32_t count, void* destination);
int32_t file_exists(const text* name);     // -1 exists, 0 not
int32_t file_size(const text* name);       // -1 when it cannot be opened
void file_delete(const text* name);
int32_t file_copy(const text* source, const text* destination);
void file_make_crlf(const text* name);
text* folder_current(void);
text* folder_of(const text* path);
text* name_of(const text* path);
text* short_key(const text* s);
int32_t folder_list(const text* folder, const text* pattern);
void delete_matching(const text* folder, const text* pattern);
// The operating-system form of a name: '\' -> '/', case-insensitive
// fallback per component. Writes a NUL-terminated path into out.
void file_os_name(const text* name, char* out, int32_t out_size);

struct FileState {
  int32_t end_of_file;       // 0 after a complete line, -1 at the end
  int32_t input_slot;        // current input slot, -1 none
  int32_t output_slot;       // current output slot, -1 none
  text** listing;            // 513 permanent texts, entries 1..511 used
  uint8_t* file_buffer;      // the 1,048,576-byte general file buffer
};
extern FileState FILES;

// ---- tables.cpp: lookup tables ----------------------------------------------
int32_t angle_of(int32_t y, int32_t x);
int32_t random_between(int32_t low, int32_t high);
void random_reset(void);   // random cursor back to position 0

struct Tables {
  int8_t* sine;        // sinus.bin, 450 rows x 256
  int32_t* sine_big;   // sinusbig.bin, 3600 entries
  int32_t* atan;       // atan.bin, 720 entries
  uint8_t* random;     // random.bin, 2000 bytes
  int32_t random_cursor;
};
extern Tables TABLES;
