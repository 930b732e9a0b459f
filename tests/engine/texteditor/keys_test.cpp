// Text editor keys: typing, line ends, deleting, tabs, moving, Shift
// selection, line deletion, the clipboard, re-indentation, the search block
// and the undo ring, and which keys end the editor in each mode.
#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "texted_support.h"

namespace {

// Drives the editor's key handling directly: open_text sets up a text and a cursor, press feeds
// keys and returns the editor's answer, and shown gives the text back with \n as line end. The
// tests compare that text with the cursor, selection and top offset in the global TEXTED. Columns
// and rows count from 0 and are screen cells, so a line's place in the text is the top line plus
// the row. Clipboard tests also go through the platform clipboard, and the undo tests follow the
// snapshots that openings, deletions over a selection and undo itself leave in the ring.
struct TextedKeys : ::testing::Test {
  void SetUp() override { texted_setup(); }
};

// One table row: the text and cursor to start from, the keys pressed in order, and the text and
// cursor expected after the last key.
struct KeyCase {
  const char* name;
  const char* before;
  int column, row;
  std::vector<Key> keys;
  const char* after;
  int end_column, end_row;
};

TEST_F(TextedKeys, EditingKeysChangeTextAndCursor) {
  // The cases keep only char pointers, so this string must live as long as the table does.
  std::string long90(90, 'x');
  // A selection includes its end cell, so one Shift+Right covers two characters. From column 1 of
  // "abcdef", two of them reach column 3 and X replaces "bcd", giving "aXef". Over rows,
  // Shift+Down from column 1 of "abc" takes "bc", the line end and "de", which leaves "af".
  const std::vector<KeyCase> cases = {
      {"typing inserts", "abc", 1, 0, {ch('X')}, "aXbc", 2, 0},
      {"typing past the end pads with blanks", "ab", 5, 0, {ch('X')}, "ab   X", 6, 0},
      {"column 79 takes no character", "ab", 79, 0, {ch('X')}, "ab", 79, 0},
      {"Enter splits the line", "abcd", 2, 0, {sc(SC_ENTER)}, "ab\ncd", 0, 1},
      {"Backspace at column 0 joins", "ab\ncd", 0, 1, {sc(SC_BACKSPACE)}, "abcd", 2, 0},
      {"Backspace past the end only moves", "ab", 5, 0, {sc(SC_BACKSPACE)}, "ab", 4, 0},
      {"Backspace removes the character left", "abc", 2, 0, {sc(SC_BACKSPACE)}, "ac", 1, 0},
      {"Backspace at the first cell does nothing", "ab", 0, 0, {sc(SC_BACKSPACE)}, "ab", 0, 0},
      {"Delete at the line end never joins", "ab\ncd", 2, 0, {sc(SC_DELETE)}, "ab\ncd", 2, 0},
      {"Delete removes the character", "abc", 1, 0, {sc(SC_DELETE)}, "ac", 1, 0},
      {"Tab at an odd column adds one blank", "abcdef", 3, 0, {sc(SC_TAB)}, "abc def", 4, 0},
      {"Tab at an even column adds two", "abcdef", 4, 0, {sc(SC_TAB)}, "abcd  ef", 6, 0},
      {"Tab at column 78 does nothing", "abc", 78, 0, {sc(SC_TAB)}, "abc", 78, 0},
      {"Home", "abc", 2, 0, {sc(SC_HOME)}, "abc", 0, 0},
      {"End", "abcde", 1, 0, {sc(SC_END)}, "abcde", 5, 0},
      {"End of a long line stops at 79", long90.c_str(), 0, 0, {sc(SC_END)}, long90.c_str(), 79, 0},
      {"Left stops at 0, Right at 79", "ab", 0, 0, {sc(SC_LEFT)}, "ab", 0, 0},
      {"Right stops at 79", "ab", 79, 0, {sc(SC_RIGHT)}, "ab", 79, 0},
      {"Up and Down move the row", "a\nb\nc", 0, 1, {sc(SC_DOWN), sc(SC_DOWN), sc(SC_UP)}, "a\nb\nc", 0, 2},
      {"typing replaces a Shift selection", "abcdef", 1, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_RIGHT, SHIFT), ch('X')}, "aXef", 2, 0},
      {"Shift+Down at column 0 takes the row", "one\ntwo\nthree", 0, 1,
       {sc(SC_DOWN, SHIFT), sc(SC_DELETE)}, "one\nthree", 0, 1},
      {"a selection over rows includes the line ends", "abc\ndef\nghi", 1, 0,
       {sc(SC_DOWN, SHIFT), sc(SC_BACKSPACE)}, "af\nghi", 1, 0},
      {"Shift+Left never passes the cursor", "abcdef", 2, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_LEFT, SHIFT), sc(SC_LEFT, SHIFT), sc(SC_DELETE, SHIFT)}, "abdef", 2, 0},
      {"Enter over a selection replaces it", "abcdef", 1, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_ENTER)}, "a\ndef", 0, 1},
      {"Tab over a selection replaces it", "abcdef", 1, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_TAB)}, "a def", 2, 0},
      {"Shift+Up never goes above the cursor row", "ab\ncd\nef", 1, 0,
       {sc(SC_DOWN, SHIFT), sc(SC_UP, SHIFT), sc(SC_UP, SHIFT), sc(SC_DELETE, SHIFT)}, "a\ncd\nef", 1, 0},
      {"Shift+Down off column 0 goes down a row", "abc\ndef\nghi", 1, 0,
       {sc(SC_DOWN, SHIFT), sc(SC_DOWN, SHIFT), sc(SC_DELETE)}, "ai", 1, 0},
      {"Alt+D deletes the row and keeps the column", "one\ntwo\nthree", 2, 1, {sc(SC_D, ALT)}, "one\nthree", 2, 1},
      {"Alt+D with a selection does nothing", "one\ntwo", 0, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_D, ALT | SHIFT)}, "one\ntwo", 0, 0},
      {"Ctrl+X cuts, Ctrl+V pastes without moving", "abcdef", 0, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_RIGHT, SHIFT), sc(SC_X, CTRL), sc(SC_END), sc(SC_V, CTRL)}, "defabc", 3, 0},
      {"Ctrl+C keeps the text", "abcdef", 0, 0,
       {sc(SC_RIGHT, SHIFT), sc(SC_C, CTRL), sc(SC_END), sc(SC_V, CTRL)}, "abcdefab", 6, 0},
      {"a line cut whole pastes as a line", "one\ntwo\nthree", 0, 0,
       {sc(SC_DOWN, SHIFT), sc(SC_X, CTRL), sc(SC_DOWN), sc(SC_V, CTRL)}, "two\none\nthree", 0, 1},
      {"Ctrl+A indents if/else/endif", "if a>1\n   b=2\nelse\nb=3\n  endif\nc=4", 0, 0,
       {sc(SC_A, CTRL)}, "if a>1\n  b=2\nelse\n  b=3\nendif\nc=4", 0, 0},
      {"Ctrl+A nests and ignores case", "IF x \nif y \nz\nEndIf\nENDIF\nw", 0, 0,
       {sc(SC_A, CTRL)}, "IF x\n  if y\n    z\n  EndIf\nENDIF\nw", 0, 0},
      {"a stray endif indents nothing below", "endif\na\nif b \nc", 0, 0,
       {sc(SC_A, CTRL)}, "endif\na\nif b\nc", 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    open_text(c.before, c.column, c.row);
    // None of the keys in the table may end the editor, whatever they do to the text.
    EXPECT_EQ(press(c.keys), TEXTED_GO_ON);
    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(TEXTED.column, c.end_column);
    EXPECT_EQ(TEXTED.row, c.end_row);
  }
}

