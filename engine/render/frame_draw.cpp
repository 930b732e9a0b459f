// frame_draw.cpp -- one frame: slots into the scene, 2D pre-pass, every
// shown camera's view, read-back into the back buffer, 2D overlay, flip.
#include "render/frame.h"
#include "debugger/debug.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/layer2d.h"
#include "media/movie.h"
#include "render/scene.h"
#include "platform/gl.h"
#include "platform/surface.h"
#include "project/slot.h"
#include "replay/replay.h"
#include "core/engine.h"
#include "text/files.h"
#include <epoxy/gl.h>
#include <math.h>
#include <string.h>

enum { FRAME_SHOWN = STATUS_ON | STATUS_SHOWN };

// Instance index of a slot's current instance, -1 when word 0 is no entry.
static int32_t frame_instance(const int32_t* slot) {
  intptr_t at = (intptr_t)(uint32_t)slot[W_INSTANCE] - (intptr_t)BLOCKS.instances;
  if (!BLOCKS.instances || at < 0 || at >= 4096 * 64 || at % 64) return -1;
  return (int32_t)(at / 64);
}

static int32_t frame_tag(int32_t instance, const char* tag) {
  return instance >= 0 && memcmp(BLOCKS.instances + instance * 64, tag, 4) == 0;
}

// Sine and cosine of table index i (1/8 degree), scaled by 32768.
static void frame_sincos(int32_t i, int64_t* s, int64_t* c) {
  if (TABLES.sine_big && (TABLES.sine_big[720] != 0)) {
    *s = TABLES.sine_big[i];
    *c = TABLES.sine_big[i + 720];
  } else {
    double a = i * 3.14159265358979 / 1440.0;
    *s = (int64_t)lround(sin(a) * 32768.0);
    *c = (int64_t)lround(cos(a) * 32768.0);
  }
}

static int32_t frame_normalise(int32_t a) {
  if (a >= 0 && a < ANGLE_TURN) return a;
  int32_t r = a % ANGLE_TURN;
  return r < 0 ? r + ANGLE_TURN : r;
}

// Rotates both vectors (16.16) about one axis: 0 x, 1 y, 2 z.
static void frame_rotate(int64_t d[3], int64_t u[3], int32_t axis, int32_t angle) {
  int32_t a = frame_normalise(angle);
  if (a < 64) return;
  int64_t s, c;
  frame_sincos(a / 64, &s, &c);
  int64_t* v[2] = {d, u};
  for (int k = 0; k < 2; k++) {
    int64_t x = v[k][0], y = v[k][1], z = v[k][2];
    if (axis == 0) { v[k][1] = (c * y - s * z) >> 15; v[k][2] = (c * z + s * y) >> 15; }
    if (axis == 2) { v[k][0] = (c * x - s * y) >> 15; v[k][1] = (c * y + s * x) >> 15; }
    if (axis == 1) { v[k][0] = (c * x - s * z) >> 15; v[k][2] = (c * z + s * x) >> 15; }
  }
}

// Direction and up of a slot's rotation words, in the fixed-point rules.
void frame_orientation(const int32_t* slot, float direction[3], float up[3]) {
  int64_t d[3] = {0, 0, 65536}, u[3] = {0, 65536, 0};
  if (slot[W_STATUS] & STATUS_EXTRA_ROT) {
    frame_rotate(d, u, 0, slot[W_EXTRA_ROT_X]);
    frame_rotate(d, u, 2, slot[W_EXTRA_ROT_Z]);
    frame_rotate(d, u, 1, slot[W_EXTRA_ROT_Y]);
  }
  frame_rotate(d, u, 0, slot[W_ROT_X]);
  frame_rotate(d, u, 2, slot[W_ROT_Z]);
  frame_rotate(d, u, 1, slot[W_ROT_Y]);
  for (int i = 0; i < 3; i++) { direction[i] = d[i] / 65536.f; up[i] = u[i] / 65536.f; }
}

