// renamer.h -- the picture-sequence renamer of run mode 9: renames an
// animation (name.pcx, name.002, ...) or turns a numbered list of pictures
// (name001.pcx, name002.pcx, ...) into an animation.
#pragma once
#include <stdint.h>
#include "text/text.h"

// Run mode 9: reads the scripted tool input, then the menu.
void renamer_run_mode(void);
// The menu of the two renamers, shown again after each.
void renamer_run(void);
// The two renamers with their file chosen in the list browser.
void renamer_animation(void);
void renamer_list(void);
// The moves themselves on a chosen file: folder part + name without ".pcx".
// Rename the animation to new_name; returns the files moved (0 and nothing
// changed when the old first picture is missing or the names are the same).
int32_t renamer_move_animation(const text* folder, const text* old_name, const text* new_name);
// Turn the list whose base is base (folder + name without its frame digits)
// with n digits into an animation; returns the files moved.
int32_t renamer_move_list(const text* base, int32_t n);
// Digits at the end of a name, at most 3.
int32_t renamer_digits(const text* name);
