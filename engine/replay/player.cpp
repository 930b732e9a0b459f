// player.cpp -- reads a replay file (outside input: every line, count and
// value is checked) and gives the run the recorded values at the hooks.
#include <stdlib.h>
#include <string.h>

#include "brain/tick.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "media/joystick.h"
#include "net/net.h"
#include "platform/window.h"
#include "replay/replay.h"
#include "text/text.h"

enum {
  LINE_MAX_BYTES = 512, VALUES_MAX = 2 + NET_RECORD_WORDS, KINDS = 128,
  RECORDS_MAX = 2000000,         // far beyond an hour of play
  STEPS_MAX = 100000000,
};

struct PlayRecord {
  int32_t step;    // step the record belongs to
  int32_t next;    // next record of the same kind, -1 none
  int32_t v[VALUES_MAX];
};

static struct {
  PlayRecord* records;
  int32_t count, capacity;
  int32_t cursor[KINDS];         // next unconsumed record per kind, -1 none
  int32_t last_of[KINDS];        // while loading: last record per kind
  int32_t steps;                 // loop steps of the recording
  int32_t draws_value, draws_left;  // the current run of random draws
  int32_t diverged;              // first step where a record did not fit, 0 none
  int32_t joy_present[JOYSTICKS];
  JoystickState joy[JOYSTICKS];
  int32_t* frame_saved;          // the slots when a frame began
  int32_t network;               // 1 when the recording is of network play
  int32_t net[MAX_ELEMENTS][NET_RECORD_WORDS];  // receive records as last recorded
} PLAY;

// Values after the kind letter, by kind; 0 for a letter that is no kind.
static int32_t player_arity(int32_t kind) {
  switch (kind) {
    case 's': return 2;   // step, pump counter
    case 'k': return 3;   // pump, key code, held
    case 'n': return 2;   // pump, Num Lock
    case 'c': return 3;   // pump, character, scan code
    case 'm': return 4;   // pump, x, y, buttons
    case 'j': return 14;  // poll, joystick, present, x y z rx ry rz, 4 povs, buttons
    case 'w': return 3;   // element, word, value
    case 'W': return 4;   // frame of the step, element, word, value
    case 'p': return 2;   // pump counter, draws
    case 'R': return 5;   // hit, element, x y z bits
    case 'y': return 3;   // network active, host, machine number
    case 'x': return 2 + NET_RECORD_WORDS;  // read, element, receive record
    case RV_NET: return 1;
    case RV_CLOCK: case RV_SOUND: case RV_VIDEO: case RV_PORT: case RV_GLOBALS:
    case RV_GLOBVARS: case RV_PICK: return 1;
    default: return 0;
  }
}

static void player_note_divergence(const char* what) {
  if (PLAY.diverged) return;
  PLAY.diverged = REPLAY.step > 0 ? REPLAY.step : -1;
  fprintf(stderr, "REPLAY: the run left the recording at step %d (%s)\n", (int)REPLAY.step, what);
}

static int32_t player_add(int32_t kind, int32_t step, const int32_t* v, int32_t n) {
  if (PLAY.count >= RECORDS_MAX) return 0;
  if (PLAY.count == PLAY.capacity) {
    int32_t capacity = PLAY.capacity ? PLAY.capacity * 2 : 4096;
    PlayRecord* grown = (PlayRecord*)realloc(PLAY.records, sizeof(PlayRecord) * capacity);
    if (!grown) return 0;
    PLAY.records = grown;
    PLAY.capacity = capacity;
  }
  PlayRecord* r = &PLAY.records[PLAY.count];
  memset(r, 0, sizeof *r);
  r->step = step;
  r->next = -1;
  memcpy(r->v, v, sizeof(int32_t) * n);
  if (PLAY.last_of[kind] >= 0) PLAY.records[PLAY.last_of[kind]].next = PLAY.count;
  else PLAY.cursor[kind] = PLAY.count;
  PLAY.last_of[kind] = PLAY.count++;
  return 1;
}

