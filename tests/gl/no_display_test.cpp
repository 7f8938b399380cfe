#include <gtest/gtest.h>

#include <cstdlib>

#include "gl/graphics_probe.h"
#include "gl/gl_window.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

[[noreturn]] void ExitWith(bool good) { std::_Exit(good ? 0 : 3); }

void OpenWithoutGui()
{
    BoxRecorder recorder;
    OpenGlWindow(800, 600, true);
    const std::vector<Box> expected{{"Error", "Failed to register the window class!", BoxIcon::Error},
                                    {"Error", "Can´t create GL-Window", BoxIcon::Error}};
    // No close ran: the asked width stays until the caller closes.
    const bool state = GlWindow.ViewWidth == 800 && GlWindow.WindowHandle == nullptr && GlWindow.TexFormatRgb == GL_RGB8 &&
                       ScreenWidth() == 0;
    CloseGlWindow();
    ExitWith(recorder.boxes == expected && state && GlWindow.ViewWidth == 0);
}

void ProbeWithoutGui()
{
    BoxRecorder recorder;
    BenchResults results;
    GraphicsSettingsView view;
    ProbeGraphicsSettings(results, view, nullptr);
    ExitWith(results.AaLabel == "kein" && results.GpuRenderer.empty() && view.ExtensionLines == std::vector<std::string>{""} &&
             view.Label9Caption == "2 Bit,kein AA" && view.RestartButtonVisible && GlWindow.ViewWidth == 0);
}

void PumpWithoutGui()
{
    PumpMessages();
    PresentFrame();
    ExitWith(GlWindow.FrameCount == 1);
}

// Without a GUI application no window can be made. These run in a child process of their own, so
// no other test's application exists there.
TEST(NoGuiDeathTest, OpeningFailsWithItsBoxesAndLeavesTheAskedWidth)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenWithoutGui(), ::testing::ExitedWithCode(0), "");
}

TEST(NoGuiDeathTest, ProbeWithoutAWindowReportsNoAntiAliasing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ProbeWithoutGui(), ::testing::ExitedWithCode(0), "");
}

TEST(NoGuiDeathTest, PumpingWithoutAnApplicationReturnsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PumpWithoutGui(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvok::testing
