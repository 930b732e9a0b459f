// Settings screens and small tools: the quality word's option list and its
// steps, the visibility questions and their re-asking, the hood and
// display-area rectangles, the scan-code finder, the picture renamers, and
// the real engine's run modes 11 and 14 saving what they edited.
#include <gtest/gtest.h>

#include "../uitools/uitools_support.h"
#include "brain/builtins/aspect.h"
#include "core/testrun.h"
#include "render/display.h"
#include "render/pcx.h"
#include "testenv.h"
#include "tools/display_area.h"
#include "tools/renamer.h"
#include "tools/settings_screens.h"

namespace {

// Keyboard scan codes. The function keys run on from SC_F1, so SC_F1 + 3 is F4 (62); the bare
// numbers in the tests and scripts follow the same row: 61 is F3, 63 is F5, 66 is F8 and 68 is
// F10.
enum { SC_ENTER = 28, SC_F1 = 59, SC_F2 = 60 };

// Types an answer into an input box: clears what is offered, then Enter.
void answer(const std::string& s) {
  // Sixteen Backspaces and sixteen Deletes empty the box wherever the cursor stands, as long as no
  // more than 16 characters lie on either side of it. A longer offered text would be left mixed
  // with the answer.
  for (int i = 0; i < 16; ++i) key(8, 14);
  for (int i = 0; i < 16; ++i) key(0, 83);
  for (char c : s) key(c, c == '&' ? 8 : 2);
  key(13, SC_ENTER);
}

// Fields count from 1: in "a|b|c", n = 2 moves start to 2 and takes one character, "b". The last
// field has no bar after it, so the length comes out huge and substr cuts it at the end. Asking
// for one field too many wraps start back to 0 and gives the first field again.
std::string field_of(const std::string& list, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = list.find('|', start) + 1;
  return list.substr(start, list.find('|', start) - start);
}

// PROJECT is global, so each test starts by putting back the visibility defaults, no background
// picture and one repetition; otherwise values edited by one test would be the offered answers of
// the next.
struct Small : ::testing::Test {
  void SetUp() override {
    tools_setup();
    visibility_default();
    text_set(&PROJECT.background, "");
    PROJECT.repetitions = 1;
  }
  void TearDown() override { tool_input_watch(0); }
};

TEST(EngineSettings, EntriesShowTheQualityWord) {
  engine_memory_init();
  // The default word is 0x30F: device 3 in bits 0-1, bits 2, 3 and 8 set, bits 4-7 clear, sound 1
  // in bits 9-10 and mixing 0 in bits 11-12. Each expected entry below reads off one of these,
  // entries 2 to 8 from the bit of the same number.
  const std::string d = S(settings_quality_entries(QUALITY_DEFAULT));
  const char* expect[10] = {"HARDWARE DEVICE", "NORMAL DISPLAY", "TEXTURE FILTERING: YES", "FOG EFFECT: NO",
                            "DITHERING: NO", "ADVANCED SPECULARITY: NO", "HIGH QUALITY TEXTURES: NO",
                            "3D BACKGROUND: YES", "SOUND QUALITY: NORMAL", "SOUND MIXING QUALITY: LOW"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(field_of(d, i + 1), expect[i]) << "entry " << i + 1;
  struct C { uint32_t q; int entry; const char* text; };
  // Devices 1 and 3 show the same text. 0x1E00 fills both two-bit sound fields with 3, while
  // 0x0800 and 0x0200 set just one of them to 1, which shows that neither entry reads the other's
  // bits.
  const C cases[] = {
      {0, 1, "SOFTWARE DEVICE (RGB)"}, {1, 1, "HARDWARE DEVICE"}, {2, 1, "SOFTWARE DEVICE (RAMP)"},
      {3, 1, "HARDWARE DEVICE"},       {0, 2, "TEST MODE DISPLAY"}, {0x10, 4, "FOG EFFECT: YES"},
      {0x1E00, 9, "SOUND QUALITY: ULTRA-HIGH"}, {0x1E00, 10, "SOUND MIXING QUALITY: ULTRA-HIGH"},
      {0x0800, 10, "SOUND MIXING QUALITY: NORMAL"}, {0x0200, 9, "SOUND QUALITY: NORMAL"},
  };
  for (const C& c : cases)
    EXPECT_EQ(field_of(S(settings_quality_entries(c.q)), c.entry), c.text) << std::hex << c.q << " " << c.entry;
}

// Choice 1 cycles the device 0, 1, 2, 0 and takes 3 to 1, so 3 cannot be reached again by
// stepping. Choices 2 to 8 invert the bit of their own number, and 9 and 10 step a two-bit field
// that wraps from 3 to 0 without carrying into its neighbour.
TEST(EngineSettings, ChoicesStepTheWord) {
  engine_memory_init();
  struct C { uint32_t q; std::vector<int> choices; uint32_t expect; const char* what; };
  const C cases[] = {
      {0, {1}, 1, "device 0 -> 1"},
      {0, {1, 1}, 2, "1 -> 2"},
      {0, {1, 1, 1}, 0, "2 -> 0"},
      {QUALITY_DEFAULT, {1}, 0x30D, "3 -> 1"},
      {QUALITY_DEFAULT, {1, 1, 1}, 0x30C, "3 -> 1 -> 2 -> 0"},
      {QUALITY_DEFAULT, {2}, 0x30B, "bit 2 inverted"},
      {QUALITY_DEFAULT, {8, 8}, QUALITY_DEFAULT, "bit 8 twice"},
      {QUALITY_DEFAULT, {4, 5, 6, 7}, 0x3FF, "bits 4-7"},
      {QUALITY_DEFAULT, {9}, 0x50F, "sound 1 -> 2"},
      {QUALITY_DEFAULT, {9, 9}, 0x70F, "sound 1 -> 3"},
      {QUALITY_DEFAULT, {9, 9, 9}, 0x10F, "sound 3 -> 0, bit 8 kept"},
      {QUALITY_DEFAULT, {9, 9, 9, 9}, QUALITY_DEFAULT, "four steps return"},
      {0x1800, {10}, 0, "mixing 3 -> 0 leaves the sound field"},
      {0x1E00, {10}, 0x0600, "mixing only"},
      {QUALITY_DEFAULT, {0, 11, 15, -1}, QUALITY_DEFAULT, "other results change nothing"},
  };
  for (const C& c : cases) {
    uint32_t q = c.q;
    // Each choice works on the result of the one before, so a list stands for repeated presses:
    // 0x30F with {9, 9, 9} goes 0x50F, 0x70F, 0x10F.
    for (int choice : c.choices) q = settings_quality_step(q, choice);
    EXPECT_EQ(q, c.expect) << c.what;
  }
}

// The whole input is queued first, because settings_engine returns only when it has left the
// screen.
TEST_F(Small, EngineScreenFollowsFunctionKeysAndLeaves) {
  DISPLAY.quality = QUALITY_DEFAULT;
  key(0, SC_F1 + 3);   // F4: fog
  key(0, SC_F1 + 8);   // F9: sound quality
  key(0, 87);          // F11 (choice 14): leaves
  key(0, SC_F1 + 4);   // never read
  settings_engine();
  // F4 sets bit 4 (0x30F to 0x31F), then F9 takes the sound field from 1 to 2, which adds 0x200:
  // 0x51F.
  EXPECT_EQ(DISPLAY.quality, 0x51Fu);
  EXPECT_EQ(tool_input_pending(), 1);
}

TEST_F(Small, ClippingAndFogQuestionsAskAgainWhenInvalid) {
  struct C { std::vector<std::string> answers; int clip, closeness; int left; const char* what; };
  // An answer is "distance&closeness". Only the distance decides whether the question comes back,
  // and a refused answer leaves nothing behind: after "-5&7" and "0&9" the closeness is the 9 of
  // "3&9".
  const C clipping[] = {
      {{"1000&50"}, 1000, 50, 0, "plain"},
      {{"1000&500"}, 1000, 500, 0, "closeness stored unchecked"},
      {{"0&50", "1000&50"}, 1000, 50, 0, "0 asked again"},
      {{"-5&7", "0&9", "3&9"}, 3, 9, 0, "asked until at least 1"},
  };
  for (const C& c : clipping) {
    visibility_default();
    tool_input_clear();
    for (const std::string& a : c.answers) answer(a);
    // A marker key behind the answers. If it is the one event left, every answer was read and the
    // question was not put once more; an extra question would have eaten it.
    key(0, 66);
    settings_clipping();
    EXPECT_EQ(PROJECT.visibility.clip_distance, c.clip) << c.what;
    EXPECT_EQ(PROJECT.visibility.closeness, c.closeness) << c.what;
    EXPECT_EQ(tool_input_pending(), 1) << c.what << ": answers left";
  }
  struct F { std::vector<std::string> answers; int start, end; const char* what; };
  // The start may equal the end but not pass it, so "50&20" is refused as a whole and the next
  // answer replaces both numbers.
  const F fog[] = {
      {{"20&50"}, 20, 50, "stored"},
      {{"50&20", "20&50"}, 20, 50, "start above end asked again"},
      {{"30&30"}, 30, 30, "equal is fine"},
  };
  for (const F& c : fog) {
    visibility_default();
    tool_input_clear();
    for (const std::string& a : c.answers) answer(a);
    settings_fog();
    EXPECT_EQ(PROJECT.visibility.fog_start, c.start) << c.what;
    EXPECT_EQ(PROJECT.visibility.fog_end, c.end) << c.what;
    // The project keeps the numbers as typed, and fog_load turns them into the engine's units by a
    // factor of 512: 20 becomes 10240.
    fog_load();
    EXPECT_EQ(FOG.start, c.start * 512) << c.what;
    EXPECT_EQ(FOG.end, c.end * 512) << c.what;
  }
  // Nothing typed: the offered values stand (an invalid one is not asked forever).
  PROJECT.visibility.clip_distance = 0;
  // The closeness differs from the values used above, so the check below can tell a kept value
  // from a left-over one.
  PROJECT.visibility.closeness = 40;
  tool_input_clear();
  settings_clipping();
  EXPECT_EQ(PROJECT.visibility.clip_distance, 0);
  EXPECT_EQ(PROJECT.visibility.closeness, 40);
}

TEST_F(Small, BackgroundRepetitionsMustBeAPowerOfTwo) {
  for (int v : {1, 2, 8, 1 << 30}) EXPECT_TRUE(settings_power_of_two(v)) << v;
  // 0 and 0x80000000 are the traps: a bare v & (v - 1) test lets 0 through, and 0x80000000 has a
  // single bit set but is negative as an int.
  for (int v : {0, 3, 6, -8, (int)0x80000000u, 12}) EXPECT_FALSE(settings_power_of_two(v)) << v;
  text_set(&PROJECT.background, "/nowhere/sky.bmp");
  key(0, SC_ESC);  // the thumbnail browser: cancelled
  // Three refusals and then 8. The empty queue checked at the end shows that each refusal used up
  // one answer and that 8 was accepted at once.
  for (const char* a : {"0", "3", "6", "8"}) answer(a);
  settings_background();
  EXPECT_EQ(PROJECT.repetitions, 8);
  EXPECT_EQ(S(&PROJECT.background), "/nowhere/sky.bmp") << "a cancelled choice keeps the path";
  EXPECT_EQ(tool_input_pending(), 0);
}

// A press moves both coordinates of the nearer corner onto an 8-pixel grid. The top-left goes down
// to a multiple of 8 (100 to 96, 50 to 48), the bottom-right down to one less than a multiple of 8
// (300 to 295, 200 to 199). Edges are inclusive, so width and height stay multiples of 8.
TEST(AreaRules, CornerAndLinePresses) {
  engine_memory_init();
  struct C { int area[4]; int x, y; int expect[4]; const char* what; };
  const C corners[] = {
      {{0, 0, 639, 479}, 100, 50, {96, 48, 639, 479}, "nearer the top-left"},
      {{0, 0, 400, 300}, 300, 200, {0, 0, 295, 199}, "nearer the bottom-right"},
      {{0, 0, 639, 479}, 639, 479, {0, 0, 639, 479}, "the far corner"},
      {{0, 0, 100, 100}, 200, 200, {0, 0, 199, 199}, "bottom-right grows"},
      {{96, 96, 200, 200}, 90, 90, {88, 88, 200, 200}, "top-left grows"},
      {{96, 96, 103, 103}, 98, 98, {96, 96, 103, 103}, "a press inside the smallest area"},
      {{300, 300, 639, 479}, 20, 470, {16, 464, 639, 479}, "both coordinates of the nearer corner"},
  };
  for (const C& c : corners) {
    int a[4] = {c.area[0], c.area[1], c.area[2], c.area[3]};
    // The area is edited in place as left, top, right, bottom. In the last case y = 470 lies close
    // to the bottom edge, yet the top-left corner as a whole is nearer, so both of its coordinates
    // move.
    area_corner_press(a, c.x, c.y);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], c.expect[i]) << c.what << " [" << i << "]";
  }
  // Dragging an edge across the other keeps 8 pixels between them.
  int a[4] = {0, 200, 300, 210};
  // x lands on 343 as usual. y = 150 would put the bottom above the top at 200, so it is held at
  // 207; rows 200 to 207 are the 8 that must remain.
  area_corner_press(a, 350, 150);   // nearer bottom-right, above the top
  EXPECT_EQ(a[2], 343);
  EXPECT_EQ(a[3], 207) << "bottom = top + 7";
  int b[4] = {100, 100, 400, 150};
  // The mirror case: y = 300 would take the top past the bottom at 150, so it stops at 143, again
  // leaving 8 rows.
  area_corner_press(b, 120, 300);   // nearer top-left, below the bottom
  EXPECT_EQ(b[0], 120);
  EXPECT_EQ(b[1], 143) << "top = bottom - 7";
  struct L { int top, bottom, y, expect_top, expect_bottom; const char* what; };
  // The line lands one row below the press, 149 giving 150, with no 8-pixel grid. For the tie, 199
  // gives 200, which is 100 rows from both lines, and the top one moves.
  const L lines[] = {
      {100, 300, 149, 150, 300, "nearer the top"},
      {100, 300, 249, 100, 250, "nearer the bottom"},
      {100, 300, 199, 200, 300, "equal distance moves the top"},
      {100, 104, 300, 100, 301, "below: bottom"},
      {200, 300, 10, 11, 300, "above: top"},
  };
  for (const L& c : lines) {
    int r[4] = {0, c.top, 639, c.bottom};
    area_line_press(r, c.y);
    EXPECT_EQ(r[1], c.expect_top) << c.what;
    EXPECT_EQ(r[3], c.expect_bottom) << c.what;
  }
  int s[4] = {8, 16, 639, 479};
  // The size counts both edges: 639 - 8 + 1 = 632 and 479 - 16 + 1 = 464.
  EXPECT_EQ(S(area_status_text(s)), "8,16/639,479 (632x464)");
}