TEST_F(TextedKeys, EndingKeysByMode) {
  // Esc ends both modes, while F1, F2 and Ctrl+H end only the editing mode. The last row sends H's
  // scan code without Ctrl, so the scan code alone must not decide.
  struct { Key key; int mode; int result; } cases[] = {
      {sc(SC_ESC), TEXTED_EDIT, TEXTED_ESC},      {sc(SC_F2), TEXTED_EDIT, TEXTED_F2},
      {sc(SC_F1), TEXTED_EDIT, TEXTED_F1},        {sc(SC_H, CTRL), TEXTED_EDIT, TEXTED_CTRL_H},
      {sc(SC_ESC), TEXTED_VIEW, TEXTED_ESC},      {sc(SC_F2), TEXTED_VIEW, TEXTED_GO_ON},
      {sc(SC_F1), TEXTED_VIEW, TEXTED_GO_ON},     {sc(SC_H, CTRL), TEXTED_VIEW, TEXTED_GO_ON},
      {{'h', SC_H, 0}, TEXTED_EDIT, TEXTED_GO_ON},  // a plain h is typed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scan " << c.key.scan << " mode " << c.mode);
    open_text("abc", 0, 0, c.mode);
    EXPECT_EQ(press({c.key}), c.result);
  }
  // The viewer leaves Ctrl+A, Ctrl+U and Ctrl+R alone.
  open_text("if a \nb", 0, 0, TEXTED_VIEW);
  press({sc(SC_A, CTRL), sc(SC_U, CTRL)});
  // Indentation would have put two blanks before the b, so the plain b shows that Ctrl+A was
  // ignored.
  EXPECT_EQ(shown(), "if a\nb");
}

