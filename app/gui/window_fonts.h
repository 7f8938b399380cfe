#pragma once
#include <QColor>
#include <QFont>

namespace tarvok::gui {

// The window's typefaces, mapped to metric-compatible free fonts: Liberation Sans for "MS Sans
// Serif" and "Arial", Liberation Mono for "Courier New", a bold Liberation Sans for "System".
enum class FontFace { MsSansSerif, Arial, CourierNew, System };

// A font of the face with the given character height in pixels.
QFont WindowFont(FontFace face, int pixelHeight);

// Colours of the window.
inline const QColor kButtonFace(212, 208, 200);      // dialog and page background
inline const QColor kButtonHighlight(255, 255, 255);  // light edge of a bevel
inline const QColor kButtonShadow(128, 128, 128);     // dark edge of a bevel
inline const QColor kReportBlue(119, 119, 255);       // report and extension texts
inline const QColor kSilver(192, 192, 192);

}  // namespace tarvok::gui
