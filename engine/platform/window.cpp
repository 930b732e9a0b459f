// window.cpp -- the one engine window over SDL2: creation, the event pump
// (the engine's window procedure), cursor, key state and message boxes.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/engine.h"
#include "platform/keymap.h"
#include "platform/window.h"
#include "text/text.h"

enum { WINDOW_EVENT_BATCH = 256 };

char WINDOW_NAME[33] = "Zelko 3.2                       ";

// The window name without its padding blanks.
static void window_title(char* out) {
  int32_t n = 32;
  memcpy(out, WINDOW_NAME, 32);
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
}

// Window layer state.
static struct {
  SDL_Window* window;          // the engine window, 0 without video
  int32_t events_ready;        // 1 once SDL's event queue runs
  int32_t video_ready;         // 1 once SDL video runs
  uint8_t held[SDL_NUM_SCANCODES];  // keys down, by SDL scancode
  int32_t last_scan;           // scan code of the last key down
  int32_t mouse_x, mouse_y;    // cursor in screen pixels
  int32_t mouse_buttons;       // bit 0 left, bit 1 right
  int32_t cursor_shown;        // 1 while the cursor is visible
  int32_t replayed;            // 1 while input comes from a recording
  int32_t replay_num_lock;     // Num Lock state of the recording
  int32_t replay_escape;       // a real Esc arrived during a replay
  uint32_t key_changes;        // counts key downs and ups
  int32_t close_requested;     // 1 once a close of the window was asked for
} WIN = {0, 0, 0, {0}, 0, 320, 240, 0, 1, 0, 0, 0, 0, 0};

int32_t window_close_requested(void) { return WIN.close_requested; }

static int32_t window_env_headless(void) {
  const char* h = getenv("ZELKO_HEADLESS");
  return h && *h && strcmp(h, "0") != 0;
}

static void window_events_start(void) {
  if (WIN.events_ready) return;
  // SIGINT and SIGTERM end the engine as usual; SDL would turn them into a
  // quit event, which the window ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) WIN.events_ready = 1;
}

int32_t window_create(void) {
  window_events_start();
  if (window_env_headless()) ENGINE.headless = 1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ENGINE.headless = 1;
    return 1;
  }
  WIN.video_ready = 1;
  const char* driver = SDL_GetCurrentVideoDriver();
  int32_t virtual_display = driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"));
  if (virtual_display) ENGINE.headless = 1;
  char title[33];
  window_title(title);
  WIN.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!WIN.window && ENGINE.headless)
    WIN.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED,
                                  SDL_WINDOWPOS_UNDEFINED, 8, 8, SDL_WINDOW_HIDDEN);
  if (!WIN.window) {
    if (ENGINE.headless) return 1;
    fprintf(stderr, "WINDOW: cannot create the engine window: %s\n", SDL_GetError());
    return 0;
  }
  SDL_StartTextInput();
  return 1;
}

void window_destroy(void) {
  if (WIN.window) SDL_DestroyWindow(WIN.window);
  WIN.window = 0;
  if (WIN.video_ready) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  WIN.video_ready = 0;
}

void* window_sdl(void) { return WIN.window; }

// ---- keys ---------------------------------------------------------------

static int32_t window_num_lock(void) {
  if (WIN.replayed) return WIN.replay_num_lock;
  return (SDL_GetModState() & KMOD_NUM) != 0;
}

static int32_t window_held_sdl(int32_t sdl) { return sdl > 0 && sdl < SDL_NUM_SCANCODES && WIN.held[sdl]; }

int32_t window_key_down(int32_t virtual_key) {
  if (virtual_key == 1) return (WIN.mouse_buttons & 1) != 0;
  if (virtual_key == 2) return (WIN.mouse_buttons & 2) != 0;
  if (virtual_key == 4) return (WIN.mouse_buttons & 4) != 0;
  if (virtual_key <= 0 || virtual_key > 255) return 0;
  int32_t num_lock = window_num_lock();
  for (int32_t i = 0; i < keymap_row_count(); ++i) {
    const KeyRow* r = keymap_row(i);
    if (!window_held_sdl(r->sdl)) continue;
    if (keymap_row_vk(r, num_lock) == virtual_key || r->vk_side == virtual_key) return 1;
  }
  return 0;
}

