/*
 * Computes new 24-bit pictures from existing ones of the same size: by averaging over a window, by
 * setting a picture against its blurred copy, or byte by byte with plain arithmetic. The filters
 * check the shapes before touching pixels, because row offsets taken from one picture are applied
 * to the others. Only the blur reads neighbouring pixels, so it alone needs a separate
 * destination; the high-pass filter blurs into a temporary picture of its own. Nothing is kept
 * between calls, and blurs of separate row bands write separate rows.
 */
#include "cpu/image_filters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "common/number_text.h"

namespace tarvok {
namespace {

void CheckSameShape(const Picture& a, const Picture& b)
{
    if (a.BitsPerPixel() != 24 || b.BitsPerPixel() != 24) throw std::invalid_argument("image filter needs 24-bit pictures");
    if (a.Width() != b.Width() || a.Height() != b.Height()) throw std::invalid_argument("image filter needs pictures of equal size");
}

// The limit is applied before narrowing: a bare cast would wrap, turning 300 into 44 instead of
// 255.
std::uint8_t ClampToByte(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255)); }

// Calls visit(offset, bytes) with the offset of every row's first byte and the number of pixel
// bytes in it; rows are handled apart so that row padding (widths that are not a multiple of 4)
// is never touched. Pictures of the same shape share these offsets.
template <typename Visit>
void ForEachRow(const Picture& picture, Visit visit)
{
    if (picture.Empty()) return;
    const std::size_t stride = picture.RowBytes();
    const std::size_t used = static_cast<std::size_t>(picture.Width()) * 3;
    for (int row = 0; row < picture.Height(); ++row) visit(static_cast<std::size_t>(row) * stride, used);
}

}  // namespace

void BoxBlur(int horizontalRadius, int verticalRadius, const Picture& source, Picture& destination)
{
    BoxBlurRows(horizontalRadius, verticalRadius, source, destination, 0, source.Height());
}

void BoxBlurRows(int horizontalRadius, int verticalRadius, const Picture& source, Picture& destination, int fromRow, int toRow)
{
    CheckSameShape(source, destination);
    // In place, later windows would take in pixels that are already blurred.
    if (&source == &destination) throw std::invalid_argument("BoxBlur needs a separate destination");
    if (horizontalRadius < 0 || verticalRadius < 0) throw std::invalid_argument("BoxBlur radius below 0");
    if (fromRow < 0 || toRow > source.Height() || fromRow > toRow) throw std::invalid_argument("BoxBlur rows outside the picture");
    if (source.Empty()) return;
    const int width = source.Width();
    const int height = source.Height();
    const std::size_t stride = source.RowBytes();
    const std::uint8_t* in = source.Bits();
    std::uint8_t* out = destination.Bits();
    for (int y = fromRow; y < toRow; ++y) {
        // The window is cut off at the picture's edges, not filled up with repeated border pixels,
        // so pixels near an edge average fewer source pixels.
        const int top = std::max(0, y - verticalRadius);
        const int bottom = std::min(height - 1, y + verticalRadius);
        std::uint8_t* target = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - horizontalRadius);
            const int right = std::min(width - 1, x + horizontalRadius);
            // At 255 per pixel, a 32-bit sum holds a window of up to 16,843,009 pixels.
            std::uint32_t blue = 0, green = 0, red = 0;
            for (int row = top; row <= bottom; ++row) {
                const std::uint8_t* pixel = in + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(left) * 3;
                for (int column = left; column <= right; ++column, pixel += 3) {
                    blue += pixel[0];
                    green += pixel[1];
                    red += pixel[2];
                }
            }
            // Counts the clipped window, so edges do not darken. With radii 2 and 1, the corner
            // pixel (0, 0) has columns 0..2 and rows 0..1, giving a divisor of 6 instead of 15.
            // The pixel itself is always inside, so the count is at least 1.
            const auto count = static_cast<std::uint32_t>((right - left + 1) * (bottom - top + 1));
            target[0] = static_cast<std::uint8_t>(blue / count);
            target[1] = static_cast<std::uint8_t>(green / count);
            target[2] = static_cast<std::uint8_t>(red / count);
            target += 3;
        }
    }
}

