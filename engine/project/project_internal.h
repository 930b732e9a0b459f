// project_internal.h -- pieces of the project reader and writer shared by
// the project and resource files.
#pragma once
#include <stdint.h>
#include "text/text.h"

// The working folder ("./" stands for it in files), set from the current
// folder when start-up has not set it.
const text* project_working_folder(void);
// '\' -> '/' and "./" at the start of a field -> the working folder
// (bounded by the text capacity). 1 when the line had to be cut.
int32_t project_expand_paths(text* line);
// The working folder at the start of a field -> "./" (only there: the same
// text inside a name stays as it is, as the expansion leaves it).
void project_fold_paths(text* line);
// The same for one field's value.
void project_fold_field(text* value);

// ---- savefile.cpp: all-or-nothing saving -----------------------------------
enum { SAVE_DONE = 1, SAVE_READ_ONLY = 2, SAVE_FAILED = 3 };
// 1 when the file exists and may not be written (no write bit, or no
// access); 0 for a writable or a new file.
int32_t savefile_read_only(const text* path);
// Opens a temporary file beside path on slot for writing; 0 when the file
// is read-only or nothing can be written there (savefile_status says).
int32_t savefile_open(int32_t slot, const text* path);
// Closes the slot and puts the temporary file in place of the old one when
// every byte was written; otherwise removes it and keeps the old file.
int32_t savefile_commit(int32_t slot);
int32_t savefile_status(void);  // of the last open or commit

// Length field_set would give, without building it.
int32_t record_field_set_length(const text* record, int32_t n, const text* value, char d);

// ---- stored.cpp: stored forms of loaded records ------------------------------
void stored_clear(void);
// After record_insert opened index (PROJECT.last already raised).
void stored_insert(int32_t index);
// The file's form of element's record ('\' as '/'), read into it;
// expanded_cut: the loaded record lost its tail to the working folder.
void stored_set(int32_t element, const text* line, int32_t expanded_cut);
// Element's line in the file was longer than a text (reported later).
void stored_note_cut(int32_t element);
// The loaded records of elements first .. last, once their brains are in.
void stored_loaded(int32_t first);
// Before record_set_field changes field n of element to value, giving a
// record of the given length: 1 when it may (a record with a stored form
// first gives up the tail of its loaded form when it needs the room; a kept
// stored form takes the change too), 0 when the change does not fit.
int32_t stored_field_change(int32_t element, int32_t n, const text* value, int32_t length);
// A kept record's form for saving (field 4 "-"); 0 when it is not kept.
int32_t stored_record_for_save(int32_t element, text* out);
// "Element N: record longer than 1020 characters, cut" for every line cut
// by the last load.
void stored_report_cuts(void);
// Reads header, records (appended to the table), the settings line when
// whole_project, and the embedded brains. Elements read, -1 unreadable.
int32_t project_read(const text* path, int32_t whole_project);
void project_report_dropped(void);
// Writers to the current output.
void project_write_head(int32_t count);
void project_write_records(int32_t first, int32_t count);
void project_write_brains(int32_t first, int32_t count);
