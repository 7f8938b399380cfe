/*
 * Keeps one picture and paints it on a fixed-size window. ShowWithCaption drops the stored
 * picture, so a driver calls it first and ShowPicture afterwards; a picture handed over while the
 * window is hidden is only stored.
 */
#include "app/gui/progress_window.h"

#include <QPainter>
#include <QGuiApplication>
#include <QScreen>

#include "app/gui/window_fonts.h"

namespace tarvok::gui {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(320, 240);
    setFont(WindowFont(FontFace::MsSansSerif, 11));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kButtonFace);
    setPalette(colours);
    setAutoFillBackground(true);
}

void ProgressWindow::ShowWithCaption(const QString& caption)
{
    setWindowTitle(caption);
    picture_ = QImage();
    // Centres only a hidden window, so one the user has moved stays put when the caption changes.
    // On a 1920 by 1080 screen at the origin the centre (959, 539) gives the corner (799, 419).
    if (!isVisible()) {
        const QRect screenArea = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
        move(screenArea.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void ProgressWindow::ShowPicture(const QImage& image)
{
    picture_ = image;
    // The driver does not return to the event loop before its next pause: paint now.
    if (isVisible()) repaint();
}

void ProgressWindow::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

}  // namespace tarvok::gui
