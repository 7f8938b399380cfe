/*
 * Computes the shapes and motion of the mirrorball scene as plain numbers, without calling OpenGL.
 * The shape functions return vertices already moved to their centre, ready to be sent in the order
 * given. The camera functions work in sequence: the place comes from readings of the scene time,
 * and the turn is then derived from that place.
 */
#include "gfx/mirrorball_geometry.h"

#include <cmath>
#include <numbers>

namespace tarvok {
namespace {

constexpr double kPi = std::numbers::pi;

Vector3f Plus(Vector3f a, Vector3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Leaves the normal unset: CubeFace carries one for the whole face, and floor tiles have none.
SceneVertex Corner(Vector3f centre, float x, float y, float z, float s, float t)
{
    SceneVertex vertex;
    vertex.s = s;
    vertex.t = t;
    vertex.position = Plus(centre, {x, y, z});
    return vertex;
}

}  // namespace

SphereShape SphereGeometry(std::int32_t slices, Vector3f centre, float radius)
{
    SphereShape shape;
    shape.point = centre;
    const float r = std::fabs(radius);
    // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32 bits.
    const std::int64_t n = std::abs(static_cast<std::int64_t>(slices));
    // Written as !(r > 0) so that a radius that is not a number also ends here.
    if (n < 4 || !(r > 0)) return shape;

    for (std::int64_t j = 0; j < n / 2; ++j) {
        // A strip spans 360 ÷ n degrees of latitude. With n = 100 the first runs from −90° to
        // −86.4°, and 50 strips reach the north pole.
        const float theta1 = static_cast<float>(2.0 * static_cast<double>(j) * kPi / static_cast<double>(n) - kPi / 2);
        const float theta2 = static_cast<float>(2.0 * static_cast<double>(j + 1) * kPi / static_cast<double>(n) - kPi / 2);
        std::vector<SceneVertex>& strip = shape.strips.emplace_back();
        strip.reserve(static_cast<std::size_t>(2 * (n + 1)));
        // Runs up to and including n: the last pair lies where the first does but has s = 0
        // instead of 1, which closes the ring without squeezing the texture back.
        for (std::int64_t i = 0; i <= n; ++i) {
            const float phi = static_cast<float>(2.0 * static_cast<double>(i) * kPi / static_cast<double>(n));
            const float s = static_cast<float>(1.0 - static_cast<double>(i) / static_cast<double>(n));
            for (const auto& [theta, row] : {std::pair{theta2, j + 1}, std::pair{theta1, j}}) {
                SceneVertex vertex;
                vertex.normal = {static_cast<float>(std::cos(theta) * std::cos(phi)), static_cast<float>(std::sin(theta)),
                                 static_cast<float>(std::cos(theta) * std::sin(phi))};
                vertex.s = s;
                vertex.t = static_cast<float>(2.0 * static_cast<double>(row) / static_cast<double>(n));
                vertex.position = Plus(centre, {r * vertex.normal.x, r * vertex.normal.y, r * vertex.normal.z});
                strip.push_back(vertex);
            }
        }
    }
    return shape;
}

// The corners of each face run anticlockwise seen from outside, matching its normal; a changed
// order would turn the face around for culling.
std::array<CubeFace, 6> CubeFaces(float a, float edge, Vector3f c)
{
    const float h = edge / 2;
    return {{
        {{0, 0, 1}, {Corner(c, -h, -h, h, 0, 0), Corner(c, h, -h, h, a, 0), Corner(c, h, h, h, a, a), Corner(c, -h, h, h, 0, a)}},
        {{0, 0, -1}, {Corner(c, -h, -h, -h, a, 0), Corner(c, -h, h, -h, a, a), Corner(c, h, h, -h, 0, a), Corner(c, h, -h, -h, 0, 0)}},
        {{0, 1, 0}, {Corner(c, -h, h, -h, 0, 0), Corner(c, -h, h, h, a, 0), Corner(c, h, h, h, a, a), Corner(c, h, h, -h, 0, a)}},
        {{0, -1, 0}, {Corner(c, -h, -h, -h, 0, a), Corner(c, h, -h, -h, 0, 0), Corner(c, h, -h, h, a, 0), Corner(c, -h, -h, h, a, a)}},
        {{1, 0, 0}, {Corner(c, h, -h, -h, a, 0), Corner(c, h, h, -h, a, a), Corner(c, h, h, h, 0, a), Corner(c, h, -h, h, 0, 0)}},
        {{-1, 0, 0}, {Corner(c, -h, -h, -h, 0, 0), Corner(c, -h, -h, h, a, 0), Corner(c, -h, h, h, a, a), Corner(c, -h, h, -h, 0, a)}},
    }};
}

std::array<SceneVertex, 4> FloorTileCorners(int i, int j)
{
    const float x0 = static_cast<float>(6 * i - 48);
    const float z0 = static_cast<float>(6 * j - 48);
    const Vector3f origin{};
    return {Corner(origin, x0, -1, z0, 0, 1), Corner(origin, x0 + 6, -1, z0, 1, 1), Corner(origin, x0 + 6, -1, z0 + 6, 1, 0),
            Corner(origin, x0, -1, z0 + 6, 0, 0)};
}

// The amplitudes 15 and 10 keep x and z within ±25, inside the floor's ±48. With all readings 0
// the camera stands at x = −15, z = 10.
CameraPlace CameraAt(std::uint32_t t1, std::uint32_t t2, std::uint32_t t3, std::uint32_t t4)
{
    CameraPlace camera;
    camera.z = static_cast<float>(15 * std::sin(t1 / 8000.0) + 10 * std::cos(t2 / 4000.0));
    camera.x = static_cast<float>(-15 * std::cos(t3 / 8000.0) - 10 * std::sin(t4 / 4000.0));
    return camera;
}

CameraTurn CameraTurnFor(CameraPlace camera)
{
    CameraTurn turn;
    turn.z = camera.z == 0 ? 0.01f : camera.z;
    // atan covers only −90° to 90°, so a camera at negative z gets half a turn added below. For x
    // = −15, z = 10 the result is about 56.3°; for x = 0, z = −10 it is 180°. Replacing a z of 0
    // avoids the division by zero.
    double angle = std::atan(-static_cast<double>(camera.x) / turn.z);
    if (turn.z < 0) angle += kPi;
    turn.degrees = angle * 180 / kPi;
    return turn;
}

float FadeAlpha(std::uint32_t now, std::uint32_t from, std::uint32_t to)
{
    // The difference is unsigned: a now before from would wrap to a huge alpha. `to` must differ
    // from `from`. From 20000 to 22000, time 21000 gives 0.5.
    return static_cast<float>(static_cast<double>(now - from) / (to - from));
}

}  // namespace tarvok
