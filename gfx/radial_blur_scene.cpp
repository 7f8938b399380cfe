/*
 * Draws white lettering with a swaying trail of blended blue copies, faded in from black and out
 * again. RunRadialBlurScene builds a RadialBlurScene, which makes the textures and turns blending
 * on, then hands DrawFrame to the timed loop. Each frame draws the trail, the lettering and, when
 * due, a fade quad, and puts blend function and depth test back for the next one. The layer table
 * is computed once and shared by all frames. A GL window must be open first.
 */
#include "gfx/radial_blur_scene.h"

#include <cmath>
#include <stdexcept>

#include "common/halftone.h"
#include "gfx/gpu_scores.h"
#include "gfx/timed_frames.h"
#include "gl/logo_picture.h"
#include "gl/textures.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

constexpr float kHalfSize = 20;
constexpr float kCameraDistance = 40;
constexpr float kFadeDepth = 30;
constexpr std::uint32_t kFadeMs = 2000;
constexpr std::uint32_t kFadeOutFrom = kRadialBlurSceneMs - kFadeMs;

// The layers step towards the eye while the running sum is below 40; in 32-bit floats that sum
// passes 40 at the 200th step.
std::array<BlurLayer, kBlurLayerCount> BuildLayers()
{
    std::array<BlurLayer, kBlurLayerCount> layers{};
    std::size_t count = 0;
    for (float depth = 0; depth < kCameraDistance;) {
        // The sum is formed in double and rounded to float at each step. Another step or precision
        // can change the count, and the checks then throw.
        depth = static_cast<float>(depth + 0.2);
        if (count == layers.size()) throw std::logic_error("more blur layers than planned");
        // The first layer has alpha 39.8 × 0.005 = 0.199, so one copy is faint and the trail
        // builds up by blending.
        layers[count++] = BlurLayer{depth, static_cast<float>((40.0 - depth) * 0.005)};
    }
    if (count != layers.size()) throw std::logic_error("fewer blur layers than planned");
    return layers;
}

// The quad of the fade, 10 units before the eye and wider than the view.
void DrawFadeQuad(float alpha)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex3f(-kHalfSize, -kHalfSize, kFadeDepth);
    glVertex3f(kHalfSize, -kHalfSize, kFadeDepth);
    glVertex3f(kHalfSize, kHalfSize, kFadeDepth);
    glVertex3f(-kHalfSize, kHalfSize, kFadeDepth);
    glEnd();
}

}  // namespace

const std::array<BlurLayer, kBlurLayerCount>& BlurLayers()
{
    static const std::array<BlurLayer, kBlurLayerCount> layers = BuildLayers();
    return layers;
}

float BlurFadeOutAlpha(std::uint32_t elapsedMs)
{
    // In double, a time before 13,000 gives a negative value instead of wrapping; 14,000 gives
    // 1000 / 2000 = 0.5.
    return static_cast<float>((static_cast<double>(elapsedMs) - kFadeOutFrom) / kFadeMs);
}

float BlurFadeInAlpha(std::uint32_t elapsedMs)
{
    return static_cast<float>(1.0 - static_cast<double>(elapsedMs) / kFadeMs);
}

RadialBlurScene::RadialBlurScene()
{
    const Picture logo = MakeLogoPicture();
    TextureFromBitmap(logo, logoTexture_);

    Picture blue(256, 256, 24);
    blue.Fill(0, 0, 255);
    // The palette index of each pixel becomes its alpha: 0 on black, 255 on white.
    AlphaTextureFromBitmaps(blue, ReduceToHalftone(logo), logoAlphaTexture_);

    BlurLayers();  // made now, not in the first timed frame
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void RadialBlurScene::DrawFrame(std::uint32_t startTick) const
{
    ClearFrame();
    glTranslatef(0, 0, -kCameraDistance);
    // The sway runs on the window's clock; startTick serves only the fades. sx stays within ±0.2
    // per unit of depth, so the layer at depth 20 shifts sideways by at most 4.
    const float sx = static_cast<float>(0.2 * std::sin(GlMillis() / 1000.0));
    const float sy = static_cast<float>(0.04 * std::cos(GlMillis() / 800.0));

    // The trail, far to near.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, logoAlphaTexture_);
    for (const BlurLayer& layer : BlurLayers()) {
        const float m = layer.depth;
        glColor4f(1, 1, 1, layer.alpha);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(sx * m - kHalfSize, sy * m - kHalfSize, m);
        glTexCoord2f(1, 0);
        glVertex3f(sx * m + kHalfSize, sy * m - kHalfSize, m);
        glTexCoord2f(1, 1);
        glVertex3f(sx * m + kHalfSize, sy * m + kHalfSize, m);
        glTexCoord2f(0, 1);
        glVertex3f(sx * m - kHalfSize, sy * m + kHalfSize, m);
        glEnd();
    }

    // The white lettering added on top of the trail.
    glDisable(GL_DEPTH_TEST);
    // With the depth test on, the lettering at z = 0 would fail against the nearer layers already
    // drawn.
    glBindTexture(GL_TEXTURE_2D, logoTexture_);
    // Black texels leave the trail as it is, white ones give full white.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-kHalfSize, -kHalfSize, 0);
    glTexCoord2f(1, 0);
    glVertex3f(kHalfSize, -kHalfSize, 0);
    glTexCoord2f(1, 1);
    glVertex3f(kHalfSize, kHalfSize, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-kHalfSize, kHalfSize, 0);
    glEnd();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The unsigned difference stays right when the tick counter wraps.
    if (TickCount() - startTick > kFadeOutFrom) DrawFadeQuad(BlurFadeOutAlpha(TickCount() - startTick));
    if (TickCount() - startTick < kFadeMs) DrawFadeQuad(BlurFadeInAlpha(TickCount() - startTick));
    glEnable(GL_DEPTH_TEST);
}

std::uint32_t RunRadialBlurScene(PerSecondCounter& perSecond, FrameEndLog& frameEnds)
{
    // Built before the loop takes its start time, so making the textures costs no scene time.
    const RadialBlurScene scene;
    const std::uint32_t frames = RunTimedFrames(kRadialBlurSceneMs, perSecond, frameEnds, [&scene](std::uint32_t start) { scene.DrawFrame(start); });
    glDisable(GL_BLEND);
    ClearFrame();
    PresentFrame();
    return frames;
}

}  // namespace tarvok
