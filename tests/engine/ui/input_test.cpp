// The input box's keys fed through the typed-character queue, the control
// table and the control text editor.
#include <gtest/gtest.h>

#include "ui_support.h"

namespace {

// Scan codes, the second half of each queued key. They identify the keys that move, delete or end,
// which may carry no character.
enum { ESC = 1, BACKSPACE = 14, ENTER = 28, HOME = 71, LEFT = 75, RIGHT = 77, END = 79, DEL = 83 };

struct Key { int ch, scan; };
// Each typed character gets the same scan code 30, so the letter that appears has to come from ch.
Key ch(char c) { return {c, 30}; }
const Key Backspace = {8, BACKSPACE}, Enter = {13, ENTER}, Esc = {27, ESC}, Home = {0, HOME},
          End = {0, END}, Left = {0, LEFT}, Right = {0, RIGHT}, Del = {0, DEL};

// The typed-character queue and the mouse state are global, so both are reset before each test.
struct InputBoxKeys : ::testing::Test {
  void SetUp() override {
    load_real_panels();
    typed_queue_clear();
    // A pressed right button ends an open box, so one left over would cut the key tests short.
    TEXTRT.mouse_buttons = 0;
  }
  // Feeds keys one by one; returns the index of the key that ended the box, or -1.
  int feed(const std::vector<Key>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // One key is pushed for one step, so the returned index names the key that ended the box,
      // and later keys are never queued.
      typed_queue_push(keys[i].ch, keys[i].scan);
      if (input_box_step()) return (int)i;
    }
    return -1;
  }
};

// The box opens with the cursor behind the start text, which is why a first Backspace on "hello"
// gives "hell". In "axbcy", Home and Right put the cursor after a, x goes in there, and End moves
// behind c for the y.
TEST_F(InputBoxKeys, EditingKeys) {
  struct Case { const char* name; const char* start; std::vector<Key> keys; const char* result; };
  const Case cases[] = {
      {"typing appends", "", {ch('a'), ch('b'), ch('c')}, "abc"},
      {"backspace removes before the cursor", "hello", {Backspace}, "hell"},
      {"backspace at the start does nothing", "ab", {Home, Backspace, Backspace}, "ab"},
      {"home then type inserts at the start", "abc", {Home, ch('x')}, "xabc"},
      {"delete removes after the cursor", "abc", {Left, Left, Del}, "ac"},
      {"delete at the end does nothing", "abc", {Del}, "abc"},
      {"left, right, end move the cursor", "abc", {Home, Right, ch('x'), End, ch('y')}, "axbcy"},
      {"left at the start stays", "ab", {Home, Left, ch('z')}, "zab"},
      {"right at the end stays", "ab", {Right, ch('z')}, "abz"},
      {"keys without a character insert nothing", "ab", {{0, 72}, {0, 59}}, "ab"},
  };
  for (const Case& c : cases) {
    input_box_open(200, T(c.start), T("Name"));
    // -1 means that none of these keys, including those with nothing to do, ended the box.
    EXPECT_EQ(feed(c.keys), -1) << c.name;
    EXPECT_EQ(S(input_box_result()), c.result) << c.name;
  }
}

// Esc does not bring back the start text: "ab" with x typed stays "abx" whichever key ends the
// box.
TEST_F(InputBoxKeys, EndingKeysKeepTheEditedText) {
  struct Case { const char* name; std::vector<Key> keys; int ends_at; };
  const Case cases[] = {
      {"enter", {ch('x'), Enter, ch('y')}, 1},
      {"esc ends like enter", {ch('x'), Esc, ch('y')}, 1},
  };
  for (const Case& c : cases) {
    input_box_open(200, T("ab"), T("Name"));
    EXPECT_EQ(feed(c.keys), c.ends_at) << c.name;
    EXPECT_EQ(S(input_box_result()), "abx") << c.name;
  }
  input_box_open(200, T("ab"), T("Name"));
  TEXTRT.mouse_buttons = 2;
  // A key is waiting while the button is down. The button wins, and q does not reach the text.
  typed_queue_push('q', 16);
  EXPECT_EQ(input_box_step(), 1) << "the right button ends the box";
  EXPECT_EQ(S(input_box_result()), "ab");
  TEXTRT.mouse_buttons = 0;
}

