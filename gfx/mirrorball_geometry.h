#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "common/vector3f.h"

namespace tarvok {

// A vertex with its texture coordinates and, where the shape has them, its normal.
struct SceneVertex {
    float s = 0, t = 0;
    Vector3f normal;
    Vector3f position;
};

// The sphere as quad strips from the south pole to the north pole: n ÷ 2 strips of n + 1 vertex
// pairs for n slices. Fewer than 4 slices or a radius of 0 give no strips: the shape is then
// the one point at the centre. Negative slices and radii count by their size.
struct SphereShape {
    std::vector<std::vector<SceneVertex>> strips;
    Vector3f point;  // the centre, drawn alone when there are no strips
};
SphereShape SphereGeometry(std::int32_t slices, Vector3f centre, float radius);

// A cube of edge e around a centre, six quads with one normal each, the texture repeated a times.
struct CubeFace {
    Vector3f normal;
    std::array<SceneVertex, 4> corners;
};
std::array<CubeFace, 6> CubeFaces(float repeat, float edge, Vector3f centre);

// The floor tile at row i and column j (0 to 15) of the 16 × 16 tiles at y = −1: x from 6i − 48,
// z from 6j − 48, each 6 units wide; the tile's picture is upright along z.
std::array<SceneVertex, 4> FloorTileCorners(int i, int j);

// The camera circling the ball at eye height 2, for the four readings of the scene time that its
// four terms take.
struct CameraPlace {
    float x = 0;
    float z = 0;
};
CameraPlace CameraAt(std::uint32_t t1, std::uint32_t t2, std::uint32_t t3, std::uint32_t t4);

// The main view's turn about the vertical axis in degrees, facing the ball's axis from the camera,
// and the z it is taken with: a camera z of exactly 0 counts as 0.01.
struct CameraTurn {
    float z = 0;
    double degrees = 0;
};
CameraTurn CameraTurnFor(CameraPlace camera);

// The ball's bounce: height and vertical speed (units per millisecond) as 32-bit floats, and the
// tick of the last step.
struct BallMotion {
    float y = 0;
    float speed = 0.007f;
    std::uint32_t lastTick = 0;
};
inline constexpr float kBallStartSpeed = 0.007f;

// One step: the height moves by the time since the last step at the present speed; above the
// floor gravity lowers the speed by the time since the last step read anew, on or below it the
// ball starts upwards again from the floor. readTick gives the tick count.
template <typename ReadTick>
void StepBall(BallMotion& ball, ReadTick readTick)
{
    ball.y = static_cast<float>(ball.y + static_cast<double>(readTick() - ball.lastTick) * ball.speed);
    if (ball.y > 0) {
        ball.speed = static_cast<float>(ball.speed - static_cast<double>(readTick() - ball.lastTick) * 0.000005);
    } else {
        ball.speed = kBallStartSpeed;
        ball.y = 0;
    }
}

// Alpha of the closing fade at scene time now (from ≤ now), 1 at `to` and above 1 after it.
float FadeAlpha(std::uint32_t now, std::uint32_t from, std::uint32_t to);

}  // namespace tarvok
