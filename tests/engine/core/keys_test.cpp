// keys_test.cpp -- the key table and the window layer's key rules: SDL
// events through the pump into the typed-character queue and the key state.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/keymap.h"
#include "platform/window.h"
#include "text/text.h"

namespace {

// Checks how the key table converts between SDL scancodes, PC scan codes and virtual keys, then
// drives the window layer with synthetic SDL events. The event tests share SDL's process-wide
// queue, TEXTRT and the held-key state, so the fixture releases the table's keys and empties the
// typed queue around each test. A pushed event has no effect until window_pump_events runs. After
// that, drain reads the typed queue as pairs of character and scan code, and window_key_down tells
// which virtual keys are held.
struct TableCase { int sdl; int scan; int vk; };

TEST(KeyTable, SdlKeysGivePcScanCodesAndVirtualKeys) {
  const TableCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 1, 27},      {SDL_SCANCODE_1, 2, '1'},
      {SDL_SCANCODE_0, 11, '0'},         {SDL_SCANCODE_BACKSPACE, 14, 8},
      {SDL_SCANCODE_Q, 16, 'Q'},         {SDL_SCANCODE_RETURN, 28, 13},
      {SDL_SCANCODE_KP_ENTER, 28, 13},   {SDL_SCANCODE_LCTRL, 29, 17},
      {SDL_SCANCODE_RCTRL, 29, 17},      {SDL_SCANCODE_A, 30, 'A'},
      {SDL_SCANCODE_LSHIFT, 42, 16},     {SDL_SCANCODE_RSHIFT, 54, 16},
      {SDL_SCANCODE_M, 50, 'M'},         {SDL_SCANCODE_SLASH, 53, 191},
      {SDL_SCANCODE_KP_DIVIDE, 53, 111}, {SDL_SCANCODE_KP_MULTIPLY, 55, 106},
      {SDL_SCANCODE_LALT, 56, 18},       {SDL_SCANCODE_SPACE, 57, 32},
      {SDL_SCANCODE_F1, 59, 112},        {SDL_SCANCODE_F10, 68, 121},
      {SDL_SCANCODE_KP_7, 71, 103},      {SDL_SCANCODE_HOME, 71, 36},
      {SDL_SCANCODE_UP, 72, 38},         {SDL_SCANCODE_KP_MINUS, 74, 109},
      {SDL_SCANCODE_KP_5, 76, 101},      {SDL_SCANCODE_KP_PLUS, 78, 107},
      {SDL_SCANCODE_DOWN, 80, 40},       {SDL_SCANCODE_KP_0, 82, 96},
      {SDL_SCANCODE_DELETE, 83, 46},     {SDL_SCANCODE_KP_PERIOD, 83, 110},
      {SDL_SCANCODE_F11, 87, 122},       {SDL_SCANCODE_F12, 88, 123},
  };
  for (const TableCase& c : cases) {
    const KeyRow* row = keymap_from_sdl(c.sdl);
    // A missing row ends the test here, because the next lines dereference the pointer.
    ASSERT_NE(row, nullptr) << "SDL scancode " << c.sdl;
    EXPECT_EQ(row->scan, c.scan) << "SDL scancode " << c.sdl;
    // With 1 as second argument the row gives the keypad's own virtual keys: KP_7 must give 103
    // here, while plain scan code 71 converts to 36 in the next test.
    EXPECT_EQ(keymap_row_vk(row, 1), c.vk) << "SDL scancode " << c.sdl;
  }
}

TEST(KeyTable, ScanCodesAndVirtualKeysConvertBothWays) {
  // Keypad keys stand for their navigation keys, as with Num Lock off.
  const std::pair<int, int> scan_to_vk[] = {
      {1, 27}, {28, 13}, {29, 17}, {42, 160}, {54, 161}, {53, 191}, {55, 106}, {56, 18}, {69, 144},
      {71, 36}, {72, 38}, {75, 37}, {76, 12}, {77, 39}, {80, 40}, {82, 45}, {83, 46},
      {87, 122}, {88, 123}, {0, 0}, {85, 0}, {200, 0}};
  // Scan codes without a key (0, 85, 200) give 0. The two Shift keys come out as the sided codes
  // 160 and 161, not the common 16 that their rows give.
  for (auto [scan, vk] : scan_to_vk) EXPECT_EQ(keymap_scan_to_vk(scan), vk) << "scan " << scan;
  // Several virtual keys may share one scan code: 16 and 160 both give 42, and 101 and 12 both
  // give 76. Unknown keys give 0.
  const std::pair<int, int> vk_to_scan[] = {
      {16, 42}, {160, 42}, {161, 54}, {17, 29}, {163, 29}, {18, 56}, {101, 76}, {12, 76},
      {104, 72}, {38, 72}, {36, 71}, {'0', 11}, {'Z', 44}, {44, 84}, {0, 0}, {255, 0}};
  for (auto [vk, scan] : vk_to_scan) EXPECT_EQ(keymap_vk_to_scan(vk), scan) << "vk " << vk;
}

