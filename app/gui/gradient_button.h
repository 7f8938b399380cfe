#pragma once
#include <QAbstractButton>
#include <QColor>

namespace tarvok::gui {

// The window's gradient button: black at the top and bottom edges, EndColor across the vertical
// middle, a one-pixel frame, and a white bold caption centred on the button. The caption is
// centred by its full advance, trailing blanks included, so blanks move a number to the left.
class GradientButton : public QAbstractButton {
    Q_OBJECT
public:
    GradientButton(const QString& objectName, const QString& caption, const QColor& endColor, QWidget* parent);

    QColor BeginColor() const { return beginColor_; }
    QColor EndColor() const { return endColor_; }

    // Left edge of the caption's first character within the button, as paintEvent draws it.
    int CaptionLeft() const;

    QSize sizeHint() const override;

signals:
    // Every key pressed while the button has the focus.
    void keyDown(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor beginColor_ = Qt::black;
    QColor endColor_;
    QColor highlightColor_ = Qt::black;
    QColor shadowColor_ = Qt::black;
};

}  // namespace tarvok::gui
