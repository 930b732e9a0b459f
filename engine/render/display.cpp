// display.cpp -- quality word, quality.dat, and the display start and stop.
#include "render/display.h"

Display DISPLAY = {QUALITY_DEFAULT};

void quality_load(void) {}
void quality_save(void) {}
int32_t quality_hardware(void) { return (DISPLAY.quality & QUALITY_HARDWARE) != 0; }
int32_t display_start(void) { return 0; }
void display_stop(void) {}
void display_make_current(void) {}
const char* display_error(void) { return ""; }