TEST_F(Small, DisplayAreaEditorShowsTheFramePictures) {
  // A frame's picture of one palette colour fills the screen; other types
  // are not drawn; the area is inverted on top.
  std::string dir = scratch_folder();
  std::vector<uint8_t> pixels(16 * 8, 100);
  pcx_write((dir + "frame.pcx").c_str(), pixels.data(), 16, 8, PALETTE.rgb);
  std::vector<uint8_t> other(16 * 8, 7);
  pcx_write((dir + "flat.pcx").c_str(), other.data(), 16, 8, PALETTE.rgb);
  // The type 6 element is the frame that must be drawn. The type 2 picture has colour 7, so
  // drawing it over the frame would spoil the exact counts below.
  set_elements({{{F_TYPE, "6"}, {F_ASPECT, dir + "frame.pcx"}}, {{F_TYPE, "2"}, {F_ASPECT, dir + "flat.pcx"}}});
  snapshots_start();
  hover(0, 0);
  key(27, SC_ESC);
  int area[4] = {0, 0, 400, 300};
  display_area_edit(area);
  // The corners given to snap_count are inclusive, hence 239 columns (401 to 639) by 391 rows. The
  // region stops at row 390 to stay clear of the text near the bottom of the screen.
  EXPECT_EQ(snap_count(0, 401, 0, 639, 390, 100), 239 * 391);
  // Inverting flips all eight bits of the palette index, so 100 shows as 155 over the whole area.
  EXPECT_EQ(snap_count(0, 0, 0, 400, 300, 100 ^ 255), 401 * 301);
}

