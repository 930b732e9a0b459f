// project_internal.h -- pieces of the project reader and writer shared by
// the project and resource files.
#pragma once
#include <stdint.h>
#include "text/text.h"

// The working folder ("./" stands for it in files), set from the current
// folder when start-up has not set it.
const text* project_working_folder(void);
// '\' -> '/' and "./" at the start of a field -> the working folder
// (bounded by the text capacity).
void project_expand_paths(text* line);
// Every occurrence of the working folder -> "./".
void project_fold_paths(text* line);
// Reads header, records (appended to the table), the settings line when
// whole_project, and the embedded brains. Elements read, -1 unreadable.
int32_t project_read(const text* path, int32_t whole_project);
void project_report_dropped(void);
// Writers to the current output.
void project_write_head(int32_t count);
void project_write_records(int32_t first, int32_t count);
void project_write_brains(int32_t first, int32_t count);
