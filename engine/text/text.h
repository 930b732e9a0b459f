// text.h -- the engine's counted text, its last-in-first-out pool, and the
// text, field, number and runtime operations every other family uses.
//
// A text is a 32-bit length followed by room for 1020 bytes; there is no
// terminator inside the 1020 bytes. Operations that yield text write the one
// shared result text and return its address: copy it at once, it lives only
// until the next library call. Operations copy their text arguments first, so
// the result text may be passed back in as an argument.
#pragma once
#include <stdint.h>

enum { TEXT_CAPACITY = 1020, TEXT_BYTES = 1024, TEXT_POOL_BYTES = 983040 };

struct text {
  int32_t length;             // bytes in use, 0 .. TEXT_CAPACITY
  char chars[TEXT_CAPACITY];  // any byte values, NUL included
};
static_assert(sizeof(text) == TEXT_BYTES, "a text is 1024 bytes");

// ---- text.cpp: pool and basic texts -------------------------------------
// The pool works inside a block the caller provides (start-up's text pool).
void text_pool_init(void* block, int32_t bytes);
int32_t text_pool_free(void);          // texts still available
text* text_new(void);                  // new empty temporary text
void text_release(text* t);            // must be the most recently taken
void text_new_array(text** array, int32_t n);  // n+1 permanent texts
void text_by_value(text** variable);   // replace *variable by a temporary copy
text* text_result(void);               // the shared result text

// Conveniences for C++ callers: load a C string, and a NUL-terminated view
// of a text (valid until the next call of text_cstr, kept in a small ring).
text* text_set(text* destination, const char* s);
const char* text_cstr(const text* s);

void text_copy(text* destination, const text* source);
void text_append(text* destination, const text* source);
void text_append_c(text* destination, const char* s);
int32_t text_equal(const text* a, const text* b);  // 0 when equal
int32_t text_length(const text* s);
text* text_left(const text* s, int32_t n);
text* text_right(const text* s, int32_t n);
text* text_mid(const text* s, int32_t start, int32_t count);
text* text_drop_right(const text* s, int32_t n);
text* text_drop_left(const text* s, int32_t n);
text* text_upper(const text* s);
text* text_lower(const text* s);
text* text_trim(const text* s);
int32_t text_find(const text* haystack, const text* needle, int32_t start);
text* text_replace(const text* s, const text* search, const text* replacement);
text* text_repeat(const text* s, int32_t n);
text* text_char(int32_t byte_value);
int32_t text_code(const text* s);

// ---- number.cpp: number conversions -------------------------------------
text* text_from_int(int32_t value);
int32_t text_to_int(const text* s);
text* text_hex(uint32_t value);
text* text_zero_pad(int32_t value, int32_t width);
int32_t text_to_milli(const text* s);
text* text_from_milli(int32_t value);

// ---- field.cpp: text records ---------------------------------------------
text* field_get(const text* record, int32_t n, char delimiter);
text* field_set(const text* record, int32_t n, const text* value, char delimiter);
int32_t field_count(const text* record, char delimiter);

// ---- runtime.cpp: ordering, sorting, clamping, square root, printing -----
int32_t text_order(const text* a, const text* b);
void sort_texts(text** array, int32_t first, int32_t last);
int32_t clamp_value(int32_t value, int32_t low, int32_t high);
int32_t wrap_value(int32_t value, int32_t low, int32_t high);
uint32_t approx_sqrt(uint32_t x);
double random_fraction(void);
void set_text_cursor(int32_t x, int32_t y);

// ---- implemented by the layers above the text library ---------------------
// Printing (ui/print.cpp): into the selected output file, else onto the
// panel screen at the text cursor.
void text_print(const text* s);
void text_print_line(const text* s);
// The tick timer (platform/clock.cpp).
void timer_init(void);                 // divisor := counter frequency / 4500
uint32_t timer_ticks(void);            // 4500 ticks per second
// The message pump and the input waits (ui/pump.cpp).
void pump_messages(void);
void present_and_pump(void);
void flush_input(void);
void scan_held_key(void);
void wait_any_input(void);
void wait_mouse_release(void);
void modifier_state(void);

// ---- input.cpp: the typed-character queue ---------------------------------
text* read_typed_char(void);
// Ring of 256 entries; bits 0-7 the character, bits 16-23 the scan code.
// Filled by the window layer, read by read_typed_char.
void typed_queue_push(int32_t character, int32_t scan_code);
void typed_queue_clear(void);
// Told of every entry pushed (weak default: nothing; the replay family
// records them).
void typed_queue_seen(int32_t character, int32_t scan_code);
// The pump count random_between mixes in (weak default: TEXTRT's; a replay
// puts the recorded one in its place).
int32_t random_pump_count(void);

// Runtime state the other families read.
struct TextRuntime {
  uint32_t pump_counter;     // number of pump_messages calls
  int32_t close_ends_play;   // 1 in stand-alone play: a close of the window ends it
  int32_t window_closed;     // 1 once the window was closed while that holds
  int32_t mouse_x, mouse_y;  // cursor, x <= 639, y <= 479
  int32_t mouse_buttons;     // bit 0 left, bit 1 right
  int32_t held_key;          // scan code stored by scan_held_key, 0 for none
  int32_t last_scan_code;    // scan code of the last read_typed_char entry
  int32_t modifiers;         // 3 Shift, +4 Ctrl, +8 Alt (modifier_state)
  int32_t text_cursor_x, text_cursor_y;  // panel text cursor
};
extern TextRuntime TEXTRT;