static int32_t window_ctrl_held(void) {
  return window_held_sdl(SDL_SCANCODE_LCTRL) || window_held_sdl(SDL_SCANCODE_RCTRL);
}
static int32_t window_alt_held(void) {
  return window_held_sdl(SDL_SCANCODE_LALT) || window_held_sdl(SDL_SCANCODE_RALT);
}

// The character a key produces by itself, as the platform's character
// message does for keys the text input leaves out: Enter, Backspace, Tab,
// Esc and Ctrl + letter. -1 when the key has no such character.
static int32_t window_control_char(const KeyRow* row) {
  if (row->ch == 8 || row->ch == 9 || row->ch == 13 || row->ch == 27) return row->ch;
  if (window_ctrl_held() && !window_alt_held() && row->ch >= 'a' && row->ch <= 'z')
    return row->ch - 'a' + 1;
  return -1;
}

// Character rule: the top-row digit scan codes for digits, whatever key
// produced them; the key's own scan code for everything else.
static int32_t window_char_scan(int32_t ch) {
  if (ch >= '1' && ch <= '9') return ch - '1' + 2;
  if (ch == '0') return 11;
  return WIN.last_scan;
}

// True when a text event follows the key event at index i before another
// key event: the character then carries the key.
static int32_t window_text_follows(SDL_Event* events, int32_t count, int32_t i) {
  for (int32_t j = i + 1; j < count; ++j) {
    Uint32 t = events[j].type;
    if (t == SDL_TEXTINPUT) return 1;
    if (t == SDL_KEYDOWN || t == SDL_KEYUP) return 0;
  }
  SDL_PumpEvents();
  return SDL_PeepEvents(0, 0, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) > 0;
}