TEST_F(Small, DisplayAreaEditorDrawsAndMovesTheRectangle) {
  set_elements({{{F_TYPE, "0"}}});
  int area[4] = {0, 0, 400, 300};
  snapshots_start();
  hover(10, 10);
  // The first press is nearer the top-left corner and the second nearer the bottom-right, so the
  // two clicks set the whole rectangle.
  click(100, 50);
  click(300, 200);
  hover(0, 0);
  key(27, SC_ESC);
  hover(0, 0);   // never used
  display_area_edit(area);
  const int expect[4] = {96, 48, 295, 199};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(area[i], expect[i]) << i;
  // The one event left is the hover queued after Esc, so the editor stopped reading at Esc.
  EXPECT_EQ(tool_input_pending(), 1);
  // The first screen: the whole area inverted (black becomes 255), the help
  // text and the status line drawn in white on it, so not inverted there.
  EXPECT_EQ(snap_count(0, 0, 0, 400, 300, 255), 401 * 301);
  EXPECT_EQ(snap_count(0, 401, 0, 639, 390, 255), 0);
  EXPECT_GT(snap_count(0, 200, 434, 440, 450, 255), 0) << "status line";
  // After both presses only the new rectangle is inverted.
  int last = 4;
  // 96 to 295 is 200 columns and 48 to 199 is 152 rows. The three zero counts that follow cover
  // the strips to the left, to the right and below, where the old rectangle would show if the
  // inversion were not undone.
  EXPECT_EQ(snap_count(last, 96, 48, 295, 199, 255), 200 * 152);
  EXPECT_EQ(snap_count(last, 0, 0, 95, 390, 255), 0);
  EXPECT_EQ(snap_count(last, 296, 0, 639, 390, 255), 0);
  EXPECT_EQ(snap_count(last, 0, 200, 639, 390, 255), 0);
}

