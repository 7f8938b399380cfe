/*
 * Paints up to two nested bevels along the edge of a colour-filled widget and tells how much room
 * they take. DrawFrame shrinks the caller's rectangle as it draws, so the second call in
 * paintEvent begins where the outer bevel ended. BevelInset adds up the same widths and has to
 * change along with the painting, or children placed by it would cover a bevel.
 */
#include "app/gui/panel.h"

#include <QPainter>

#include "app/gui/window_fonts.h"

namespace tarvok::gui {

void DrawFrameLines(QPainter& painter, const QRect& area, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    // Drawn second, so the shared corner pixels at top right and bottom left take this colour.
    painter.setPen(bottomRight);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
}

namespace {

// Draws `width` nested one-pixel frames and shrinks the rectangle past them.
void DrawFrame(QPainter& painter, QRect& area, Panel::Bevel bevel, int width)
{
    if (bevel == Panel::Bevel::None) return;
    const QColor topLeft = bevel == Panel::Bevel::Raised ? kButtonHighlight : kButtonShadow;
    const QColor bottomRight = bevel == Panel::Bevel::Raised ? kButtonShadow : kButtonHighlight;
    // A 3 by 3 area takes two frames and is then used up, whatever the width asks for.
    for (int i = 0; i < width && area.width() > 0 && area.height() > 0; ++i) {
        DrawFrameLines(painter, area, topLeft, bottomRight);
        area.adjust(1, 1, -1, -1);
    }
}

}  // namespace

Panel::Panel(const QString& objectName, const QColor& color, Bevel outer, Bevel inner, int bevelWidth, QWidget* parent)
    : QWidget(parent), outer_(outer), inner_(inner), bevelWidth_(bevelWidth)
{
    setObjectName(objectName);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    setAutoFillBackground(true);
}

int Panel::BevelInset() const
{
    return (outer_ == Bevel::None ? 0 : bevelWidth_) + (inner_ == Bevel::None ? 0 : bevelWidth_);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect area = rect();
    DrawFrame(painter, area, outer_, bevelWidth_);
    DrawFrame(painter, area, inner_, bevelWidth_);
}

}  // namespace tarvok::gui
