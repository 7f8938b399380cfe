#include "cpu/wave_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "cpu/cpu_benchmark.h"
#include "cpu/mystic_wave.h"
#include "cpu/work_folder.h"
#include "fake_tick_source.h"
#include "gl/gl_window.h"
#include "gl_test_support.h"
#include "recording_host.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;

// A GL test in a work folder with the data files unpacked, as during the processor test.
class WaveDemoTest : public testing::GlWindowTest {
protected:
    WaveDemoTest() : inside_(testing::ScratchFolder()) { UnpackCpuDataFiles(host_); }

private:
    testing::RecordingHost host_;
    WorkFolderScope inside_;
};

struct Rgb {
    std::uint8_t red, green, blue;
    auto operator<=>(const Rgb&) const = default;
};

// The middle third of the frame being drawn, both ways, read from the back buffer.
struct MiddleThird {
    GLint x = GlWindow.ViewWidth / 3;
    GLint y = GlWindow.ViewHeight / 3;
    GLsizei width = GlWindow.ViewWidth / 3;
    GLsizei height = GlWindow.ViewHeight / 3;
    std::size_t Pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

    template <typename Value>
    std::vector<Value> Read(GLenum format, GLenum type) const
    {
        std::vector<Value> values(Pixels());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, width, height, format, type, values.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return values;
    }
};

TEST_F(WaveDemoTest, AFrameShowsTheTintedTexturedSurfaceAcrossTheMiddleOfTheView)
{
    OpenGlWindow16(1024, 768);
    ASSERT_NE(GlWindow.RenderContext, nullptr);
    SetUpWaveScene();
    BeginWaveFrame();
    ComputeWaveFrame(kWaveStartSize, 0.5f);
    DrawWaveSurface(kWaveStartSize);
    const MiddleThird middle;

    // The surface covers every pixel there...
    const std::vector<float> depths = middle.Read<float>(GL_DEPTH_COMPONENT, GL_FLOAT);
    EXPECT_EQ(std::count(depths.begin(), depths.end(), 1.0f), 0);

    // ... with the texture's colours, which run from white to blue and are tinted bluish, so blue
    // leads in every pixel. Only where the normals point at the texture's black rim is it dark.
    int black = 0;
    int untinted = 0;
    std::set<Rgb> colours;
    for (const Rgb& pixel : middle.Read<Rgb>(GL_RGB, GL_UNSIGNED_BYTE)) {
        black += pixel.red == 0 && pixel.green == 0 && pixel.blue == 0;
        untinted += !(pixel.blue >= pixel.green && pixel.green >= pixel.red);
        colours.insert(pixel);
    }
    EXPECT_LT(static_cast<std::size_t>(black), middle.Pixels() / 100);
    EXPECT_EQ(untinted, 0);
    EXPECT_GT(colours.size(), 1000u);
}

TEST_F(WaveDemoTest, TheWorkloadScoresTheSizeReachedAndClosesItsWindow)
{
    // Every clock read takes 2 s: no computation is quick enough to grow the grid.
    FakeTickSource ticks(0, 2000);
    const ScopedTickSource scope(ticks);
    BenchResults results;
    RunMysticWaveWorkload(results);
    EXPECT_EQ(results.MysticWaveScore, 8u);
    EXPECT_EQ(GlWindow.ViewWidth, 0);
    EXPECT_EQ(GlWindow.RenderContext, nullptr);
    EXPECT_TRUE(recorder.boxes.empty());
}

void RunWithoutAWindow(const std::string& folder)
{
    const testing::BoxRecorder recorder;
    FakeTickSource ticks(0, 2000);
    const ScopedTickSource scope(ticks);
    BenchResults results;
    RunMysticWaveWorkload(results);
    const std::vector<testing::Box> expected{{"Error", "Failed to register the window class!", BoxIcon::Error},
                                             {"Error", "Can´t create GL-Window", BoxIcon::Error}};
    const bool good = results.MysticWaveScore == 8 && recorder.boxes == expected && GlWindow.ViewWidth == 0;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // the child ends without the clean-up at the end of the tests
    std::_Exit(good ? 0 : 3);
}

// A window that cannot be opened reports itself; the demo still runs its loop and scores it. This
// runs in a child process of its own, where no GUI application exists.
TEST(WaveDemoNoGuiDeathTest, WithoutAWindowTheLoopStillRunsAndScores)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = testing::ScratchFolder();
    const WorkFolderScope inside(folder);
    testing::RecordingHost host;
    UnpackCpuDataFiles(host);
    EXPECT_EXIT(RunWithoutAWindow(folder), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvok
