/*
 * Turns a face into families that Qt tries in order, with a style hint for when none is installed.
 */
#include "app/gui/window_fonts.h"

namespace tarvok::gui {

QFont WindowFont(FontFace face, int pixelHeight)
{
    QFont font;
    switch (face) {
    case FontFace::MsSansSerif:
    case FontFace::Arial:
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case FontFace::CourierNew:
        font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New")});
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        break;
    case FontFace::System:
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        font.setBold(true);
        break;
    }
    // Pixels rather than points keep the text in step with the window's fixed pixel positions,
    // whatever the screen's resolution setting.
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace tarvok::gui
