/*
 * Runs the wave demo in its own GL window and scores the grid size it reaches.
 * RunMysticWaveWorkload opens the window, sets the scene once and hands RunWaveLoop a WaveFrame
 * whose three callbacks clear, compute and draw. The heights and normals pass from computing to
 * drawing through shared arrays, not through arguments, so both steps must get the same size.
 */
#include "cpu/wave_demo.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "cpu/cpu_scores.h"
#include "cpu/mystic_wave.h"
#include "cpu/wave_surface.h"
#include "gl/gl_window.h"
#include "gl/textures.h"
#include "platform/file_names.h"

namespace tarvok {
namespace {

// Turns the quads of ForEachWaveQuad into immediate-mode GL calls. The normal has to precede its
// vertex, because glVertex3f takes the normal current at that moment, and the sphere mapping
// derives the texture coordinates from it.
struct GlQuadSink {
    static void BeginQuad() { glBegin(GL_QUADS); }
    static void Corner(const Vector3f& normal, float x, float y, float z)
    {
        glNormal3f(normal.x, normal.y, normal.z);
        glVertex3f(x, y, z);
    }
    static void EndQuad() { glEnd(); }
};

// The demo's window: open while the demo runs, closed however it ends.
class WaveWindow {
public:
    WaveWindow()
    {
        OpenGlWindow16(1024, 768);
        // The grid the demo reaches depends on the pixels it draws: a window the window system
        // made smaller than asked would draw fewer.
        if (const std::string shortfall = FramebufferShortfall(); !shortfall.empty()) {
            // A constructor that throws gets no destructor call, so the window must be closed
            // here.
            CloseGlWindow();
            throw std::runtime_error(shortfall + " Die Revuze-Dovu-Demo des Prozessor-Tests ist ausgefallen.");
        }
    }
    ~WaveWindow() { CloseGlWindow(); }
    WaveWindow(const WaveWindow&) = delete;
    WaveWindow& operator=(const WaveWindow&) = delete;
};

}  // namespace

void SetUpWaveScene()
{
    glEnable(GL_TEXTURE_2D);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    GLuint texture = 0;
    LoadTextureFile(ResolvePathIgnoringCase(kWaveTextureFile), texture);
    glColor3f(0.5f, 0.7f, 1.0f);
}

void BeginWaveFrame()
{
    ClearFrame();
    glTranslatef(0, 0, -10);
    // Issued after the translation, the rotation acts on the surface first, so it tilts about its
    // own centre rather than swinging around the eye.
    glRotatef(static_cast<float>(80 - 10 * std::cos(GlMillis() / 5000.0)), 1, 0, 0);
}

void DrawWaveSurface(std::int32_t n)
{
    GlQuadSink sink;
    ForEachWaveQuad(n, sink);
}

WaveFrame GlWaveFrame()
{
    return {BeginWaveFrame, ComputeWaveFrame, [](std::int32_t size) {
                DrawWaveSurface(size);
                PresentFrame();
            }};
}

std::int32_t RunMysticWaveWorkload(BenchResults& results)
{
    std::int32_t size = 0;
    WaveSeries series;
    {
        // The block ends the window's life before the results are stored; if setup or the loop
        // throws, the window closes too and the results stay untouched.
        const WaveWindow window;
        SetUpWaveScene();
        size = RunWaveLoop(GlWaveFrame(), series);
    }
    results.MysticWaveScore = MysticWaveScoreFor(size);
    results.Series.WaveFps = series.frames.Series();
    results.Series.WaveGridSize = series.size.Series();
    return size;
}

}  // namespace tarvok