// Checks single pixels of the drawing for each hood type, then the circle and the blacked parts,
// and last the editor that changes the type and the two picture lines.
TEST_F(Small, HoodEditorTypesAndLines) {
  struct P { int t; int x, y; int colour; const char* what; };
  const P pixels[] = {
      {0, 320, 240, 255, "middle line"},       {0, 320, 400, 0, "nothing below"},
      {1, 320, 316, 255, "lower hood line"},   {2, 320, 67, 255, "upper hood line"},
      {4, 320, 67, 255, "type 4 upper line"},  {0, 559, 240, 255, "line end"},
  };
  for (const P& p : pixels) {
    hood_draw(p.t);
    EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.what;
  }
  hood_draw(0);
  // The circle has its centre near (320, 240) and a radius of about 239, with angles growing
  // downwards: 5 degrees falls near (558, 261) and 90 degrees near (320, 479).
  EXPECT_GT(count_colour(555, 258, 559, 264, 255), 0) << "circle near 5 degrees";
  EXPECT_GT(count_colour(300, 475, 340, 479, 255), 0) << "circle near 90 degrees";
  EXPECT_EQ(count_colour(300, 300, 340, 340, 255), 0) << "inside the circle";
  // Type 4 keeps just the band between its upper line at row 67 and the middle line at row 240, so
  // both regions checked here start right beside a line.
  hood_draw(4);
  EXPECT_EQ(count_colour(0, 241, 639, 450, 255), 0) << "lower half blacked";
  EXPECT_EQ(count_colour(0, 0, 639, 66, 255), 0) << "top blacked";

  // Starting from type 0 makes F1 wrap round to 4 and F2 wrap back, so both ends of the 0 to 4
  // cycle are crossed before the type settles on 1.
  PROJECT.visibility.background_hood = 0;
  PROJECT.visibility.background_top = 100;
  PROJECT.visibility.background_bottom_stored = PROJECT.visibility.background_bottom = 300;
  key(0, SC_F1);        // 0 -> 4
  key(0, SC_F2);        // 4 -> 0
  key(0, SC_F2);        // 0 -> 1
  // The lines follow the rule of area_line_press: 149 gives 150, nearer the top line at 100, and
  // 349 gives 350, below the bottom line at 300.
  click(10, 149);       // top 150
  click(10, 349);       // bottom 350
  key(0, SC_ESC);
  hood_edit();
  EXPECT_EQ(PROJECT.visibility.background_hood, 1);
  EXPECT_EQ(PROJECT.visibility.background_top, 150);
  EXPECT_EQ(PROJECT.visibility.background_bottom_stored, 350);
  EXPECT_EQ(PROJECT.visibility.background_bottom, 350);
  // A new project's lines (0 and 0: the picture down to the last row).
  visibility_default();
  // With the bottom taken as row 479, a line at 150 is nearer the top, so the top moves, and the
  // bottom is written back as 479 instead of 0.
  click(10, 149);
  key(0, SC_ESC);
  hood_edit();
  EXPECT_EQ(PROJECT.visibility.background_top, 150);
  EXPECT_EQ(PROJECT.visibility.background_bottom_stored, 479);
}

