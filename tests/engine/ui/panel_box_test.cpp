// Message boxes and status panels drawn with the installation's panel
// picture and font: layout on the panel screen, control table, headless answers.
#include <gtest/gtest.h>

#include "platform/surface.h"
#include "ui_support.h"

namespace {

struct PanelBox : ::testing::Test {
  void SetUp() override {
    load_real_panels();
    // A status panel leaves this at 1 until it is removed, so each test starts without one.
    PANEL.overlay = 0;
  }
};

TEST_F(PanelBox, GeneratedDataLoads) {
  EXPECT_EQ(PANEL.picture_loaded, 1);
  EXPECT_EQ(PANEL.font.loaded, 1);
  EXPECT_EQ(PANEL.font.width_mode, 0);
  EXPECT_GT(PANEL.font.height, 8);
  // Toolkit colours differ where text must stand out from its ground.
  EXPECT_NE(panel_colour(PANEL_COLOUR_MESSAGE), panel_colour(PANEL_COLOUR_BACKGROUND));
  EXPECT_NE(panel_colour(PANEL_COLOUR_LABEL), panel_colour(PANEL_COLOUR_FILL0));
  EXPECT_NE(panel_colour(PANEL_COLOUR_INPUT_TEXT), panel_colour(PANEL_COLOUR_INPUT_FIELD));
  EXPECT_NE(panel_colour(PANEL_COLOUR_TITLE), panel_colour(PANEL_COLOUR_BACKGROUND));
  text* f8 = text_new();
  text_set(f8, ZELKO_ROOT "/data/font8.fnt");
  // Loading makes font8.fnt the active font, so font_select(0) further down has to bring the first
  // one back before the final check.
  EXPECT_EQ(panel_font_load(f8), 1);
  EXPECT_EQ(PANEL.font.width_mode, 255);
  EXPECT_EQ(PANEL.font.height, 8);
  text_release(f8);
  font_select(0);
  EXPECT_EQ(PANEL.font.width_mode, 0);
}

TEST_F(PanelBox, OneLineStatusPanel) {
  testing::internal::CaptureStderr();
  // Without button labels the call only puts up a status panel and returns 0; nothing is waited
  // for.
  EXPECT_EQ(panel_message(T("Loading the project"), T(""), T("")), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PANEL: Loading the project"), std::string::npos);
  // Marks the panel as standing, until a call with three empty texts takes it away again.
  EXPECT_EQ(PANEL.overlay, 1);
  // The frame covers rows 164-311 (165 and 315 taken to whole tiles).
  for (int y : {164, 200, 311}) EXPECT_NE(pixel(320, y), 0) << y;
  // 315 & ~3 is 312, the first row below the frame, and 165 & ~3 is 164, its first row.
  for (int y : {163, 312}) EXPECT_EQ(pixel(320, y), 0) << y;
  int message = panel_colour(PANEL_COLOUR_MESSAGE);
  EXPECT_GT(count_colour(0, 189, 639, 299, message), 50);
  EXPECT_EQ(count_colour(0, 0, 639, 163, message), 0);
  // Bands count the separate groups of rows that contain the colour, so one band means one line of
  // text.
  EXPECT_EQ(colour_bands(0, 189, 639, 299, message), 1);
  // The empty call removes it.
  EXPECT_EQ(panel_message(T(""), T(""), T("")), 0);
  EXPECT_EQ(PANEL.overlay, 0);
  // Taking the panel away leaves the whole panel screen at colour 0.
  EXPECT_EQ(count_colour(0, 0, 639, 479, 0), 640 * 480);
}

TEST_F(PanelBox, MultiLineStatusPanel) {
  panel_message(T("first line|second line"), T(""), T(""));
  int message = panel_colour(PANEL_COLOUR_MESSAGE);
  int bg = panel_colour(PANEL_COLOUR_BACKGROUND);
  EXPECT_EQ(colour_bands(0, 0, 639, 479, message), 2);
  EXPECT_GT(count_colour(0, 0, 639, 479, bg), 1000);
  panel_message(T("Press any key to show the scancode||"), T(""), T(""));
  // The two bars at the end only add empty lines, which show no message colour and so no second
  // band.
  EXPECT_EQ(colour_bands(0, 0, 639, 479, message), 1);
}

TEST_F(PanelBox, ModalBoxLayoutAndButtons) {
  testing::internal::CaptureStderr();
  // With labels the call gives an answer, here 1 although no click or key was fed.
  EXPECT_EQ(panel_message(T("The brain could not be compiled.|Line 3: unknown name"), T(" CONTINUE "), T(" ABORT ")), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PANEL: The brain could not be compiled."), std::string::npos);
  EXPECT_NE(err.find("[ CONTINUE ] [ ABORT ]"), std::string::npos);
  MessageLayout L;
  text* wrapped = text_new();
  text_copy(wrapped, text_wrap(T("The brain could not be compiled.|Line 3: unknown name")));
  // Draws the same box again, this time to get its layout. The text is wrapped first, as the
  // drawing takes finished lines.
  message_box_draw(wrapped, T(" CONTINUE "), T(" ABORT "), &L);
  text_release(wrapped);
  EXPECT_EQ(L.lines, 2);
  EXPECT_EQ(L.box_w, L.inner + 32);
  // Two text lines and four more rows. With a row of 20 pixels the box would be 120 high and its
  // buttons would start 80 below its top.
  EXPECT_EQ(L.box_h, L.row * 6);
  EXPECT_EQ(L.row, line_height() + 6);
  // The inner width is a multiple of 4, so box_w is too and the division leaves no rest: a 300
  // wide box starts at 340 / 4 * 2 = 170, the exact centre.
  EXPECT_EQ(L.x0, ((640 - L.box_w) / 4) * 2);
  // W is above the labels' room and at least 4 beyond the text.
  int w1 = text_width(T(" CONTINUE ")), w2 = text_width(T(" ABORT "));
  EXPECT_GT(L.inner, (w1 & ~3) + (w2 & ~3) + 72);
  // A widest line of 103 pixels is taken down to 100 and needs an inner width of at least 108.
  EXPECT_GE(L.inner, (L.widest & ~3) + 8);
  EXPECT_EQ(L.inner % 4, 0);
  // The control table holds the two buttons where the layout puts them.
  ASSERT_EQ(CONTROLS.count, 2);
  for (int b = 0; b < 2; ++b) {
    // Equal without masking, so bit 15 is clear and the buttons are raised controls.
    EXPECT_EQ(CONTROLS.rect[b][0], L.button[b][0]);
    EXPECT_EQ(CONTROLS.rect[b][1], L.button[b][1]);
    EXPECT_EQ(CONTROLS.rect[b][2], L.button[b][2]);
    EXPECT_EQ(CONTROLS.rect[b][3], L.button[b][3]);
  }
  EXPECT_EQ(L.button[0][1], L.y0 + L.row * 4);
  EXPECT_EQ(L.button[0][0], L.x0 + 12);
  // box_w is inner + 32, so the second button ends 16 before the box's full width, while the first
  // starts 12 inside the left edge.
  EXPECT_EQ(L.button[1][2], L.x0 + L.inner + 16);
  // Labels inside the buttons, text inside the box above them.
  int label = panel_colour(PANEL_COLOUR_LABEL), message = panel_colour(PANEL_COLOUR_MESSAGE);
  for (int b = 0; b < 2; ++b)
    EXPECT_GT(count_colour(L.button[b][0] + 4, L.button[b][1] + 4, L.button[b][2] - 5, L.button[b][3] - 5, label), 20)
        << b;
  EXPECT_EQ(colour_bands(L.x0 + 8, L.y0, L.x0 + L.box_w - 8, L.button[0][1] - 1, message), 2);
  EXPECT_EQ(count_colour(0, 0, L.x0 - 1, 479, message), 0);
  // Hit rectangles: edges included.
  struct Hit { int x, y, index; };
  // The lower right corner of button 0 is a hit and the pixel right of it is not. The last point
  // lies on the message text, where no control is.
  const Hit hits[] = {{L.button[0][0], L.button[0][1], 0}, {L.button[0][2], L.button[0][3], 0},
                      {L.button[1][0] + 1, L.button[1][1] + 3, 1}, {L.button[0][2] + 1, L.button[0][1], -1},
                      {320, L.y0 + 10, -1}};
  for (const Hit& h : hits) {
    TEXTRT.mouse_x = h.x;
    TEXTRT.mouse_y = h.y;
    EXPECT_EQ(control_hit(), h.index) << h.x << "," << h.y;
  }
}

TEST_F(PanelBox, ShowConvertsThroughThePaletteWithThePointer) {
  screen_clear();
  // One flat colour, so a pixel that differs after the conversion can come only from the pointer.
  fill_rect(0, 0, 639, 479, panel_colour(PANEL_COLOUR_BACKGROUND));
  TEXTRT.mouse_x = 100;
  TEXTRT.mouse_y = 50;
  uint8_t before[640 * 480];
  // Kept to show that the pointer goes onto the back surface only. Drawn into the panel screen, it
  // would leave a trail when the mouse moves.
  memcpy(before, BLOCKS.panel_screen, sizeof before);
  screen_show();
  int32_t pitch;
  uint16_t* back = surface_lock(&pitch);
  surface_unlock();
  auto at = [&](int x, int y) { return ((uint16_t*)((uint8_t*)back + y * pitch))[x]; };
  uint16_t ground = PANEL.palette16[panel_colour(PANEL_COLOUR_BACKGROUND)];
  EXPECT_EQ(at(0, 0), ground);
  EXPECT_EQ(at(639, 479), ground);
  // The pointer's pixels replace the ground at the mouse; the panel screen is kept.
  int differ = 0;
  for (int y = 50; y < 66; ++y)
    for (int x = 100; x < 116; ++x) differ += at(x, y) != ground;
  EXPECT_GT(differ, 20);
  // The pointer's first pixel, at 40 * 128 = 5120 in the panel picture, lands on the mouse
  // position itself.
  EXPECT_EQ(at(100, 50), PANEL.palette16[BLOCKS.panel_picture[40 * 128]]);
  EXPECT_EQ(memcmp(before, BLOCKS.panel_screen, sizeof before), 0);
  // Near the corner the pointer is cut, and without the pointer nothing differs.
  TEXTRT.mouse_x = 639;
  // At 639,479 only the pointer's top left pixel is still on the screen; the rest has to be cut
  // off.
  TEXTRT.mouse_y = 479;
  screen_show();
  EXPECT_EQ(memcmp(before, BLOCKS.panel_screen, sizeof before), 0);
  TEXTRT.mouse_x = 100;
  TEXTRT.mouse_y = 50;
  screen_show_plain();
  EXPECT_EQ(at(100, 50), ground);
  ENGINE.window_active = 0;
  // Changes the panel screen while the window is inactive. The old ground still on the surface
  // shows that screen_show wrote nothing.
  fill_rect(0, 0, 639, 479, 0);
  screen_show();
  EXPECT_EQ(at(0, 0), ground) << "nothing is shown while the display is inactive";
  // ENGINE is global, so the window is made active again for whatever runs next.
  ENGINE.window_active = 1;
}

}  // namespace
