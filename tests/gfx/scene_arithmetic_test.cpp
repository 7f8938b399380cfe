#include <gtest/gtest.h>

#include <cmath>

#include "fake_tick_source.h"
#include "gfx/mirrorball_geometry.h"
#include "gfx/radial_blur_scene.h"
#include "gfx/timed_frames.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;

TEST(MirrorballArithmetic, CameraAtSceneStart)
{
    const CameraPlace camera = CameraAt(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(camera.x, -15);
    EXPECT_FLOAT_EQ(camera.z, 10);
    EXPECT_NEAR(std::hypot(camera.x, camera.z), 18.03, 0.005);
    const CameraTurn turn = CameraTurnFor(camera);
    EXPECT_NEAR(turn.degrees, 56.31, 0.005);
    EXPECT_FLOAT_EQ(turn.z, 10);
}

TEST(MirrorballArithmetic, CameraTurnsToFaceTheAxisOnEverySide)
{
    struct Case {
        float x, z;
        float turnZ;
        double degrees;
    };
    for (const Case c : {Case{0, 10, 10, 0}, Case{-10, 0, 0.01f, 89.94}, Case{10, 0, 0.01f, -89.94}, Case{0, -10, -10, 180},
                         Case{-10, -10, -10, 135}}) {
        SCOPED_TRACE(c.x * 100 + c.z);
        const CameraTurn turn = CameraTurnFor({c.x, c.z});
        EXPECT_FLOAT_EQ(turn.z, c.turnZ);
        EXPECT_NEAR(turn.degrees, c.degrees, 0.005);
    }
    // The camera keeps between 5 and 25 units from the axis on its path.
    for (std::uint32_t t = 0; t < 60000; t += 250) {
        const CameraPlace camera = CameraAt(t, t, t, t);
        const double distance = std::hypot(camera.x, camera.z);
        EXPECT_GE(distance, 5 - 1e-4);
        EXPECT_LE(distance, 25 + 1e-4);
    }
}

TEST(MirrorballArithmetic, BallBouncesOffTheFloor)
{
    const auto fixed = [](std::uint32_t tick) { return [tick] { return tick; }; };

    BallMotion ball;  // at rest on the floor, starting upwards
    StepBall(ball, fixed(10));
    EXPECT_FLOAT_EQ(ball.y, 0.07f);
    EXPECT_FLOAT_EQ(ball.speed, 0.007f - 10 * 0.000005f);

    // A long frame takes the ball through the floor: it starts again from the floor.
    ball = BallMotion{2.0f, -0.004f, 1000};
    StepBall(ball, fixed(1600));
    EXPECT_EQ(ball.y, 0);
    EXPECT_EQ(ball.speed, 0.007f);

    // Short frames: the ball rises to about 4.9 units and lands after about 2.8 seconds.
    ball = BallMotion{};
    float highest = 0;
    std::uint32_t landed = 0;
    for (std::uint32_t tick = 1; tick < 4000 && landed == 0; ++tick) {
        StepBall(ball, fixed(tick));
        ball.lastTick = tick;
        highest = std::max(highest, ball.y);
        if (ball.y == 0) landed = tick;
    }
    EXPECT_NEAR(highest, 4.9, 0.05);
    EXPECT_NEAR(landed, 2800, 20);
}

TEST(MirrorballArithmetic, FadeAlpha)
{
    EXPECT_FLOAT_EQ(FadeAlpha(20000, 20000, 22000), 0);
    EXPECT_FLOAT_EQ(FadeAlpha(21000, 20000, 22000), 0.5f);
    EXPECT_FLOAT_EQ(FadeAlpha(22000, 20000, 22000), 1);
    EXPECT_GT(FadeAlpha(22500, 20000, 22000), 1);  // clamped to black by GL
}

TEST(MirrorballArithmetic, FloorTilesCoverTheFloorOnce)
{
    const auto tile0 = FloorTileCorners(0, 0);
    const auto tile255 = FloorTileCorners(15, 15);
    const auto place = [](const SceneVertex& v) { return std::array<float, 5>{v.position.x, v.position.y, v.position.z, v.s, v.t}; };
    using P = std::array<float, 5>;
    EXPECT_EQ(place(tile0[0]), (P{-48, -1, -48, 0, 1}));
    EXPECT_EQ(place(tile0[1]), (P{-42, -1, -48, 1, 1}));
    EXPECT_EQ(place(tile0[2]), (P{-42, -1, -42, 1, 0}));
    EXPECT_EQ(place(tile0[3]), (P{-48, -1, -42, 0, 0}));
    EXPECT_EQ(place(tile255[0]), (P{42, -1, 42, 0, 1}));
    EXPECT_EQ(place(tile255[2]), (P{48, -1, 48, 1, 0}));
    // Row i runs along x, column j along z.
    EXPECT_EQ(FloorTileCorners(3, 7)[0].position.x, 6 * 3 - 48);
    EXPECT_EQ(FloorTileCorners(3, 7)[0].position.z, 6 * 7 - 48);
}

TEST(MirrorballArithmetic, SphereStripsFromPoleToPole)
{
    const Vector3f centre{1, 2, 3};
    const SphereShape sphere = SphereGeometry(100, centre, 2);
    ASSERT_EQ(sphere.strips.size(), 50u);
    for (const auto& strip : sphere.strips) {
        ASSERT_EQ(strip.size(), 202u);
        for (const SceneVertex& v : strip) {
            EXPECT_NEAR(std::hypot(v.normal.x, v.normal.y, v.normal.z), 1, 1e-6);
            EXPECT_NEAR(v.position.x, centre.x + 2 * v.normal.x, 1e-6);
            EXPECT_NEAR(v.position.y, centre.y + 2 * v.normal.y, 1e-6);
            EXPECT_NEAR(v.position.z, centre.z + 2 * v.normal.z, 1e-6);
        }
    }
    // The first strip's lower edge is the south pole, the last strip's upper edge the north pole;
    // each pair is upper vertex first.
    EXPECT_NEAR(sphere.strips.front()[1].normal.y, -1, 1e-6);
    EXPECT_NEAR(sphere.strips.back()[0].normal.y, 1, 1e-6);
    EXPECT_FLOAT_EQ(sphere.strips[10][0].t, 22.0f / 100);
    EXPECT_FLOAT_EQ(sphere.strips[10][1].t, 20.0f / 100);
    EXPECT_FLOAT_EQ(sphere.strips[10][0].s, 1);
    EXPECT_FLOAT_EQ(sphere.strips[10][201].s, 0);

    // Too few slices or no radius: only the point at the centre. Negative sizes count by size.
    for (const auto& [slices, radius] : {std::pair{3, 1.0f}, std::pair{100, 0.0f}, std::pair{-3, 5.0f}}) {
        const SphereShape point = SphereGeometry(slices, centre, radius);
        EXPECT_TRUE(point.strips.empty());
        EXPECT_EQ(point.point.y, 2);
    }
    EXPECT_EQ(SphereGeometry(-100, centre, -2).strips.size(), 50u);
}

TEST(MirrorballArithmetic, CubeFaces)
{
    const float a = 1.5f;
    const float h = 10;
    const auto faces = CubeFaces(a, 2 * h, Vector3f{1, 2, 3});
    using Corner = std::array<float, 5>;  // offset x, y, z, then s, t
    const std::array<std::array<float, 3>, 6> normals{{{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}}};
    const std::array<std::array<Corner, 4>, 6> corners{{
        {{{-h, -h, h, 0, 0}, {h, -h, h, a, 0}, {h, h, h, a, a}, {-h, h, h, 0, a}}},
        {{{-h, -h, -h, a, 0}, {-h, h, -h, a, a}, {h, h, -h, 0, a}, {h, -h, -h, 0, 0}}},
        {{{-h, h, -h, 0, 0}, {-h, h, h, a, 0}, {h, h, h, a, a}, {h, h, -h, 0, a}}},
        {{{-h, -h, -h, 0, a}, {h, -h, -h, 0, 0}, {h, -h, h, a, 0}, {-h, -h, h, a, a}}},
        {{{h, -h, -h, a, 0}, {h, h, -h, a, a}, {h, h, h, 0, a}, {h, -h, h, 0, 0}}},
        {{{-h, -h, -h, 0, 0}, {-h, -h, h, a, 0}, {-h, h, h, a, a}, {-h, h, -h, 0, a}}},
    }};
    for (std::size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(faces[f].normal.x, normals[f][0]);
        EXPECT_EQ(faces[f].normal.y, normals[f][1]);
        EXPECT_EQ(faces[f].normal.z, normals[f][2]);
        for (std::size_t c = 0; c < 4; ++c) {
            const SceneVertex& v = faces[f].corners[c];
            EXPECT_EQ((Corner{v.position.x - 1, v.position.y - 2, v.position.z - 3, v.s, v.t}), corners[f][c]) << c;
        }
    }
}

TEST(RadialBlurArithmetic, TwoHundredLayersFarToNear)
{
    const auto& layers = BlurLayers();
    EXPECT_FLOAT_EQ(layers.front().depth, 0.2f);
    EXPECT_NEAR(layers.front().alpha, 0.199, 1e-6);
    EXPECT_GT(layers.back().depth, 40);
    EXPECT_LT(layers.back().alpha, 0);
    EXPECT_GT(layers.back().alpha, -1e-6);
    for (std::size_t i = 1; i < layers.size(); ++i) EXPECT_GT(layers[i].depth, layers[i - 1].depth);
}

TEST(RadialBlurArithmetic, FadesAtBothEnds)
{
    EXPECT_FLOAT_EQ(BlurFadeInAlpha(0), 1);
    EXPECT_FLOAT_EQ(BlurFadeInAlpha(1500), 0.25f);
    EXPECT_FLOAT_EQ(BlurFadeOutAlpha(14000), 0.5f);
    EXPECT_FLOAT_EQ(BlurFadeOutAlpha(15000), 1);
}

TEST(SceneTiming, LastFrameEndsPastTheDurationAndCounts)
{
    FakeTickSource ticks(1000);
    ScopedTickSource installed(ticks);
    std::vector<std::uint32_t> starts;
    PerSecondCounter perSecond;
    FrameEndLog frameEnds;
    // Each frame takes 5000 ms: frames end at 5000, 10,000, 15,000 (not later than the scene's
    // 15,000 ms, so one more follows) and 20,000.
    const std::uint32_t frames = RunTimedFrames(15000, perSecond, frameEnds, [&](std::uint32_t start) {
        starts.push_back(start);
        ticks.Advance(5000);
    });
    EXPECT_EQ(frames, 4u);
    EXPECT_EQ(starts, (std::vector<std::uint32_t>(4, 1000)));
    // Counted by the second in which each frame ended; the loop read the clock once per frame.
    std::vector<double> expected(21, 0);
    for (const std::size_t second : {5, 10, 15, 20}) expected[second] = 1;
    EXPECT_EQ(perSecond.Series(), expected);
    // The same reading notes each frame's end in microseconds since the start.
    EXPECT_EQ(std::vector<std::uint32_t>(frameEnds.Ends().begin(), frameEnds.Ends().end()),
              (std::vector<std::uint32_t>{5000000, 10000000, 15000000, 20000000}));
    EXPECT_EQ(ticks.Reads(), 5u);
}

}  // namespace
}  // namespace tarvok
