#include "gl/gl_window.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QThread>
#include <chrono>
#include <cmath>
#include <memory>
#include <string_view>

#include <GL/glu.h>

#include "gl/extension_entry_points.h"
#include "gl/gl_messages.h"
#include "gl/gl_surface_window.h"
#include "platform/tick_source.h"

namespace tarvok {

GlWindowState GlWindow;

namespace {

// Owners of what GlWindow points at. The cover comes first, so it goes last: on Wayland it is the
// window's parent.
struct OpenWindow {
    std::unique_ptr<BackdropWindow> backdrop;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<GlSurfaceWindow> window;
};

OpenWindow& Owned()
{
    static OpenWindow owned;
    return owned;
}

QScreen* PrimaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

// Wayland lets no program place its windows or keep one above the others, and there a full-screen
// window stays above every normal one, the picture window too.
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Logical (device-independent) length for a length in device pixels.
int Logical(std::int32_t pixels, qreal ratio)
{
    return static_cast<int>(std::lround(pixels / ratio));
}

QSurfaceFormat WindowFormat(std::int32_t colourBits)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(16);
    format.setStencilBufferSize(0);
    format.setSwapInterval(0);
    if (colourBits == 16) {
        format.setRedBufferSize(5);
        format.setGreenBufferSize(6);
        format.setBlueBufferSize(5);
    }
    return format;
}

// Lets the window system map the new window, so the first frame really reaches the screen. Uses
// the real clock: this is a bounded wait, not a measurement.
void WaitUntilExposed(QWindow& window)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!window.isExposed() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window.isExposed()) QThread::msleep(1);
    }
}

// Context, window and cover go, in that order. Releasing and destroying cannot fail with this
// window layer, so the close has no boxes.
void ReleaseWindowObjects()
{
    OpenWindow& owned = Owned();
    if (owned.context) owned.context->doneCurrent();
    owned.context.reset();
    GlWindow.RenderContext = nullptr;
    GlWindow.DeviceContext = nullptr;
    owned.window.reset();
    GlWindow.WindowHandle = nullptr;
    // The desktop comes back when the cover goes.
    owned.backdrop.reset();
    GlWindow.Backdrop = nullptr;
}

bool FailOpening(const char* text)
{
    CloseGlWindow();
    GlErrorBox(text);
    return false;
}

// GLX hands out an address for any name, so the extension list decides what exists.
GlProc DriverEntryPoint(QOpenGLContext& context, const char* name)
{
    const std::string_view entry(name);
    const char* extension = entry.ends_with("ARB") ? "GL_ARB_multitexture" : "GL_EXT_compiled_vertex_array";
    return context.hasExtension(extension) ? context.getProcAddress(name) : nullptr;
}

void SetDefaultState()
{
    glClearColor(0, 0, 0, 0);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_FOG_HINT, GL_NICEST);
}

}  // namespace

