/*
 * Opens real GL windows through Qt and checks what opening, closing, projecting, presenting and
 * resizing leave in the global GlWindow record, in the GL state and on the screen. Most tests open
 * a window first, because the matrix, viewport and pixel helpers read from the context that the
 * opening makes current. The recorder collects message boxes, so a test can also demand that none
 * appeared. A few plain tests check key codes, screen size and title text without opening a
 * window.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QWindow>
#include <array>
#include <cmath>
#include <qpa/qwindowsysteminterface.h>

#include <GL/glu.h>

#include "fake_tick_source.h"
#include "gl/gl_surface_window.h"
#include "gl/gl_window.h"
#include "gl/pixel_bytes.h"
#include "gl/textures.h"
#include "gl/virtual_keys.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

// Returns the 16 values column by column, as GL stores them, so two matrices can be compared
// element by element.
std::array<GLfloat, 16> Matrix(GLenum which)
{
    std::array<GLfloat, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

std::array<GLint, 4> Viewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// Fills the whole frame with one colour and reads it back.
Picture ClearedFrame(float red, float green, float blue)
{
    glClearColor(red, green, blue, 0);
    ClearFrame();
    Picture frame;
    FrameToBitmap(frame);
    // Back to the black that the opening sets, so a later clear in the same test does not inherit
    // this colour.
    glClearColor(0, 0, 0, 0);
    return frame;
}

using GlWindowOpenTest = GlWindowTest;

// A prefix test, because Qt has several Wayland plugins, such as "wayland" and "wayland-egl".
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

TEST_F(GlWindowOpenTest, FullScreenWindowHasExactlyTheAskedPixelsInTheScreenCentre)
{
    OpenGlWindow(800, 600, true);
    // The assertions end the test here on failure; the lines below dereference the handle.
    ASSERT_NE(GlWindow.WindowHandle, nullptr);
    ASSERT_NE(GlWindow.RenderContext, nullptr);
    EXPECT_TRUE(recorder.boxes.empty()) << ::testing::PrintToString(recorder.boxes);
    EXPECT_EQ(GlWindow.ViewWidth, 800);
    EXPECT_EQ(GlWindow.ViewHeight, 600);
    EXPECT_TRUE(GlWindow.WindowHandle->isVisible());
    EXPECT_EQ(GlWindow.TexFormatRgb, static_cast<GLenum>(GL_RGB8));
    EXPECT_EQ(GlWindow.TexFormatRgba, static_cast<GLenum>(GL_RGBA8));

    QWindow& window = *GlWindow.WindowHandle;
    const qreal ratio = window.devicePixelRatio();
    // Qt sizes are logical, the asked size is in device pixels. At a ratio of 1.25 a window 640
    // wide gives 640 * 1.25 = 800. Rounding absorbs the fractions that odd ratios leave.
    EXPECT_EQ(std::lround(window.width() * ratio), 800);
    EXPECT_EQ(std::lround(window.height() * ratio), 600);
    ASSERT_NE(GlWindow.Backdrop, nullptr);
    if (OnWayland()) {
        // Wayland places no program's window and keeps none above another: the picture is a child
        // of the cover, placed by the program.
        EXPECT_EQ(window.parent(), GlWindow.Backdrop);
    } else {
        EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A child window's own position is relative to its parent, so mapToGlobal brings both the
    // Wayland child and the free window into screen coordinates.
    EXPECT_EQ(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).center(), screen.center());
    EXPECT_EQ(GlWindow.Backdrop->geometry(), screen);
    EXPECT_TRUE(GlWindow.Backdrop->isVisible());

    // Every pixel of the default framebuffer exists: a cleared frame reads back red at all corners.
    const Picture frame = ClearedFrame(1, 0, 0);
    ASSERT_EQ(frame.Width(), 800);
    ASSERT_EQ(frame.Height(), 600);
    // PixelAt has red in the low byte: full red is 255, full green 0x00FF00 and full blue
    // 16711680, which is 0xFF0000.
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}) {
        EXPECT_EQ(PixelAt(frame, x, y), 255u) << x << ", " << y;
    }
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 800, 600}));
}

TEST_F(GlWindowOpenTest, CloseLeavesNoWindow)
{
    OpenGlWindow(800, 600, true);
    CloseGlWindow();
    EXPECT_EQ(GlWindow.ViewWidth, 0);
    EXPECT_EQ(GlWindow.WindowHandle, nullptr);
    EXPECT_EQ(GlWindow.RenderContext, nullptr);
    EXPECT_EQ(GlWindow.Backdrop, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_TRUE(GlWindow.FullScreen);  // kept until the next opening
    CloseGlWindow();                   // a second close is harmless
    EXPECT_TRUE(recorder.boxes.empty());
    // Counts the windows of the whole application, so a cover left behind would show here even
    // though GlWindow no longer points to it.
    EXPECT_EQ(QGuiApplication::allWindows().size(), 0);
}

TEST_F(GlWindowOpenTest, OpensAgainAfterAClose)
{
    OpenGlWindow(800, 600, true);
    CloseGlWindow();
    OpenGlWindow(1024, 768, true);
    EXPECT_EQ(GlWindow.ViewWidth, 1024);
    const Picture frame = ClearedFrame(0, 1, 0);
    // This corner lies outside the first window's 800 by 600, so it can read green only if the
    // second opening really brought the larger frame.
    EXPECT_EQ(PixelAt(frame, 1023, 767), 0x00FF00u);
}

TEST_F(GlWindowOpenTest, OpeningWithoutClosingReplacesTheWindow)
{
    OpenGlWindow(800, 600, true);
    // With no close in between, this call has to dispose of the first window and its cover itself;
    // otherwise four windows would be counted below.
    OpenGlWindow(1024, 768, true);
    EXPECT_EQ(QGuiApplication::allWindows().size(), 2);  // one GL window and its cover
    EXPECT_EQ(PixelAt(ClearedFrame(0, 0, 1), 1023, 767), 16711680u);
}

TEST_F(GlWindowOpenTest, FrameReadsBackUpright)
{
    OpenGlWindow(800, 600, true);
    ClearFrame();
    // A red square in GL's bottom-left corner, a blue one in its top-right corner.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear to ten by ten pixels; without it the second clear would wipe
    // out the first square. GL counts y from the bottom, so 590 to 599 are the top ten rows.
    glScissor(0, 0, 10, 10);
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(790, 590, 10, 10);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    Picture frame;
    // The picture counts rows from the top, so GL row y arrives in picture row 599 - y: the red
    // square from GL row 0 is found in row 599.
    FrameToBitmap(frame);
    ASSERT_EQ(frame.Width(), 800);
    ASSERT_EQ(frame.Height(), 600);
    EXPECT_EQ(frame.BitsPerPixel(), 24);
    EXPECT_EQ(PixelAt(frame, 0, 599), 255u);       // bottom-left, the last picture row
    EXPECT_EQ(PixelAt(frame, 799, 0), 16711680u);  // top-right, the first picture row
    // The other two corners must stay black, which rules out a copy that is mirrored.
    EXPECT_EQ(PixelAt(frame, 0, 0), 0u);
    EXPECT_EQ(PixelAt(frame, 799, 599), 0u);
}

TEST_F(GlWindowOpenTest, DefaultStateAfterOpening)
{
    OpenGlWindow(800, 600, true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetIntegerv(GL_FOG_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    // Filled with ones, so a query that writes nothing cannot pass for the expected zeros. The
    // depth below starts at 0 for the same reason.
    std::array<GLfloat, 4> clear{1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<GLfloat, 4>{0, 0, 0, 0}));
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
    glGetIntegerv(GL_DEPTH_BITS, &value);
    // A lower bound, since a driver may grant more depth bits, such as 24.
    EXPECT_GE(value, 16);
    glGetIntegerv(GL_STENCIL_BITS, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_DOUBLEBUFFER, &value);
    EXPECT_EQ(value, GL_TRUE);
    // The software renderer offers both extensions, so no "Fehler" box appears.
    EXPECT_NE(GlWindow.ActiveTextureProc, nullptr);
    EXPECT_NE(GlWindow.MultiTexCoord2fProc, nullptr);
    EXPECT_NE(GlWindow.LockArraysProc, nullptr);
    EXPECT_NE(GlWindow.UnlockArraysProc, nullptr);
    EXPECT_EQ(GlWindow.KeyDown, (std::array<bool, 256>{}));
}

// The projection gluPerspective makes, for comparison.
std::array<GLfloat, 16> Perspective(double fieldOfView, double aspect)
{
    glMatrixMode(GL_PROJECTION);
    // Push and pop leave the window's own projection as it was, so it does not matter which
    // argument of an EXPECT_EQ is evaluated first: the matrix in use or this one.
    glPushMatrix();
    glLoadIdentity();
    // The matrices are compared exactly, so the near and far planes here must be the same as those
    // of SetProjection.
    gluPerspective(fieldOfView, aspect, 0.1, 100.0);
    const auto m = Matrix(GL_PROJECTION_MATRIX);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return m;
}

// In the cases below an aspectBase of 0 gives the aspect of the view, 800 / 600, while a base
// equal to the field of view (8 and 8, 160 and 160) gives 1.
struct ProjectionCase {
    std::int32_t aspectBase;
    std::int32_t fieldOfView;
    float aspect;
};

class ProjectionTest : public GlWindowTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ProjectionTest, SetsFieldOfViewAndAspect)
{
    OpenGlWindow(800, 600, true);
    // Upsets the viewport and the current matrix first, so the checks of the full viewport and the
    // identity matrix show that SetProjection resets them itself.
    glViewport(0, 0, 10, 10);
    glTranslatef(1, 2, 3);
    SetProjection(GetParam().aspectBase, GetParam().fieldOfView);
    EXPECT_EQ(GlWindow.ViewAspect, GetParam().aspect);
    EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), Perspective(GetParam().fieldOfView, GetParam().aspect));
    const std::array<GLfloat, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), identity);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 800, 600}));
}

INSTANTIATE_TEST_SUITE_P(Mirrorball, ProjectionTest,
                         ::testing::Values(ProjectionCase{8, 8, 1.0f}, ProjectionCase{160, 160, 1.0f},
                                           ProjectionCase{0, 45, 800.0f / 600.0f}, ProjectionCase{0, 70, 800.0f / 600.0f}));

TEST_F(GlWindowOpenTest, OpeningLeavesTheSeventyDegreeProjection)
{
    OpenGlWindow(800, 600, true);
    EXPECT_EQ(GlWindow.FieldOfView, 70);
    EXPECT_EQ(GlWindow.AspectBase, 0);
    EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), Perspective(70, 800.0 / 600.0));
}

TEST_F(GlWindowOpenTest, GlMillisCountsFromTheOpeningAcrossTheWrap)
{
    // Starts 256 ticks before the 32-bit counter wraps. Advancing by 0x180 takes it past zero to
    // 0x80, and the unsigned difference 0x80 - 0xFFFFFF00 is still 0x180.
    FakeTickSource ticks(0xFFFFFF00u);
    // Must be in place before the opening, which takes its start tick from this source; that is
    // why GlMillis reads 0 right after it.
    ScopedTickSource use(ticks);
    OpenGlWindow(800, 600, true);
    EXPECT_EQ(GlMillis(), 0u);
    ticks.Advance(0x180);
    EXPECT_EQ(GlMillis(), 0x180u);
    GlWindow.StartTick = TickCount();  // as the mirrorball restarts its clock
    ticks.Advance(25);
    EXPECT_EQ(GlMillis(), 25u);
}

TEST_F(GlWindowOpenTest, CloseRequestLeavesTheWindowOpenAndReadsAsEscape)
{
    OpenGlWindow(800, 600, true);
    QWindow* window = GlWindow.WindowHandle;
    // The desktop's close request goes to the top-level window: the cover where it holds the picture.
    QWindow* topLevel = window->parent() != nullptr ? window->parent() : window;
    // QWindow::close returns false when the window turns the close event down.
    EXPECT_FALSE(topLevel->close());
    EXPECT_TRUE(GlWindow.KeyDown[27]);
    // Cleared so that the second request, sent directly as an event, has to set the flag again.
    GlWindow.KeyDown[27] = false;
    QCloseEvent request;
    QCoreApplication::sendEvent(topLevel, &request);
    EXPECT_TRUE(GlWindow.KeyDown[27]);
    EXPECT_TRUE(topLevel->isVisible());
    // Lets anything the requests have queued run, so a close that was merely put off would show in
    // the checks below.
    PumpMessages();
    EXPECT_EQ(GlWindow.WindowHandle, window);
    EXPECT_TRUE(window->isVisible());
    // The handle is Qt's platform window, which a real close would destroy while the QWindow
    // object lives on.
    EXPECT_NE(window->handle(), nullptr);
    EXPECT_EQ(GlWindow.ViewWidth, 800);
}

TEST_F(GlWindowOpenTest, KeysAreKeptByVirtualKeyCode)
{
    OpenGlWindow(800, 600, true);
    QWindow* window = GlWindow.WindowHandle;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack and the flags can be checked
    // without pumping messages.
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &f1);
    EXPECT_TRUE(GlWindow.KeyDown['A']);
    EXPECT_TRUE(GlWindow.KeyDown[112]);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    EXPECT_FALSE(GlWindow.KeyDown['A']);
    // Each key has its own flag: releasing A leaves F1, code 112, down.
    EXPECT_TRUE(GlWindow.KeyDown[112]);
    // Keys that reach the top-level window (the cover where it holds the picture) count as well.
    QWindow* topLevel = window->parent() != nullptr ? window->parent() : window;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(topLevel, &space);
    EXPECT_TRUE(GlWindow.KeyDown[32]);
}

TEST(VirtualKeyTest, MapsQtKeysToTheClassicCodes)
{
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Escape), 27);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Return), 13);
    // The main Return key and the keypad's Enter share code 13.
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Enter), 13);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Space), 32);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Left), 37);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Down), 40);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_0), 48);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Z), 90);
    EXPECT_EQ(VirtualKeyFor(Qt::Key_F12), 123);
    // A key without a classic code gives -1, which is no index into the 256 flags of KeyDown, so a
    // caller has to test for it first.
    EXPECT_EQ(VirtualKeyFor(Qt::Key_Adiaeresis), -1);
}

TEST_F(GlWindowOpenTest, PresentFrameCountsAndHandlesAQueuedMessage)
{
    OpenGlWindow(800, 600, true);
    QWindow* window = GlWindow.WindowHandle;
    // The only message: what the opening left queued goes first.
    QWindowSystemInterface::flushWindowSystemEvents();
    // postEvent takes ownership, hence the new, and only queues the event: the flag stays false
    // until PresentFrame handles messages.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    EXPECT_FALSE(GlWindow.KeyDown[32]);
    const std::int32_t before = GlWindow.FrameCount;
    PresentFrame();
    EXPECT_EQ(GlWindow.FrameCount, before + 1);
    EXPECT_TRUE(GlWindow.KeyDown[32]);
    // Full screen has no frame-rate title.
    EXPECT_EQ(window->title(), QStringLiteral("OpenGL-Window"));
}

TEST_F(GlWindowOpenTest, SizeMessagesFollowTheWindow)
{
    OpenGlWindow(800, 600, true);
    // The view counts device pixels, the window logical ones.
    QWindow& window = *GlWindow.WindowHandle;
    // At a ratio of 2 this asks for 320 by 240 logical pixels, which the view must report as 640
    // by 480.
    window.resize(static_cast<int>(std::lround(640 / window.devicePixelRatio())),
                  static_cast<int>(std::lround(480 / window.devicePixelRatio())));
    // The window system may deliver the new size only after several rounds. The limit of 50 turns
    // a size that never arrives into a failure instead of an endless loop.
    for (int i = 0; i < 50 && GlWindow.ViewWidth != 640; ++i) PumpMessages();
    EXPECT_EQ(GlWindow.ViewWidth, 640);
    EXPECT_EQ(GlWindow.ViewHeight, 480);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
}

TEST_F(GlWindowOpenTest, WindowTooLargeForTheScreenOpensWindowed)
{
    // Needs a primary screen smaller than 1600 by 1200; the fallback to a framed window is what is
    // tested.
    OpenGlWindow(1600, 1200, true);
    EXPECT_EQ(recorder.boxes, (std::vector<Box>{{"Error", "Unable to switch to fullscreen!", BoxIcon::Error}}));
    ASSERT_NE(GlWindow.WindowHandle, nullptr);
    EXPECT_EQ(GlWindow.Backdrop, nullptr);
    // FullScreen keeps what the caller asked for, not what was achieved. The missing cover and the
    // frame show that the window is in fact an ordinary one.
    EXPECT_TRUE(GlWindow.FullScreen);
    EXPECT_FALSE(GlWindow.WindowHandle->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(GlWindow.ViewWidth, 1600);
}

TEST_F(GlWindowOpenTest, WindowedModeTitlesTheFramesOfTheLastSecond)
{
    OpenGlWindow(640, 480, false);
    EXPECT_FALSE(GlWindow.FullScreen);
    EXPECT_EQ(GlWindow.Backdrop, nullptr);
    EXPECT_TRUE(recorder.boxes.empty());
    // WindowHandle is a plain QWindow pointer, and ShowFramesPerSecond belongs to the derived
    // class; the cast gives null if the window is of another type.
    auto* window = dynamic_cast<GlSurfaceWindow*>(GlWindow.WindowHandle);
    ASSERT_NE(window, nullptr);
    // Wayland lets no program place its windows; the desktop does.
    if (!OnWayland()) {
        EXPECT_EQ(window->framePosition(), QPoint(100, 100));
    }
    // Setting the count and calling the method by hand avoids waiting a real second. Showing the
    // title also resets the count, so the next title starts from 0.
    GlWindow.FrameCount = 57;
    window->ShowFramesPerSecond();
    EXPECT_EQ(window->title(), QStringLiteral("OpenGL-Window   [57 FPS]"));
    EXPECT_EQ(GlWindow.FrameCount, 0);
}

TEST_F(GlWindowOpenTest, SixteenBitWindowUsesFiveBitTextures)
{
    OpenGlWindow16(1024, 768);
    ASSERT_NE(GlWindow.RenderContext, nullptr);
    EXPECT_TRUE(GlWindow.FullScreen);
    // Only the format without alpha drops to five bits per channel; the one with alpha stays at
    // eight.
    EXPECT_EQ(GlWindow.TexFormatRgb, static_cast<GLenum>(GL_RGB5));
    EXPECT_EQ(GlWindow.TexFormatRgba, static_cast<GLenum>(GL_RGBA8));
    // A 16-bit desktop offers the 16-bit format; a deeper one may not.
    GLint blueBits = 0;
    glGetIntegerv(GL_BLUE_BITS, &blueBits);
    if (QGuiApplication::primaryScreen()->depth() == 16) {
        EXPECT_EQ(blueBits, 5);
    } else {
        EXPECT_GE(blueBits, 5);
    }
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST(ScreenSizeTest, IsThePrimaryScreenInPixels)
{
    // This test has no window fixture to rely on, so it asks for the application itself before
    // touching the screen.
    RequireGuiApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Screen geometry is logical as well: 1280 at a ratio of 1.5 must be reported as 1920.
    EXPECT_EQ(ScreenWidth(), std::lround(screen->geometry().width() * screen->devicePixelRatio()));
    EXPECT_EQ(ScreenHeight(), std::lround(screen->geometry().height() * screen->devicePixelRatio()));
    EXPECT_GT(ScreenWidth(), 0);
}

TEST(FpsTitleTest, HasThreeBlanksBeforeTheBracket)
{
    EXPECT_EQ(FpsTitle(57), "OpenGL-Window   [57 FPS]");
    EXPECT_EQ(FpsTitle(0), "OpenGL-Window   [0 FPS]");
}

}  // namespace
}  // namespace tarvok::testing
