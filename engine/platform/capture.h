// capture.h -- frame capture of the presented pictures (picture tests and
// documentation): a watcher and, with ZELKO_FRAME_CAPTURE set to a folder,
// one PNG per presented picture (frame_00000.png, frame_00001.png ...).
#pragma once
#include <stdint.h>

enum { CAPTURE_W = 640, CAPTURE_H = 480 };

// Called by the flip with the picture being presented (RGB565).
void capture_frame(const uint16_t* pixels, int32_t pitch_bytes);
// A watcher told of every presented picture as 640 x 480 RGB bytes; 0 none.
void capture_watch(void (*watcher)(const uint8_t* rgb));
// The RGB565 picture as 640 x 480 x 3 bytes.
void capture_rgb(const uint16_t* pixels, int32_t pitch_bytes, uint8_t* rgb);
// With a capture folder: notes in its entries.txt that scripted tool input
// entry `entry` took effect after the last picture written ("ENTRY FRAME").
void capture_mark(int32_t entry);
