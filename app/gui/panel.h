#pragma once
#include <QColor>
#include <QWidget>

class QPainter;

namespace tarvok::gui {

// One-pixel frame around the rectangle: one colour above and left, the other below and right.
void DrawFrameLines(QPainter& painter, const QRect& area, const QColor& topLeft, const QColor& bottomRight);

// A plain panel with an outer and an inner bevel drawn the classic way: a raised bevel is light
// above and left and dark below and right, a lowered one the reverse.
class Panel : public QWidget {
public:
    enum class Bevel { None, Raised, Lowered };

    Panel(const QString& objectName, const QColor& color, Bevel outer, Bevel inner, int bevelWidth, QWidget* parent);

    // Room the bevels take on each side; children that fill the panel stay inside it.
    int BevelInset() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel outer_;
    Bevel inner_;
    int bevelWidth_;
};

}  // namespace tarvok::gui