void HighPassFilter(int radius, const Picture& source, Picture& destination, double blurWeight, double contrast)
{
    CheckSameShape(source, destination);
    // The blur is finished here before the first destination byte is written, which is what lets
    // source and destination be the same picture.
    Picture blurred(source.Width(), source.Height(), 24);
    BoxBlur(radius, radius, source, blurred);
    const long double weight = blurWeight;
    const long double gain = contrast;
    // Added after the gain, so contrast does not scale it. With weight 0.75 and contrast 1.5 it is
    // 95.25: a flat area of value 100 gives (100 - 75) x 1.5 + 95.25 = 132.75, stored as 133.
    const long double lift = weight * 127;
    ForEachRow(source, [&](std::size_t offset, std::size_t bytes) {
        const std::uint8_t* in = source.Bits() + offset;
        const std::uint8_t* blur = blurred.Bits() + offset;
        std::uint8_t* out = destination.Bits() + offset;
        for (std::size_t i = 0; i < bytes; ++i) {
            const long double value = (in[i] - weight * blur[i]) * gain + lift;
            out[i] = ClampToByte(RoundHalfEven(value));
        }
    });
}

void LevelStretch(int low, int high, const Picture& source, Picture& destination)
{
    CheckSameShape(source, destination);
    if (high <= low) throw std::invalid_argument("LevelStretch needs high above low");
    // Widened before subtracting, so that extreme int limits cannot overflow.
    const std::int64_t range = static_cast<std::int64_t>(high) - low;
    ForEachRow(source, [&](std::size_t offset, std::size_t bytes) {
        const std::uint8_t* in = source.Bits() + offset;
        std::uint8_t* out = destination.Bits() + offset;
        // With low 110 and high 200, byte 150 becomes 40 x 255 / 90 = 113, while 100 gives -28 and
        // is clamped to 0.
        for (std::size_t i = 0; i < bytes; ++i) out[i] = ClampToByte((static_cast<std::int64_t>(in[i]) - low) * 255 / range);
    });
}

void SaturationBoost(const Picture& source, Picture& destination, float scale, float greyPart)
{
    CheckSameShape(source, destination);
    const long double factor = scale;
    const long double grey = greyPart;
    ForEachRow(source, [&](std::size_t offset, std::size_t bytes) {
        const std::uint8_t* in = source.Bits() + offset;
        std::uint8_t* out = destination.Bits() + offset;
        for (std::size_t i = 0; i + 2 < bytes; i += 3) {
            // Taken from all three channels before any is written, since in place the loop below
            // overwrites them.
            const std::uint8_t smallest = std::min({in[i], in[i + 1], in[i + 2]});
            // With scale 1.2 and greyPart 0.2, the pixel 100, 150, 200 has g = 20 and becomes 96,
            // 156, 216: the spread between the channels grows from 100 to 120.
            const std::int64_t g = RoundHalfEven(grey * smallest);
            for (std::size_t channel = i; channel < i + 3; ++channel) {
                out[channel] = ClampToByte(RoundHalfEven(static_cast<long double>(in[channel] - g) * factor));
            }
        }
    });
}

void CrossFade(int weight, const Picture& first, const Picture& second, Picture& destination)
{
    CheckSameShape(first, second);
    CheckSameShape(first, destination);
    // Must come before the unsigned casts below, where a negative part would become a huge factor.
    if (weight < 0 || weight > 100) throw std::invalid_argument("CrossFade weight outside 0..100");
    const auto firstPart = static_cast<std::uint32_t>(100 - weight);
    const auto secondPart = static_cast<std::uint32_t>(weight);
    ForEachRow(first, [&](std::size_t offset, std::size_t bytes) {
        const std::uint8_t* in = first.Bits() + offset;
        const std::uint8_t* other = second.Bits() + offset;
        std::uint8_t* out = destination.Bits() + offset;
        // The parts add up to 100, so the result cannot exceed 255 and needs no clamp. Weight 25
        // mixes 200 and 100 to 17500 / 100 = 175.
        for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>((firstPart * in[i] + secondPart * other[i]) / 100u);
    });
}

}  // namespace tarvok
