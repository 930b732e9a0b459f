// Text editor runs: the normal form of a saved file, the viewer's wrap and
// read-only use, the kept position, mouse selection, the screen (colours,
// overflow marker, selection, help strip), an oversize file, and the real
// engine's brain editing run.
#include <gtest/gtest.h>

#include "platform/window.h"
#include "testenv.h"
#include "texted_support.h"

namespace {

// Runs the editor through texted_edit on scratch files: keys and mouse states are queued with
// tool_input_push, the run consumes them, and the tests then compare the file, the global TEXTED
// and the drawn pixels. A queue that runs dry ends the run as Esc, so a script needs no ending
// key. SETTINGS.editor_state carries the position from one run into the next, and tests that
// depend on the starting cell reset it between cases. The last test instead starts the real engine
// on a project tree of its own and reads the files it leaves.
struct TextedRun : ::testing::Test {
  void SetUp() override { texted_setup(); }
  // The help strip test leaves its watch callback set; it is taken out here so that later tests
  // are not recorded.
  void TearDown() override { tool_input_watch(0); }
};

// Both loops share n, so the second adds only the lines that are missing: one line gets 39 empty
// ones after it, while 45 lines get none.
std::string crlf_lines(const std::vector<std::string>& lines, int at_least = 40) {
  std::string s;
  int n = 0;
  for (const std::string& l : lines) s += l + "\r\n", ++n;
  for (; n < at_least; ++n) s += "\r\n";
  return s;
}

int edit(const std::string& path, int mode = TEXTED_EDIT) { return texted_edit(T(path), mode); }

TEST_F(TextedRun, SavedFileHasTheNormalForm) {
  std::vector<std::string> many;
  for (int i = 0; i < 45; ++i) many.push_back("line " + std::to_string(i));
  std::string many_file;
  for (const std::string& l : many) many_file += l + "\r\n";
  // The "d" of the first file has no line end and is still saved as a full line. Bytes that are
  // dropped leave no gap, so the second file closes up to "xy".
  struct { const char* name; std::string file; std::string saved; } cases[] = {
      {"tabs, trailing blanks, CR LF", "a\tb  \r\n  c \r\nd", crlf_lines({"a   b", "  c", "d"})},
      {"bytes outside blank..z go", std::string("x{|}~\x80\x01y\r\n", 10), crlf_lines({"xy"})},
      {"a blank-only line empties", "   \r\nq", crlf_lines({"", "q"})},
      {"an empty file becomes forty empty lines", "", crlf_lines({})},
      {"45 lines stay 45", many_file, crlf_lines(many, 45)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = scratch_file(c.file);
    EXPECT_EQ(edit(path), TEXTED_ESC) << "without input a headless editor ends as Esc";
    EXPECT_EQ(read_all(path), c.saved);
    unlink(path.c_str());
  }
}

TEST_F(TextedRun, ViewerWrapsLongLinesAndNeverWrites) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word ";
  // The words make 150 characters. Sixteen of them with the blanks between take 16 * 5 - 1 = 79,
  // the blank at column 79 becomes the break, and the other fourteen take 14 * 5 - 1 = 69. The
  // closing 0 in each list is the empty row after the text.
  struct { const char* name; std::string line; int mode; std::vector<int> lengths; } cases[] = {
      {"breaks at the last blank", words, TEXTED_VIEW, {79, 69, 0}},
      {"a line without blanks breaks after 80", std::string(100, 'x'), TEXTED_VIEW, {80, 20, 0}},
      {"exactly 80 stays whole", std::string(80, 'x'), TEXTED_VIEW, {80, 0}},
      {"the editor never wraps", std::string(100, 'x'), TEXTED_EDIT, {100, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_text(c.line + "\n", 0, 0, c.mode);
    for (size_t r = 0; r < c.lengths.size(); ++r) EXPECT_EQ(texted_row_length((int)r), c.lengths[r]) << "row " << r;
  }
  // The TAB and the long line would both change if the viewer saved its own form of the text, so
  // an unchanged file shows that nothing was written.
  std::string original = "a\tb\r\n" + words + "\r\n";
  std::string path = scratch_file(original);
  tool_input_push(0, 0, 0, 'z', 44);
  tool_input_push(0, 0, 0, 0, SC_F2);
  tool_input_push(0, 0, 0, 0, SC_F1);
  tool_input_push(0, 0, 0, 0, SC_ESC);
  tool_input_push(0, 0, 0, 0, SC_F1);
  EXPECT_EQ(edit(path, TEXTED_VIEW), TEXTED_ESC) << "F1 and F2 do not end the viewer";
  // The last F1 is still queued, so it was the Esc that ended the run and not the end of the
  // script.
  EXPECT_EQ(tool_input_pending(), 1);
  EXPECT_EQ(read_all(path), original);
  unlink(path.c_str());
}

TEST_F(TextedRun, EveryEndingKeyWritesTheEditsBack) {
  struct { int scan, character, result; } cases[] = {
      {SC_ESC, 27, TEXTED_ESC}, {SC_F2, 0, TEXTED_F2}, {SC_F1, 0, TEXTED_F1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    std::string path = scratch_file("abc\r\n");
    // The case before left its cursor after the typed k; without the reset the next k would land
    // at column 1 and give "akbc".
    SETTINGS.editor_state[2] = SETTINGS.editor_state[3] = 0;
    tool_input_clear();
    tool_input_push(0, 0, 0, 'k', 37);
    tool_input_push(0, 0, 0, c.character, c.scan);
    tool_input_push(0, 0, 0, 'j', 36);   // never reached
    EXPECT_EQ(edit(path), c.result);
    EXPECT_EQ(read_all(path), crlf_lines({"kabc"}));
    unlink(path.c_str());
  }
}

std::string numbered_file(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

TEST_F(TextedRun, PositionIsKeptForTheNextCall) {
  std::string path = scratch_file(numbered_file(100));
  tool_input_push(0, 0, 0, 0, SC_PGDN);
  tool_input_push(0, 0, 0, 0, SC_RIGHT);
  tool_input_push(0, 0, 0, 0, SC_RIGHT);
  edit(path);
  int32_t top = TEXTED.top;
  EXPECT_EQ(std::string((const char*)TEXTED.buffer + top, 4), "L39\r");
  // The slots hold the top offset, the text length, the cursor column and the cursor row, in that
  // order.
  EXPECT_EQ(SETTINGS.editor_state[0], top);
  EXPECT_EQ(SETTINGS.editor_state[1], TEXTED.length);
  EXPECT_EQ(SETTINGS.editor_state[2], 2);
  EXPECT_EQ(SETTINGS.editor_state[3], 39);
  // Reopened: the same top line and cursor cell.
  TEXTED.top = TEXTED.column = TEXTED.row = 0;
  edit(path);
  EXPECT_EQ(TEXTED.top, top);
  EXPECT_EQ(TEXTED.column, 2);
  EXPECT_EQ(TEXTED.row, 39);
  // A kept top inside a line goes back to the line's start; a cursor off
  // the screen is held to it.
  SETTINGS.editor_state[0] = top + 2;
  SETTINGS.editor_state[2] = 500;
  SETTINGS.editor_state[3] = -7;
  edit(path);
  EXPECT_EQ(TEXTED.top, top);
  EXPECT_EQ(TEXTED.column, 79);
  EXPECT_EQ(TEXTED.row, 0);
  // A kept top past the text's end shows its last 40 lines.
  SETTINGS.editor_state[0] = 1000000000;
  SETTINGS.editor_state[3] = 0;
  edit(path);
  // 100 lines less the 40 shown make L60 the top line.
  EXPECT_EQ(std::string((const char*)TEXTED.buffer + TEXTED.top, 4), "L60\r");
  EXPECT_EQ(TEXTED.row, 39) << "the cursor row follows the top moving back";
  unlink(path.c_str());
}

TEST_F(TextedRun, MouseDragSelectsAndTypingReplaces) {
  // Cells are 8 by 12 pixels, so (47, 38) is column 5, row 3. That cell is the line end of "line3"
  // and belongs to the selection, which is why "line4" joins on after the Z. In the third case Z
  // goes in at the pressed cell and removes nothing.
  struct { const char* name; int x2, y2; std::string saved; } cases[] = {
      {"cell to cell over rows", 47, 38, crlf_lines({"line0", "linZline4"})},
      {"x 0 ends on column 79 of the row above", 0, 26, crlf_lines({"line0", "linZline2", "line3", "line4"})},
      {"a drag up leaves an empty selection", 8, 2, crlf_lines({"line0", "linZe1", "line2", "line3", "line4"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = scratch_file("line0\r\nline1\r\nline2\r\nline3\r\nline4\r\n");
    SETTINGS.editor_state[0] = SETTINGS.editor_state[2] = SETTINGS.editor_state[3] = 0;
    tool_input_clear();
    tool_input_push(24, 14, 1, 0, 0);   // press on column 3, row 1
    tool_input_push(c.x2, c.y2, 1, 0, 0);
    tool_input_push(c.x2, c.y2, 0, 0, 0);
    tool_input_push(0, 0, 0, 'Z', 44);
    edit(path);
    EXPECT_EQ(read_all(path), c.saved);
    unlink(path.c_str());
  }
}

// Leaves font 1 selected for the checks that follow; the test puts font 0 back at its end.
void redraw_text(const std::string& s, int mode, int column = 0, int row = 0) {
  font_select(1);
  open_text(s, column, row, mode);
  texted_redraw();
}

TEST_F(TextedRun, CommentsOverflowAndSelectionOnScreen) {
  // Row 0: "ab ;cd" with the cursor far right on row 5 so nothing is inverted.
  redraw_text("ab ;cd", TEXTED_EDIT, 40, 5);
  // With 8-pixel columns "ab" covers x 0 to 15, and ";cd" in columns 3 to 5 covers x 24 to 47. The
  // rectangles include both corners.
  EXPECT_GT(count_colour(0, 0, 15, 11, TEXTED_TEXT), 5) << "text before the comment";
  EXPECT_EQ(count_colour(0, 0, 15, 11, TEXTED_COMMENT), 0);
  EXPECT_GT(count_colour(24, 0, 47, 11, TEXTED_COMMENT), 5) << "the ';' and after it";
  EXPECT_EQ(count_colour(24, 0, 47, 11, TEXTED_TEXT), 0);
  redraw_text("ab ;cd", TEXTED_VIEW, 40, 5);
  EXPECT_GT(count_colour(24, 0, 47, 11, TEXTED_VIEW_TEXT), 5) << "the viewer draws comments like text";
  EXPECT_EQ(count_colour(0, 0, 639, 11, TEXTED_COMMENT), 0);
  // A 90-character line: columns 0..77 drawn, the marker at 78, nothing at 79.
  redraw_text(std::string(90, 'x'), TEXTED_EDIT, 40, 5);
  EXPECT_GT(count_colour(616, 0, 623, 11, TEXTED_TEXT), 0);
  EXPECT_GT(count_colour(624, 0, 631, 11, TEXTED_MARKER), 0);
  EXPECT_EQ(count_colour(624, 0, 639, 11, TEXTED_TEXT), 0);
  EXPECT_EQ(count_colour(632, 0, 639, 11, TEXTED_MARKER), 0);
  // An empty selection inverts the cursor cell only.
  redraw_text("", TEXTED_EDIT, 2, 1);
  EXPECT_EQ(count_colour(16, 12, 23, 23, 255), 96);
  // The same 96 pixels (8 * 12) over the whole screen show that no other cell is inverted.
  EXPECT_EQ(count_colour(0, 0, 639, 479, 255), 96);
  // Cursor (5, 1) to end (2, 3): row 1 from x 40 right, row 2 whole, row 3 to x 23.
  open_text("", 5, 1, TEXTED_EDIT);
  TEXTED.end_column = 2;
  TEXTED.end_row = 3;
  texted_redraw();
  EXPECT_EQ(count_colour(0, 12, 39, 23, 255), 0);
  EXPECT_EQ(count_colour(40, 12, 639, 23, 255), 600 * 12);
  EXPECT_EQ(count_colour(0, 24, 639, 35, 255), 640 * 12);
  // The end cell counts too: columns 0 to 2 are 24 pixels wide.
  EXPECT_EQ(count_colour(0, 36, 23, 47, 255), 24 * 12);
  EXPECT_EQ(count_colour(24, 36, 639, 479, 255), 0);
  font_select(0);
}

std::vector<std::vector<uint8_t>> SEEN;
// Copies the whole panel, one byte a pixel, into the slot of the given script entry, so a test can
// look at earlier screens after the run has ended.
void watch(int32_t entry) {
  if ((int)SEEN.size() <= entry) SEEN.resize(entry + 1);
  SEEN[entry].assign(BLOCKS.panel_screen, BLOCKS.panel_screen + 640 * 480);
}
// Counts the pixels of colour c in a recorded screen, both corners included. An entry past the
// last recorded one throws and fails the test.
int seen_count(int entry, int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += SEEN.at(entry)[y * 640 + x] == c;
  return n;
}

TEST_F(TextedRun, HelpStripEverySixtyFourthWaitPass) {
  std::string path = scratch_file(numbered_file(3));
  for (int mode : {TEXTED_EDIT, TEXTED_VIEW}) {
    SCOPED_TRACE(mode);
    SEEN.clear();
    tool_input_clear();
    tool_input_watch(watch);
    // Entries count from 0, so the 64th and the 128th pass are entries 63 and 127; 130 idle
    // entries are enough to reach both.
    for (int i = 0; i < 130; ++i) tool_input_push(300, 300, 0, 0, 0);
    edit(path, mode);
    int expect = mode == TEXTED_EDIT ? 1 : 0;
    EXPECT_EQ(seen_count(62, 511, 470, 639, 479, TEXTED_MARKER), 0);
    // The count is compared with a limit first and the outcome with the mode, so the same line
    // demands a strip in the editor and none in the viewer.
    EXPECT_EQ(seen_count(63, 511, 470, 639, 479, TEXTED_MARKER) > 500, expect == 1) << "the 64th pass";
    EXPECT_EQ(seen_count(63, 480, 471, 510, 479, TEXTED_LINE_FIELD) > 100, expect == 1);
    if (expect) {
      // The second cell differs from the first.
      std::vector<uint8_t> a(SEEN[63].begin(), SEEN[63].end()), b(SEEN[127].begin(), SEEN[127].end());
      int differ = 0;
      for (int y = 470; y < 480; ++y)
        for (int x = 511; x < 640; ++x) differ += a[y * 640 + x] != b[y * 640 + x];
      EXPECT_GT(differ, 10);
    }
  }
  unlink(path.c_str());
}

TEST_F(TextedRun, OversizeFileIsNeverWrittenBack) {
  std::string big;
  while (big.size() < 70000) big += std::string(60, 'a') + "\r\n";
  std::string path = scratch_file(big);
  // The typed q is an edit that would show in the file if it were written back.
  tool_input_push(0, 0, 0, 'q', 16);
  EXPECT_EQ(edit(path), TEXTED_ESC);
  EXPECT_LE(TEXTED.length, TEXTED_CAPACITY);
  EXPECT_EQ(read_all(path), big);
  unlink(path.c_str());
}

TEST_F(TextedRun, CtrlHoldsThroughTheLoop) {
  std::string path = scratch_file("abc\r\n");
  window_key_inject(29, 1);   // Ctrl down, seen from the first pump on
  tool_input_push(0, 0, 0, 8, SC_H);
  EXPECT_EQ(edit(path), TEXTED_CTRL_H);
  window_key_inject(29, 0);
  // Ctrl has been let go, and one more run with an empty entry lets the editor see that before the
  // next test.
  tool_input_push(0, 0, 0, 0, 0);
  edit(path);
  unlink(path.c_str());
}

TEST(TextedEngine, BrainEditingRunWritesTheBrainAndThePosition) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/te.prj";
  // The record has 50 fields: four given here, zeros for 5 to 35, a 1 in field 36 and zeros for 37
  // to 50.
  std::string r = "alpha|./visuals/box.v3d|./sounds/null_.wav|-";
  for (int f = 5; f <= 35; ++f) r += "|0";
  r += "|1";
  for (int f = 37; f <= 50; ++f) r += "|0";
  testenv_write(prj, ";v1.0\r\n1\r\n" + r + "\r\n||\r\n@0\r\nif a>1\r\nb=2\r\n");
  // Type "x", End, "y", then the script runs out (Esc).
  testenv_write(tree + "script.txt", "0 0 0 120 45\n0 0 0 0 79\n0 0 0 121 21\n");
  // The 13 is the run mode for editing a brain.
  testenv_write(tree + "runmode.ini", prj + "\r\n13\r\n0\r\n0\r\n0\r\n");
  int status = testenv_run(tree, testenv_engine(tree), {},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                            "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
  EXPECT_EQ(status, 0);
  std::string project = testenv_read(prj);
  // x went in at column 0 and y after End, so only the first brain line changes.
  EXPECT_NE(project.find("\r\n@0\r\nxif a>1y\r\nb=2\r\n"), std::string::npos) << project;
  std::string ini = testenv_read(tree + "data/zelko.ini");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < ini.size()) {
    size_t end = ini.find("\r\n", start);
    // A last line without CR LF is kept too: its end becomes the end of the file, and start then
    // moves past it and stops the loop.
    if (end == std::string::npos) end = ini.size();
    lines.push_back(ini.substr(start, end - start));
    start = end + 2;
  }
  // An ASSERT, because the checks below read up to lines[6] and must not run on a shorter list.
  ASSERT_GE(lines.size(), 7u) << ini;
  EXPECT_EQ(lines[3], "0") << "top line";
  // "xif a>1y" has eight characters and the cursor stands after the last one.
  EXPECT_EQ(lines[5], "8") << "cursor column";
  EXPECT_EQ(lines[6], "0") << "cursor row";
  testenv_remove_tree(tree);
}

}  // namespace
