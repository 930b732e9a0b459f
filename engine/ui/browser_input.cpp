// browser_input.cpp -- scripted tool input: mouse states and keys that the
// tools take one per pump, so tests and headless runs can drive them.
#include <stdio.h>
#include <stdlib.h>

#include "core/engine.h"
#include "ui/browser.h"
#include "ui/panel.h"
#include "platform/capture.h"

struct ToolScriptEntry {
  int32_t x, y, buttons;        // mouse state after the pump
  int32_t character, scan_code; // key queued with it (0, 0: none)
};

// Scripted input.
static struct {
  ToolScriptEntry entries[TOOL_SCRIPT_SIZE];
  int32_t count;     // entries pushed
  int32_t next;      // next entry to use
  int32_t holding;   // buttons of the last entry used (kept until the next)
  int32_t active;    // 1 while the last entry used still holds the mouse
  void (*watcher)(int32_t entry);  // told of every entry used, 0 none
} TOOLSCRIPT;

void tool_input_watch(void (*watcher)(int32_t entry)) { TOOLSCRIPT.watcher = watcher; }

void tool_input_push(int32_t x, int32_t y, int32_t buttons, int32_t character, int32_t scan_code) {
  if (TOOLSCRIPT.count >= TOOL_SCRIPT_SIZE) return;
  TOOLSCRIPT.entries[TOOLSCRIPT.count++] = {x, y, buttons & 3, character, scan_code};
}

void tool_input_clear(void) {
  TOOLSCRIPT.count = TOOLSCRIPT.next = 0;
  TOOLSCRIPT.active = 0;
}

int32_t tool_input_pending(void) { return TOOLSCRIPT.count - TOOLSCRIPT.next; }

// One pump (with the screen shown when show is 1), then the next entry.
static void input_step(int32_t show) {
  if (show) present_and_pump();
  else pump_messages();
  if (TOOLSCRIPT.next < TOOLSCRIPT.count) {
    const ToolScriptEntry& e = TOOLSCRIPT.entries[TOOLSCRIPT.next++];
    TEXTRT.mouse_x = e.x < 0 ? 0 : e.x > 639 ? 639 : e.x;
    TEXTRT.mouse_y = e.y < 0 ? 0 : e.y > 479 ? 479 : e.y;
    TEXTRT.mouse_buttons = e.buttons;
    if (e.character || e.scan_code) typed_queue_push(e.character, e.scan_code);
    TOOLSCRIPT.active = 1;
    capture_mark(TOOLSCRIPT.next - 1);
    if (TOOLSCRIPT.watcher) TOOLSCRIPT.watcher(TOOLSCRIPT.next - 1);
  } else if (TOOLSCRIPT.active && ENGINE.headless) {
    TEXTRT.mouse_buttons = 0;   // a used-up script lets go of the mouse
  }
}

void tool_input_pump(void) { input_step(1); }
void tool_input_pump_quiet(void) { input_step(0); }

int32_t tool_input_idle(void) {
  return ENGINE.headless && TOOLSCRIPT.next >= TOOLSCRIPT.count;
}

static void release_wait(int32_t show) {
  while (TEXTRT.mouse_buttons & 3) {
    if (tool_input_idle()) {
      TEXTRT.mouse_buttons = 0;
      return;
    }
    input_step(show);
  }
}

void tool_input_release(void) { release_wait(1); }
void tool_input_release_quiet(void) { release_wait(0); }

int32_t tool_input_load_env(void) {
  const char* path = getenv("ZELKO_TOOL_INPUT");
  if (!path || !*path) return -1;
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "TOOLS: cannot read the tool input %s\n", path);
    return -1;
  }
  char line[256];
  int32_t n = 0;
  while (fgets(line, sizeof line, f)) {
    int x = 0, y = 0, buttons = 0, character = 0, scan = 0;
    if (line[0] == '#') continue;
    int got = sscanf(line, "%d %d %d %d %d", &x, &y, &buttons, &character, &scan);
    if (got < 3) continue;
    tool_input_push(x, y, buttons, got >= 4 ? character : 0, got >= 5 ? scan : 0);
    ++n;
  }
  fclose(f);
  return n;
}
