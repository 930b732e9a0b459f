// aspect_frames.cpp -- animation frames (slot words 0, 1, 2, 42), animation
// speed, scale words with the box they give, and the lowest point of a
// visual's turned geometry.
#include "brain/builtins/aspect.h"

#include <limits.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "project/setup.h"
#include "project/slot.h"
#include "render/layer2d.h"

// Works on an element's slot words: the current instance address steps through 64-byte entries to
// select an animation frame, and the scale words resize the box and the measured geometry.
// Handlers reach the slot through slot_checked, so a bad address reads zeros: frame 1 of 0, which
// the range tests then refuse to change. Those meant for one kind first ask aspect_entry for a
// matching tag. Scale setters must write the scale words before aspect_box_update, which reads
// them back from the slot.
enum { ENTRY_BYTES = 64, ACC_FRAME = 256 };

// The index is stored before the tag is tested, so *element can be valid although the result is 0.
int32_t* aspect_entry(int32_t address, const char* tag, int32_t* element) {
  int32_t e = slot_index(address);
  if (element) *element = e;
  return e < 0 ? 0 : layer2d_instance(e, tag);
}

// Frame number of a slot's word 0 (32-bit difference, as a brain sees it).
static int32_t frame_of(const int32_t* s) {
  return (int32_t)((uint32_t)s[W_INSTANCE] - (uint32_t)s[W_FIRST_INSTANCE]) / ENTRY_BYTES + 1;
}

// Inverse of frame_of: n = 3 gives the first instance + 128. Callers keep n within 1..W_FRAMES, as
// nothing is checked here.
static void frame_put(int32_t* s, int32_t n) {
  s[W_INSTANCE] = (int32_t)((uint32_t)s[W_FIRST_INSTANCE] + (uint32_t)ENTRY_BYTES * (uint32_t)(n - 1));
}

int32_t aspect_animation_frame(ASPECT_ARGS) { return frame_of(slot_checked(a1)); }

int32_t aspect_animation_frame_set(ASPECT_ARGS) {
  int32_t* s = slot_checked(a1);
  if (a2 >= 1 && a2 <= s[W_FRAMES]) frame_put(s, a2);
  return 0;
}

int32_t aspect_last_animation_frame(ASPECT_ARGS) { return slot_checked(a1)[W_FRAMES]; }

// Returns the frame shown before the step, or the range's end when the step wrapped. With range
// 1..4, frame 3, speed 640 and an empty accumulator, k = 2 gives f = 5, which wraps to 1; 128
// stays accumulated and 4 is returned.
int32_t aspect_animate(ASPECT_ARGS) {
  int32_t* s = slot_checked(a1);
  int32_t first = a2, last = a3, speed = a4;
  int32_t f0 = frame_of(s), count = s[W_FRAMES];
  if (first < 1 || first > count || last < 1 || last > count) return f0;
  // A negative speed plays the range from its other end, so the wrapped result is then the
  // caller's first.
  if (speed < 0) {
    int32_t t = first;
    first = last;
    last = t;
    speed = (int32_t)(0u - (uint32_t)speed);
  }
  int32_t acc = (int32_t)((uint32_t)s[W_ANIM_ACC] + (uint32_t)speed);
  int32_t wrapped = 0;
  if (acc >= ACC_FRAME) {
    int64_t k = acc / ACC_FRAME;
    if (first <= last) {
      int64_t span = (int64_t)last - first + 1, f = f0 + k;
      // The division rounds up to whole spans, so one subtraction is enough for a step of several
      // loops. A frame below first is not pulled in; it counts up into the range.
      if (f > last) {  // one past last becomes first, as often as it takes
        f -= ((f - last + span - 1) / span) * span;
        wrapped = 1;
      }
      frame_put(s, (int32_t)f);
    } else {
      int64_t span = (int64_t)first - last + 1, f = f0 - k;
      if (f < last) {  // one below last becomes first
        f += ((last - f + span - 1) / span) * span;
        wrapped = 1;
      }
      frame_put(s, (int32_t)f);
    }
  }
  s[W_ANIM_ACC] = acc % ACC_FRAME;
  return wrapped ? last : f0;
}

int32_t aspect_animation_speed(ASPECT_ARGS) { return slot_checked(a1)[W_ANIM_SPEED]; }

int32_t aspect_animation_speed_set(ASPECT_ARGS) {
  slot_checked(a1)[W_ANIM_SPEED] = a2;
  return 0;
}

// Scale 1000 is full size: 1500 at 2000 gives 3000. The product must fit 32 bits, and the quotient
// truncates towards zero.
static int32_t scaled(int32_t v, int32_t scale) { return (int32_t)((uint32_t)v * (uint32_t)scale) / 1000; }

void aspect_box_update(int32_t element, int32_t* s) {
  if (element < 0 || element >= MAX_ELEMENTS || !s) return;
  const int32_t* box = SETUP.unscaled_box[element];
  const int32_t scale[3] = {s[W_SCALE_X], s[W_SCALE_Y], s[W_SCALE_Z]};
  // The box is two x, y, z triples, so k % 3 picks the axis scale for both.
  for (int32_t k = 0; k < 6; k++) s[W_BOX_MAX_X + k] = scaled(box[k], scale[k % 3]);
}

int32_t aspect_scale_set(ASPECT_ARGS) {
  int32_t e;
  if (!aspect_entry(a1, "d3v.", &e)) return 0;
  int32_t* s = slot_checked(a1);
  s[W_SCALE_X] = a2;
  s[W_SCALE_Y] = a3;
  s[W_SCALE_Z] = a4;
  aspect_box_update(e, s);
  return 0;
}

int32_t aspect_flat_scale_set(ASPECT_ARGS) {
  int32_t e;
  if (!aspect_entry(a1, "d3b.", &e)) return 0;
  int32_t* s = slot_checked(a1);
  s[W_SCALE_X] = a2;
  s[W_SCALE_Y] = a3;
  // The z scale stays as it was and still sizes the box depth.
  aspect_box_update(e, s);
  return 0;
}

int32_t aspect_scale_x(ASPECT_ARGS) { return slot_checked(a1)[W_SCALE_X]; }
int32_t aspect_scale_y(ASPECT_ARGS) { return slot_checked(a1)[W_SCALE_Y]; }
int32_t aspect_scale_z(ASPECT_ARGS) { return slot_checked(a1)[W_SCALE_Z]; }

// Visual entry words: w6 distinct vertex count, w7 the list (x, y, z each,
// thousandths, y up). An element that shows no visual gives 0.
int32_t aspect_bottom(ASPECT_ARGS) {
  const int32_t* entry = aspect_entry(a1, "d3v.", 0);
  if (!entry) return 0;
  const int32_t* s = slot_checked(a1);
  int32_t count = entry[6];
  const int32_t* list = (const int32_t*)(uintptr_t)(uint32_t)entry[7];
  int32_t m = INT_MAX;
  // Without vertices the result is INT_MAX, not 0.
  if (count <= 0 || !list) return m;
  for (int32_t v = 0; v < count; v++) {
    int32_t x = scaled(list[v * 3], s[W_SCALE_X]);
    int32_t y = scaled(list[v * 3 + 1], s[W_SCALE_Y]);
    int32_t z = scaled(list[v * 3 + 2], s[W_SCALE_Z]);
    // Scaling comes before turning, and x before z, since the z turn uses the y this one changes.
    motion_rot_x(s[W_ROT_X], &y, &z);
    motion_rot_z(s[W_ROT_Z], &x, &y);
    int32_t h = (int32_t)((uint32_t)y * 512u);
    if (h < m) m = h;
  }
  return m;
}
