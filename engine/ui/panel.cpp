// panel.cpp -- loading the panel picture and fonts, showing the panel screen.
#include "ui/panel.h"

int32_t panel_font_load(const text* path) { return 0; }
int32_t panel_picture_load(const text* path) { return 0; }
void panel_show(void) {}
void panel_print(const text* s) {}