TEST_F(Small, ColourPickerKeepsOrTakesTheColour) {
  // Without a display the picker takes nothing: the colour comes back in its
  // 16-bit precision.
  EXPECT_EQ(colour_pick(0xFF1020F8u), 0xFF1020F8u);
  // 16-bit precision keeps the upper 5, 6 and 5 bits of red, green and blue, so white comes back
  // as F8 FC F8. The top byte is FF whatever was given.
  EXPECT_EQ(colour_pick(0x00FFFFFFu), 0xFFF8FCF8u);
  EXPECT_EQ(colour_pick(0), 0xFF000000u);
}

TEST_F(Small, ScanCodeFinderShowsCodesUntilEsc) {
  snapshots_start();
  key('a', 30);
  key('1', 2);
  key(0, SC_ESC);
  key('b', 48);   // never read
  scancode_finder_run();
  EXPECT_EQ(tool_input_pending(), 1);
  // Cuts out columns 300 to 340 of rows 250 to 270 from a 640-wide screen with one byte per pixel.
  // This is where the code is shown, so a change elsewhere on the screen cannot satisfy the
  // checks.
  auto region = [](const std::vector<uint8_t>& s) {
    std::vector<uint8_t> r;
    for (int y = 250; y <= 270; ++y) r.insert(r.end(), s.begin() + y * 640 + 300, s.begin() + y * 640 + 341);
    return r;
  };
  // Screen 0 was taken before the first key took effect, so each key shows up one screen later.
  EXPECT_NE(region(snapshots().at(0)), region(snapshots().at(1))) << "the code 30 drawn";
  EXPECT_NE(region(snapshots().at(1)), region(snapshots().at(2))) << "the code 2 replaces it";
}

// Renamer fixtures: each file holds its own name.
struct Renamer : Small {
  std::string dir;
  void SetUp() override {
    Small::SetUp();
    dir = scratch_folder();
  }
  void files(const std::vector<std::string>& names) {
    for (const std::string& n : names) write_file(dir + n, n);
  }
  std::string content(const std::string& n) {
    // Since a file starts out holding its own name, the content tells which file ended up here,
    // and "<missing>" tells a file that is gone from an empty one.
    FILE* f = fopen((dir + n).c_str(), "rb");
    if (!f) return "<missing>";
    char b[256];
    size_t k = fread(b, 1, sizeof b, f);
    fclose(f);
    return std::string(b, k);
  }
};