bool CreateGlWindow(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t colourBits)
{
    GlWindow.AspectBase = 0;
    GlWindow.FieldOfView = 70;
    GlWindow.StartTick = TickCount();

    // Windows need the GUI application; without one nothing can be opened.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        GlErrorBox("Failed to register the window class!");
        return false;
    }
    // At most one GL window exists: one that a caller left open goes first.
    ReleaseWindowObjects();
    OpenWindow& owned = Owned();

    // Full screen keeps the desktop's resolution: a black cover over the primary screen with the
    // window of exactly the asked size in its centre, so every machine draws the same pixels.
    QScreen* screen = PrimaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize logicalSize(Logical(width, ratio), Logical(height, ratio));
    const bool coverScreen = fullScreen && screen && logicalSize.width() <= screen->geometry().width() &&
                             logicalSize.height() <= screen->geometry().height();
    if (fullScreen && !coverScreen) GlErrorBox("Unable to switch to fullscreen!");
    const bool coverHoldsWindow = coverScreen && OnWayland();

    if (coverScreen) {
        owned.backdrop = std::make_unique<BackdropWindow>();
        GlWindow.Backdrop = owned.backdrop.get();
        owned.backdrop->setScreen(screen);
        owned.backdrop->setGeometry(screen->geometry());
        owned.backdrop->setCursor(Qt::BlankCursor);
        owned.backdrop->showFullScreen();
        // Qt's wayland platform tells a child window that it is on the screen only when the child
        // was made after its parent was shown there.
        if (coverHoldsWindow) WaitUntilExposed(*owned.backdrop);
    }

    owned.window = std::make_unique<GlSurfaceWindow>();
    GlWindow.WindowHandle = owned.window.get();
    owned.window->setFormat(WindowFormat(colourBits));
    if (coverHoldsWindow) {
        // On Wayland the picture goes into the cover as a child window (a subsurface), which the
        // program places itself: in the cover's centre and above it, at exactly the asked size.
        owned.window->setCursor(Qt::BlankCursor);
        owned.window->setParent(owned.backdrop.get());
        const QSize area = screen->geometry().size();
        owned.window->setGeometry(QRect(QPoint((area.width() - logicalSize.width()) / 2, (area.height() - logicalSize.height()) / 2),
                                        logicalSize));
    } else if (coverScreen) {
        // The pointer is hidden over the picture only, so message boxes keep it.
        owned.window->setCursor(Qt::BlankCursor);
        owned.window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        owned.window->setTransientParent(owned.backdrop.get());
        owned.window->setScreen(screen);
        const QRect area = screen->geometry();
        owned.window->setGeometry(QRect(area.topLeft() + QPoint((area.width() - logicalSize.width()) / 2,
                                                                (area.height() - logicalSize.height()) / 2),
                                        logicalSize));
    } else {
        owned.window->resize(logicalSize);
        owned.window->setFramePosition(QPoint(100, 100));
    }
    owned.window->create();
    if (!owned.window->handle()) return FailOpening("Unable to create window!");

    GlWindow.DeviceContext = owned.window.get();
    if (!owned.window->supportsOpenGL()) return FailOpening("Unable to get a device context!");

    owned.context = std::make_unique<QOpenGLContext>();
    owned.context->setFormat(owned.window->requestedFormat());
    if (!owned.context->create()) return FailOpening("Unable to create an OpenGL rendering context");
    GlWindow.RenderContext = owned.context.get();
    const QSurfaceFormat got = owned.context->format();
    if (got.swapBehavior() == QSurfaceFormat::SingleBuffer || got.depthBufferSize() < 16) {
        return FailOpening("Unable to find a suitable pixel format");
    }
    if (!owned.context->makeCurrent(owned.window.get())) return FailOpening("Unable to activate OpenGL rendering context");

    if (!coverScreen) owned.window->StartFpsTimer();

    owned.window->show();
    owned.window->raise();
    owned.window->requestActivate();
    WaitUntilExposed(*owned.window);

    ResizeGlView(width, height);
    QOpenGLContext& context = *owned.context;
    FetchEntryPoints([&context](const char* name) { return DriverEntryPoint(context, name); });
    SetDefaultState();
    GlWindow.KeyDown.fill(false);
    return true;
}

void OpenGlWindow(std::int32_t width, std::int32_t height, bool fullScreen)
{
    GlWindow.ViewWidth = width;
    GlWindow.ViewHeight = height;
    GlWindow.FullScreen = fullScreen;
    if (!CreateGlWindow(width, height, fullScreen, 0)) GlErrorBox("Can´t create GL-Window");
    GlWindow.TexFormatRgb = GL_RGB8;
    GlWindow.TexFormatRgba = GL_RGBA8;
}

void OpenGlWindow16(std::int32_t width, std::int32_t height)
{
    GlWindow.ViewWidth = width;
    GlWindow.ViewHeight = height;
    GlWindow.FullScreen = true;
    if (!CreateGlWindow(width, height, true, 16)) GlErrorBox("Can´t create GL-Window");
    GlWindow.TexFormatRgb = GL_RGB5;
    GlWindow.TexFormatRgba = GL_RGBA8;
}

void CloseGlWindow()
{
    GlWindow.ViewWidth = 0;
    ReleaseWindowObjects();
}

void ResizeGlView(std::int32_t width, std::int32_t height)
{
    GlWindow.ViewWidth = width;
    GlWindow.ViewHeight = height;
    glViewport(0, 0, width, height);
    GlWindow.ViewAspect = GlWindow.AspectBase != 0
                              ? static_cast<float>(static_cast<double>(GlWindow.AspectBase) / GlWindow.FieldOfView)
                              : static_cast<float>(static_cast<double>(width) / height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(GlWindow.FieldOfView, GlWindow.ViewAspect, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SetProjection(std::int32_t aspectBase, std::int32_t fieldOfView)
{
    GlWindow.AspectBase = aspectBase;
    GlWindow.FieldOfView = fieldOfView;
    ResizeGlView(GlWindow.ViewWidth, GlWindow.ViewHeight);
}

void ClearFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void PresentFrame()
{
    OpenWindow& owned = Owned();
    if (owned.context && owned.window) owned.context->swapBuffers(owned.window.get());
    ++GlWindow.FrameCount;
    PumpMessages();
}

std::uint32_t GlMillis()
{
    return TickCount() - GlWindow.StartTick;
}

std::int32_t ScreenWidth()
{
    QScreen* screen = PrimaryScreen();
    return screen ? static_cast<std::int32_t>(std::lround(screen->geometry().width() * screen->devicePixelRatio())) : 0;
}

std::int32_t ScreenHeight()
{
    QScreen* screen = PrimaryScreen();
    return screen ? static_cast<std::int32_t>(std::lround(screen->geometry().height() * screen->devicePixelRatio())) : 0;
}

}  // namespace tarvok