TEST(KeyTable, EveryScanCodeOfTheTableSurvivesTheRoundTrip) {
  std::vector<bool> seen(256, false);
  for (int i = 0; i < keymap_row_count(); ++i) {
    int scan = keymap_row(i)->scan;
    seen[scan] = true;
    // The trip starts from the scan code because the other direction loses information: 101 goes
    // to 76, which comes back as 12. Rows that share a code, such as KP_7 and HOME with 71, both
    // pass through 36 and return to 71.
    EXPECT_EQ(keymap_vk_to_scan(keymap_scan_to_vk(scan)), scan) << "scan " << scan;
  }
  // Code 85 is left out because it has no key; the test above expects it to convert to 0.
  for (int scan = 1; scan <= 88; ++scan)
    if (scan != 85) EXPECT_TRUE(seen[scan]) << "no key for scan code " << scan;
}

// ---- events through the pump ----------------------------------------------

class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    window_pump_events();  // starts SDL's event queue
    // Must follow the first pump, since it pushes events into the queue that the pump starts.
    release_all();
  }
  void TearDown() override { release_all(); }

  // Sends a key-up for each table row, held or not, then discards typed entries. Key-ups add no
  // entries of their own. The loop tests the scan code as well as the length, because a key such
  // as F1 leaves an entry without a character that would otherwise end the loop early.
  void release_all() {
    for (int i = 0; i < keymap_row_count(); ++i) key(SDL_KEYUP, keymap_row(i)->sdl);
    window_pump_events();
    while (read_typed_char()->length || TEXTRT.last_scan_code) {}
  }
  // Fills in the scancode but leaves keysym.sym at zero, so the window layer has to identify the
  // key by its scancode. SDL copies the event, so the local may go out of scope.
  static void key(Uint32 type, int sdl) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = (SDL_Scancode)sdl;
    SDL_PushEvent(&e);
  }
  // SDL reports text separately from the key press, so a typed letter needs a key() call followed
  // by this one. Text longer than the event's fixed buffer is cut.
  static void typed(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
  }
  // Every queued entry as (character, scan code) until the queue is empty.
  static std::vector<std::pair<int, int>> drain() {
    std::vector<std::pair<int, int>> out;
    for (;;) {
      text* t = read_typed_char();
      // The unsigned cast keeps Latin-1 characters positive: 0xE9 stays 233, where a signed char
      // would give -23.
      int ch = t->length ? (unsigned char)t->chars[0] : 0;
      // An empty text alone does not mean the end: F1 arrives as character 0 with scan code 59.
      // The queue is empty when both are zero.
      if (!t->length && !TEXTRT.last_scan_code) return out;
      out.push_back({ch, TEXTRT.last_scan_code});
    }
  }
};

struct Step { char kind; int sdl; const char* text; };  // 'd' down, 'u' up, 't' text
struct QueueCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::pair<int, int>> entries;
};

TEST_F(WindowKeys, KeysAndCharactersFillTheQueueByTheWindowRules) {
  // A key-down makes an entry and the text event after it supplies the character, so A followed by
  // "a" is the single entry {'a', 30}. A keypad digit that gets its character takes the scan code
  // of the top-row digit: KP_5 alone is {0, 76}, with "5" it is {'5', 6}. Ctrl+C yields character
  // 3 without a text event. The bytes C3 A9 decode to 0xE9, which fits one byte; E2 82 AC decodes
  // to 0x20AC, which does not, so that entry keeps character 0.
  const QueueCase cases[] = {
      {"keypad 5 typed", {{'d', SDL_SCANCODE_KP_5, 0}, {'t', 0, "5"}}, {{'5', 6}}},
      {"keypad 1 typed", {{'d', SDL_SCANCODE_KP_1, 0}, {'t', 0, "1"}}, {{'1', 2}}},
      {"keypad 5 without a character", {{'d', SDL_SCANCODE_KP_5, 0}}, {{0, 76}}},
      {"letter: one entry", {{'d', SDL_SCANCODE_A, 0}, {'t', 0, "a"}, {'u', SDL_SCANCODE_A, 0}},
       {{'a', 30}}},
      {"shifted digit keeps its key's code",
       {{'d', SDL_SCANCODE_LSHIFT, 0}, {'d', SDL_SCANCODE_1, 0}, {'t', 0, "!"}},
       {{0, 42}, {'!', 2}}},
      {"function key", {{'d', SDL_SCANCODE_F1, 0}}, {{0, 59}}},
      {"escape", {{'d', SDL_SCANCODE_ESCAPE, 0}}, {{27, 1}}},
      {"enter and keypad enter", {{'d', SDL_SCANCODE_RETURN, 0}, {'d', SDL_SCANCODE_KP_ENTER, 0}},
       {{13, 28}, {13, 28}}},
      {"backspace and tab", {{'d', SDL_SCANCODE_BACKSPACE, 0}, {'d', SDL_SCANCODE_TAB, 0}},
       {{8, 14}, {9, 15}}},
      {"ctrl + c", {{'d', SDL_SCANCODE_LCTRL, 0}, {'d', SDL_SCANCODE_C, 0}}, {{0, 29}, {3, 46}}},
      {"alt + d has no character",
       {{'d', SDL_SCANCODE_LALT, 0}, {'d', SDL_SCANCODE_D, 0}, {'t', 0, "d"}},
       {{0, 56}, {0, 32}}},
      {"latin-1 character", {{'d', SDL_SCANCODE_E, 0}, {'t', 0, "\xC3\xA9"}}, {{0xE9, 18}}},
      {"character beyond latin-1 leaves the key", {{'d', SDL_SCANCODE_E, 0}, {'t', 0, "\xE2\x82\xAC"}},
       {{0, 18}}},
      {"arrow key", {{'d', SDL_SCANCODE_UP, 0}, {'u', SDL_SCANCODE_UP, 0}}, {{0, 72}}},
  };
  for (const QueueCase& c : cases) {
    for (const Step& s : c.steps) {
      if (s.kind == 't') typed(s.text);
      else key(s.kind == 'd' ? SDL_KEYDOWN : SDL_KEYUP, s.sdl);
    }
    window_pump_events();
    EXPECT_EQ(drain(), c.entries) << c.name;
    // Shift, Ctrl or Alt left down by one case would change the characters of the next.
    release_all();
  }
}

