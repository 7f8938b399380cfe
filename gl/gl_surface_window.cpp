#include "gl/gl_surface_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>
#include <qpa/qplatformwindow.h>

#include "common/number_text.h"
#include "gl/gl_window.h"
#include "gl/virtual_keys.h"
#include "gl/window_pixels.h"

namespace tarvok {
namespace {

constexpr int kEscape = 27;

void SetKey(const QKeyEvent* event, bool down)
{
    const int code = VirtualKeyFor(event->key());
    if (code >= 0 && code < static_cast<int>(GlWindow.KeyDown.size())) GlWindow.KeyDown[static_cast<std::size_t>(code)] = down;
}

}  // namespace

QSize FramebufferOf(const QWindow& window)
{
    if (const QPlatformWindow* platform = window.handle()) return DevicePixelsOf(platform->geometry().size(), platform->devicePixelRatio());
    return DevicePixelsOf(window.size(), window.devicePixelRatio());
}

std::string FpsTitle(std::int32_t frames)
{
    return "OpenGL-Window   [" + IntToText(frames) + " FPS]";
}

GlSurfaceWindow::GlSurfaceWindow()
{
    setSurfaceType(QSurface::OpenGLSurface);
    setTitle(QStringLiteral("OpenGL-Window"));
}

void GlSurfaceWindow::StartFpsTimer()
{
    fpsTimerId_ = startTimer(1000);
}

void GlSurfaceWindow::closeEvent(QCloseEvent* event)
{
    // A close request must not end a running benchmark; it reads as Escape instead.
    GlWindow.KeyDown[kEscape] = true;
    event->ignore();
}

void GlSurfaceWindow::keyPressEvent(QKeyEvent* event)
{
    SetKey(event, true);
    event->accept();
}

void GlSurfaceWindow::keyReleaseEvent(QKeyEvent* event)
{
    SetKey(event, false);
    event->accept();
}

void GlSurfaceWindow::resizeEvent(QResizeEvent* event)
{
    // The view follows the window in device pixels, except while the window has the size it was
    // opened with for the asked pixels (at a fractional ratio a pixel or two more than those). A
    // minimised window (no area) keeps the last projection rather than dividing by a height of 0.
    const qreal ratio = devicePixelRatio();
    const QSize device = DevicePixelsOf(event->size(), ratio);
    if (device.isEmpty() || GlWindow.WindowHandle != this || GlWindow.RenderContext == nullptr) return;
    const QSize view = ViewForWindow(device, QSize(GlWindow.AskedWidth, GlWindow.AskedHeight), ratio);
    ResizeGlView(view.width(), view.height());
    const QSize framebuffer = FramebufferOf(*this);
    NoteFramebuffer(framebuffer.width(), framebuffer.height());
}

void GlSurfaceWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == fpsTimerId_) ShowFramesPerSecond();
}

void GlSurfaceWindow::ShowFramesPerSecond()
{
    // The timer period is one second, so the frames counted since the last tick are the rate.
    setTitle(QString::fromStdString(FpsTitle(GlWindow.FrameCount)));
    GlWindow.FrameCount = 0;
}

BackdropWindow::BackdropWindow()
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("OpenGL-Window"));
}

bool BackdropWindow::HoldsGlWindow() const
{
    return GlWindow.WindowHandle != nullptr && GlWindow.WindowHandle->parent() == this;
}

void BackdropWindow::closeEvent(QCloseEvent* event)
{
    if (!HoldsGlWindow()) {
        QRasterWindow::closeEvent(event);
        return;
    }
    GlWindow.KeyDown[kEscape] = true;
    event->ignore();
}

void BackdropWindow::keyPressEvent(QKeyEvent* event)
{
    if (!HoldsGlWindow()) {
        QRasterWindow::keyPressEvent(event);
        return;
    }
    SetKey(event, true);
    event->accept();
}

void BackdropWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (!HoldsGlWindow()) {
        QRasterWindow::keyReleaseEvent(event);
        return;
    }
    SetKey(event, false);
    event->accept();
}

void BackdropWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
}

}  // namespace tarvok
