// capture.h -- frame capture of the presented pictures (picture tests and
// documentation): with ZELKO_FRAME_CAPTURE set to a folder, one PNG per
// presented picture (frame_00000.png, frame_00001.png ...).
#pragma once
#include <stdint.h>

enum { CAPTURE_W = 640, CAPTURE_H = 480 };

// Called by the flip with the picture being presented (RGB565).
void capture_frame(const uint16_t* pixels, int32_t pitch_bytes);
// With a capture folder: notes in its entries.txt that scripted tool input
// entry `entry` took effect after the last picture written ("ENTRY FRAME").
void capture_mark(int32_t entry);