TEST_F(InputBoxKeys, FullFieldStopsAcceptingCharacters) {
  input_box_open(100, T(""), T("Id"));
  // The text width at which the field counts as full, taken from the box's own layout.
  int limit = INPUT_BOX.width - INPUT_BOX.e / 5 - 32;
  for (int i = 0; i < 40; ++i) {
    typed_queue_push('W', 17);
    // A refused character must not end the box either, so all 40 steps return 0.
    ASSERT_EQ(input_box_step(), 0);
  }
  std::string r = S(input_box_result());
  EXPECT_LT(r.size(), 40u);
  // A character is accepted while the text is still narrower than the limit, so the last one may
  // cross it. Without that one the text has to be below the limit.
  EXPECT_GE(text_width(T(r)), limit);
  EXPECT_LT(text_width(T(r.substr(0, r.size() - 1))), limit);
}

TEST_F(InputBoxKeys, DrawsPromptFieldAndCursor) {
  input_box_open(200, T("ab"), T("Your name"));
  InputBox& b = INPUT_BOX;
  int field = panel_colour(PANEL_COLOUR_INPUT_FIELD), ink = panel_colour(PANEL_COLOUR_INPUT_TEXT);
  int f = b.f;
  // Stops one row above the cursor's underline, so only the letters are counted as ink.
  EXPECT_GT(count_colour(b.x0 + 12, b.yc + 5 * f, b.x0 + b.width - 12, b.yc + 7 * f - 1, ink), 10);
  EXPECT_GT(count_colour(b.x0 + 12, b.yc + 5 * f, b.x0 + b.width - 12, b.yc + 7 * f, field), 200);
  // Cursor at the end: an underline of a blank's width after the text.
  int cx = b.x0 + 16 + text_width(T("ab"));
  int bottom = b.yc + 7 * f;
  // The underline runs from cx to cx + blank_width - 1; the pixels on both sides must still have
  // the field's colour.
  EXPECT_EQ(pixel(cx, bottom), ink);
  EXPECT_EQ(pixel(cx - 1, bottom), field);
  EXPECT_EQ(pixel(cx + PANEL.font.blank_width, bottom), field);
  // Moving the cursor home erases the old underline.
  feed({Home});
  EXPECT_EQ(pixel(cx, bottom), field);
  EXPECT_EQ(pixel(b.x0 + 16, bottom), ink);
  EXPECT_GT(count_colour(b.x0, 0, b.x0 + b.width, b.yc + 5 * f - 5, panel_colour(PANEL_COLOUR_MESSAGE)), 20);
  EXPECT_EQ(CONTROLS.close_active, 1);
}

TEST_F(InputBoxKeys, HeadlessPanelInputUsesTheQueuedKeys) {
  typed_queue_push('4', 5);
  typed_queue_push('2', 3);
  // No ending key is queued: the call returns once the queue is used up, with the keys added to
  // the start text. In the second call Esc ends the input before y is read.
  EXPECT_EQ(S(panel_input(100, T("n="), T("Number"))), "n=42");
  typed_queue_push('x', 45);
  typed_queue_push(27, ESC);
  typed_queue_push('y', 21);
  EXPECT_EQ(S(panel_input(100, T(""), T("Text"))), "x");
}

