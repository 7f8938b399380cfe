#pragma once
#include <QRasterWindow>
#include <QWindow>
#include <cstdint>
#include <string>

namespace tarvok {

// The window's framebuffer in device pixels. The platform window knows the native size; the
// logical size Qt derives from it may have lost a pixel on the way (1024 x 768 pixels at a ratio of
// 2.25 are 455 x 341 logical units, which give back 1024 x 767).
QSize FramebufferOf(const QWindow& window);

// The title a windowed GL window shows after a second in which `frames` frames were presented.
std::string FpsTitle(std::int32_t frames);

// The GL window. Its event handling keeps the key states, follows size changes with the view,
// refuses close requests (they set the Escape key instead) and, in windowed mode, puts the frame
// rate of the last second into the title.
class GlSurfaceWindow final : public QWindow {
public:
    GlSurfaceWindow();
    void StartFpsTimer();

    // What the one-second timer does: the frames counted since the last time become the title.
    void ShowFramesPerSecond();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int fpsTimerId_ = 0;
};

// Black cover of the whole primary screen behind a full-screen GL window. Where the GL window is its
// child (on Wayland), the cover is the window the desktop knows: its close requests and keys are
// the GL window's then.
class BackdropWindow final : public QRasterWindow {
public:
    BackdropWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool HoldsGlWindow() const;
};

}  // namespace tarvok
