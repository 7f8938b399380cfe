/*
 * Measures edge smoothing by drawing a white triangle on black, reading the frame back and
 * counting its grey shades. MeasureAntiAliasing draws and grabs, then passes the cut picture to
 * AnalyseAntiAliasing, which works on the picture alone and returns a shade count or a code. The
 * drawing replaces the projection, so the measurement ends by setting a perspective one.
 */
#include "gl/anti_aliasing.h"

#include "common/picture.h"
#include "gl/gl_window.h"
#include "gl/pixel_bytes.h"
#include "gl/shade_set.h"
#include "gl/textures.h"

namespace tarvok {
namespace {

std::uint8_t ShadeOf(std::uint32_t colour) { return static_cast<std::uint8_t>(colour & 0xFF); }

// An edge pixel of a blurring filter: neither black nor white.
bool Smeared(std::uint32_t colour) { return colour != 0 && ShadeOf(colour) != 255; }

void DrawTestTriangle()
{
    ClearFrame();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, GlWindow.ViewWidth - 1, 0, GlWindow.ViewHeight - 1, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // Nearly level and nearly upright edges can make long runs of one shade: the lower edge moves
    // 10 rows over 250 columns, the left one 10 columns over 200 rows.
    glBegin(GL_TRIANGLES);
    glVertex2i(100, 65);
    glVertex2i(350, 55);
    glVertex2i(110, 265);
    glEnd();
}

}  // namespace

std::int32_t AnalyseAntiAliasing(const Picture& picture, std::int32_t& vertical, std::int32_t& horizontal)
{
    const std::int32_t w = picture.Width();
    const std::int32_t h = picture.Height();
    if (w <= 0 || h <= 0) {
        // Nothing was grabbed: no shades at all.
        vertical = 0;
        horizontal = 0;
        return kAaNoPicture;
    }
    auto at = [&picture](std::int32_t x, std::int32_t y) { return PixelAt(picture, x, y); };
    ShadeSet shades;

    for (std::int32_t x = 0; x < w; ++x) {
        for (std::int32_t y = 0; y < h; ++y) shades.Add(ShadeOf(at(x, y)));
    }
    // Black and white alone give 2 − 1 = 1; two greys between them give 3.
    std::int32_t result = shades.Count() - 1;

    shades.Clear();
    for (std::int32_t x = 0; x < w - 1; ++x) {
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint32_t colour = at(x, y);
            if (colour == at(x + 1, y) && colour == at(x + 2, y)) shades.Add(ShadeOf(colour));
        }
    }
    horizontal = shades.Count() - 1;

    shades.Clear();
    for (std::int32_t x = 0; x < w; ++x) {
        for (std::int32_t y = 0; y < h - 1; ++y) {
            const std::uint32_t colour = at(x, y);
            if (colour == at(x, y + 1) && colour == at(x, y + 2)) shades.Add(ShadeOf(colour));
        }
    }
    vertical = shades.Count() - 1;

    // One plus of five is enough. A smoothed edge is thin, so a grey pixel there has black or
    // white on some side, while a blurring filter spreads grey over several pixels.
    bool blurred = false;
    for (std::int32_t x = 1; x < w - 1 && !blurred; ++x) {
        for (std::int32_t y = 1; y < h - 1; ++y) {
            if (Smeared(at(x, y)) && Smeared(at(x + 1, y)) && Smeared(at(x, y + 1)) && Smeared(at(x, y - 1)) &&
                Smeared(at(x - 1, y))) {
                blurred = true;
                break;
            }
        }
    }

    if (blurred) result = kAaBlur;
    // Tested last, so it overrides a blur result as well.
    if (vertical == 0 || horizontal == 0 || result == 0) result = kAaNoPicture;
    return result;
}

std::int32_t MeasureAntiAliasing(std::int32_t& vertical, std::int32_t& horizontal)
{
    DrawTestTriangle();
    Picture frame;
    FrameToBitmap(frame);
    // Keep the top-left part, which holds the whole triangle: GL x 0 to 399, y 50 to the top.
    frame.SetSize(400, GlWindow.ViewHeight > 50 ? GlWindow.ViewHeight - 50 : 0);
    const std::int32_t result = AnalyseAntiAliasing(frame, vertical, horizontal);
    // Blending, texturing and lighting stay off after the measurement.
    SetProjection(0, 70);
    return result;
}

}  // namespace tarvok