// A text of n lines "L0" .. "L<n-1>".
std::string numbered(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "L" + std::to_string(i) + "\n";
  return s;
}

// TEXTED.top is a byte offset, not a line number. Counting the CRs in front of it gives the top
// line's index from 0; the buffer holds one CR for each line end and no line feed.
int top_line() {
  int lines = 0;
  for (int i = 0; i < TEXTED.top; ++i) lines += TEXTED.buffer[i] == 13;
  return lines;
}

TEST_F(TextedKeys, ScrollingAndPagesKeepFortyLinesShown) {
  open_text(numbered(100), 0, 0);
  press({sc(SC_PGDN)});
  EXPECT_EQ(top_line(), 39);
  EXPECT_EQ(TEXTED.row, 39);
  EXPECT_EQ(texted_line_number(), 79);
  press({sc(SC_DOWN)});
  EXPECT_EQ(top_line(), 40) << "Down at row 39 scrolls";
  press({sc(SC_PGDN)});
  // A full page would go from 40 to 79, but the top is held at 100 - 40 = 60.
  EXPECT_EQ(top_line(), 60) << "the last 40 lines stay shown";
  EXPECT_EQ(TEXTED.row, 39);
  press({sc(SC_ENTER)});
  EXPECT_EQ(top_line(), 61) << "Enter at row 39 scrolls";
  press({sc(SC_PGUP)});
  // 61 - 39 = 22. The next PgUp would go below 0 and is held at the first line.
  EXPECT_EQ(top_line(), 22);
  EXPECT_EQ(TEXTED.row, 0);
  press({sc(SC_PGUP), sc(SC_UP)});
  EXPECT_EQ(top_line(), 0) << "never above the first line";
  EXPECT_EQ(texted_line_number(), 1);
  press({sc(SC_DOWN), sc(SC_UP), sc(SC_UP)});
  EXPECT_EQ(TEXTED.row, 0);
  EXPECT_EQ(top_line(), 0);
}

