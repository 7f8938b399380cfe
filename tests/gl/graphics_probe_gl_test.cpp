#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "common/number_text.h"

#include "gl/anti_aliasing.h"
#include "gl/graphics_probe.h"
#include "gl/pixel_bytes.h"
#include "gl/textures.h"
#include "gl/restart.h"
#include "gl_test_support.h"
#include "platform/tick_source.h"

namespace tarvok::testing {
namespace {

// The first reading gives `start`, every later one start + `opening`: the window takes that long
// to come up, however often the opening reads the clock.
class OpeningClock final : public TickSource {
public:
    OpeningClock(std::uint32_t start, std::uint32_t opening) : start_(start), opening_(opening) {}
    std::uint32_t Now() override { return reads_++ == 0 ? start_ : start_ + opening_; }
    void Sleep(std::uint32_t) override {}

private:
    std::uint32_t start_;
    std::uint32_t opening_;
    int reads_ = 0;
};

class ProbeTest : public GlWindowTest {
protected:
    BenchResults results;
    GraphicsSettingsView view;
};

TEST_F(ProbeTest, StartUpProbeOpensMeasuresAndClosesItsWindow)
{
    // The desktop's depth decides: 8 blue bits on a 24-bit screen give 32, 5 on a 16-bit one 16.
    const std::string depth = QGuiApplication::primaryScreen()->depth() >= 24 ? "32" : "16";
    OpeningClock clock(0xFFFFFF00u, 1234);
    ScopedTickSource use(clock);
    int calls = 0;
    ProbeGraphicsSettings(results, view, [&] {
        ++calls;
        // The view is filled and the window still covers the screen while messages run.
        EXPECT_EQ(view.Label9Caption, depth + " Bit,kein AA");
        EXPECT_NE(GlWindow.ViewWidth, 0);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GlWindow.ViewWidth, 0);
    EXPECT_EQ(GlWindow.WindowHandle, nullptr);
    EXPECT_TRUE(recorder.boxes.empty()) << ::testing::PrintToString(recorder.boxes);

    EXPECT_EQ(results.GlLoadSeconds, 12 / 10.0L);
    EXPECT_EQ(results.GlLoadScore, 167u);
    EXPECT_FALSE(results.GpuRenderer.empty());
    // The software renderer draws hard edges: black and white only, on both edge directions.
    EXPECT_EQ(results.AaLabel, "kein");
    EXPECT_EQ(results.AaShadesVert, 1);
    EXPECT_EQ(results.AaShadesHorz, 1);
    EXPECT_EQ(results.AaLabelPrev, "kein");
    EXPECT_EQ(IntToText(view.ColourDepthBits), depth);
    EXPECT_EQ(view.Label9Caption, depth + " Bit,kein AA");
    EXPECT_TRUE(view.RestartButtonVisible);
    ASSERT_GT(view.ExtensionLines.size(), 2u);
    EXPECT_NE(std::find(view.ExtensionLines.begin(), view.ExtensionLines.end(), "GL_ARB_multitexture"), view.ExtensionLines.end());
}

TEST_F(ProbeTest, ProbeInAnOpenWindowKeepsTheLoadTimeAndTheWindow)
{
    OpenGlWindow(1024, 768, true);
    results.GlLoadSeconds = 7;
    results.GlLoadScore = 9;
    results.AaLabelPrev = "kein";
    ProbeGraphicsSettings(results, view, nullptr);
    EXPECT_EQ(results.GlLoadSeconds, 7);
    EXPECT_EQ(results.GlLoadScore, 9u);
    EXPECT_EQ(results.AaLabel, "kein");
    EXPECT_EQ(GlWindow.ViewWidth, 1024);
    ASSERT_NE(GlWindow.WindowHandle, nullptr);
    // The perspective of a fresh window is back, drawing state as the measurement left it.
    EXPECT_EQ(GlWindow.FieldOfView, 70);
    EXPECT_EQ(GlWindow.AspectBase, 0);
    EXPECT_EQ(GlWindow.ViewAspect, 1024.0f / 768.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(view.RestartButtonVisible);
}

TEST_F(ProbeTest, MeasurementReadsTheTriangleFromTheBackBuffer)
{
    OpenGlWindow(800, 600, true);
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    EXPECT_EQ(MeasureAntiAliasing(vertical, horizontal), 1);
    // The triangle is still in the back buffer: white inside, black outside.
    Picture frame;
    FrameToBitmap(frame);
    EXPECT_EQ(PixelAt(frame, 150, 600 - 1 - 100), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(frame, 380, 600 - 1 - 100), 0u);
}

class RestartTest : public ProbeTest {
protected:
    RestartOutcome Restart(bool startWorks)
    {
        return RestartForNewSettings(results, view, nullptr,
                                     [this, startWorks](const std::vector<std::string>& argv) {
                                         started.push_back(argv);
                                         return startWorks;
                                     },
                                     "/opt/tarvok/tarvok");
    }
    std::vector<std::vector<std::string>> started;
};

TEST_F(RestartTest, SameLabelStartsANewInstanceWithoutArguments)
{
    results.AaLabelPrev = "kein";
    EXPECT_EQ(Restart(true), RestartOutcome::NewInstanceStarted);
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"/opt/tarvok/tarvok"}}));
    EXPECT_TRUE(view.RestartButtonVisible);
    EXPECT_EQ(GlWindow.ViewWidth, 0);
}

TEST_F(RestartTest, ChangedLabelHidesTheButtonAndStartsNothing)
{
    results.AaLabelPrev = "4x";
    EXPECT_EQ(Restart(true), RestartOutcome::SettingsChanged);
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(view.RestartButtonVisible);
}

TEST_F(RestartTest, FailedStartKeepsThisInstance)
{
    results.AaLabelPrev = "kein";
    EXPECT_EQ(Restart(false), RestartOutcome::StartFailed);
    EXPECT_EQ(started.size(), 1u);
}

}  // namespace
}  // namespace tarvok::testing
