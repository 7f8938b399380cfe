#pragma once
#include <array>
#include <cstdint>

#include "gfx/mirrorball_geometry.h"
#include "common/frame_end_log.h"
#include "common/measurement_series.h"
#include "gl/gl_window.h"

namespace tarvok {

// Compiles a sphere of the given slices and radius around a centre into a new display list (not
// executed) and returns the list's name.
GLuint BuildSphereList(std::int32_t slices, Vector3f centre, float radius);

// Six quads of a cube with the bound texture, repeated `repeat` times per face.
void DrawTexturedCube(float repeat, float edge, Vector3f centre);

// The closing fade: from scene time `from` on, a black quad before the eye whose alpha grows to 1
// at `to`. The caller has blending on.
void FadeToBlack(std::uint32_t from, std::uint32_t to);

// The mirrorball scene in the open GL window, with two texture units. Making it builds the sphere
// list and the textures (the floor from the computed fractal tiles), sets the fixed render state
// and starts the scene's clock; DrawFrame steps the ball and draws the three views of one frame
// without presenting it.
class MirrorballScene {
public:
    MirrorballScene();
    void DrawFrame();

    // Where the ball is; tests put it where they want to look.
    BallMotion Ball;

    // Where the camera stood in the last frame.
    CameraPlace Camera() const { return camera_; }

private:
    void RenderShadow() const;
    void RenderEnvironment() const;
    void RenderMainView() const;
    void DrawFloorAndSky() const;
    Vector3f BallPos() const { return {0, Ball.y, 0}; }

    std::array<GLfloat, 4> lightPos_{10, 25, 10, 0};
    GLuint sphereList_ = 0;
    GLuint envTexture_ = 0;
    GLuint starTexture_ = 0;
    GLuint shadowTexture_ = 0;
    std::array<GLuint, 256> tileTextures_{};
    CameraPlace camera_;
};

// Runs the scene for 22 seconds and returns the frames presented, counting the first frame that
// ends later than that; perSecond gets the frames of each second, frameEnds the end of each frame.
std::uint32_t RunMirrorballScene(PerSecondCounter& perSecond, FrameEndLog& frameEnds);

}  // namespace tarvok