TEST_F(TextedKeys, ClipboardTransferTurnsLineEnds) {
  open_text("ab\ncd\nef", 1, 0);
  press({sc(SC_DOWN, SHIFT), sc(SC_C, CTRL)});
  char* s = clipboard_get();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "b\r\ncd") << "every CR gets a line feed on the platform clipboard";
  // The string from clipboard_get belongs to the caller and goes back through clipboard_free.
  clipboard_free(s);
  // Line feeds and "|" never reach the text; a tab becomes three blanks.
  clipboard_put("x|y\r\nz\tw\n");
  open_text("", 0, 0);
  press({sc(SC_V, CTRL)});
  EXPECT_EQ(shown(), "xy\nz   w");
  EXPECT_EQ(TEXTED.column, 0);
  // The text still ends in a CR after the paste, so its last line stays closed.
  EXPECT_EQ(TEXTED.buffer[TEXTED.length - 1], 13);
  for (int i = 0; i < TEXTED.length; ++i) EXPECT_NE(TEXTED.buffer[i], 0) << "the copied zero is gone";
  // Pasting over a selection replaces it.
  clipboard_put("Q");
  open_text("abcd", 1, 0);
  press({sc(SC_RIGHT, SHIFT), sc(SC_V, CTRL)});
  EXPECT_EQ(shown(), "aQd");
}

TEST_F(TextedKeys, SearchFindsForwardIgnoringCaseAndKeepsTheShape) {
  // The word on lines 0, 20 and 30, in other cases and columns.
  open_text("alpha\n" + numbered(19) + "xALPHA\n" + numbered(9) + "  alphA\n" + numbered(60), 0, 0);
  press({sc(SC_F3)});
  EXPECT_EQ(top_line(), 0) << "an empty search block finds nothing";
  press({sc(SC_F4)});  // an empty selection stores nothing
  press({sc(SC_F3)});
  EXPECT_EQ(top_line(), 0);
  // Four steps from column 0 end on column 4, which covers the five letters of "alpha"; F4 then
  // stores them as the search block.
  press({sc(SC_RIGHT, SHIFT), sc(SC_RIGHT, SHIFT), sc(SC_RIGHT, SHIFT), sc(SC_RIGHT, SHIFT), sc(SC_F4, SHIFT)});
  press({sc(SC_LEFT)});
  EXPECT_EQ(press({sc(SC_F3)}), TEXTED_GO_ON);
  EXPECT_EQ(top_line(), 20);
  EXPECT_EQ(TEXTED.row, 0);
  EXPECT_EQ(TEXTED.column, 1);
  EXPECT_EQ(TEXTED.end_column, 5);
  EXPECT_EQ(TEXTED.end_row, 0);
  EXPECT_EQ(texted_line_number(), 21);
  press({sc(SC_F3)});
  EXPECT_EQ(top_line(), 30);
  EXPECT_EQ(TEXTED.column, 2);
  EXPECT_EQ(TEXTED.end_column, 6);
  press({sc(SC_F3)});
  EXPECT_EQ(top_line(), 30) << "no wrap to the start";
  EXPECT_EQ(TEXTED.column, 2);
  // A stored selection over two rows is found with its row span.
  open_text("ab\ncd\nxx\nab\ncd", 1, 0);
  // The end goes down to (1, 1) and back to (0, 1), so the block is "b", the line end and "c".
  // With only five lines the top cannot move down to the match, which is why it shows up at row 3.
  press({sc(SC_DOWN, SHIFT), sc(SC_LEFT, SHIFT), sc(SC_F4, SHIFT), sc(SC_F3)});
  EXPECT_EQ(TEXTED.column, 1);
  EXPECT_EQ(TEXTED.row, 3);
  EXPECT_EQ(TEXTED.end_row, 4) << "the top moved back, the selection with it";
}

