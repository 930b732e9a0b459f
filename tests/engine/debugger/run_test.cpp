// run_test.cpp -- debug runs of the real engine: breakpoints, watches and
// traced lines in the log of a headless run, conditions from the side file,
// the compile-error side file, and a window run held by its breakpoints,
// stepped line by line and by tick, with the overlay's picture.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

#include "../run/runkit.cpp"
#include "core/engine.h"
#include "testenv.h"
#include "ui/panel.h"

namespace {

// Element 0 counts ticks and sets x once n reaches 3; element 1 adds 2 to y.
const char* COUNTER = "var n=0\nvar x=0\nn = n + 1\nif n = 3\n  x = 7\nendif\n";
const char* OTHER = "var y=0\ny = y + 2\n";

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find('\n', at);
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST(DebugHeadless, BreakWatchAndTraceLinesInTheLog) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"counter", COUNTER}, {"other", OTHER}});
  Dump plain, debugged;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "2"}, &plain), 0);
  std::string plain_dump = testenv_read(tree + "dump.txt");
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "2", "--break", "counter:5",
                              "--watch", "0:x", "--trace-lines", "other", "--debug-log", tree + "log.txt"},
                       &debugged), 0);
  EXPECT_EQ(testenv_read(tree + "dump.txt"), plain_dump);  // the dump does not change
  std::vector<std::string> expected = {
      "step 0 element 1 line 2 trace",
      "step 0 element 1 line 2 trace",
      "step 0 element 0 line 5 break n=3 x=0",
      "step 0 element 0 line 5 watch x=7",
      "step 0 element 1 line 2 trace",
      "step 0 element 1 line 2 trace",
      "step 1 element 1 line 2 trace",
      "step 2 element 1 line 2 trace",
  };
  EXPECT_EQ(lines_of(testenv_read(tree + "log.txt")), expected);

  // Bad debugger options end with the usage status.
  const std::vector<std::string> bad[] = {
      {"--break", "counter"}, {"--break", "0:0"}, {"--break", "0:x"}, {"--watch", "0:"},
      {"--debug-log", tree + "no/such/folder/log.txt"}, {"--trace-lines"}};
  for (const auto& extra : bad) {
    std::vector<std::string> args = {"--headless", "--project", project, "--steps", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(testenv_run(tree, testenv_engine(tree), args), 2) << extra[0] << " " << extra.back();
  }
  testenv_remove_tree(tree);
}

TEST(DebugHeadless, SideFileConditionsAndCompileErrors) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"counter", COUNTER}, {"other", OTHER}});
  // A condition over the element's variables; a breakpoint of the other
  // element whose condition does not compile never stops.
  testenv_write(tree + "projects/t/t.brk", "0 3 if n > 4\r\n1 2 if q > 1\r\n");
  std::string prj_before = testenv_read(project);
  ASSERT_EQ(runkit_run(tree, {"--headless", "--debug", "--project", project, "--steps", "3", "--debug-log",
                              tree + "log.txt"}, nullptr), 0);
  std::vector<std::string> log = lines_of(testenv_read(tree + "log.txt"));
  // Line 3 comes before n grows: n is 4 at step 1.
  std::vector<std::string> expected = {
      "DEBUG: the condition of breakpoint 1 2 does not compile: Unknown symbol 'q'!",
      "step 2 element 0 line 3 break n=5 x=7",
      "step 3 element 0 line 3 break n=6 x=7",
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(testenv_read(project), prj_before);
  EXPECT_FALSE(testenv_exists(tree + "temp/brainerr.dat"));

  // Brains that do not compile: one line each in temp/brainerr.dat.
  project = runkit_write(tree, {{"bad", "var x=0\nx = q\n"}, {"good", OTHER}, {"open", "\nif 1\n"}});
  ASSERT_EQ(runkit_run(tree, {"--headless", "--debug", "--project", project, "--steps", "1"}, nullptr), 0);
  EXPECT_EQ(testenv_read(tree + "temp/brainerr.dat"),
            "0 2 Unknown symbol 'q'!\r\n2 2 If...endif nesting error!\r\n");
  // The editor's Debug command: the engine's own start (runmode.ini) with --debug
  // (and the editor's --no-record).
  std::string ending = runkit_write(tree, {{"bad", "var x=0\nx = q\n"}, {"ender", "exit(-2)\n"}});
  testenv_write(tree + "runmode.ini", ending + "\r\n1\r\n0\r\n0\r\n0\r\n");
  testenv_remove_tree(tree + "temp/brainerr.dat");
  ASSERT_EQ(testenv_run(tree, testenv_engine(tree), {"--no-record", "--debug"},
                        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                         "ZELKO_HEADLESS=1"}, 60), 0);
  EXPECT_EQ(testenv_read(tree + "temp/brainerr.dat"), "0 2 Unknown symbol 'q'!\r\n");
  testenv_remove_tree(tree + "runmode.ini");
  // A run without --debug leaves the file alone; a debug run that compiles removes it.
  project = runkit_write(tree, {{"good", OTHER}});
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "1"}, nullptr), 0);
  EXPECT_TRUE(testenv_exists(tree + "temp/brainerr.dat"));
  ASSERT_EQ(runkit_run(tree, {"--headless", "--debug", "--project", project, "--steps", "1"}, nullptr), 0);
  EXPECT_FALSE(testenv_exists(tree + "temp/brainerr.dat"));
  testenv_remove_tree(tree);
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(y * w + x) * 3]; }
};

