#pragma once
#include <QtGui/qopengl.h>  // GL/gl.h with the extension header Qt uses

#include <array>
#include <cstdint>
#include <string>

class QOpenGLContext;
class QSurface;
class QWindow;

namespace tarvok {

// Extension entry points, looked up when the window opens; null when the driver lacks them.
using ActiveTextureFn = void(GLAPIENTRY*)(GLenum texture);
using MultiTexCoord2fFn = void(GLAPIENTRY*)(GLenum target, GLfloat s, GLfloat t);
using LockArraysFn = void(GLAPIENTRY*)(GLint first, GLsizei count);
using UnlockArraysFn = void(GLAPIENTRY*)();

// The state of the program's one OpenGL window. ViewWidth = 0 means that no window is open.
struct GlWindowState {
    std::int32_t ViewWidth = 0;
    std::int32_t ViewHeight = 0;
    float ViewAspect = 0;
    std::int32_t AspectBase = 0;   // 0: the aspect is width ÷ height
    std::int32_t FieldOfView = 0;  // degrees
    GLenum TexFormatRgb = 0;
    GLenum TexFormatRgba = 0;
    std::uint32_t StartTick = 0;  // base of GlMillis
    std::array<bool, 256> KeyDown{};  // by virtual-key code (Escape 27, Enter 13, 'A' 65 ...)
    ActiveTextureFn ActiveTextureProc = nullptr;
    MultiTexCoord2fFn MultiTexCoord2fProc = nullptr;
    LockArraysFn LockArraysProc = nullptr;
    UnlockArraysFn UnlockArraysProc = nullptr;
    QWindow* WindowHandle = nullptr;       // the GL window
    QSurface* DeviceContext = nullptr;     // the surface the context draws to (the window itself)
    QOpenGLContext* RenderContext = nullptr;
    QWindow* Backdrop = nullptr;           // black cover of the screen behind a full-screen window
    bool FullScreen = false;  // as the opener asked for it, even when it fell back to a window
    std::int32_t FrameCount = 0;  // frames presented since the last frames-per-second title
    // The pixels the opener asked for, and the window's framebuffer in device pixels as found once
    // the window was exposed (and after each change of its size). The framebuffer holds at least
    // the asked pixels unless the window system made the window smaller; where no logical size
    // gives exactly those pixels it is a pixel or two larger, and the view and the scissor keep
    // every drawing to the asked pixels.
    std::int32_t AskedWidth = 0;
    std::int32_t AskedHeight = 0;
    std::int32_t FramebufferWidth = 0;
    std::int32_t FramebufferHeight = 0;
    double RefreshRate = 0;  // Hz of the screen the window is on, as the window system tells it; 0 unknown
};

extern GlWindowState GlWindow;

// Opens the window and its context: width × height pixels, full screen (centred, frameless and on
// top of a black cover of the primary screen) or windowed at 100, 100; colour bits 0 keep the
// desktop's depth, 16 ask for a 16-bit colour format. False when no window could be made; the
// reasons are shown in "Error" boxes.
bool CreateGlWindow(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t colourBits);

// Opening as the benchmarks use it: shows "Can´t create GL-Window" when it fails and sets the
// 8-bit-per-channel texture formats either way.
void OpenGlWindow(std::int32_t width, std::int32_t height, bool fullScreen);

// Full-screen opening at 16 bits per pixel, with GL_RGB5 textures.
void OpenGlWindow16(std::int32_t width, std::int32_t height);

// The sentence naming the framebuffer's and the view's sizes when the open window's framebuffer
// does not hold the asked pixels; empty when it does or when no window is open.
std::string FramebufferShortfall();

// Notes the framebuffer's size in device pixels and, where it is larger than the view, keeps every
// drawing to the view with the scissor (which costs nothing where the two are equal, and there it
// stays off).
void NoteFramebuffer(std::int32_t width, std::int32_t height);

// Destroys context, window and cover (the pointer shows again); ViewWidth becomes 0. Safe to call when
// nothing is open.
void CloseGlWindow();

// Viewport over width × height and the perspective projection (FieldOfView, near 0.1, far 100);
// leaves the model-view matrix current and reset.
void ResizeGlView(std::int32_t width, std::int32_t height);

// aspectBase ≠ 0 gives the aspect aspectBase ÷ fieldOfView, 0 the window's own aspect.
void SetProjection(std::int32_t aspectBase, std::int32_t fieldOfView);

// Clears colour and depth and resets the current matrix.
void ClearFrame();

// Swaps the buffers, counts the frame and lets one round of pending messages run.
void PresentFrame();

// Handles at most one pending message and never waits: the oldest queued window-system event (key,
// mouse, size, expose, close ... of any window) when there is one; otherwise one non-blocking pass
// of the event dispatcher, which reads new window-system events into the queue without delivering
// them and delivers the posted events and due timers; when that pass had nothing to deliver, the
// first event it read is handled. Without a GUI application it returns at once.
void PumpMessages();

// Milliseconds since the window was opened (or since StartTick was last set), wrapping.
std::uint32_t GlMillis();

// Size of the primary screen in pixels; 0 without a screen.
std::int32_t ScreenWidth();
std::int32_t ScreenHeight();

}  // namespace tarvok
