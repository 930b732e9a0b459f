// explosion_tool.cpp -- run mode 8, the explosion generator's screens: the
// visual chooser, the script loop in the text editor ("save as", load),
// the overwrite warning and the closing message.
#include "brain/brainfile.h"
#include "core/engine.h"
#include "text/files.h"
#include "tools/explosion.h"
#include "ui/browser.h"
#include "ui/panel.h"

// A message box with two buttons; the button pressed (1 or 2).
static int32_t ask(const text* body, const char* label1, const char* label2) {
  text* a = text_set(text_new(), label1);
  text* b = text_set(text_new(), label2);
  int32_t answer = panel_message(body, a, b);
  text_release(b);
  text_release(a);
  return answer;
}

static void tell(const char* body) {
  text* t = text_set(text_new(), body);
  panel_report(t);
  text_release(t);
}

// Working folder + name (result text).
static text* in_folder(const text* folder, const char* name) {
  // Builds the path in a text of its own and hands back the shared result text, so callers copy it
  // into a text of their own at once, before another call can reuse it.
  text* t = text_new();
  text_copy(t, folder);
  text_append_c(t, name);
  text_copy(text_result(), t);
  text_release(t);
  return text_result();
}

// "Save current script as...": copies the script to brains/<name>.exp.
static void save_as(const text* script) {
  text* prompt = text_set(text_new(), "Save current script as...");
  text* name = text_new();
  text* path = text_new();
  text* body = text_new();
  text_copy(name, text_trim(panel_input(400, name, prompt)));
  for (int32_t i = 0; i < name->length; ++i)  // a name inside brains/, never a path
    if (name->chars[i] == '/' || name->chars[i] == '\\' || name->chars[i] == ':') name->chars[i] = '_';
  // A name that is blank after trimming saves nothing.
  if (name->length > 0) {
    text_copy(path, in_folder(ENGINE.working_folder, "brains/"));
    text_append(path, name);
    text_append_c(path, ".exp");
    int32_t go = 1;
    if (file_exists(path)) {
      text_set(body, "Using the name '");
      text_append(body, name);
      text_append_c(body, "' you will overwrite an existing script");
      // CONTINUE is the second button here, so 2 allows the copy; in load() it is the first, and
      // the test there is for 1.
      go = ask(body, " ABORT ", " CONTINUE ") == 2;
    }
    if (go) file_copy(script, path);
  }
  text_release(body);
  text_release(path);
  text_release(name);
  text_release(prompt);
}

// "Load script": a chosen .exp file replaces the working copy.
static void load(const text* script) {
  text* body = text_set(text_new(), "Load script. Current script modifications will be lost!");
  if (ask(body, " CONTINUE ", " ABORT ") == 1) {
    text* start = text_new();
    text* pattern = text_set(text_new(), "*.exp");
    text* chosen = text_new();
    text_copy(start, in_folder(ENGINE.working_folder, "brains/"));
    text_copy(chosen, browser_list(start, pattern));
    // Copies the other way round from save_as(): the chosen file over current.exp. An empty choice
    // or a file that is gone leaves the working copy as it was.
    if (chosen->length > 0 && file_exists(chosen)) file_copy(chosen, script);
    text_release(chosen);
    text_release(pattern);
    text_release(start);
  }
  text_release(body);
}

static void write_default_script(const text* path) {
  if (!file_open_write(3, path)) return;
  // The selected output slot is shared state in FILES, so the caller's slot is noted here and
  // selected again once slot 3 is closed.
  int32_t saved = FILES.output_slot;
  file_select_output(3);
  const char* s = explosion_default_text();
  int32_t n = 0;
  while (s[n]) ++n;
  file_write_bytes(s, n);
  file_close(3);
  file_select_output(saved);
}

void explosion_script_loop(int32_t (*edit)(const text*)) {
  if (!edit) edit = brain_text_edit;
  text* script = text_new();
  text_copy(script, in_folder(ENGINE.data_folder, "current.exp"));
  // The default is written just when current.exp is missing, so the edits of an earlier run are
  // kept.
  if (!file_exists(script)) write_default_script(script);
  for (;;) {
    // Saving, loading and BRAIN_EDIT_RETURN lead back into the editor on the same current.exp;
    // another result ends the loop. The copy made by save_as() is not what is edited afterwards.
    int32_t result = edit(script);
    if (result == BRAIN_EDIT_SAVE_AS) save_as(script);
    else if (result == BRAIN_EDIT_LOAD) load(script);
    else if (result != BRAIN_EDIT_RETURN) break;
  }
  text_release(script);
}

void explosion_tool(void) {
  text* start = text_new();
  text* title = text_set(text_new(), "Select a visual to explode");
  text* visual = text_new();
  text* first = text_new();
  text* body = text_new();
  // A folder from the settings goes first; a missing or empty one falls back to visuals/ in the
  // working folder.
  if (SETTINGS.paths[10]) text_copy(start, SETTINGS.paths[10]);
  if (start->length == 0) text_copy(start, in_folder(ENGINE.working_folder, "visuals/"));
  text_copy(visual, browser_thumbs(start, 11, title));
  if (visual->length > 0) {
    // Taken now, while the visual still has its old content, and handed to explosion_generate()
    // later.
    text_copy(first, explosion_first_line(visual));
    explosion_script_loop(0);
    text_set(body, "WARNING!|Selected visual (");
    text_append(body, name_of(visual));
    text_append_c(body, ") will be overwritten!");
    // Answering ABORT skips the generator, but the script edits are already in current.exp and
    // stay there.
    if (ask(body, " CONTINUE ", " ABORT ") == 1) {
      ExplosionScript s;
      text* script = text_new();
      // The script loop returns nothing, so its outcome is read back from current.exp.
      text_copy(script, in_folder(ENGINE.data_folder, "current.exp"));
      explosion_script_read(script, &s);
      text_release(script);
      if (explosion_generate(visual, first, &s) > 0) tell("Exploding visual successfully generated!");
    }
  }
  text_release(body);
  text_release(first);
  text_release(visual);
  text_release(title);
  text_release(start);
}

void explosion_run_mode(void) {
  tool_input_load_env();
  explosion_tool();
}