TEST_F(TextedKeys, UndoRingStepsBackAndForward) {
  open_text("abcdef", 0, 0);
  Key del = sc(SC_DELETE), sel = sc(SC_RIGHT, SHIFT);
  // The opening saves a snapshot and each deletion saves one before it changes the text, so after
  // both deletions the ring holds "abcdef", "abcdef", "cdef". The first undo also saves "ef",
  // which is what redo can end on.
  press({sel, del});  // "cdef"
  press({sel, del});  // "ef"
  EXPECT_EQ(shown(), "ef");
  press({sc(SC_U, CTRL)});
  EXPECT_EQ(shown(), "cdef") << "the text before the last deletion";
  press({sc(SC_U, CTRL)});
  EXPECT_EQ(shown(), "abcdef");
  press({sc(SC_U, CTRL)});
  EXPECT_EQ(shown(), "abcdef") << "the snapshot of the opening";
  press({sc(SC_U, CTRL)});
  EXPECT_EQ(shown(), "abcdef") << "nothing before the opening";
  // Redo walks forward one snapshot at a time: the one before the first
  // deletion, the one before the second, the text at the undo.
  for (const char* expected : {"abcdef", "cdef", "ef", "ef"}) {
    press({sc(SC_R, CTRL)});
    EXPECT_EQ(shown(), expected);
  }
  // A snapshot brings its cursor back with the text.
  open_text("abcdef", 2, 0);
  press({sel, del, sc(SC_HOME), sc(SC_U, CTRL)});
  EXPECT_EQ(shown(), "abcdef");
  EXPECT_EQ(TEXTED.column, 2);
  // Typing without a selection saves no snapshot: undo takes it back with
  // the deletion before it.
  open_text("abc", 0, 0);
  press({sel, del, ch('Z'), sc(SC_U, CTRL)});
  EXPECT_EQ(shown(), "abc");
}

TEST_F(TextedKeys, UndoRingKeepsTheLastEight) {
  open_text("ABCDEFGHIJKLMNOPQRST", 0, 0);
  // Each pass selects two cells and removes two letters, so ten passes empty the twenty-letter
  // text.
  for (int i = 0; i < 10; ++i) press({sc(SC_RIGHT, SHIFT), sc(SC_BACKSPACE)});
  EXPECT_EQ(shown(), "");
  int undos = 0;
  std::string last = shown();
  for (int i = 0; i < 12; ++i) {
    press({sc(SC_U, CTRL)});
    // Only steps that change the text count. The loop runs longer than the ring can go back, so
    // the extra undos also check that the oldest text stays put.
    if (shown() != last) ++undos;
    last = shown();
  }
  // Eleven snapshots went into eight slots, and the undo saved the current
  // text over the oldest left: six steps back reach the text before the
  // fifth deletion.
  EXPECT_EQ(undos, 6);
  // Four deletions had taken eight letters, A to H, before the fifth one.
  EXPECT_EQ(shown(), "IJKLMNOPQRST");
}

TEST_F(TextedKeys, InsertionsStopAtTheCapacity) {
  std::string full;
  for (int i = 0; i < 1090; ++i) full += std::string(59, 'a') + "\n";   // 65,400 bytes
  open_text(full, 0, 0);
  ASSERT_EQ(TEXTED.length, 65400);
  clipboard_put(std::string(200, 'b').c_str());
  press({sc(SC_V, CTRL)});
  // Insertions stop short of the buffer's end: one byte for each screen row and one more stay
  // free.
  const int32_t limit = TEXTED_CAPACITY - TEXTED_ROWS - 1;
  EXPECT_EQ(TEXTED.length, limit) << "the paste is cut where the room ends";
  EXPECT_EQ(std::string((const char*)TEXTED.buffer, 3), "bbb");
  for (Key k : {ch('c'), sc(SC_ENTER), sc(SC_TAB)}) {
    press({sc(SC_END), k});
    EXPECT_EQ(TEXTED.length, limit);
  }
  press({sc(SC_RIGHT), sc(SC_RIGHT), ch('d')});
  EXPECT_EQ(TEXTED.length, limit) << "no padding past the room either";
  // The last CR is still there: the cut fell on the pasted characters, not on the end of the old
  // text.
  EXPECT_EQ(TEXTED.buffer[TEXTED.length - 1], 13);
  // Indentation that would not fit leaves the text as it was.
  std::string ifs;
  // No "if" is closed, so each line would go two blanks deeper than the one before: 2 * (0 + 1 +
  // ... + 999) = 999,000 blanks, far more than the buffer takes.
  for (int i = 0; i < 1000; ++i) ifs += "if a \n";
  open_text(ifs, 0, 0);
  std::string before = shown();
  press({sc(SC_A, CTRL)});
  EXPECT_EQ(shown(), before);
}

}  // namespace
