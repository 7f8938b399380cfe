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
#include "gl/window_pixels.h"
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

// Waits (boundedly, as above) until the window has taken a logical size it was given.
void WaitForSize(QWindow& window, QSize logical)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (window.size() != logical && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (window.size() != logical) QThread::msleep(1);
    }
}

// Where the window goes for a logical size: in the cover's centre (as its child where the cover
// holds it) or, windowed, at 100, 100.
struct Placement {
    QScreen* screen = nullptr;
    bool coverScreen = false;
    bool coverHoldsWindow = false;
};

void PlaceWindow(QWindow& window, const Placement& place, QSize logical)
{
    if (place.coverHoldsWindow) {
        const QSize area = place.screen->geometry().size();
        window.setGeometry(QRect(QPoint((area.width() - logical.width()) / 2, (area.height() - logical.height()) / 2), logical));
    } else if (place.coverScreen) {
        const QRect area = place.screen->geometry();
        window.setGeometry(
            QRect(area.topLeft() + QPoint((area.width() - logical.width()) / 2, (area.height() - logical.height()) / 2), logical));
    } else {
        window.resize(logical);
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
    GlWindow.FramebufferWidth = 0;
    GlWindow.FramebufferHeight = 0;
    GlWindow.RefreshRate = 0;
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
    // window holding the asked pixels in its centre, so every machine draws the same pixels. The
    // window's size comes from its own pixel ratio, which before it exists is its screen's.
    QScreen* screen = PrimaryScreen();
    owned.window = std::make_unique<GlSurfaceWindow>();
    GlWindow.WindowHandle = owned.window.get();
    if (screen) owned.window->setScreen(screen);
    const QSize asked(width, height);
    GlWindow.AskedWidth = width;
    GlWindow.AskedHeight = height;
    const QSize logicalSize = LogicalSizeHolding(asked, owned.window->devicePixelRatio());
    Placement place;
    place.screen = screen;
    place.coverScreen = fullScreen && screen && logicalSize.width() <= screen->geometry().width() &&
                        logicalSize.height() <= screen->geometry().height();
    if (fullScreen && !place.coverScreen) GlErrorBox("Unable to switch to fullscreen!");
    place.coverHoldsWindow = place.coverScreen && OnWayland();

    if (place.coverScreen) {
        owned.backdrop = std::make_unique<BackdropWindow>();
        GlWindow.Backdrop = owned.backdrop.get();
        owned.backdrop->setScreen(screen);
        owned.backdrop->setGeometry(screen->geometry());
        owned.backdrop->setCursor(Qt::BlankCursor);
        owned.backdrop->showFullScreen();
        // Qt's wayland platform tells a child window that it is on the screen only when the child
        // was made after its parent was shown there.
        if (place.coverHoldsWindow) WaitUntilExposed(*owned.backdrop);
    }

    owned.window->setFormat(WindowFormat(colourBits));
    if (place.coverHoldsWindow) {
        // On Wayland the picture goes into the cover as a child window (a subsurface), which the
        // program places itself: in the cover's centre and above it, holding the asked pixels.
        owned.window->setCursor(Qt::BlankCursor);
        owned.window->setParent(owned.backdrop.get());
    } else if (place.coverScreen) {
        // The pointer is hidden over the picture only, so message boxes keep it.
        owned.window->setCursor(Qt::BlankCursor);
        owned.window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        owned.window->setTransientParent(owned.backdrop.get());
    } else {
        owned.window->setFramePosition(QPoint(100, 100));
    }
    PlaceWindow(*owned.window, place, logicalSize);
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

    if (!place.coverScreen) owned.window->StartFpsTimer();

    owned.window->show();
    owned.window->raise();
    owned.window->requestActivate();
    WaitUntilExposed(*owned.window);
    // Shown, the window may have another ratio than its screen had (a fractional scale the
    // compositor tells only now, or another screen): its own ratio decides.
    const QSize logicalShown = LogicalSizeHolding(asked, owned.window->devicePixelRatio());
    if (owned.window->size() != logicalShown) {
        PlaceWindow(*owned.window, place, logicalShown);
        WaitForSize(*owned.window, logicalShown);
    }
    GlWindow.RefreshRate = owned.window->screen() ? owned.window->screen()->refreshRate() : 0;

    ResizeGlView(width, height);
    const QSize framebuffer = FramebufferOf(*owned.window);
    NoteFramebuffer(framebuffer.width(), framebuffer.height());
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

void NoteFramebuffer(std::int32_t width, std::int32_t height)
{
    GlWindow.FramebufferWidth = width;
    GlWindow.FramebufferHeight = height;
    if (GlWindow.RenderContext == nullptr) return;
    if (width > GlWindow.ViewWidth || height > GlWindow.ViewHeight) {
        glScissor(0, 0, GlWindow.ViewWidth, GlWindow.ViewHeight);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

std::string FramebufferShortfall()
{
    if (GlWindow.ViewWidth == 0 || GlWindow.RenderContext == nullptr) return {};
    return FramebufferShortText(QSize(GlWindow.FramebufferWidth, GlWindow.FramebufferHeight),
                                QSize(GlWindow.AskedWidth, GlWindow.AskedHeight));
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