TEST_F(Renamer, AnimationsAndListsMoveFrameByFrame) {
  struct Want { std::string name, content; };
  // The first frame is the .pcx and the next ones are .002, .003 and so on. There is no walk.004,
  // so the move ends after three files and walk.005 keeps its name.
  files({"walk.pcx", "walk.002", "walk.003", "walk.005"});
  EXPECT_EQ(renamer_move_animation(T(dir), T("walk"), T("run")), 3);
  for (const Want& w : std::vector<Want>{{"run.pcx", "walk.pcx"}, {"run.002", "walk.002"},
                                         {"run.003", "walk.003"}, {"walk.pcx", "<missing>"},
                                         {"walk.005", "walk.005"}, {"run.005", "<missing>"}})
    EXPECT_EQ(content(w.name), w.content) << w.name;

  struct L { std::vector<std::string> files; std::string base; int n; int moved; std::vector<Want> want; };
  // The number beside the base is how many digits the list uses: 3 reads a001.pcx, 1 reads b1.pcx.
  // Frame 1 becomes the .pcx and later frames get a three-digit extension. The list must start at
  // 1, so c02.pcx alone moves nothing.
  const L lists[] = {
      {{"a001.pcx", "a002.pcx", "a003.pcx"}, "a", 3, 3,
       {{"a.pcx", "a001.pcx"}, {"a.002", "a002.pcx"}, {"a.003", "a003.pcx"}, {"a001.pcx", "<missing>"}}},
      {{"b1.pcx", "b2.pcx"}, "b", 1, 2, {{"b.pcx", "b1.pcx"}, {"b.002", "b2.pcx"}, {"b2.pcx", "<missing>"}}},
      {{"c02.pcx"}, "c", 2, 0, {{"c02.pcx", "c02.pcx"}, {"c.pcx", "<missing>"}}},
  };
  for (const L& l : lists) {
    files(l.files);
    EXPECT_EQ(renamer_move_list(T(dir + l.base), l.n), l.moved) << l.base;
    for (const Want& w : l.want) EXPECT_EQ(content(w.name), w.content) << w.name;
  }
  struct D { const char* name; int n; };
  // Counts the digits at the end of the name, at most 3: "y12345" gives 3, and "7" gives 1
  // although nothing stands before it.
  for (const D& d : {D{"a001", 3}, D{"b1", 1}, D{"x12", 2}, D{"plain", 0}, D{"y12345", 3}, D{"", 0}, D{"7", 1}})
    EXPECT_EQ(renamer_digits(T(d.name)), d.n) << d.name;
}

// Letter case does not make a new name. Where a file system ignores case, "JUMP" reaches the very
// files being moved, so the mover must return 0 before it touches any of them.
TEST_F(Renamer, ANameThatReachesTheSameFilesChangesNothing) {
  files({"jump.pcx", "jump.002"});
  for (const char* same : {"jump", "JUMP", "Jump"}) {
    EXPECT_EQ(renamer_move_animation(T(dir), T("jump"), T(same)), 0) << same;
    EXPECT_EQ(content("jump.pcx"), "jump.pcx") << same;
    EXPECT_EQ(content("jump.002"), "jump.002") << same;
  }
}

// Rows of the list browser (its layout rule).
int list_row_y(int row) {
  // v is half a text line and p the top of the first row; a row is 2 * v high, and the extra 2
  // pixels put the click inside it. With v = 8, p is 96 and row 1 is clicked at 114.
  int v = line_height() / 2, p = (480 - 46 * v) / 2 + 5 * v;
  return p + 40 * v * row / 20 + 2;
}
// The list is 50 average characters wide and centred; the click falls 30 pixels in from its left
// edge.
int list_x() { return (640 - 50 * (text_width(T("Mm0wW")) / 5)) / 2 + 30; }

