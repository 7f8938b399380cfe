#pragma once
#include <string>

#include "common/picture.h"

namespace pictures {

// The program's generated pictures, 24 bits per pixel.
tarvok::Picture PaintRainbow();  // 320 x 240: a rainbow over green hills
tarvok::Picture PaintNebula();   // 320 x 240: a star field with a glowing nebula
tarvok::Picture PaintSpark();    // 256 x 256: a soft white-blue glow on black

// Writes an uncompressed 24-bit BMP with a 40-byte info header. False when it cannot be written.
bool WriteBmp(const tarvok::Picture& picture, const std::string& path);

}  // namespace pictures