// Direction and up of a scaled visual: the same turns as the fixed-point
// rules (extra rotation first, each in the order x, z, y) but in floating
// point with the exact angles, as a scaled frame gets its rotation as a
// quaternion key: no 1/8-degree steps, no skipping of small angles.
void frame_orientation_exact(const int32_t* slot, float direction[3], float up[3]) {
  double d[3] = {0, 0, 1}, u[3] = {0, 1, 0};
  const double k = 3.14159265358979323846 / (180.0 * 512.0);
  auto turn = [&](int axis, int32_t angle) {
    double s = sin(angle * k), c = cos(angle * k);
    double* v[2] = {d, u};
    for (int n = 0; n < 2; n++) {
      double x = v[n][0], y = v[n][1], z = v[n][2];
      if (axis == 0) { v[n][1] = c * y - s * z; v[n][2] = c * z + s * y; }
      if (axis == 2) { v[n][0] = c * x - s * y; v[n][1] = c * y + s * x; }
      if (axis == 1) { v[n][0] = c * x - s * z; v[n][2] = c * z + s * x; }
    }
  };
  if (slot[W_STATUS] & STATUS_EXTRA_ROT) {
    turn(0, slot[W_EXTRA_ROT_X]);
    turn(2, slot[W_EXTRA_ROT_Z]);
    turn(1, slot[W_EXTRA_ROT_Y]);
  }
  turn(0, slot[W_ROT_X]);
  turn(2, slot[W_ROT_Z]);
  turn(1, slot[W_ROT_Y]);
  for (int i = 0; i < 3; i++) { direction[i] = (float)d[i]; up[i] = (float)u[i]; }
}

void frame_update_scene(void) {
  if (!SCENE.built || !BLOCKS.slots) return;
  // Everything off, then the shown elements on again.
  for (int32_t i = 0; i < SCENE_INSTANCES; i++) {
    int32_t f = SCENE.instance_frame[i];
    if (f >= 0 && f < (int32_t)SCENE.frames.size()) SCENE.frames[f].enabled = 0;
  }
  // Only the project's elements: the slots above the last one are copies of
  // it, which would set its shared instance frame back to their start values.
  int32_t n = layer2d_element_limit();
  for (int32_t e = 0; e < n; e++) {
    int32_t* slot = BLOCKS.slots + e * SLOT_WORDS;
    if ((slot[W_STATUS] & FRAME_SHOWN) != FRAME_SHOWN) continue;
    int32_t inst = frame_instance(slot);
    if (inst < 0) continue;
    int32_t f = SCENE.instance_frame[inst];
    if (f < 0 || f >= (int32_t)SCENE.frames.size()) continue;
    SceneFrame& fr = SCENE.frames[f];
    if (frame_tag(inst, "d3b.")) {
      if (fr.decal >= 0) {
        SCENE.decals[fr.decal].width = slot[W_SCALE_X] / 1000.f;
        SCENE.decals[fr.decal].height = slot[W_SCALE_Y] / 1000.f;
      }
    } else {
      float d[3], u[3];
      int32_t visual = frame_tag(inst, "d3v.") || frame_tag(inst, "d3x.");
      int32_t scaled = visual && (slot[W_SCALE_X] != 1000 || slot[W_SCALE_Y] != 1000 || slot[W_SCALE_Z] != 1000);
      if (scaled) frame_orientation_exact(slot, d, u);
      else frame_orientation(slot, d, u);
      scene_frame_orient(f, d, u);
      if (visual) scene_frame_scale(f, slot[W_SCALE_X] / 1000.f, slot[W_SCALE_Y] / 1000.f, slot[W_SCALE_Z] / 1000.f);
    }
    scene_frame_position(f, slot[W_POS_X] / 512000.f, slot[W_POS_Y] / 512000.f, slot[W_POS_Z] / 512000.f);
    fr.enabled = 1;
    // An X-visual shows its animation's pose, then moves on by word 36 / 1000.
    if (fr.animation >= 0 && frame_tag(inst, "d3x.")) scene_animation_step(fr.animation, slot[W_ANIM_SPEED] / 1000.0);
  }
}

static uint16_t frame_background16(void) {
  uint32_t c = SCENE.background_colour;
  return (uint16_t)((((c >> 16) & 255) >> 3) << 11 | (((c >> 8) & 255) >> 2) << 5 | ((c & 255) >> 3));
}

