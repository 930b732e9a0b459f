// multilevel.h -- the multi-project runner (stand-alone play, run mode 0):
// the numbered levels of a built copy one after another, each with its
// loading and load-complete pictures, the brain globals carried between
// levels in globvars.dat, saved game states resumed, the end picture.
//
// Files of the working folder (also the data folder in stand-alone play):
//   levelNNN.prj   scrambled project of level N (level001 is the entry)
//   levelNNN.col   its collision map, plain
//   multilev.ini   line N: loading picture | load-complete picture | extra
//   wait_.pcx      loading picture of a resumed state; end_.pcx plain
//   globvars.dat   8,192 bytes: the 2,048 globals, little-endian, no header
//   currN.dat      state file of save slot N (brain/brainfile.h)
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { GLOBVARS_BYTES = 8192 };

// Runner state.
struct MultiLevel {
  int32_t resume;          // 1 from choosing a state file until it is restored
  int32_t levels_played;   // levels started since multilevel_run began
  int32_t end_shown;       // 1 when the end picture was shown
  int32_t steps;           // loop steps of the whole play (the key script's steps)
};
extern MultiLevel MULTILEVEL;

// Plays the levels of a built copy; returns when play ends.
void multilevel_run(void);
// Loads and runs one level (the level number is ENGINE.exit_request) until
// its exit request is set.
void multilevel_play_level(const text* level_path);
// The level project path for level n: working folder + "level" + 3 digits
// + ".prj" (result text).
text* multilevel_level_path(int32_t level);
// globvars.dat into the globals (all 0 when missing) and back (nothing
// written when the file cannot be created).
void multilevel_globals_read(void);
void multilevel_globals_write(void);
// With the resume flag set: slots and globals from the state file (word 21
// of every element kept), tick count 10,000, flag cleared. 1 restored.
int32_t multilevel_restore_state(const text* name);
// Shows a picture file on the display (decoded 8-bit PCX, top left).
void multilevel_picture_show(const text* path);
