#pragma once
#include "common/picture.h"

namespace tarvok {

// The lettering of the graphics test's first scene: 256 × 256 pixels, 24 bits, black, with
// "OpenGL" written in white (Arial's metric twin at 40 points on a 96-dpi desktop, anti-aliased),
// the top-left corner of its text cell at column 30, line 92. Needs the GUI application (fonts).
Picture MakeLogoPicture();

}  // namespace tarvok
