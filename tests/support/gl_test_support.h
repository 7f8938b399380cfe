#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/picture.h"
#include "gl/gl_messages.h"
#include "gl/gl_window.h"

namespace tarvok::testing {

struct Box {
    std::string caption;
    std::string text;
    BoxIcon icon;
    bool operator==(const Box&) const = default;
};

inline void PrintTo(const Box& box, std::ostream* os) { *os << box.caption << ": " << box.text; }

// Records every box of the GL runtime while it lives.
class BoxRecorder {
public:
    BoxRecorder()
    {
        SetGlMessageSink([this](const std::string& caption, const std::string& text, BoxIcon icon) {
            boxes.push_back({caption, text, icon});
        });
    }
    ~BoxRecorder() { SetGlMessageSink(nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<Box> boxes;
};

// Makes the test program's QGuiApplication when it does not exist yet.
void RequireGuiApplication();

// Tests with a GL window; closes whatever window a test left open.
class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override { RequireGuiApplication(); }
    void TearDown() override { CloseGlWindow(); }
    BoxRecorder recorder;
};

// A 24-bit black picture with helpers to paint grey pixels; y = 0 is the top row.
inline Picture BlackPicture(int width, int height)
{
    Picture picture(width, height, 24);
    picture.Fill(0, 0, 0);
    return picture;
}

inline void SetPixel(Picture& picture, int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
}

inline void SetGrey(Picture& picture, int x, int y, std::uint8_t grey) { SetPixel(picture, x, y, grey, grey, grey); }

// A unique scratch folder below the test temp folder.
std::string ScratchFolder();

}  // namespace tarvok::testing
