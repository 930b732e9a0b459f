// recorder.cpp -- writes the replay file of a run: the header, then per step
// what the run read from outside (docs/replay.md has the format).
#include <stdlib.h>
#include <string.h>

#include "core/engine.h"
#include "media/joystick.h"
#include "net/net.h"
#include "platform/keymap.h"
#include "platform/window.h"
#include "replay/replay.h"
#include "text/text.h"

enum { KEY_ROWS_MAX = 256, STEPS_WIDTH = 10 };

static struct {
  FILE* file;
  long steps_at;                 // file offset of the header's step count
  long sums_at;                  // file offset of the header's two sums
  int32_t steps;                 // loop steps recorded
  int32_t draws_value;           // run of random draws that saw one pump counter
  int32_t draws_count;
  uint8_t keys[KEY_ROWS_MAX];    // keys held, by key-table row
  uint32_t key_changes;          // the window layer's change count last seen
  int32_t num_lock;
  int32_t mouse[3];              // x, y, buttons
  int32_t joy_present[JOYSTICKS];
  JoystickState joy[JOYSTICKS];
  int32_t* frame_before;         // the slots when a frame began
  int32_t net_host;              // network play: the host flag last written
  int32_t net[MAX_ELEMENTS][NET_RECORD_WORDS];  // receive records last written
} REC;

// "PROJECT-SUM\nbrain-sum BRAIN-SUM" at the file's place (eight digits each).
static void recorder_sums(void) {
  fprintf(REC.file, "%08x\nbrain-sum %08x", (unsigned)sums_project(), (unsigned)sums_brains());
}

int32_t recorder_open(const char* path) {
  REC.file = fopen(path, "wb");
  if (!REC.file) {
    fprintf(stderr, "REPLAY: cannot write the replay file %s\n", path);
    return 0;
  }
  // The path is for people only; cut so that the line stays readable.
  fprintf(REC.file, "zelko-replay 1\nproject %.400s\nproject-sum ", text_cstr(ENGINE.project_path));
  REC.sums_at = ftell(REC.file);
  recorder_sums();
  fprintf(REC.file, "\nengine %s\nsteps ", "Zelko 3.2 replay 1");
  REC.steps_at = ftell(REC.file);
  fprintf(REC.file, "%*d\nrecords\n", STEPS_WIDTH, 0);
  REC.steps = 0;
  return 1;
}

static void recorder_draws_flush(void) {
  if (REC.draws_count > 0)
    fprintf(REC.file, "p %d %d\n", (int)REC.draws_value, (int)REC.draws_count);
  REC.draws_count = 0;
}

static int32_t recorder_buttons(void) {
  int32_t x, y, b;
  window_mouse(&x, &y, &b);
  return b | (window_key_down(4) ? 4 : 0);
}

// Key, Num Lock and mouse changes since the last look, as records of pump
// `index` (-1: the state the run started with).
static void recorder_window_changes(int32_t index, int32_t all) {
  uint32_t changes = window_key_changes();
  if (all || changes != REC.key_changes) {
    REC.key_changes = changes;
    for (int32_t r = 0; r < keymap_row_count() && r < KEY_ROWS_MAX; ++r) {
      int32_t code = keymap_row_code(r);
      uint8_t held = (uint8_t)window_key_code_held(code);
      if (held == REC.keys[r] && !(all && held)) continue;
      REC.keys[r] = held;
      fprintf(REC.file, "k %d %d %d\n", (int)index, (int)code, (int)held);
    }
  }
  int32_t num = window_num_lock_on();
  if (all || num != REC.num_lock) fprintf(REC.file, "n %d %d\n", (int)index, (int)num);
  REC.num_lock = num;
  int32_t m[3];
  window_mouse(&m[0], &m[1], 0);
  m[2] = recorder_buttons();
  if (all || memcmp(m, REC.mouse, sizeof m) != 0)
    fprintf(REC.file, "m %d %d %d %d\n", (int)index, (int)m[0], (int)m[1], (int)m[2]);
  memcpy(REC.mouse, m, sizeof m);
}

static void recorder_joystick_changes(int32_t index, int32_t all) {
  for (int32_t k = 0; k < JOYSTICKS; ++k) {
    const JoystickState* s = &JOYSTICK.state[k];
    if (!all && JOYSTICK.present[k] == REC.joy_present[k] && !memcmp(s, &REC.joy[k], sizeof *s))
      continue;
    REC.joy_present[k] = JOYSTICK.present[k];
    REC.joy[k] = *s;
    fprintf(REC.file, "j %d %d %d %d %d %d %d %d %d %d %d %d %d %u\n", (int)index, (int)k,
            (int)JOYSTICK.present[k], (int)s->x, (int)s->y, (int)s->z, (int)s->rx, (int)s->ry,
            (int)s->rz, (int)s->pov[0], (int)s->pov[1], (int)s->pov[2], (int)s->pov[3],
            (unsigned)s->buttons);
  }
}