TEST_F(Renamer, MenuFlowsReportAndRefuse) {
  struct C {
    const char* what; std::vector<std::string> files; int menu_key; int row; const char* typed;
    const char* message; std::vector<std::pair<std::string, std::string>> want;
  };
  // Key 59 opens the animation renamer and 60 the list one. The row counts the .pcx files shown,
  // and each case names its files so that the same index also finds the chosen one. Picking
  // a002.pcx still converts the list from a001.pcx on.
  const C cases[] = {
      {"animation renamed", {"walk.pcx", "walk.002", "walk.003"}, 59, 0, "run", "3 files renamed.",
       {{"run.003", "walk.003"}, {"walk.pcx", "<missing>"}}},
      {"an existing target is kept on NO", {"run.pcx", "walk.pcx", "walk.002"}, 59, 1, "run",
       "WARNING! An animation named 'run.pcx' already exists!|Do you want to overwrite it?",
       {{"run.pcx", "run.pcx"}, {"walk.002", "walk.002"}}},
      {"blank name ends", {"walk.pcx"}, 59, 0, "   ", "", {{"walk.pcx", "walk.pcx"}}},
      {"list turned into an animation", {"a001.pcx", "a002.pcx", "a003.pcx"}, 60, 1, nullptr,
       "3 files renamed.", {{"a.pcx", "a001.pcx"}, {"a.003", "a003.pcx"}}},
      {"a name without digits", {"plain.pcx"}, 60, 0, nullptr,
       "The .pcx list must be in the form|nameXXX.pcx (or nameXX.pcx or nameX.pcx)|where 'name' is any "
       "custom name and 'XXX' is the frame number.|Also, the list must start with '001' and not '000'",
       {{"plain.pcx", "plain.pcx"}}},
      {"an animation is not a list", {"x1.pcx", "x1.002"}, 60, 0, nullptr,
       "Error, 'x1.pcx' is the first frame of an animation, |not an image of a list!",
       {{"x1.pcx", "x1.pcx"}, {"x.pcx", "<missing>"}}},
  };
  for (const C& c : cases) {
    // A fresh folder for each case, since files left by an earlier one would shift the rows of the
    // list.
    dir = scratch_folder();
    files(c.files);
    // The path is both input and result: the browser opens in this folder, and afterwards the path
    // holds the chosen file, even when the renaming was refused.
    text_set(SETTINGS.paths[3], dir.c_str());
    tool_input_clear();
    key(0, c.menu_key);
    click(list_x(), list_row_y(c.row));
    if (c.typed) answer(c.typed);
    testing::internal::CaptureStderr();
    // No Esc and no reply to the overwrite warning are queued. The warning must therefore count as
    // NO when the input runs out, and the menu must end by itself.
    renamer_run();
    std::string err = testing::internal::GetCapturedStderr();
    if (*c.message) EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
    for (auto& w : c.want) EXPECT_EQ(content(w.first), w.second) << c.what << ": " << w.first;
    EXPECT_EQ(S(SETTINGS.paths[3]), dir + c.files[c.row]) << c.what << ": the choice is remembered";
  }
}

// The real engine in a run mode with a scripted input file.
int run_mode(const std::string& tree, int mode, const std::string& script) {
  std::string prj = tree + "projects/t.prj";
  // Each script line is one event: x, y, button, character, scan code. "0 0 0 27 1" is Esc, and
  // mouse lines leave out the last two numbers.
  testenv_write(tree + "script.txt", script);
  // The engine learns the project and the run mode from this file, so it has to be written before
  // the start.
  testenv_write(tree + "runmode.ini", prj + "\r\n" + std::to_string(mode) + "\r\n0\r\n0\r\n0\r\n");
  return testenv_run(tree, testenv_engine(tree), {},
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                      "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
}

TEST(SmallToolModes, EngineSettingsAndDisplayAreaSaveWhatTheyEdited) {
  std::string tree = testenv_fresh_tree();
  // Mode 11: F3 (filtering off) and F10 (mixing), then Esc.
  ASSERT_EQ(run_mode(tree, 11, "0 0 0 0 61\n0 0 0 0 68\n0 0 0 27 1\n"), 0);
  std::string q = testenv_read(tree + "quality.dat");
  ASSERT_EQ(q.size(), 4u);
  uint32_t word = (uint8_t)q[0] | (uint8_t)q[1] << 8 | (uint8_t)q[2] << 16 | (uint32_t)(uint8_t)q[3] << 24;
  // From the default 0x30F, F3 clears bit 3 (0x307) and F10 steps the mixing field from 0 to 1,
  // adding 0x800: 0xB07.
  EXPECT_EQ(word, 0xB07u);

  // Mode 14: the selected element's field 37 gets the dragged corners.
  std::string record = "pic";
  // Builds the 50 fields of one element with type 6, a frame picture. The fifth number of field 37
  // is not part of the rectangle and must come through the edit unchanged.
  for (int i = 2; i <= 50; ++i)
    record += "|" + std::string(i == 36 ? "6" : i == 37 ? "0/0/400/300/5" : i == 4 ? "-" : "0");
  testenv_write(tree + "projects/t.prj", ";t\r\n1\r\n" + record + "\r\n||\r\n@0\r\n");
  ASSERT_EQ(run_mode(tree, 14, "100 50 1\n100 50 0\n300 200 1\n300 200 0\n0 0 0 27 1\n"), 0);
  // The same presses as in the editor test above give the same corners. Searching with the type in
  // front makes sure that field 37 was the one changed.
  std::string saved = testenv_read(tree + "projects/t.prj");
  EXPECT_NE(saved.find("|6|96/48/295/199/5|"), std::string::npos) << saved;

  // Mode 10 ends on Esc and saves nothing.
  testenv_write(tree + "projects/t.prj", "untouched");
  // The project file is not even a valid project here, so any save would replace its text.
  ASSERT_EQ(run_mode(tree, 10, "0 0 0 97 30\n0 0 0 27 1\n"), 0);
  EXPECT_EQ(testenv_read(tree + "projects/t.prj"), "untouched");
  testenv_remove_tree(tree);
}

// Script lines for typed keys: clear the offered text, type, Enter.
std::string typed_script(const std::vector<std::string>& answers) {
  std::string out;
  for (const std::string& a : answers) {
    // The same clearing as in answer(), written as script lines for the engine process.
    for (int i = 0; i < 16; ++i) out += "0 0 0 8 14\n0 0 0 0 83\n";
    for (char c : a) out += "0 0 0 " + std::to_string((int)c) + " 2\n";
    out += "0 0 0 13 28\n";
  }
  return out;
}

TEST(SmallToolModes, VisibilitySettingsGoIntoTheCollisionMapFile) {
  std::string tree = testenv_fresh_tree();
  testenv_write(tree + "projects/t.prj", ";t\r\n0\r\n||\r\n");
  // Each question is opened by its menu key. In the hood part, 63 opens the editor and the 60
  // after it is read there, stepping the type from 0 to 1; the first Esc leaves the editor and the
  // second the menu.
  std::string script = "0 0 0 0 59\n" + typed_script({"0&50", "500&40"}) +   // clipping, 0 asked again
                       "0 0 0 0 60\n" + typed_script({"50&20", "20&50"}) +   // fog, start > end asked again
                       "0 0 0 0 63\n0 0 0 0 60\n10 149 1\n10 149 0\n0 0 0 27 1\n"  // hood: type 1, top line
                       "0 0 0 27 1\n";
  ASSERT_EQ(run_mode(tree, 12, script), 0);
  std::string col = testenv_read(tree + "projects/t.col");
  ASSERT_EQ(col.size(), 65536u);
  auto word = [&](int offset) {
    // The visibility words take up the last 512 bytes of the 65536-byte collision map file, from
    // 65024 on, as little-endian 32-bit values.
    const uint8_t* b = (const uint8_t*)col.data() + 65024 + offset;
    return (int32_t)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24);
  };
  struct W { int offset, value; const char* what; };
  const W words[] = {{0, 20, "fog start, metres"}, {4, 50, "fog end"}, {12, 500, "clipping distance"},
                     {16, 150, "upper picture line"}, {24, 1, "hood type"}, {32, 40, "closeness"}};
  for (const W& w : words) EXPECT_EQ(word(w.offset), w.value) << w.what;
  testenv_remove_tree(tree);
}

