// brainfile_edit.cpp -- choosing an element's brain and the brain editing
// run: external editor or the engine's text editor, "save as", loading
// another brain, and the header check afterwards.
#include "brain/brainfile.h"
#include "core/engine.h"
#include "platform/process.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "text/files.h"
#include "ui/panel.h"

// The text editor (tools/texteditor.cpp), the browser (ui/browser_thumbs.cpp)
// and the info panel (tools/info_panel.cpp) define brain_text_edit,
// brain_browse and info_panel_open, weak so that tests can put stand-ins in.

static text* library_path(const char* name) {
  text* t = text_new();
  text_copy(t, &PROJECT.folder);
  if (t->length == 0) text_copy(t, project_working_folder());
  // Added in every mode, while brain_working_copy_new leaves this folder out in stand-alone play.
  text_append_c(t, "brains/");
  text_append_c(t, name);
  text_copy(text_result(), t);
  text_release(t);
  return text_result();
}

int32_t brain_select(int32_t element) {
  if (!record_valid(element)) return 0;
  text* title = text_new();
  text* chosen = text_new();
  text_set(title, "Select a brain for '");
  text_append(title, record_field(element, F_NAME));
  text_append_c(title, "'");
  // Only the first browse starts at the default brain; later ones start at the brain chosen last.
  if (BRAINFILES.last_chosen.length == 0) text_copy(&BRAINFILES.last_chosen, library_path("default_.brn"));
  text_copy(chosen, brain_browse(title, &BRAINFILES.last_chosen));
  // An empty path means the browser was cancelled. In that case, or when the file is not there,
  // the element keeps its brain.
  int32_t ok = chosen->length > 0 && file_exists(chosen);
  if (ok) {
    text_copy(&BRAINFILES.last_chosen, chosen);
    // Has to come before the signature: from here brain_path names the new copy, and both the
    // signature and brain_parse_header read that file.
    brain_working_copy_from(element, chosen);
    int32_t signature = brain_header_signature(brain_path(element));
    // With an equal signature the parameter table stays as it is, so values already set for the
    // element survive the change of brain.
    if (signature != record_field_int(element, F_SIGNATURE)) {
      text_copy(title, text_from_int(signature));
      record_set_field(element, F_SIGNATURE, title);
      text_set(title, "0");
      record_set_field(element, F_INFO_PARAM, title);
      record_set_field(element, F_INFO_PAGE, title);
      // The table is rebuilt before the panel opens, so the panel shows the new brain's
      // parameters.
      brain_parse_header(element);
      info_panel_open(element);
    }
  }
  text_release(chosen);
  text_release(title);
  return ok;
}

// "Save the current brain as...": 1 saved, 0 not.
static int32_t brain_save_as(const text* brain) {
  text* prompt = text_new();
  text* name = text_new();
  text* path = text_new();
  int32_t saved = 0;
  text_set(prompt, "Save the current brain as...");
  text_copy(name, panel_input(400, &BRAINFILES.last_saved_name, prompt));
  if (name->length > 0) {
    // Remembered as typed, before the cuts below, and offered again at the next save.
    text_copy(&BRAINFILES.last_saved_name, name);
    int32_t dot = 0;
    while (dot < name->length && name->chars[dot] != '.') ++dot;
    // Cut at the first dot, so "walk.v2" is saved as "walk.brn". A name that starts with a dot
    // leaves nothing, and go below stays 0.
    name->length = dot;
    if (dot == 0) name->length = 0;
    // "a/b" becomes "a_b", which keeps the file directly in the brains folder.
    for (int32_t i = 0; i < name->length; ++i)  // a name, never a path
      if (name->chars[i] == '/' || name->chars[i] == '\\') name->chars[i] = '_';
    text_append_c(name, ".brn");
    text_copy(path, library_path(text_cstr(name)));
    int32_t go = dot > 0;
    if (go && file_exists(path)) {
      text* body = text_new();
      text* yes = text_new();
      text* no = text_new();
      text_set(body, "Using the name '");
      text_append(body, name);
      text_append_c(body, "' you will overwrite an existing brain");
      text_set(yes, " CONTINUE ");
      text_set(no, " ABORT ");
      // Only the first button, CONTINUE, lets the copy go ahead.
      go = panel_message(body, yes, no) == 1;
      text_release(no);
      text_release(yes);
      text_release(body);
    }
    // file_copy gives 0 on success, so the comparison turns it into this function's 1.
    if (go) saved = file_copy(brain, path) == 0;
  }
  text_release(path);
  text_release(name);
  text_release(prompt);
  return saved;
}

// Non-fatal warnings about the edited brain (decimal "var" values without
// a unit), one box listing them with " OK ".
static void brain_warn_vars(const text* brain) {
  text* body = text_new();
  text* warnings = text_new();
  if (brain_var_warnings(brain, warnings, "...") > 0) {
    text_set(body, "Warning:|");
    text_append(body, warnings);
    panel_report(body);
  }
  text_release(warnings);
  text_release(body);
}

// The outer loop prepares the element's brain file and picks an editor; it runs again only after
// "load another", because the path may have changed. The inner loop reopens the text editor on the
// same file. Both editors end at the same warnings and header check.
void brain_edit_element(int32_t element) {
  if (!record_valid(element)) return;
  text* brain = text_new();
  text* program = text_new();
  for (;;) {
    text_copy(brain, brain_path(element));
    // The editor needs a file to open. A copy of null_.brn goes to the path the record already
    // names; without null_.brn an empty working copy is made under a new path, so brain must be
    // read again.
    if (!file_exists(brain)) {
      text* null_brain = text_new();
      text_copy(null_brain, library_path("null_.brn"));
      if (file_exists(null_brain)) {
        file_copy(null_brain, brain);
      } else {
        brain_working_copy_write(element, (const uint8_t*)"", 0);
        text_copy(brain, brain_path(element));
      }
      text_release(null_brain);
    }
    program->length = 0;
    if (SETTINGS.paths[13]) text_copy(program, SETTINGS.paths[13]);
    // A configured program that does not exist falls through to the engine's own editor.
    if (program->length > 0 && file_exists(program)) {
      process_run_wait(program, brain);
      break;
    }
    int32_t again = 0;
    for (;;) {
      int32_t result = brain_text_edit(brain);
      if (result == BRAIN_EDIT_SAVE_AS) {
        brain_save_as(brain);
        // The element stays on its working copy; the saved file is only a copy of it.
        continue;
      }
      if (result == BRAIN_EDIT_LOAD) {
        text* body = text_new();
        text* yes = text_new();
        text* no = text_new();
        text_set(body, "The current brain modifications will be lost!");
        text_set(yes, " CONTINUE ");
        text_set(no, " ABORT ");
        int32_t go = panel_message(body, yes, no) == 1;
        text_release(no);
        text_release(yes);
        text_release(body);
        // After ABORT the editor opens again on the same file.
        if (!go) continue;
        brain_select(element);
        // Makes the outer loop fetch brain_path anew, since brain still holds the path from before
        // the choice.
        again = 1;
        break;
      }
      if (result == BRAIN_EDIT_RETURN) continue;
      break;  // leave
    }
    if (!again) break;
  }
  brain_warn_vars(brain);
  // brain_select has already stored the signature of a brain loaded on the way, so this finds only
  // header changes made after that.
  brain_check_header(element);
  text_release(program);
  text_release(brain);
}
