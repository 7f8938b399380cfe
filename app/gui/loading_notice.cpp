/*
 * Shows a frameless notice from the constructor and takes it down in Close, or at the latest in
 * the destructor; a QApplication must exist before the object does.
 */
#include "app/gui/loading_notice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace tarvok::gui {

LoadingNotice::LoadingNotice()
    : label_(QStringLiteral(" Tarvok wird geladen... "), nullptr,
             Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    label_.setObjectName(QStringLiteral("LoadingNotice"));
    QPalette colours = label_.palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    label_.setPalette(colours);
    label_.setAutoFillBackground(true);
    label_.adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The offsets are fixed and do not follow the label's size: a 1920 x 1080 screen at the origin
    // gives (860, 530).
    label_.move(screen.left() + screen.width() / 2 - 100, screen.top() + screen.height() / 2 - 10);
    label_.show();
    // Start-up blocks the event loop for a while: get the notice onto the screen now.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    // repaint draws at once, where update would wait for the event loop.
    label_.repaint();
}

LoadingNotice::~LoadingNotice() { Close(); }

void LoadingNotice::Close() { label_.close(); }

}  // namespace tarvok::gui
