// icons.h -- the editor's pictures, drawn here: list images, toolbar
// buttons, the About picture and the window icon.
#pragma once

#include <QIcon>
#include <QPixmap>

// List image 0-21 (24 x 16, white transparent): 0-7 run position and status,
// 8 + type for the element types 0-13.
QPixmap icon_list_image(int index);
// Toolbar button picture (16 x 15) of a command.
QIcon icon_toolbar(int commandId);
// The 213 x 137 picture of the About box.
QPixmap icon_about_picture();
QIcon icon_application();