// Decodes UTF-8 text into characters 1..255 (others are dropped); returns
// how many were queued.
static int32_t window_queue_text(const char* s) {
  int32_t queued = 0;
  const unsigned char* p = (const unsigned char*)s;
  while (*p) {
    uint32_t cp;
    int32_t n;
    if (*p < 0x80) { cp = *p; n = 1; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; n = 2; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; n = 3; }
    else { cp = *p & 0x07; n = 4; }
    int32_t k = 1;
    for (; k < n && (p[k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    p += k;
    if (k < n || cp == 0 || cp > 255) continue;
    typed_queue_push((int32_t)cp, window_char_scan((int32_t)cp));
    ++queued;
  }
  return queued;
}

static void window_key_event(SDL_Event* events, int32_t count, int32_t i, int32_t* pending_text) {
  const SDL_KeyboardEvent* k = &events[i].key;
  int32_t sdl = k->keysym.scancode;
  if (sdl <= 0 || sdl >= SDL_NUM_SCANCODES) return;
  if (events[i].type == SDL_KEYUP) {
    WIN.key_changes += WIN.held[sdl];
    WIN.held[sdl] = 0;
    return;
  }
  WIN.key_changes += !WIN.held[sdl];
  WIN.held[sdl] = 1;
  const KeyRow* row = keymap_from_sdl(sdl);
  if (!row) return;
  WIN.last_scan = row->scan;
  int32_t ch = window_control_char(row);
  if (ch >= 0) {
    typed_queue_push(ch, row->scan);
    return;
  }
  // Alt + key is a system key: no character, as a key without one.
  if (!(window_alt_held() && !window_ctrl_held()) && window_text_follows(events, count, i)) {
    *pending_text = 1;
    return;
  }
  typed_queue_push(0, row->scan);
}

// ---- mouse ----------------------------------------------------------------

// Window pixels to screen pixels: the 640 x 480 picture is scaled to the
// window with its aspect kept and centred.
static void window_to_screen(int32_t wx, int32_t wy, int32_t* x, int32_t* y) {
  int w = 0, h = 0;
  if (WIN.window) SDL_GetWindowSize(WIN.window, &w, &h);
  if (w <= 8 || h <= 8) {
    *x = wx;
    *y = wy;
  } else {
    double s = (double)w / 640.0 < (double)h / 480.0 ? (double)w / 640.0 : (double)h / 480.0;
    double ox = (w - 640.0 * s) / 2.0, oy = (h - 480.0 * s) / 2.0;
    *x = (int32_t)((wx - ox) / s);
    *y = (int32_t)((wy - oy) / s);
  }
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
  if (*x > 639) *x = 639;
  if (*y > 479) *y = 479;
}

static int32_t window_button_bit(int button) {
  if (button == SDL_BUTTON_LEFT) return 1;
  if (button == SDL_BUTTON_RIGHT) return 2;
  if (button == SDL_BUTTON_MIDDLE) return 4;
  return 0;
}

void window_mouse(int32_t* x, int32_t* y, int32_t* buttons) {
  if (x) *x = WIN.mouse_x;
  if (y) *y = WIN.mouse_y;
  if (buttons) *buttons = WIN.mouse_buttons & 3;
}

void window_mouse_set(int32_t x, int32_t y) {
  WIN.mouse_x = x < 0 ? 0 : x > 639 ? 639 : x;
  WIN.mouse_y = y < 0 ? 0 : y > 479 ? 479 : y;
  if (!WIN.window) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(WIN.window, &w, &h);
  if (w <= 8 || h <= 8) return;
  double s = (double)w / 640.0 < (double)h / 480.0 ? (double)w / 640.0 : (double)h / 480.0;
  SDL_WarpMouseInWindow(WIN.window, (int)((w - 640.0 * s) / 2.0 + WIN.mouse_x * s),
                        (int)((h - 480.0 * s) / 2.0 + WIN.mouse_y * s));
}

void window_show_cursor(int32_t show) {
  WIN.cursor_shown = show ? 1 : 0;
  if (WIN.video_ready) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// ---- the pump -------------------------------------------------------------

// During a replay the real input is left out; a real Esc asks to stop.
static int32_t window_replay_drops(const SDL_Event* e) {
  switch (e->type) {
    case SDL_KEYDOWN:
      if (e->key.keysym.scancode == SDL_SCANCODE_ESCAPE) WIN.replay_escape = 1;
      return 1;
    case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
      return 1;
    default:
      return 0;
  }
}

void window_pump_events(void) {
  window_events_start();
  if (!WIN.events_ready) return;
  SDL_Event events[WINDOW_EVENT_BATCH];
  int32_t count = 0;
  while (count < WINDOW_EVENT_BATCH && SDL_PollEvent(&events[count])) ++count;
  int32_t pending_text = 0;  // a key down left its character to a text event
  for (int32_t i = 0; i < count; ++i) {
    SDL_Event* e = &events[i];
    if (WIN.replayed && window_replay_drops(e)) continue;
    switch (e->type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        window_key_event(events, count, i, &pending_text);
        break;
      case SDL_TEXTINPUT:
        if (window_alt_held() && !window_ctrl_held()) break;
        if (window_queue_text(e->text.text) == 0 && pending_text)
          typed_queue_push(0, WIN.last_scan);
        pending_text = 0;
        break;
      case SDL_MOUSEMOTION:
        window_to_screen(e->motion.x, e->motion.y, &WIN.mouse_x, &WIN.mouse_y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        window_to_screen(e->button.x, e->button.y, &WIN.mouse_x, &WIN.mouse_y);
        WIN.mouse_buttons |= window_button_bit(e->button.button);
        break;
      case SDL_MOUSEBUTTONUP:
        window_to_screen(e->button.x, e->button.y, &WIN.mouse_x, &WIN.mouse_y);
        WIN.mouse_buttons &= ~window_button_bit(e->button.button);
        break;
      case SDL_WINDOWEVENT:
        // Activation sets the active flag; a close is noted; painting does nothing.
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ENGINE.window_active = 1;
        if (e->window.event == SDL_WINDOWEVENT_CLOSE) WIN.close_requested = 1;
        break;
      case SDL_QUIT:  // noted; the window stays: only stand-alone play acts on it
        WIN.close_requested = 1;
        break;
      default:
        break;
    }
  }
}

static_assert((int)SDL_NUM_SCANCODES <= (int)WINDOW_KEY_STATE, "key state does not fit");

void window_keys_save(uint8_t* out) {
  memset(out, 0, WINDOW_KEY_STATE);
  memcpy(out, WIN.held, sizeof WIN.held);
}

void window_keys_restore(const uint8_t* in) {
  for (int32_t i = 0; i < SDL_NUM_SCANCODES; ++i) {
    uint8_t held = (uint8_t)(WIN.held[i] && in[i]);
    WIN.key_changes += held != WIN.held[i];  // a recording sees the keys let go here
    WIN.held[i] = held;
  }
}

void window_key_inject(int32_t scan_code, int32_t down) {
  window_events_start();
  const KeyRow* row = keymap_from_scan(scan_code);
  if (!row || !WIN.events_ready) return;
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = (SDL_Scancode)row->sdl;
  SDL_PushEvent(&e);
  if (!down || row->ch < 32) return;
  memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  char ch = (char)row->ch;
  int32_t shift = window_held_sdl(SDL_SCANCODE_LSHIFT) || window_held_sdl(SDL_SCANCODE_RSHIFT);
  if (shift && ch >= 'a' && ch <= 'z') ch = (char)(ch - 'a' + 'A');
  e.text.text[0] = ch;
  SDL_PushEvent(&e);
}

void window_input_replayed(int32_t on) {
  WIN.replayed = on ? 1 : 0;
  WIN.replay_num_lock = 0;
  WIN.replay_escape = 0;
  memset(WIN.held, 0, sizeof WIN.held);
  WIN.mouse_buttons = 0;
}

int32_t window_replay_escape(void) {
  int32_t e = WIN.replay_escape;
  WIN.replay_escape = 0;
  return e;
}

uint32_t window_key_changes(void) { return WIN.key_changes; }

int32_t window_key_code_held(int32_t code) {
  const KeyRow* r = keymap_row(keymap_row_of_code(code));
  return r ? window_held_sdl(r->sdl) : 0;
}

void window_key_code_set(int32_t code, int32_t down) {
  const KeyRow* r = keymap_row(keymap_row_of_code(code));
  if (!r || r->sdl <= 0 || r->sdl >= SDL_NUM_SCANCODES) return;
  WIN.key_changes += WIN.held[r->sdl] != (down ? 1 : 0);
  WIN.held[r->sdl] = down ? 1 : 0;
  if (down) WIN.last_scan = r->scan;
}

int32_t window_num_lock_on(void) { return window_num_lock(); }
void window_num_lock_set(int32_t on) { WIN.replay_num_lock = on ? 1 : 0; }

void window_mouse_state(int32_t x, int32_t y, int32_t buttons) {
  WIN.mouse_x = x < 0 ? 0 : x > 639 ? 639 : x;
  WIN.mouse_y = y < 0 ? 0 : y > 479 ? 479 : y;
  WIN.mouse_buttons = buttons & 7;
}

void window_message_box(const char* title, const char* message) {
  char own[33];
  window_title(own);
  if (!title) title = own;
  fprintf(stderr, "%s: %s\n", title, message ? message : "");
  if (ENGINE.headless || !WIN.video_ready) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message ? message : "", WIN.window);
}

int32_t window_desktop_size(int32_t* w, int32_t* h) {
  *w = *h = 0;
  if (window_env_headless()) return 0;
  int32_t started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  SDL_DisplayMode mode;
  int32_t ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
  if (ok) {
    *w = mode.w;
    *h = mode.h;
  }
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}