// A header line "KEY VALUE"; the value is copied (cut to its room).
static int32_t player_header(FILE* f, const char* key, char* value, int32_t room) {
  char line[LINE_MAX_BYTES];
  if (!fgets(line, sizeof line, f)) return 0;
  line[strcspn(line, "\r\n")] = 0;
  size_t n = strlen(key);
  if (strncmp(line, key, n) != 0 || (line[n] != ' ' && line[n] != 0)) return 0;
  snprintf(value, room, "%s", line[n] ? line + n + 1 : "");
  return 1;
}

static int32_t player_fail(FILE* f, const char* path, int32_t line, const char* what) {
  fprintf(stderr, "REPLAY: %s line %d: %s\n", path, (int)line, what);
  fclose(f);
  return 0;
}

// The records after the header; 0 with a message on a line that is not one.
static int32_t player_records(FILE* f, const char* path) {
  char line[LINE_MAX_BYTES];
  int32_t number = 7, step = 0;
  while (fgets(line, sizeof line, f)) {
    ++number;
    if (!strchr(line, '\n') && !feof(f)) return player_fail(f, path, number, "line too long");
    line[strcspn(line, "\r\n")] = 0;
    if (!strcmp(line, "end")) break;
    int32_t kind = (unsigned char)line[0];
    int32_t arity = kind < KINDS ? player_arity(kind) : 0;
    if (!arity || line[1] != ' ') return player_fail(f, path, number, "not a record");
    int32_t v[VALUES_MAX] = {0};
    char* p = line + 2;
    for (int32_t k = 0; k < arity; ++k) {
      char* end = 0;
      long long x = strtoll(p, &end, 10);
      if (end == p || x < -2147483648LL || x > 4294967295LL)
        return player_fail(f, path, number, "bad number");
      v[k] = (int32_t)(uint32_t)x;
      p = end;
    }
    while (*p == ' ') ++p;
    if (*p) return player_fail(f, path, number, "too many values");
    if (kind == 's') {
      if (v[0] < step || v[0] > STEPS_MAX) return player_fail(f, path, number, "steps out of order");
      step = v[0];
    }
    if (!player_add(kind, step, v, arity)) return player_fail(f, path, number, "too many records");
  }
  fclose(f);
  return 1;
}

int32_t player_load(const char* path, int32_t force) {
  player_close();
  for (int32_t k = 0; k < KINDS; ++k) PLAY.cursor[k] = PLAY.last_of[k] = -1;
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "REPLAY: cannot read the replay file %s\n", path);
    return 0;
  }
  char magic[64], project[LINE_MAX_BYTES], psum[32], bsum[32], engine[128], steps[32], records[8];
  if (!player_header(f, "zelko-replay", magic, sizeof magic) || strcmp(magic, "1") ||
      !player_header(f, "project", project, sizeof project) ||
      !player_header(f, "project-sum", psum, sizeof psum) ||
      !player_header(f, "brain-sum", bsum, sizeof bsum) ||
      !player_header(f, "engine", engine, sizeof engine) ||
      !player_header(f, "steps", steps, sizeof steps) ||
      !player_header(f, "records", records, sizeof records)) {
    fprintf(stderr, "REPLAY: %s is not a replay file\n", path);
    fclose(f);
    return 0;
  }
  long n = strtol(steps, 0, 10);
  PLAY.steps = n < 0 ? 0 : n > STEPS_MAX ? STEPS_MAX : (int32_t)n;
  char own_p[32], own_b[32];
  snprintf(own_p, sizeof own_p, "%08x", (unsigned)sums_project());
  snprintf(own_b, sizeof own_b, "%08x", (unsigned)sums_brains());
  if ((strcmp(own_p, psum) || strcmp(own_b, bsum)) && !force) {
    fprintf(stderr, "The project changed since this replay was recorded.\n");
    fclose(f);
    return 0;
  }
  return player_records(f, path);
}