// A 24-bit .bmp of one colour.
void write_bmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // Rows of a .bmp are padded to a multiple of 4 bytes: 8 pixels need 24, 5 pixels need 16 instead
  // of 15. The pixels start at 54, after the 14-byte and 40-byte headers.
  int row = (w * 3 + 3) & ~3, size = 54 + row * h;
  std::string f(size, '\0');
  auto put = [&](int at, uint32_t v, int n) { for (int i = 0; i < n; ++i) f[at + i] = (char)(v >> (8 * i)); };
  f[0] = 'B'; f[1] = 'M';
  put(2, size, 4); put(10, 54, 4); put(14, 40, 4); put(18, w, 4); put(22, h, 4); put(26, 1, 2); put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) { f[54 + y * row + 3 * x] = (char)b; f[55 + y * row + 3 * x] = (char)g; f[56 + y * row + 3 * x] = (char)r; }
  testenv_write(path, f);
}

TEST(SmallToolModes, ColourPickerTakesThePictureColourUnderThePointer) {
  std::string tree = testenv_fresh_tree();
  write_bmp(tree + "sky.bmp", 8, 8, 200, 100, 40);
  testenv_write(tree + "projects/t.prj", ";t\r\n0\r\n" + tree + "sky.bmp|1|\r\n");
  // Fog colour (F3), the presses, Esc for the picker and Esc for the menu;
  // each run starts from the colour the one before saved.
  struct C { const char* what; std::string presses; uint32_t expect; };
  // The order matters: the third case passes only because the second saved its colour. 200, 100,
  // 40 is C8 64 28, whose low bits are already zero, so the 16-bit precision loses nothing.
  const C cases[] = {
      {"beside the picture: the black around it", "20 130 1\n20 130 0\n", 0xFF000000u},
      {"on the picture", "320 130 1\n320 130 0\n", 0xFFC86428u},
      {"no press keeps the colour", "", 0xFFC86428u},
  };
  for (const C& c : cases) {
    ASSERT_EQ(run_mode(tree, 12, "0 0 0 0 61\n" + c.presses + "0 0 0 27 1\n0 0 0 27 1\n"), 0) << c.what;
    std::string col = testenv_read(tree + "projects/t.col");
    ASSERT_EQ(col.size(), 65536u) << c.what;
    // The fog colour is the third visibility word, 8 bytes in, between the fog end and the
    // clipping distance.
    const uint8_t* w = (const uint8_t*)col.data() + 65024 + 8;
    EXPECT_EQ((uint32_t)(w[0] | w[1] << 8 | w[2] << 16 | (uint32_t)w[3] << 24), c.expect) << c.what;
  }
  testenv_remove_tree(tree);
}

}  // namespace
