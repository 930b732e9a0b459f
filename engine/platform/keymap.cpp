// keymap.cpp -- the one table from SDL scancodes to PC scan codes and
// virtual-key numbers.
#include "platform/window.h"

int32_t keymap_vk_to_scan(int32_t) { return 0; }
int32_t keymap_scan_to_vk(int32_t) { return 0; }
