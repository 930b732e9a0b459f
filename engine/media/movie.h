// movie.h -- playing video files for the play( and play_task( instructions:
// the waited-for video over the engine's picture and the background video
// drawn into every frame (engine/media/movie.cpp).
#pragma once
#include <stdint.h>

#include "text/text.h"

// Plays the file in the play_set rectangle the set number of times, until
// its end or any key or button, then puts the engine's picture back. A
// headless run returns at once. 0 (after a message) when the file cannot
// be played.
int32_t movie_play(const text* path);
// Starts the background video (replacing one that plays). 0 after a message
// when the file cannot be played.
int32_t movie_task_start(const text* path);
// 1 while the background video plays (its pictures or its sound).
int32_t movie_task_playing(void);
// Closes the background video.
void movie_task_stop(void);
// Draws the background video's picture due now into the back buffer; frame
// drawing calls it after the 2D overlay pass.
void movie_task_draw(uint16_t* back, int32_t pitch);
