// panel_box.cpp -- the message box and the status panel.
#include "ui/panel.h"

int32_t panel_message(const text* body, const text* label1, const text* label2) { return 1; }