int32_t replay_steps(void) { return PLAY.steps; }
int32_t replay_diverged(void) { return PLAY.diverged != 0; }

// The next record of a kind when it belongs to this step (and, for input
// records, to this pump or poll); records the run passed by are dropped.
static PlayRecord* player_take(int32_t kind, int32_t index, int32_t indexed) {
  for (;;) {
    int32_t at = PLAY.cursor[kind];
    if (at < 0) return 0;
    PlayRecord* r = &PLAY.records[at];
    int32_t behind = r->step < REPLAY.step || (indexed && r->step == REPLAY.step && r->v[0] < index);
    if (behind) {
      player_note_divergence("a recorded input was not read");
      PLAY.cursor[kind] = r->next;
      continue;
    }
    if (r->step != REPLAY.step || (indexed && r->v[0] != index)) return 0;
    PLAY.cursor[kind] = r->next;
    return r;
  }
}

static void player_window_input(int32_t index) {
  PlayRecord* r;
  while ((r = player_take('k', index, 1))) window_key_code_set(r->v[1], r->v[2]);
  while ((r = player_take('n', index, 1))) window_num_lock_set(r->v[1]);
  while ((r = player_take('m', index, 1))) window_mouse_state(r->v[1], r->v[2], r->v[3]);
  while ((r = player_take('c', index, 1))) typed_queue_push(r->v[1], r->v[2]);
}

static void player_joystick_input(int32_t index) {
  PlayRecord* r;
  while ((r = player_take('j', index, 1))) {
    int32_t k = r->v[1];
    if (k < 0 || k >= JOYSTICKS) continue;
    PLAY.joy_present[k] = r->v[2] ? 1 : 0;
    JoystickState* s = &PLAY.joy[k];
    s->x = r->v[3]; s->y = r->v[4]; s->z = r->v[5];
    s->rx = r->v[6]; s->ry = r->v[7]; s->rz = r->v[8];
    for (int32_t p = 0; p < JOY_POVS; ++p) s->pov[p] = r->v[9 + p];
    s->buttons = (uint32_t)r->v[13];
  }
}

// The step's own line: the pump counter it started with.
static void player_step_line(void) {
  PlayRecord* r = player_take('s', 0, 0);
  if (r) TEXTRT.pump_counter = (uint32_t)r->v[1];
  PLAY.draws_left = 0;
}

// What frames drawn after the previous step changed in the slots.
static void player_frame_changes(int32_t step) {
  PlayRecord* r;
  int32_t saved = REPLAY.step;
  REPLAY.step = step;
  while ((r = player_take('w', 0, 0))) {
    if (r->v[0] < 0 || r->v[0] >= MAX_ELEMENTS || r->v[1] < 0 || r->v[1] >= SLOT_WORDS) continue;
    BLOCKS.slots[r->v[0] * SLOT_WORDS + r->v[1]] = r->v[2];
  }
  REPLAY.step = saved;
}

// Network play replayed without a network: the session's flags as recorded
// (no session, so nothing is sent), the received records from the file.
static void player_network(void) {
  PlayRecord* r;
  while ((r = player_take('y', 0, 0))) {
    PLAY.network = 1;
    NET.active = r->v[0];
    NET.host = r->v[1];
    NET.machine = r->v[2] < 0 ? 0 : r->v[2] > 100 ? 100 : r->v[2];
  }
}

void player_net_record(int32_t element, int32_t* record) {
  if (element < 0 || element >= MAX_ELEMENTS) return;
  PlayRecord* r;
  while ((r = player_take('x', REPLAY.net_reads, 1)))
    if (r->v[1] >= 0 && r->v[1] < MAX_ELEMENTS) memcpy(PLAY.net[r->v[1]], &r->v[2], sizeof PLAY.net[0]);
  memcpy(record, PLAY.net[element], sizeof PLAY.net[element]);
}

