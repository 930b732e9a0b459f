// slot.h -- the object slot: 1024 bytes, 256 signed 32-bit words, one per
// element, in one block; element i's slot is at byte 1024 * i.
//
//  word  0      current visual instance address (64-byte entry)
//  word  1      first visual instance address
//  word  2      animation accumulator, 1/256 frame
//  words 3-5    position x, y, z            1/512,000 m
//  words 6-8    rotation x, y, z            1/512 degree, 0..184,319
//  words 9-11   velocity x, y, z            per step (1/30 s)
//  words 12-14  spin x, y, z                per step
//  words 15-20  3D: box max x,y,z / min x,y,z (thousandths of a metre, scaled)
//               2D: display area left, top, right, bottom, tile width, height
//  word  21     compiled brain entry address
//  word  22     status bits (see STATUS_*)
//  word  23     credits
//  word  24     element id
//  word  25     collision state
//  word  26     radius, thousandths of a metre
//  word  28     sound present: 0 has a sound, -1 none
//  word  29     -1 while its sound is not playing
//  word  30     largest radius
//  words 31,32,35 scale x, y, z in thousandths
//  word  33     sound playback rate factor
//  word  34     the sound file's own sample rate (Hz)
//  word  36     tracks: next track record address; X-visuals: animation speed
//  word  37     network synchronisation bits
//  word  38     owning machine number
//  words 39-41  extra rotation x, y, z (status bit 3)
//  word  42     number of visual instances (animation frames)
//  word  43     brain run count
//  word  44     signal bits
//  bytes 180-435 pockets: pocket n is the unsigned byte at 180 + n
//  word  128    never used
//  words 129-255 brain variables (first declared at 255, downwards) and
//               parameters (offset d < 256 at byte d + 768, else byte d)
#pragma once
#include <stdint.h>

enum {
  SLOT_BYTES = 1024,
  W_INSTANCE = 0, W_FIRST_INSTANCE = 1, W_ANIM_ACC = 2,
  W_POS_X = 3, W_POS_Y = 4, W_POS_Z = 5,
  W_ROT_X = 6, W_ROT_Y = 7, W_ROT_Z = 8,
  W_VEL_X = 9, W_VEL_Y = 10, W_VEL_Z = 11,
  W_SPIN_X = 12, W_SPIN_Y = 13, W_SPIN_Z = 14,
  W_BOX_MAX_X = 15, W_BOX_MAX_Y = 16, W_BOX_MAX_Z = 17,
  W_BOX_MIN_X = 18, W_BOX_MIN_Y = 19, W_BOX_MIN_Z = 20,
  W_AREA_LEFT = 15, W_AREA_TOP = 16, W_AREA_RIGHT = 17, W_AREA_BOTTOM = 18,
  W_TILE_WIDTH = 19, W_TILE_HEIGHT = 20,
  W_BRAIN = 21, W_STATUS = 22, W_CREDITS = 23, W_ID = 24, W_COLLISION = 25,
  W_RADIUS = 26, W_SOUND_PRESENT = 28, W_SOUND_IDLE = 29, W_LARGEST_RADIUS = 30,
  W_SCALE_X = 31, W_SCALE_Y = 32, W_SOUND_RATE = 33, W_SOUND_HZ = 34, W_SCALE_Z = 35,
  W_TRACK_POS = 36, W_ANIM_SPEED = 36, W_NET_BITS = 37, W_OWNER = 38,
  W_EXTRA_ROT_X = 39, W_EXTRA_ROT_Y = 40, W_EXTRA_ROT_Z = 41,
  W_FRAMES = 42, W_RUN_COUNT = 43, W_SIGNALS = 44,
  POCKET_BYTE = 180, W_UNUSED = 128, W_FIRST_VARIABLE = 255, W_LAST_VARIABLE = 129,
};

// Status bits of word 22.
enum {
  STATUS_ON = 1 << 0, STATUS_DISABLED = 1 << 1, STATUS_EXTRA_ROT = 1 << 3,
  STATUS_SOUND_ONCE = 1 << 4, STATUS_OPTION = 1 << 5, STATUS_SHOWN = 1 << 6,
  STATUS_COLLIDES = 1 << 7, STATUS_BOX = 1 << 8,
};

enum { ANGLE_TURN = 184320, UNITS_PER_METRE = 512000 };