// Network play: "y ACTIVE HOST MACHINE" at the start and whenever this
// machine became the host.
static void recorder_network(int32_t all) {
  if (!NET.active || (!all && NET.host == REC.net_host)) return;
  REC.net_host = NET.host;
  fprintf(REC.file, "y %d %d %d\n", (int)NET.active, (int)NET.host, (int)NET.machine);
}

void recorder_run_begin(void) {
  memset(REC.keys, 0, sizeof REC.keys);
  memset(REC.net, 0xFF, sizeof REC.net);  // as the slot pass clears the receive records
  fprintf(REC.file, "s 0 %u\n", (unsigned)TEXTRT.pump_counter);
  recorder_window_changes(-1, 1);
  recorder_joystick_changes(-1, 1);
  recorder_network(1);
}

void recorder_step_begin(void) {
  recorder_draws_flush();
  REC.steps = REPLAY.step;
  fprintf(REC.file, "s %d %u\n", (int)REPLAY.step, (unsigned)TEXTRT.pump_counter);
  recorder_network(0);
}

// A receive record as the tick read it, when it changed since the last read
// of that element: "x READ ELEMENT w0 .. w14".
void recorder_net_record(int32_t element, const int32_t* record) {
  if (element < 0 || element >= MAX_ELEMENTS) return;
  if (!memcmp(REC.net[element], record, sizeof REC.net[element])) return;
  memcpy(REC.net[element], record, sizeof REC.net[element]);
  fprintf(REC.file, "x %d %d", (int)REPLAY.net_reads, (int)element);
  for (int32_t w = 0; w < NET_RECORD_WORDS; ++w) fprintf(REC.file, " %d", (int)record[w]);
  fprintf(REC.file, "\n");
}

void recorder_pump(void) { recorder_window_changes(REPLAY.pumps, 0); }

void recorder_typed(int32_t character, int32_t scan_code) {
  fprintf(REC.file, "c %d %d %d\n", (int)REPLAY.pumps, (int)(character & 255), (int)(scan_code & 255));
}

void recorder_joystick(void) { recorder_joystick_changes(REPLAY.polls, 0); }

void recorder_value(int32_t kind, int32_t value) {
  if (kind == RV_PUMPS) {
    if (REC.draws_count > 0 && value != REC.draws_value) recorder_draws_flush();
    REC.draws_value = value;
    REC.draws_count++;
    return;
  }
  fprintf(REC.file, "%c %d\n", (char)kind, (int)value);
}

void recorder_ray(int32_t hit, const float point[3], int32_t element) {
  uint32_t bits[3];
  memcpy(bits, point, sizeof bits);
  fprintf(REC.file, "R %d %d %d %d %d\n", (int)hit, (int)element, (int)bits[0], (int)bits[1],
          (int)bits[2]);
}

void recorder_frame_begin(void) {
  if (!REC.frame_before) REC.frame_before = (int32_t*)malloc(BLOCK_SLOTS);
  if (REC.frame_before) memcpy(REC.frame_before, BLOCKS.slots, BLOCK_SLOTS);
}

// What drawing changed in the slots (the redraw word of frames, the sound
// marker, ...): "w ELEMENT WORD VALUE", replayed before the next step; for
// a frame a brain drew during the step (pause), "W FRAME ELEMENT WORD
// VALUE", replayed where that frame is drawn.
void recorder_frame_end(void) {
  if (!REC.frame_before) return;
  for (int32_t i = 0; i < MAX_ELEMENTS * SLOT_WORDS; ++i) {
    if (BLOCKS.slots[i] == REC.frame_before[i]) continue;
    if (REPLAY.in_step) fprintf(REC.file, "W %d", (int)REPLAY.step_frames);
    else fprintf(REC.file, "w");
    fprintf(REC.file, " %d %d %d\n", (int)(i / SLOT_WORDS), (int)(i % SLOT_WORDS), (int)BLOCKS.slots[i]);
  }
}

void recorder_loop_end(void) {
  recorder_draws_flush();
  fprintf(REC.file, "s %d %u\n", (int)REPLAY.step, (unsigned)TEXTRT.pump_counter);
}

void recorder_close(void) {
  if (!REC.file) return;
  recorder_draws_flush();
  fprintf(REC.file, "end\n");
  fseek(REC.file, REC.steps_at, SEEK_SET);
  fprintf(REC.file, "%*d", STEPS_WIDTH, (int)REC.steps);
  if (ENGINE.standalone) {  // the level's project was loaded after the file was opened
    fseek(REC.file, REC.sums_at, SEEK_SET);
    recorder_sums();
  }
  fclose(REC.file);
  REC.file = 0;
}
