#pragma once
#include <QImage>

#include "common/picture.h"

namespace tarvok::gui {

// A copy of the picture for display: 8-bit pictures through their palette, 24- and 32-bit ones
// with their blue, green, red byte order. An empty picture gives a null image.
QImage PictureToImage(const Picture& picture);

}  // namespace tarvok::gui
