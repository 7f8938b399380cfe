// Opens the GL window at each size it is given, as the program does, and writes what the window
// holds into a file, a line per size. The GL tests run it once per screen scale (QT_SCALE_FACTOR),
// which a process sets only before its GUI application exists.
//   tarvok_scaled_gl_window OUTPUT WIDTHxHEIGHT...
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "common/picture.h"
#include "gl/anti_aliasing.h"
#include "gl/gl_messages.h"
#include "gl/gl_window.h"
#include "gl/textures.h"

namespace tarvok {
namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The window's true size as the X server holds it, whatever Qt believes it to be.
std::string DrawableSize(QWindow& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return "none";
    xcb_connection_t* connection = x11->connection();
    const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window.winId()));
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, cookie, nullptr);
    if (reply == nullptr) return "none";
    const std::string size = SizeText(reply->width, reply->height);
    std::free(reply);  // xcb's replies are the caller's, freed with free()
    return size;
}

std::string Viewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + SizeText(v[2], v[3]);
}

// The colour of one pixel of the back buffer, read straight from GL.
std::uint32_t BackBufferPixel(int x, int y)
{
    std::array<std::uint8_t, 4> rgba{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba[0] | (rgba[1] << 8) | (rgba[2] << 16);
}

// Clears the frame red and reads it back: "red" when every corner of the view is red; then what a
// pixel of the framebuffer just beyond the view shows, where there is one ("black": the clear kept
// to the view).
std::string ClearedCorners()
{
    glClearColor(1, 0, 0, 0);
    ClearFrame();
    glClearColor(0, 0, 0, 0);
    Picture frame;
    FrameToBitmap(frame);
    const int w = GlWindow.ViewWidth;
    const int h = GlWindow.ViewHeight;
    bool red = frame.Width() == w && frame.Height() == h;
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        if (red && frame.ScanLine(y)[3 * x + 2] != 255) red = false;
    }
    std::string text = red ? "red" : "not-red";
    if (GlWindow.FramebufferWidth > w) text += BackBufferPixel(w, 0) == 0xFF ? " margin=red" : " margin=black";
    if (GlWindow.FramebufferHeight > h) text += BackBufferPixel(0, h) == 0xFF ? " margin=red" : " margin=black";
    return text;
}

// The anti-aliasing probe, and a checksum of the frame it drew and read: equal at every scale
// when the probe draws and reads the very same pixels.
std::string Probe()
{
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    const std::int32_t code = MeasureAntiAliasing(vertical, horizontal);
    Picture frame;
    FrameToBitmap(frame);  // the probe's frame is still in the back buffer
    std::uint64_t sum = 1469598103934665603ull;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < 3 * frame.Width(); ++x) sum = (sum ^ frame.ScanLine(y)[x]) * 1099511628211ull;
    }
    return std::to_string(code) + "/" + std::to_string(vertical) + "/" + std::to_string(horizontal) + " frame=" + std::to_string(sum);
}

}  // namespace
}  // namespace tarvok

int main(int argc, char** argv)
{
    using namespace tarvok;
    if (argc < 3) return 2;
    std::ofstream out(argv[1]);
    int one = 1;
    std::array<char*, 2> arguments{argv[0], nullptr};
    QGuiApplication application(one, arguments.data());
    std::string boxes;
    SetGlMessageSink([&boxes](const std::string& caption, const std::string& text, BoxIcon) { boxes += caption + ": " + text + ";"; });
    for (int i = 2; i < argc; ++i) {
        int width = 0;
        int height = 0;
        if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2) return 2;
        OpenGlWindow(width, height, true);
        if (GlWindow.RenderContext == nullptr) return 3;
        QWindow& window = *GlWindow.WindowHandle;
        out << "size=" << SizeText(width, height) << " ratio=" << window.devicePixelRatio()
            << " framebuffer=" << SizeText(GlWindow.FramebufferWidth, GlWindow.FramebufferHeight)
            << " drawable=" << DrawableSize(window) << " view=" << SizeText(GlWindow.ViewWidth, GlWindow.ViewHeight)
            << " viewport=" << Viewport() << " shortfall=" << FramebufferShortfall().size()
            << " corners=" << ClearedCorners() << " probe=" << Probe() << " boxes=" << boxes << "\n";
        CloseGlWindow();
    }
    return out ? 0 : 4;
}
