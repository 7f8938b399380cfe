/*
 * Draws a push button by hand on top of QAbstractButton, which still supplies the clicking, focus
 * and pressed state. The constructor fixes text and font, from which paintEvent works out the
 * caption's place through CaptionLeft, so the drawing and outside callers share one formula. The
 * pressed state is read afresh at each paint: it swaps the frame colours and moves the caption one
 * pixel right and down.
 */
#include "app/gui/gradient_button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "app/gui/panel.h"
#include "app/gui/window_fonts.h"

namespace tarvok::gui {

GradientButton::GradientButton(const QString& objectName, const QString& caption, const QColor& endColor, QWidget* parent)
    : QAbstractButton(parent), endColor_(endColor)
{
    setObjectName(objectName);
    setText(caption);
    setFont(WindowFont(FontFace::System, 13));
    setFocusPolicy(Qt::StrongFocus);
}

int GradientButton::CaptionLeft() const
{
    const int advance = fontMetrics().horizontalAdvance(text());
    // With a width of 121 and an advance of 60 the caption starts at 30, or 31 while pressed.
    return (width() - advance) / 2 + (isDown() ? 1 : 0);
}

QSize GradientButton::sizeHint() const { return {121, 36}; }

void GradientButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (area.isEmpty()) return;

    QLinearGradient gradient(0, 0, 0, area.height());
    gradient.setColorAt(0.0, beginColor_);
    gradient.setColorAt(0.5, endColor_);
    gradient.setColorAt(1.0, beginColor_);
    painter.fillRect(area, gradient);

    // One-pixel frame: highlight above and left, shadow below and right; swapped while pressed.
    const QColor topLeft = isDown() ? shadowColor_ : highlightColor_;
    const QColor bottomRight = isDown() ? highlightColor_ : shadowColor_;
    DrawFrameLines(painter, area, topLeft, bottomRight);

    // The caption stays white on disabled buttons too: the result bars only display.
    painter.setFont(font());
    painter.setPen(Qt::white);
    const QFontMetrics metrics = fontMetrics();
    const int baseline = (area.height() - metrics.height()) / 2 + metrics.ascent() + (isDown() ? 1 : 0);
    painter.drawText(QPoint(CaptionLeft(), baseline), text());

    if (hasFocus()) {
        QPen dots(QColor(160, 160, 160));
        dots.setStyle(Qt::DotLine);
        painter.setPen(dots);
        // A one-pixel outline covers one pixel more than the rectangle's size, hence 4 against 3:
        // all sides keep three pixels clear.
        painter.drawRect(area.adjusted(3, 3, -4, -4));
    }
}

void GradientButton::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event->key());
    QAbstractButton::keyPressEvent(event);
}

}  // namespace tarvok::gui