void player_run_begin(void) {
  memset(PLAY.net, 0xFF, sizeof PLAY.net);
  PLAY.network = 0;
  window_input_replayed(1);
  memset(PLAY.joy, 0, sizeof PLAY.joy);
  memset(PLAY.joy_present, 0, sizeof PLAY.joy_present);
  PLAY.diverged = 0;
  player_step_line();
  player_window_input(-1);
  player_joystick_input(-1);
  player_network();
}

void player_step_begin(void) {
  player_frame_changes(REPLAY.step - 1);
  player_step_line();
  player_network();
  // A real Esc in a window replay ends it after this step.
  if (window_replay_escape()) TESTRUN.options.step_limit = TESTRUN.steps;
}

void player_loop_end(void) {
  player_frame_changes(REPLAY.step - 1);
  if (REPLAY.step - 1 != PLAY.steps) {
    // The loop ended at another step than the recording's (a real Esc in a
    // window replay, a changed project): its ending's input does not fit,
    // so the run ends with every key and button up instead of waiting.
    player_note_divergence("the run ended before the recording did");
    window_input_replayed(1);
    for (int32_t k = 0; k < KINDS; ++k) PLAY.cursor[k] = -1;
    return;
  }
  player_step_line();
}

void player_pump(void) { player_window_input(REPLAY.pumps); }

void player_joystick(void) {
  player_joystick_input(REPLAY.polls);
  for (int32_t k = 0; k < JOYSTICKS; ++k) {
    JOYSTICK.present[k] = PLAY.joy_present[k];
    JOYSTICK.state[k] = PLAY.joy[k];
  }
}

int32_t player_value(int32_t kind, int32_t live) {
  if (kind == RV_PUMPS) {
    if (PLAY.draws_left == 0) {
      PlayRecord* r = player_take('p', 0, 0);
      if (!r || r->v[1] <= 0) {
        player_note_divergence("a random draw the recording does not have");
        return live;
      }
      PLAY.draws_value = r->v[0];
      PLAY.draws_left = r->v[1];
    }
    PLAY.draws_left--;
    return PLAY.draws_value;
  }
  PlayRecord* r = kind < KINDS ? player_take(kind, 0, 0) : 0;
  if (!r) {
    player_note_divergence("a value the recording does not have");
    return live;
  }
  return r->v[0];
}

int32_t player_ray(int32_t live, float point[3], int32_t* element) {
  PlayRecord* r = player_take('R', 0, 0);
  if (!r) {
    player_note_divergence("a visual_ray the recording does not have");
    return live;
  }
  *element = r->v[1];
  memcpy(point, &r->v[2], sizeof(float) * 3);
  return r->v[0];
}

// Drawing during a replay changes nothing in the slots: the recorded
// changes come before the next step instead.
void player_frame_begin(void) {
  if (!PLAY.frame_saved) PLAY.frame_saved = (int32_t*)malloc(BLOCK_SLOTS);
  if (PLAY.frame_saved) memcpy(PLAY.frame_saved, BLOCKS.slots, BLOCK_SLOTS);
}

void player_frame_end(void) {
  if (PLAY.frame_saved) memcpy(BLOCKS.slots, PLAY.frame_saved, BLOCK_SLOTS);
  if (!REPLAY.in_step) return;
  PlayRecord* r;  // a frame a brain drew: its recorded changes at once
  while ((r = player_take('W', REPLAY.step_frames, 1))) {
    if (r->v[1] < 0 || r->v[1] >= MAX_ELEMENTS || r->v[2] < 0 || r->v[2] >= SLOT_WORDS) continue;
    BLOCKS.slots[r->v[1] * SLOT_WORDS + r->v[2]] = r->v[3];
  }
}

void player_close(void) {
  free(PLAY.records);
  PLAY.records = 0;
  PLAY.count = PLAY.capacity = 0;
  window_input_replayed(0);
  if (PLAY.network) NET.active = 0;
  PLAY.network = 0;
}
