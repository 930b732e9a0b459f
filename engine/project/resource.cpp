// resource.cpp -- resource files (.ele): a project file's layout without the
// settings line, holding a selection of elements to paste into a project.
#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "text/files.h"

int32_t resource_load(const text* path) {
  if (PROJECT.last >= MAX_ELEMENTS - 1) return 0;
  text* p = text_new();
  text_copy(p, path);
  // Elements already present that still name a library brain get their own
  // working copy first.
  text* b = text_new();
  text* ext = text_new();
  text_set(ext, ".brn");
  for (int32_t e = 0; e <= PROJECT.last; ++e) {
    text_copy(b, record_field(e, F_BRAIN));
    if (text_equal(text_right(b, 4), ext) == 0) brain_working_copy_from(e, b);
  }
  text_release(ext);
  text_release(b);
  int32_t added = project_read(p, 0);
  text_release(p);
  if (added < 0) return 0;
  project_report_dropped();
  stored_report_cuts();
  return added;
}

int32_t resource_save(const text* path, int32_t first, int32_t count) {
  if (first < 0) first = 0;
  if (first + count > PROJECT.last + 1) count = PROJECT.last + 1 - first;
  if (count < 0) count = 0;
  if (!savefile_open(0, path)) return 0;
  file_select_output(0);
  project_write_head(count);
  project_write_records(first, count);
  project_write_brains(first, count);
  file_deselect_output();
  return savefile_commit(0);
}
