// settings_screens.h -- the engine settings screen (the quality word), the
// visibility settings screen with its colour picker and hood editor, and the
// scripted-key feed the small tools' boxes share.
#pragma once
#include <stdint.h>
#include "text/text.h"

// ---- settings_screens.cpp ---------------------------------------------------------
// The ten entries of the engine settings choice for quality word q ('|'-separated,
// result text).
text* settings_quality_entries(uint32_t q);
// q after choosing entry choice (1-10); any other choice leaves q unchanged.
uint32_t settings_quality_step(uint32_t q, int32_t choice);
// The engine settings screen on DISPLAY.quality (saved by the dispatch).
void settings_engine(void);
// Run modes 11 and 12 and 10: read the scripted tool input, then the screen.
void settings_engine_run_mode(void);
void settings_visibility_run_mode(void);
void scancode_finder_run(void);
// The visibility settings screen and its five items on PROJECT.
void settings_visibility(void);
void settings_clipping(void);
void settings_fog(void);
void settings_fog_colour(void);
void settings_background(void);
// 1 when exactly one of bits 0-30 of v is set.
int32_t settings_power_of_two(int32_t v);
// Before a choice reads keys: uses scripted tool input up to the first
// entry with a key (queued again for the choice) or a mouse button.
void smalltools_feed(void);
// The input box (least width 400) read through the scripted tool input;
// the answer in the result text.
text* smalltools_ask(const text* offered, const char* prompt);

// ---- settings_screens_hood.cpp ------------------------------------------------------------
// The colour picker: picks a colour from the background picture; returns
// the picked colour widened to 32 bits (alpha 255).
uint32_t colour_pick(uint32_t colour);
// Draws the hood picture of type t (0-4) on the panel screen.
void hood_draw(int32_t t);
// The hood editor on the visibility settings' picture lines and hood type.
void hood_edit(void);
