#pragma once
#include <QSize>
#include <QtGlobal>
#include <string>

namespace tarvok {

// Qt sizes a window in logical units and gives it each side times the device pixel ratio, rounded
// to the nearest whole pixel, half up. At a fractional ratio not every pixel count has a logical
// size: at 2.25, 341 logical rows are 767 pixels and 342 are 770, so 768 rows cannot be had.

// The device pixels Qt makes of a logical size at a ratio.
QSize DevicePixelsOf(QSize logical, qreal ratio);

// The smallest logical size whose device pixels hold `pixels` in both directions: exactly those
// pixels where a logical size gives them, one or two more in a direction where none does.
QSize LogicalSizeHolding(QSize pixels, qreal ratio);

// The view for a window of `device` pixels that was opened for `asked`: the asked pixels while the
// window has the size opened for them at its ratio, the window's own pixels after any other change.
QSize ViewForWindow(QSize device, QSize asked, qreal ratio);

// A sentence naming both sizes when the framebuffer does not hold the view
// ("Das OpenGL-Fenster hat nur 1024 x 767 statt 1024 x 768 Pixel."); empty when it does.
std::string FramebufferShortText(QSize framebuffer, QSize view);

}  // namespace tarvok
