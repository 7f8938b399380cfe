/*
 * Converts window sizes between logical units and device pixels; ViewForWindow repeats the opening
 * conversion to tell an untouched window from a resized one.
 */
#include "gl/window_pixels.h"

#include <cmath>

#include "common/number_text.h"

namespace tarvok {
namespace {

// The smallest logical length whose device length holds `pixels`.
int LogicalLengthHolding(int pixels, qreal ratio)
{
    if (pixels <= 0 || ratio <= 0) return pixels;
    // The floor can land short, so the loop counts up: 768 at 2.25 starts at 341 (767 pixels) and
    // ends at 342.
    int logical = static_cast<int>(std::floor(pixels / ratio));
    while (qRound(logical * ratio) < pixels) ++logical;
    return logical > 0 ? logical : 1;
}

std::string SizeText(QSize size) { return IntToText(size.width()) + " x " + IntToText(size.height()); }

}  // namespace

QSize DevicePixelsOf(QSize logical, qreal ratio)
{
    return logical * ratio;
}

QSize LogicalSizeHolding(QSize pixels, qreal ratio)
{
    return {LogicalLengthHolding(pixels.width(), ratio), LogicalLengthHolding(pixels.height(), ratio)};
}

QSize ViewForWindow(QSize device, QSize asked, qreal ratio)
{
    // At 2.25, 768 asked rows open as 770, so a device height of 770 still yields 768.
    return device == DevicePixelsOf(LogicalSizeHolding(asked, ratio), ratio) ? asked : device;
}

std::string FramebufferShortText(QSize framebuffer, QSize view)
{
    if (framebuffer.width() >= view.width() && framebuffer.height() >= view.height()) return {};
    return "Das OpenGL-Fenster hat nur " + SizeText(framebuffer) + " statt " + SizeText(view) + " Pixel.";
}

}  // namespace tarvok