// 2D pre-pass, one pass over the elements in slot order: frames are drawn,
// filled backgrounds filled and, when no 3D background is drawn, shown
// cameras' rectangles filled with the background colour, each as its slot
// comes, so a later frame or background lies over an earlier camera's fill.
static void frame_pre_pass(int32_t n) {
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  int32_t fill = !SCENE.background_drawn && SCENE.built;
  uint16_t bg = frame_background16();
  for (int32_t e = 0; e < n; e++) {
    if (layer2d_pre_pass_element(e, back, pitch) || !fill) continue;
    const int32_t* slot = BLOCKS.slots + e * SLOT_WORDS;
    if ((slot[W_STATUS] & FRAME_SHOWN) != FRAME_SHOWN) continue;
    const int32_t* d = camera_data_of(e);
    if (!d) continue;
    for (int32_t y = d[1] < 0 ? 0 : d[1]; y <= d[9] && y < SURFACE_HEIGHT; y++) {
      uint16_t* row = (uint16_t*)((uint8_t*)back + (size_t)y * pitch);
      for (int32_t x = d[0] < 0 ? 0 : d[0]; x <= d[8] && x < SURFACE_WIDTH; x++) row[x] = bg;
    }
  }
  surface_unlock();
}

__attribute__((weak)) void frame_sound_update(void) {}
__attribute__((weak)) void frame_sound_commit(void) {}
__attribute__((weak)) void frame_debug_draw(void) {}

// The background video of play_task over the finished picture.
static void frame_video_draw(void) {
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (back) movie_task_draw(back, pitch);
  surface_unlock();
}

void frame_draw(void) {
  if (ENGINE.window_active != 1) return;
  frame_update_scene();
  int32_t n = layer2d_element_limit();
  frame_pre_pass(n);
  frame_sound_update();
  // The views, in slot order; later cameras draw over earlier ones.
  if (DISPLAY.started && SCENE.built) {
    display_make_current();
    int32_t any = 0, x0 = SURFACE_WIDTH, y0 = SURFACE_HEIGHT, x1 = 0, y1 = 0;
    for (int32_t e = 0; e < n; e++) {
      int32_t* slot = BLOCKS.slots + e * SLOT_WORDS;
      if ((slot[W_STATUS] & FRAME_SHOWN) != FRAME_SHOWN) continue;
      int32_t inst = frame_instance(slot);
      if (!frame_tag(inst, "d30.")) continue;
      int32_t vi = SCENE.instance_viewport[inst];
      if (vi < 0) continue;
      if (!any) gl_picture_to_framebuffer(SURFACE.back, SURFACE.pitch, DISPLAY.render_fbo);
      any = 1;
      // The camera's viewport follows its slot's rectangle words.
      const int32_t* d = CAMERA_DATA[inst];
      SceneViewport& vp = SCENE.viewports[vi];
      vp.x = d[0]; vp.y = d[1]; vp.width = d[2] > 0 ? d[2] : 1; vp.height = d[5] > 0 ? d[5] : 1;
      scene_viewport_clear_depth(vi);
      if (SCENE.background_drawn) {
        float w[3][4];
        scene_frame_world(vp.frame, w);
        for (int k = 0; k < 2; k++) scene_frame_position(SCENE.hood_frames[k], w[0][3], w[1][3], w[2][3]);
        scene_render_root(vi, SCENE_ROOT_BACKGROUND);
        scene_viewport_clear_depth(vi);  // the background stays behind every element
      }
      scene_render_root(vi, SCENE_ROOT_SOLID);
      scene_render_root(vi, SCENE_ROOT_TRANSLUCENT);
      if (vp.x < x0) x0 = vp.x;
      if (vp.y < y0) y0 = vp.y;
      if (vp.x + vp.width > x1) x1 = vp.x + vp.width;
      if (vp.y + vp.height > y1) y1 = vp.y + vp.height;
    }
    if (any) scene_read_back(x0, y0, x1 - x0, y1 - y0);
    SCENE.frames_drawn++;
  }
  layer2d_overlay_pass();
  frame_video_draw();
  frame_debug_draw();
  debug_watch_draw();
  replay_overlay();  // a window replay's step counter
  if (!SURFACE.suppress_flip) surface_flip();
  frame_sound_commit();
}

int32_t scene_project_point(int32_t camera_element, float x, float y, float z, float out[4]) {
  if (camera_element < 0 || camera_element >= MAX_ELEMENTS || !SCENE.built) return 0;
  int32_t inst = frame_instance(BLOCKS.slots + camera_element * SLOT_WORDS);
  if (!frame_tag(inst, "d30.") || SCENE.instance_viewport[inst] < 0) return 0;
  float p[3] = {x, y, z};
  return scene_viewport_project(SCENE.instance_viewport[inst], p, out);
}
