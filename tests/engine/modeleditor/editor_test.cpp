// Model editor under scripted input: list clicks, copy and paste, frames and
// parts, the texture view's offsets and scale drag, the larger step with
// Space held, the screen layout, the save question, the frame list editor,
// and the real engine's run mode 7.
#include <gtest/gtest.h>

#include "modeled_support.h"
#include "platform/window.h"
#include "testenv.h"

namespace {

int line_y(int n) { return MODELED_LIST_Y + n * MODELED_LIST_STEP + 3; }

// Typed after the entry `after` took effect: the save question's answer.
std::string& answer() { static std::string a; return a; }
int& answer_after() { static int n = -1; return n; }
// Keys typed after other entries: a box the click opened reads them.
struct Typed { int entry; std::string chars; int scan; };
std::vector<Typed>& typed_after() { static std::vector<Typed> t; return t; }
void answer_watch(int32_t entry) {
  snapshot_watch(entry);
  for (const Typed& t : typed_after())
    if (t.entry == entry) {
      for (char c : t.chars) typed_queue_push((uint8_t)c, c == '\b' ? SC_BACKSPACE : 0);
      typed_queue_push(t.scan == 28 ? 13 : 0, t.scan);
    }
  if (entry != answer_after()) return;
  for (char c : answer()) typed_queue_push((uint8_t)c, 0);
  typed_queue_push(13, 28);
}
// A click whose release is followed by keys for the box it opens.
void click_then(int x, int y, int buttons, const std::string& chars, int scan) {
  click(x, y, buttons);
  typed_after().push_back({tool_input_pending() - 1, chars, scan});
}

struct Editor : ::testing::Test {
  std::string dir, visual;
  std::vector<std::string> original;
  void SetUp() override {
    dir = modeled_folder();
    visual = dir + "car.v3d";
    original = {part_line(1, dir + "tri.3ds"), part_line(1, dir + "near.3ds"), part_line(2, dir + "tri.3ds")};
    write_file(visual, crlf(original));
    snapshots_start();
    tool_input_watch(answer_watch);
    answer_after() = -1;
    typed_after().clear();
  }
  void TearDown() override { tool_input_watch(0); }
  // Esc as the last entry, then the name typed into the save question.
  int run(const std::string& name) {
    key(27, SC_ESC);
    answer() = name;
    answer_after() = tool_input_pending() - 1;
    return modeled_edit(T(visual));
  }
  std::string saved(const std::string& name) { return read_all(dir + "visuals/myvisual/" + name + ".v3d"); }
};

TEST_F(Editor, ListClicksCopyPasteAndSave) {
  click(200, line_y(9));                    // frame 1 part 1: texture mode 1 -> 2
  key('.', 52);                             // copy part 1
  click(200, line_y(3));                    // part 2
  key('/', 53, 200, line_y(9));             // paste its texture mode
  key('/', 53, 200, line_y(16));            // colour line: fields 25-28 (the same values)
  click(200, line_y(2));                    // frame 2, part 1
  click(200, line_y(15), RIGHT);            // faces flip toggled
  click(200, line_y(13), RIGHT);            // quality 3 -> 2
  ASSERT_EQ(run("mine"), 1);
  std::vector<std::string> expect = original;
  expect[0] = modeled_set_field(expect[0], 4, "2");
  expect[1] = modeled_set_field(expect[1], 4, "2");
  expect[2] = modeled_set_field(modeled_set_field(expect[2], 7, "1"), 5, "2");
  EXPECT_EQ(saved("mine"), crlf(expect));
  EXPECT_EQ(read_all(dir + "temp.tmp"), crlf(expect)) << "the working copy holds every edit";
  EXPECT_EQ(read_all(visual), crlf(original)) << "the chosen visual is untouched";
  EXPECT_EQ(MODELED.frame, 2);
  EXPECT_EQ(MODELED.part, 1);
}

TEST_F(Editor, BoxesOfTheList) {
  click_then(200, line_y(6), LEFT, "140", 28);        // morphing, held to 100
  click_then(200, line_y(3), LEFT, "", 0);            // part 2
  click(200, line_y(16));                             // six-view part: the colour line is inert
  click(200, line_y(9), RIGHT);                       // colour only
  click_then(200, line_y(16), RIGHT, "\b\b\b\b\b\b9-300", 28);  // 255-29-300, held to 255
  click_then(200, line_y(16), LEFT, "\bx", 28);           // 255-29-25x: not three numbers, kept
  click_then(200, line_y(16), LEFT, "\b\b\b7", 28);      // 255-29-7
  click_then(350, line_y(3), LEFT, "", 59);           // F1: ADD NEW PART after part 2
  click_then(350, line_y(3), LEFT, "", 1);            // Esc: nothing
  click_then(200, line_y(2), LEFT, "", 0);            // frame 2
  click_then(350, line_y(3), LEFT, "", 60);           // F2: delete its only part: refused
  ASSERT_EQ(run("boxes"), 1) << read_all(dir + "temp.tmp");
  std::vector<std::string> expect = original;
  expect[0] = modeled_set_field(expect[0], 31, "100");
  expect[1] = modeled_set_field(modeled_set_field(modeled_set_field(expect[1], 25, "255"), 26, "29"), 27, "7");
  expect[1] = modeled_set_field(expect[1], 4, "0");
  expect.insert(expect.begin() + 2, "1" + std::string(V3D_DEFAULT_PART));
  EXPECT_EQ(saved("boxes"), crlf(expect));
}

TEST_F(Editor, ModelAndTextureChoices) {
  click(200, line_y(4));                    // source model: the browser opens at its folder
  click(120, 140);                          // tile 0: big.3ds (names in order)
  hover(0, 0);                              // the screen after the choice
  click(200, line_y(8));                    // texture: cancelled in the browser
  key(27, SC_ESC);
  const int after_choice = 4;               // entries: press, release, tile press, release, hover
  ASSERT_EQ(run("chosen"), 1);
  std::string l = saved("chosen").substr(0, saved("chosen").find("\r\n"));
  EXPECT_EQ(modeled_field(l, 3), "./big.3ds") << "kept in the working folder's ./ form";
  EXPECT_EQ(modeled_field(l, 2), "./images/default_.bmp") << "a cancelled choice keeps the field";
  // A part of 750 triangles in one chunk: the preview only says so.
  EXPECT_EQ(snap_count(after_choice, 381, 294, 541, 476, 0) + snap_count(after_choice, 381, 294, 541, 476, 255),
            161 * 183);
  EXPECT_LT(snap_count(after_choice, 381, 294, 541, 476, 0), 161 * 183 - 20) << "the note is written";
  EXPECT_EQ(snap_count(after_choice, 381, 294, 541, 360, 255), 0) << "no wireframe above the note";
}

TEST_F(Editor, FrameAndPartStepsWrap) {
  click(200, line_y(2));                    // frame 2
  click(200, line_y(2));                    // back to 1
  click(200, line_y(2), RIGHT);             // 2 (wraps backward)
  click(200, line_y(3));                    // frame 2 has one part: stays 1
  click(200, line_y(2));                    // frame 1
  click(200, line_y(3), RIGHT);             // part 2 (wraps backward)
  run("");
  EXPECT_EQ(MODELED.frame, 1);
  EXPECT_EQ(MODELED.part, 2);
  EXPECT_FALSE(exists(dir + "visuals/myvisual/.v3d"));
}

TEST_F(Editor, TextureViewOffsetsAndScaleDrag) {
  click(330, 150);                          // view 1 (the wrap direction): fields 13, 14
  key('3', 4);                              // view 3 under edit: fields 17, 18
  click(300, 120);
  tool_input_push(300, 100, RIGHT, 0, 0);   // drag 100 pixels right: +10 %
  tool_input_push(350, 100, RIGHT, 0, 0);
  tool_input_push(400, 100, RIGHT, 0, 0);
  tool_input_push(400, 100, 0, 0, 0);
  click(330, 150, RIGHT);                   // a right click without moving keeps the scale
  ASSERT_EQ(run("tex"), 1);
  std::string l = saved("tex").substr(0, saved("tex").find("\r\n"));
  struct F { int field; const char* value; };
  const F fields[] = {{13, "10"}, {14, "20"}, {17, "-20"}, {18, "-10"}, {12, "27500"}, {15, "0"}, {16, "0"}};
  for (const F& f : fields) EXPECT_EQ(modeled_field(l, f.field), f.value) << "field " << f.field;
}

TEST_F(Editor, SpaceHeldStepsThreeTimes) {
  window_key_inject(SC_SPACE, 1);
  click(200, line_y(13));                   // quality 3 -> 2 (three steps forward)
  click(200, line_y(9), RIGHT);             // texture mode 1 -> 2
  key(0, 0);
  int saved_ok = run("space");
  window_key_inject(SC_SPACE, 0);
  ASSERT_EQ(saved_ok, 1);
  std::string l = saved("space").substr(0, saved("space").find("\r\n"));
  EXPECT_EQ(modeled_field(l, 5), "2");
  EXPECT_EQ(modeled_field(l, 4), "2");
}

TEST_F(Editor, ScreenLayout) {
  hover(0, 0);
  run("");
  // Entry 0 shows the first drawing: the frame of the preview, the list text,
  // and the top view of frame 1 (two parts of the same triangle shape).
  struct R { int x1, y1, x2, y2, colour, least; const char* what; };
  const R regions[] = {
      {380, 293, 542, 293, 255, 163, "preview frame, top"},
      {380, 477, 542, 477, 255, 163, "preview frame, bottom"},
      {381, 294, 541, 476, 255, 100, "wireframe inside"},
      {98, 292, 377, 302, 255, 20, "VISUAL NAME line"},
      {98, 303, 377, 313, 255, 0, "line 1 is empty"},
  };
  for (const R& r : regions) {
    int n = snap_count(0, r.x1, r.y1, r.x2, r.y2, r.colour);
    if (r.least) EXPECT_GE(n, r.least) << r.what;
    else EXPECT_EQ(n, 0) << r.what;
  }
  EXPECT_GT(snap_count(0, 0, 0, 639, 258, 255), 50) << "six-view part: its wireframes in the texture view";
  EXPECT_EQ(snap_count(0, 0, 259, 97, 479, 255), 0) << "nothing left of the list";
}

TEST_F(Editor, BlankOrRefusedNameSavesNothing) {
  click(200, line_y(9));
  EXPECT_EQ(run(""), 0);
  EXPECT_FALSE(exists(dir + "visuals/myvisual"));
  // An existing name asks first; headless, the box answers " RENAME " and the
  // second answer is blank: the old file stays.
  mkdir((dir + "visuals").c_str(), 0777);
  mkdir((dir + "visuals/myvisual").c_str(), 0777);
  write_file(dir + "visuals/myvisual/old.v3d", "keep\r\n");
  snapshots_start();
  tool_input_watch(answer_watch);
  click(200, line_y(9));
  EXPECT_EQ(run("old"), 0);
  EXPECT_EQ(read_all(dir + "visuals/myvisual/old.v3d"), "keep\r\n");
  // A name with folder parts stays inside the folder.
  snapshots_start();
  tool_input_watch(answer_watch);
  EXPECT_EQ(run("../x"), 1);
  EXPECT_TRUE(exists(dir + "visuals/myvisual/.._x.v3d"));
  EXPECT_FALSE(exists(dir + "visuals/x.v3d"));
}

TEST_F(Editor, FrameListEditorKeepsAnUnchangedList) {
  text_set(ENGINE.data_folder, dir.c_str());
  click(350, line_y(2));                    // the right end of the frame line
  run("");                                  // the text editor ends with the Esc
  std::string list = read_all(dir + "temp2.tmp");
  EXPECT_EQ(list.substr(0, 6), "1\r\n2\r\n");
  EXPECT_EQ(list.find_first_not_of("\r\n", 6), std::string::npos) << "the editor adds empty lines only";
  EXPECT_EQ(MODELED.lines, original);
  EXPECT_EQ(read_all(dir + "temp.tmp"), crlf(original));
}

TEST(ModeledEngine, RunModeSevenEditsTheChosenVisual) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/m.prj";
  testenv_write(prj, ";v1.0\r\n0\r\n");
  // Tile 0 of the thumbnail browser is visuals/default_.v3d; then one step of
  // the texture mode; the script runs out and the name stays blank.
  testenv_write(tree + "script.txt",
                "100 120 1\n100 120 0\n200 " + std::to_string(line_y(9)) + " 1\n200 " +
                    std::to_string(line_y(9)) + " 0\n");
  testenv_write(tree + "runmode.ini", prj + "\r\n7\r\n0\r\n0\r\n0\r\n");
  int status = testenv_run(tree, testenv_engine(tree), {},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                            "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
  EXPECT_EQ(status, 0);
  std::string original = testenv_read(tree + "visuals/default_.v3d");
  std::string work = testenv_read(tree + "temp.tmp");
  ASSERT_FALSE(work.empty()) << "the working copy";
  std::string first = work.substr(0, work.find("\r\n"));
  std::string before = original.substr(0, original.find("\r\n"));
  for (char& c : before) if (c == '\\') c = '/';
  EXPECT_EQ(first, modeled_set_field(before, 4, std::to_string((modeled_field_int(before, 4) + 1) % 4)));
  EXPECT_EQ(testenv_read(tree + "visuals/default_.v3d"), original);
  EXPECT_FALSE(testenv_exists(tree + "visuals/myvisual"));
  testenv_remove_tree(tree);
}

}  // namespace