Picture picture_read(const std::string& path) {
  Picture p;
  int n = 0;
  uint8_t* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
  if (data) p.rgb.assign(data, data + p.w * p.h * 3);
  stbi_image_free(data);
  return p;
}

bool near(const uint8_t* px, int r, int g, int b) {
  return abs(px[0] - r) < 40 && abs(px[1] - g) < 40 && abs(px[2] - b) < 40;
}

std::vector<std::string> window_run(const std::string& tree, const std::string& project, int steps,
                                    const std::string& keys, const std::string& options = "--debug") {
  testenv_write(tree + "keys.txt", keys);
  testenv_write(tree + "log.txt", "");
  std::string command = "exec ./engine.dll --window " + options + " --project '" + project + "' --steps " +
                        std::to_string(steps) + " --keys keys.txt --dump dump.txt --debug-log log.txt 2>panel.txt";
  EXPECT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, {}, 60), 0);
  return lines_of(testenv_read(tree + "log.txt"));
}

// 1 when the picture shows `s` in the small font with its top-left at (x, y):
// the glyph pixels of the installation's font8.fnt are in the message colour
// and the cells around them are not.
bool shows_text(const Picture& p, const std::string& tree, int x, int y, const char* s) {
  engine_memory_init();
  text path;
  text_set(&path, (tree + "data/panels.pcx").c_str());
  panel_picture_load(&path);
  text_set(&path, (tree + "data/font8.fnt").c_str());
  panel_font_load(&path);
  memset(BLOCKS.panel_screen, 0, PANEL_W * PANEL_H);
  set_text_colour(255);
  set_text_cursor(x, y);
  text t;
  text_set(&t, s);
  draw_text(&t);
  uint16_t ink = PANEL.palette16[panel_colour(PANEL_COLOUR_MESSAGE)];
  int r = (ink >> 11) << 3, g = ((ink >> 5) & 63) << 2, b = (ink & 31) << 3;
  int inked = 0;
  for (int yy = y; yy < y + 10; ++yy)
    for (int xx = x; xx < x + text_width(&t); ++xx) {
      bool glyph = BLOCKS.panel_screen[yy * PANEL_W + xx] != 0;
      inked += glyph;
      if (glyph != near(p.at(xx, yy), r, g, b)) return false;
    }
  return inked > 0;
}

