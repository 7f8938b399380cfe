#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "common/halftone.h"
#include "common/picture.h"
#include "cpu/fractal.h"
#include "fake_tick_source.h"
#include "gfx/mirrorball_scene.h"
#include "gfx/radial_blur_scene.h"
#include "gfx/texture_units.h"
#include "gl/logo_picture.h"
#include "gl/textures.h"
#include "gl_test_support.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::GlWindowTest;

constexpr std::uint32_t kOpenTick = 100000;

struct Rgb {
    int red, green, blue;
};

Rgb PixelAt(const Picture& frame, int x, int y)
{
    const std::uint8_t* pixel = frame.ScanLine(y) + 3 * x;
    return {pixel[2], pixel[1], pixel[0]};
}

bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance;
}

// Every eighth pixel of every eighth line within tolerance of black.
void ExpectBlack(const Picture& frame, int tolerance)
{
    for (int y = 0; y < frame.Height(); y += 8) {
        for (int x = 0; x < frame.Width(); x += 8) ASSERT_TRUE(Near(PixelAt(frame, x, y), {0, 0, 0}, tolerance)) << x << "," << y;
    }
}

// Scenes in the 1024 x 768 window, on a fake clock that stands still unless a test moves it.
class SceneTest : public GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        OpenGlWindow(1024, 768, true);
        ASSERT_NE(GlWindow.RenderContext, nullptr);
        ASSERT_NE(GlWindow.ActiveTextureProc, nullptr);
    }

    Picture Frame()
    {
        Picture frame;
        FrameToBitmap(frame);
        return frame;
    }

    FakeTickSource ticks{kOpenTick};
    ScopedTickSource installed{ticks};
};

TEST_F(SceneTest, RadialBlurShowsWhiteLetteringWithABlueTrail)
{
    const RadialBlurScene scene;
    ticks.Set(kOpenTick + 5000);  // no fade
    scene.DrawFrame(kOpenTick);
    const Picture frame = Frame();

    int white = 0;
    int blue = 0;
    for (int y = 0; y < 768; y += 2) {
        for (int x = 0; x < 1024; x += 2) {
            const Rgb p = PixelAt(frame, x, y);
            const bool middle = x > 256 && x < 768 && y > 192 && y < 576;
            if (p.red > 200 && p.green > 200 && p.blue > 200) {
                ++white;
                EXPECT_TRUE(middle) << x << "," << y;  // the letters stand in the middle
            }
            if (p.blue > 60 && p.red < p.blue / 2 && p.green < p.blue / 2) ++blue;
        }
    }
    EXPECT_GT(white, 500);
    EXPECT_GT(blue, 2 * white);  // the trail fans out far beyond the letters
}

TEST_F(SceneTest, RadialBlurFadesFromBlack)
{
    const RadialBlurScene scene;
    scene.DrawFrame(kOpenTick);  // the first frame: fade-in alpha 1
    ExpectBlack(Frame(), 2);
}

TEST_F(SceneTest, RunRadialBlurLeavesBlendingOffAndCountsFrames)
{
    ticks.SetStep(700);
    PerSecondCounter perSecond;
    FrameEndLog frameEnds;
    const std::uint32_t frames = RunRadialBlurScene(perSecond, frameEnds);
    EXPECT_EQ(frameEnds.Ends().size(), frames);
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, 15000u / 700);
    EXPECT_GT(ticks.Peek() - kOpenTick, 15000u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// The mirrorball scene over a floor whose every tile has its own colour: red from the row, green
// from the column.
class MirrorballTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        CreateFractalTiles();
        for (int p = 0; p < kFractalTilesPerSide; ++p) {
            for (int q = 0; q < kFractalTilesPerSide; ++q) {
                const Rgb colour = TileColour(p, q);
                FractalTiles[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)].Fill(
                    static_cast<std::uint8_t>(colour.red), static_cast<std::uint8_t>(colour.green), static_cast<std::uint8_t>(colour.blue));
            }
        }
    }
    void TearDown() override
    {
        FreeFractalTiles();
        SceneTest::TearDown();
    }

    static Rgb TileColour(int p, int q) { return {8 + 16 * p, 8 + 16 * q, 160}; }

    // Window position of a world point in the main view the scene drew last (y = 0 at the top).
    static std::array<int, 2> ScreenOf(const MirrorballScene& scene, double x, double y, double z)
    {
        const CameraTurn turn = CameraTurnFor(scene.Camera());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(turn.degrees, 0, 1, 0);
        glTranslated(-scene.Camera().x, -2, -turn.z);
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
        return {static_cast<int>(std::lround(wx)), 767 - static_cast<int>(std::lround(wy))};
    }
};

TEST_F(MirrorballTest, FloorTilesShadowAndMirrorBall)
{
    MirrorballScene scene;
    scene.Ball = BallMotion{3, 0, kOpenTick};  // hanging still 3 units up
    scene.DrawFrame();
    const Picture frame = Frame();
    EXPECT_FLOAT_EQ(scene.Camera().x, -15);
    EXPECT_FLOAT_EQ(scene.Camera().z, 10);

    // Tile centres in the light: each shows its own tile's colour.
    for (const auto& [p, q] : {std::pair{6, 8}, std::pair{7, 8}, std::pair{9, 7}, std::pair{8, 8}, std::pair{8, 7}}) {
        const auto [sx, sy] = ScreenOf(scene, 6 * p - 45, -1, 6 * q - 45);
        SCOPED_TRACE(std::to_string(p) + "," + std::to_string(q) + " at " + std::to_string(sx) + "," + std::to_string(sy));
        ASSERT_TRUE(sx >= 0 && sx < 1024 && sy >= 0 && sy < 768);
        const Rgb seen = PixelAt(frame, sx, sy);
        EXPECT_TRUE(Near(seen, TileColour(p, q), 6)) << seen.red << " " << seen.green << " " << seen.blue;
    }

    // The shadow: where the line from the light through the ball meets the floor, the floor is
    // half as bright.
    const double reach = 26.0 / (25 - 3);
    const double shadow = 10 - 10 * reach;
    const auto [hx, hy] = ScreenOf(scene, shadow, -1, shadow);
    const Rgb shaded = PixelAt(frame, hx, hy);
    const Rgb tile = TileColour(7, 7);
    EXPECT_TRUE(Near(shaded, {tile.red / 2, tile.green / 2, tile.blue / 2}, 8)) << shaded.red << " " << shaded.green << " " << shaded.blue;

    // The ball mirrors the room: its lower half shows the bright floor, its upper half the dark
    // sky, though the light from above alone would shade it the other way round.
    const auto [bx, by] = ScreenOf(scene, 0, 3, 0);
    int upper = 0;
    int lower = 0;
    for (int dy = 6; dy <= 30; dy += 4) {
        for (int dx = -20; dx <= 20; dx += 4) {
            const Rgb above = PixelAt(frame, bx + dx, by - dy);
            const Rgb below = PixelAt(frame, bx + dx, by + dy);
            upper += above.red + above.green + above.blue;
            lower += below.red + below.green + below.blue;
        }
    }
    EXPECT_GT(lower, 2 * upper);
}

TEST_F(MirrorballTest, FadesToBlackAtTheEnd)
{
    MirrorballScene scene;
    ticks.Set(kOpenTick + 22000);
    scene.DrawFrame();
    ExpectBlack(Frame(), 1);
}

TEST_F(MirrorballTest, RunCountsFramesOverTwentyTwoSeconds)
{
    ticks.SetStep(1000);
    PerSecondCounter perSecond;
    FrameEndLog frameEnds;
    const std::uint32_t frames = RunMirrorballScene(perSecond, frameEnds);
    EXPECT_EQ(frameEnds.Ends().size(), frames);
    EXPECT_GE(frames, 1u);
    EXPECT_GT(ticks.Peek() - kOpenTick, 22000u);
}

TEST(LogoPicture, WhiteLetteringInItsCellAndAnAlphaOfZeroOutside)
{
    testing::RequireGuiApplication();
    const Picture logo = MakeLogoPicture();
    ASSERT_EQ(logo.Width(), 256);
    ASSERT_EQ(logo.BitsPerPixel(), 24);
    const Picture alpha = ReduceToHalftone(logo);
    int letters = 0;
    int left = 256, top = 256, bottom = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const Rgb p = PixelAt(logo, x, y);
            ASSERT_TRUE(p.red == p.green && p.green == p.blue) << x << "," << y;  // white on black only
            if (p.red == 0) {
                ASSERT_EQ(alpha.ScanLine(y)[x], 0);
            } else if (p.red == 255) {
                ASSERT_EQ(alpha.ScanLine(y)[x], 255);
                ++letters;
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(letters, 1000);
    // The cell's top-left corner is (30, 92); the glyphs start a little inside it, and the
    // capitals are about 38 pixels high at 40 points.
    EXPECT_GE(left, 30);
    EXPECT_LE(left, 36);
    EXPECT_GE(top, 92);
    EXPECT_LE(top, 104);
    EXPECT_NEAR(bottom - top, 48, 8);  // from the capitals' tops to the descender of "p"
}

TEST_F(SceneTest, SphereListIsClosedForEveryShape)
{
    for (const auto& [slices, radius] : {std::pair{100, 1.0f}, std::pair{3, 1.0f}, std::pair{100, 0.0f}}) {
        const GLuint list = BuildSphereList(slices, Vector3f{}, radius);
        GLint open = -1;
        glGetIntegerv(GL_LIST_INDEX, &open);
        EXPECT_EQ(open, 0);
        EXPECT_TRUE(glIsList(list));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SceneTest, TextureUnitToggles)
{
    const auto state = [] {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        GlWindow.ActiveTextureProc(GL_TEXTURE0_ARB);
        const bool unit0 = glIsEnabled(GL_TEXTURE_2D);
        GlWindow.ActiveTextureProc(GL_TEXTURE1_ARB);
        const bool unit1 = glIsEnabled(GL_TEXTURE_2D);
        GlWindow.ActiveTextureProc(static_cast<GLenum>(active));
        return std::tuple{unit0, unit1, active - GL_TEXTURE0_ARB};
    };
    TexturesBoth();
    EXPECT_EQ(state(), std::tuple(true, true, 0));
    TextureUnit0Only();
    EXPECT_EQ(state(), std::tuple(true, false, 0));
    SelectTextureUnit1();
    EXPECT_EQ(state(), std::tuple(true, false, 1));
    TexturesOff();
    EXPECT_EQ(state(), std::tuple(false, false, 0));
    TexturesBoth();
    SelectTextureUnit1();
    SelectTextureUnit0();
    EXPECT_EQ(state(), std::tuple(true, true, 0));
}

}  // namespace
}  // namespace tarvok
