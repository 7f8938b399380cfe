#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "binary_dir.h"
#include "gl/window_pixels.h"
#include "gl_test_support.h"
#include "platform/process.h"

namespace tarvok::testing {
namespace {

// The words "key=value" of a line; a value runs to the next blank.
std::map<std::string, std::string> Fields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    std::string word;
    std::string last;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) {
            fields[last] += " " + word;  // "corners=red margin=black" keeps its parts apart
            continue;
        }
        last = word.substr(0, equals);
        fields[last] = word.substr(equals + 1);
    }
    return fields;
}

// Both windows the program opens, at one screen scale, in a process of their own.
std::vector<std::map<std::string, std::string>> WindowsAtScale(const std::string& scale)
{
    const std::string output = ScratchFolder() + "/windows.txt";
    const int status = RunAndWait({"env", "QT_SCALE_FACTOR=" + scale, "QT_QPA_PLATFORM=xcb",
                                   BinaryDir() + "/tests/tarvok_scaled_gl_window", output, "800x600", "1024x768"});
    EXPECT_EQ(status, 0) << "scale " << scale;
    std::vector<std::map<std::string, std::string>> windows;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) windows.push_back(Fields(line));
    return windows;
}

TEST(WindowPixels, LogicalSizesHoldTheAskedPixelsAndNoMore)
{
    struct Case {
        QSize pixels;
        qreal ratio;
        QSize logical, device;
    };
    for (const Case& c : {
             Case{{1024, 768}, 1, {1024, 768}, {1024, 768}},
             Case{{1024, 768}, 1.25, {819, 614}, {1024, 768}},
             Case{{1024, 768}, 1.5, {683, 512}, {1025, 768}},  // 682 are 1023 pixels
             Case{{1024, 768}, 2, {512, 384}, {1024, 768}},
             Case{{1024, 768}, 2.25, {455, 342}, {1024, 770}},  // 341 are 767 pixels
             Case{{800, 600}, 2.25, {356, 267}, {801, 601}},
             Case{{800, 600}, 1.5, {533, 400}, {800, 600}},  // 799.5 rounds up
         }) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(LogicalSizeHolding(c.pixels, c.ratio), c.logical);
        EXPECT_EQ(DevicePixelsOf(c.logical, c.ratio), c.device);
        // The window as opened keeps the asked view; any other size is followed.
        EXPECT_EQ(ViewForWindow(c.device, c.pixels, c.ratio), c.pixels);
        EXPECT_EQ(ViewForWindow(c.device + QSize(40, 0), c.pixels, c.ratio), c.device + QSize(40, 0));
    }
}

TEST(WindowPixels, AShortFramebufferIsNamedWithBothSizes)
{
    EXPECT_EQ(FramebufferShortText({1024, 767}, {1024, 768}), "Das OpenGL-Fenster hat nur 1024 x 767 statt 1024 x 768 Pixel.");
    EXPECT_EQ(FramebufferShortText({1023, 900}, {1024, 768}), "Das OpenGL-Fenster hat nur 1023 x 900 statt 1024 x 768 Pixel.");
    EXPECT_EQ(FramebufferShortText({1024, 768}, {1024, 768}), "");
    EXPECT_EQ(FramebufferShortText({1025, 770}, {1024, 768}), "");
}

// At every scale the window's drawable holds the asked pixels, the view and every read-back cover
// exactly those, a clear stays inside them, and the anti-aliasing probe draws and reads the very
// same pixels as at scale 1.
TEST(ScaledGlWindow, EveryScaleDrawsAndReadsExactlyTheAskedPixels)
{
    const auto unscaled = WindowsAtScale("1");
    ASSERT_EQ(unscaled.size(), 2u);
    for (const std::string scale : {"1.25", "1.5", "2", "2.25"}) {
        SCOPED_TRACE("scale " + scale);
        const auto windows = WindowsAtScale(scale);
        ASSERT_EQ(windows.size(), 2u);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto& window = windows[i];
            const std::string size = window.at("size");
            SCOPED_TRACE(size);
            EXPECT_EQ(window.at("ratio"), scale);
            EXPECT_EQ(window.at("drawable"), window.at("framebuffer"));  // what the window noted is true
            int width = 0;
            int height = 0;
            ASSERT_EQ(std::sscanf(window.at("framebuffer").c_str(), "%dx%d", &width, &height), 2);
            EXPECT_GE(width, std::stoi(size));
            EXPECT_GE(height, std::stoi(size.substr(size.find('x') + 1)));
            EXPECT_LE(width * height, (std::stoi(size) + 2) * (std::stoi(size.substr(size.find('x') + 1)) + 2));
            EXPECT_EQ(window.at("view"), size);
            EXPECT_EQ(window.at("viewport"), "0,0," + size);
            EXPECT_EQ(window.at("shortfall"), "0");
            EXPECT_EQ(window.at("corners").substr(0, 3), "red");
            EXPECT_EQ(window.at("corners").find("margin=red"), std::string::npos) << window.at("corners");
            EXPECT_EQ(window.at("probe"), unscaled[i].at("probe"));
            EXPECT_EQ(window.at("frame"), unscaled[i].at("frame"));
            EXPECT_EQ(window.at("boxes"), "");
        }
    }
}

}  // namespace
}  // namespace tarvok::testing