TEST_F(InputBoxKeys, ChoicePanelByKey) {
  struct Case { std::vector<Key> keys; int chosen; };
  // Scan codes 59, 60, 61 and 69 give the code less 58, while 87 and 88 give 14 and 15. The answer
  // is not limited to the three lines on the panel. Esc or an empty queue gives 0, and a letter is
  // passed over.
  const Case cases[] = {{{{0, 59}}, 1}, {{{0, 61}}, 3}, {{{0, 69}}, 11}, {{{0, 87}}, 14}, {{{0, 88}}, 15},
                        {{Esc}, 0}, {{}, 0}, {{ch('a'), {0, 60}}, 2}};
  for (const Case& c : cases) {
    typed_queue_clear();
    for (const Key& k : c.keys) typed_queue_push(k.ch, k.scan);
    EXPECT_EQ(panel_choice(T("one|two|three")), c.chosen);
  }
  // One control for each part between the bars, left from the last call.
  EXPECT_EQ(CONTROLS.count, 3);
}

struct Controls_ : ::testing::Test {
  void SetUp() override {
    load_real_panels();
    screen_clear();
    // The tests expect control_add to hand out indices from 0, so the table has to be empty.
    controls_clear();
    TEXTRT.mouse_buttons = 0;
  }
};

TEST_F(Controls_, RegisterHitAndFullTable) {
  EXPECT_EQ(control_add(10, 10, 50, 30, 0), 0);
  EXPECT_EQ(control_add(60, 10, 100, 30, 1), 1);
  // The last argument of control_add is kept in bit 15 of the left edge, so the coordinate has to
  // be masked out before use.
  EXPECT_EQ(CONTROLS.rect[1][0] & 0x7FFF, 60);
  EXPECT_NE(CONTROLS.rect[1][0] & 0x8000, 0);
  EXPECT_EQ(pixel(20, 20), panel_colour(PANEL_COLOUR_FILL0));
  EXPECT_EQ(pixel(80, 20), panel_colour(PANEL_COLOUR_FILL1));
  struct Hit { int x, y, index; };
  // All four edges belong to a control, so 50,30 hits the first, while 51 and 55 fall into the gap
  // before 60.
  const Hit hits[] = {{10, 10, 0}, {50, 30, 0}, {51, 30, -1}, {60, 10, 1}, {100, 30, 1}, {55, 20, -1}};
  for (const Hit& h : hits) {
    TEXTRT.mouse_x = h.x;
    TEXTRT.mouse_y = h.y;
    EXPECT_EQ(control_hit(), h.index) << h.x << "," << h.y;
  }
  // Fills the rest of the table, so that the next control_add finds no room.
  for (int i = 2; i < CONTROL_COUNT; ++i) ASSERT_EQ(control_add(0, 200, 8, 208, 0), i);
  EXPECT_EQ(control_add(300, 300, 340, 320, 0), -1);
  EXPECT_EQ(pixel(310, 310), panel_colour(PANEL_COLOUR_FILL0)) << "drawn though not registered";
  EXPECT_EQ(CONTROLS.count, CONTROL_COUNT);
  controls_clear();
  EXPECT_EQ(CONTROLS.count, 0);
  // This point lay in control 0 before the table was cleared. Its picture may still be on the
  // screen, but only the table decides a hit.
  TEXTRT.mouse_x = 20;
  TEXTRT.mouse_y = 20;
  EXPECT_EQ(control_hit(), -1);
}

TEST_F(Controls_, CloseBoxAnswersOnlyWhenActive) {
  panel_window(100, 100, 300, 200, 1);
  // Left and bottom edge of the close box, a corner that must still count as inside.
  TEXTRT.mouse_x = CONTROLS.close_box[0];
  TEXTRT.mouse_y = CONTROLS.close_box[3];
  EXPECT_EQ(control_hit(), CONTROL_CLOSE);
  // The window's right edge is taken down to a multiple of 4 first; 300 is one already, so the
  // close box ends at 293.
  EXPECT_EQ(CONTROLS.close_box[2], (300 & ~3) - 4 - 3);
  // The mouse has not moved, so only the last argument can turn the answer into a miss.
  panel_window(100, 100, 300, 200, 0);
  EXPECT_EQ(control_hit(), -1);
  // Title band, title picture and the frame's tiles are on the screen.
  EXPECT_EQ(pixel(104 + 3, 100 + 22), panel_colour(PANEL_COLOUR_TITLE));
  EXPECT_EQ(pixel(150, 150), panel_colour(PANEL_COLOUR_BACKGROUND));
  EXPECT_EQ(pixel(100, 150), BLOCKS.panel_picture[12]);
}

// The bar in the text is the cursor itself, which is why a typed bar is refused. The scan code
// alone does not decide: 83 deletes when no character comes with it but inserts the keypad's
// point, and code 60 inserts nothing even with an a.
TEST_F(Controls_, ControlEditSteps) {
  int wide = control_add(100, 100, 400, 120, 1);
  // Only 30 pixels wide, so "abc" leaves no room for a W.
  int narrow = control_add(100, 200, 130, 220, 1);
  int raised = control_add(100, 300, 400, 320, 0);
  struct Case { const char* name; int index; const char* split; Key key; const char* result; };
  const Case cases[] = {
      {"insert at the cursor", wide, "ab|cd", ch('x'), "abx|cd"},
      {"backspace", wide, "ab|cd", Backspace, "a|cd"},
      {"backspace at the start", wide, "|cd", Backspace, "|cd"},
      {"delete", wide, "ab|cd", Del, "ab|d"},
      {"home", wide, "ab|cd", Home, "|abcd"},
      {"end", wide, "ab|cd", End, "abcd|"},
      {"left", wide, "ab|cd", Left, "a|bcd"},
      {"right", wide, "ab|cd", Right, "abc|d"},
      {"a bar is never inserted", wide, "ab|cd", ch('|'), "ab|cd"},
      {"keypad point inserts", wide, "ab|cd", {'.', DEL}, "ab.|cd"},
      {"enter inserts nothing", wide, "ab|", Enter, "ab|"},
      {"escape inserts nothing", wide, "ab|", Esc, "ab|"},
      {"function key inserts nothing", wide, "ab|", {'a', 60}, "ab|"},
      {"full control refuses", narrow, "abc|", ch('W'), "abc|"},
      {"raised controls are not edited", raised, "ab|", ch('x'), "ab|"},
      {"no key", wide, "ab|c", {0, 0}, "ab|c"},
  };
  for (const Case& c : cases) {
    text* typed = text_new();
    typed->length = 0;
    // Keys without a character arrive as an empty text, and only the scan code tells them apart.
    if (c.key.ch) { typed->chars[0] = (char)c.key.ch; typed->length = 1; }
    EXPECT_EQ(S(control_edit_key(T(c.split), c.index, typed, c.key.scan)), c.result) << c.name;
    text_release(typed);
  }
  // The redraw shows the text and the cursor line in the cursor colour.
  control_edit_key(T("ab|cd"), wide, T(""), 0);
  // The text starts 4 pixels inside the control, at 104, so the cursor line stands one pixel left
  // of the letter that follows it.
  int cx = 100 + text_width(T("ab")) + 3;
  EXPECT_GT(count_colour(cx, 100, cx, 120, panel_colour(PANEL_COLOUR_LABEL)), 5);
  // A click inside places the cursor by width.
  TEXTRT.mouse_buttons = 1;
  // One pixel past the end of "abc" must put the cursor between c and d.
  TEXTRT.mouse_x = 104 + text_width(T("abc")) + 1;
  TEXTRT.mouse_y = 110;
  EXPECT_EQ(S(control_edit_key(T("|abcdef"), wide, T(""), 0)), "abc|def");
  TEXTRT.mouse_buttons = 0;
  // Through the queue.
  typed_queue_clear();
  typed_queue_push('z', 44);
  // Same edit as above, but the key is taken from the queue instead of being passed in.
  EXPECT_EQ(S(control_edit(T("a|"), wide)), "az|");
}

}  // namespace
