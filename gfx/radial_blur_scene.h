#pragma once
#include <array>
#include <cstdint>

#include "common/frame_end_log.h"
#include "common/measurement_series.h"
#include "gl/gl_window.h"

namespace tarvok {

// The lettering's trail: 200 blended layers between z = 0.2 and 40, each a copy of the lettering.
inline constexpr int kBlurLayerCount = 200;

struct BlurLayer {
    float depth;  // z of the layer's plane, as the running sum of 0.2 steps in 32-bit floats
    float alpha;  // (40 − depth) × 0.005; the last one is just below 0
};

// The layers as every frame draws them, far to near.
const std::array<BlurLayer, kBlurLayerCount>& BlurLayers();

// Alpha of the black fade quads for a time since the scene's start: out during the last 2000 ms
// before 15,000 (drawn only past 13,000), in during the first 2000 ms (drawn only before 2000).
float BlurFadeOutAlpha(std::uint32_t elapsedMs);
float BlurFadeInAlpha(std::uint32_t elapsedMs);

// The radial-blur scene in the open GL window. Making it creates the two lettering textures and
// turns blending on; DrawFrame draws one frame (without presenting it) for a scene that started
// at startTick.
class RadialBlurScene {
public:
    RadialBlurScene();
    void DrawFrame(std::uint32_t startTick) const;

private:
    GLuint logoTexture_ = 0;
    GLuint logoAlphaTexture_ = 0;
};

// Runs the scene for 15 seconds and returns the frames presented, counting the first frame that
// ends later than that; perSecond gets the frames of each second, frameEnds the end of each frame.
// Leaves blending off and one cleared frame on the screen.
std::uint32_t RunRadialBlurScene(PerSecondCounter& perSecond, FrameEndLog& frameEnds);

}  // namespace tarvok