TEST_F(WindowKeys, KeyStateFollowsDownAndUp) {
  key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
  key(SDL_KEYDOWN, SDL_SCANCODE_KP_8);
  window_pump_events();
  // The right Shift sets both the common code 16 and its own code 161, but not the left one, 160.
  EXPECT_TRUE(window_key_down(16));
  EXPECT_TRUE(window_key_down(161));
  EXPECT_FALSE(window_key_down(160));
  // Num Lock is off here: keypad 8 holds the up arrow's key.
  EXPECT_TRUE(window_key_down(38));
  EXPECT_FALSE(window_key_down('A'));
  key(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
  window_pump_events();
  EXPECT_FALSE(window_key_down(16));
  EXPECT_TRUE(window_key_down(38));
}

TEST_F(WindowKeys, InjectedKeysBehaveAsTyped) {
  window_key_inject(76, 1);  // keypad 5
  window_key_inject(76, 0);
  window_key_inject(1, 1);   // Esc
  window_key_inject(30, 1);  // A, held
  window_pump_events();
  // No text events are pushed here, so injection itself must supply the characters. Scan code 76
  // gives {'5', 6}, the same entry as a typed keypad 5.
  EXPECT_EQ(drain(), (std::vector<std::pair<int, int>>{{'5', 6}, {27, 1}, {'a', 30}}));
  EXPECT_TRUE(window_key_down('A'));
  EXPECT_FALSE(window_key_down(12));
  window_key_inject(30, 0);
  window_pump_events();
  EXPECT_FALSE(window_key_down('A'));
}

TEST_F(WindowKeys, QuitRequestsAreIgnored) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // Queued behind the quit event to show that the pump carries on past it.
  key(SDL_KEYDOWN, SDL_SCANCODE_F2);
  window_pump_events();
  EXPECT_EQ(drain(), (std::vector<std::pair<int, int>>{{0, 60}}));
  // Noted for stand-alone play, which ends on it; nothing else acts.
  EXPECT_EQ(window_close_requested(), 1);
  TEXTRT.close_ends_play = 0;
  pump_messages();
  EXPECT_EQ(TEXTRT.window_closed, 0) << "outside stand-alone play the close is swallowed";
  // The request noted earlier must outlast the first pump_messages call, as no second quit event
  // is pushed.
  TEXTRT.close_ends_play = 1;
  pump_messages();
  EXPECT_EQ(TEXTRT.window_closed, 1) << "stand-alone play ends";
  TEXTRT.close_ends_play = 0;
}

TEST_F(WindowKeys, FastTypingKeepsUpTo255Characters) {
  struct Case { int typed, kept; };
  for (Case c : {Case{100, 100}, Case{300, 255}}) {
    for (int i = 0; i < c.typed; ++i) typed(i % 2 ? "a" : "b");
    while (SDL_PeepEvents(0, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) window_pump_events();
    std::vector<std::pair<int, int>> got = drain();
    ASSERT_EQ((int)got.size(), c.kept) << c.typed << " typed";
    EXPECT_EQ(got.front().first, 'b');
    // Characters alternate from 'b' at index 0, so parity reveals which ones were kept. With 300
    // typed and 255 kept, the last is index 254, a 'b'; had the oldest 45 been dropped, the front
    // would be index 45, an 'a'.
    EXPECT_EQ(got.back().first, (c.kept - 1) % 2 ? 'a' : 'b') << "the oldest are kept";
  }
}

}  // namespace