// A window run held at a breakpoint from the side file: B takes it away,
// F10 steps to the next line that runs (the other element's), F12 keeps the
// picture, Up selects the counter, PgUp moves to its line 4, B sets a
// breakpoint there (written to the side file), F8 goes on, and the new
// breakpoint stops every later tick. All of it while the step count stands.
TEST(DebugWindow, HeldSteppedAndShown) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"counter", COUNTER}, {"other", OTHER}});
  testenv_write(tree + "projects/t/t.brk", "0 5\r\n");
  std::vector<std::string> log = window_run(tree, project, 2,
                                            "1 down 48\n1 up 48\n"    // B
                                            "1 down 68\n1 up 68\n"    // F10
                                            "1 down 88\n1 up 88\n"    // F12
                                            "1 down 72\n1 up 72\n"    // Up
                                            "1 down 73\n1 up 73\n"    // PgUp
                                            "1 down 48\n1 up 48\n"    // B
                                            "1 down 66\n1 up 66\n");  // F8
  std::vector<std::string> expected = {
      "step 0 element 0 line 5 break n=3 x=0",
      "step 0 element 1 line 2 step y=4",
      "DEBUG: picture saved: " + tree + "temp/debugger.png",
      "step 0 element 0 line 4 break n=4 x=7",
      "step 1 element 0 line 4 break n=5 x=7",
      "step 2 element 0 line 4 break n=6 x=7",
  };
  EXPECT_EQ(log, expected) << testenv_read(tree + "log.txt");
  EXPECT_EQ(testenv_read(tree + "projects/t/t.brk"), "0 4\r\n");
  Dump dump = runkit_read_dump(tree + "dump.txt");
  ASSERT_TRUE(dump.read);
  EXPECT_EQ(dump.steps, 2);
  EXPECT_EQ(dump.elements[0].variable(0), 6);

  // The picture: element 1 selected in the list and its line 2 marked.
  Picture p = picture_read(tree + "temp/debugger.png");
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 480);
  EXPECT_TRUE(near(p.at(100, 38), 40, 80, 160)) << "element row";
  EXPECT_FALSE(near(p.at(100, 28), 40, 80, 160)) << "element 0 row";
  EXPECT_TRUE(near(p.at(600, 38), 40, 80, 160)) << "brain line 2";
  EXPECT_FALSE(near(p.at(600, 28), 40, 80, 160)) << "brain line 1";
  // The element's variable with its value, and its position in metres.
  EXPECT_TRUE(shows_text(p, tree, 8, 323, "y = 4"));
  EXPECT_FALSE(shows_text(p, tree, 8, 323, "y = 6"));
  EXPECT_TRUE(shows_text(p, tree, 399, 323, "3 position x 0 (0.000 m)"));
  testenv_remove_tree(tree);
}

// The pause key pauses after the tick (Pause, or Ctrl+F8 held), F11 runs
// one tick and pauses again; the brains do not see the keys of the pause.
TEST(DebugWindow, PauseKeyAndTickStep) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"counter", "var n=0\nvar k=0\nn = n + 1\nif keyboard(30)\n  k = k + 1\nendif\n"}});
  std::vector<std::string> log = window_run(tree, project, 6,
                                            "2 down 69\n2 up 69\n"  // Pause
                                            "3 down 87\n3 up 87\n"  // F11 (paused)
                                            "4 down 30\n"            // A held down in the next pause
                                            "4 down 66\n4 up 66\n"  // F8
                                            "5 down 29\n5 down 66\n6 up 66\n6 up 29\n");  // Ctrl+F8
  std::vector<std::string> expected = {"step 2 pause", "step 3 pause", "step 5 pause"};
  EXPECT_EQ(log, expected) << testenv_read(tree + "log.txt");
  Dump dump = runkit_read_dump(tree + "dump.txt");
  ASSERT_TRUE(dump.read);
  EXPECT_EQ(dump.elements[0].variable(0), 10);
  EXPECT_EQ(dump.elements[0].variable(1), 0);  // A pressed while paused never reached the brain

  // A run that is no debug run never pauses: every key goes to the brains.
  testenv_write(tree + "keys.txt", "2 down 69\n2 up 69\n3 down 30\n");
  std::string command = "exec ./engine.dll --window --project '" + project +
                        "' --steps 6 --keys keys.txt --dump dump.txt 2>panel.txt";
  ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, {}, 60), 0);
  EXPECT_EQ(testenv_read(tree + "panel.txt").find("pause"), std::string::npos);
  dump = runkit_read_dump(tree + "dump.txt");
  EXPECT_EQ(dump.elements[0].variable(1), 4);  // A held from step 3 to 6

  // The watch line stays on the frames: paused, the overlay hidden (H), the
  // picture (F12) shows the last frame with "0.n=..." in white at the top.
  log = window_run(tree, project, 4, "3 down 69\n3 up 69\n4 down 35\n4 up 35\n4 down 88\n4 up 88\n",
                   "--watch counter:n");
  Picture p = picture_read(tree + "temp/debugger.png");
  ASSERT_EQ(p.w, 640);
  int white_top = 0, white_below = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) (y < 10 ? white_top : white_below) += near(p.at(x, y), 255, 255, 255);
  EXPECT_GT(white_top, 20);
  EXPECT_EQ(white_below, 0);
  testenv_remove_tree(tree);
}

}  // namespace
