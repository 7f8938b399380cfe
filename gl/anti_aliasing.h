#pragma once
#include <cstdint>

namespace tarvok {

class Picture;

// Codes of the anti-aliasing measurement besides the shade count.
inline constexpr std::int32_t kAaBlur = -1;
inline constexpr std::int32_t kAaNoPicture = -2;

// Counts the grey shades of a 24-bit picture of white edges on black (row 0 at the top), scanning
// columns left to right, each from top to bottom. Returns the number of distinct shades minus 1,
// kAaBlur when a plus-shaped cluster of five pixels that are neither black nor fully red-saturated
// shows a blurring filter, or kAaNoPicture when the picture has a single shade or its runs of three
// equal pixels in one direction all share one shade. vertical and horizontal get the shades found
// in vertical and horizontal runs of three equal pixels, minus 1.
std::int32_t AnalyseAntiAliasing(const Picture& picture, std::int32_t& vertical, std::int32_t& horizontal);

// Draws the white test triangle on black into the back buffer of the open GL window (nothing is
// presented), analyses the top-left 400 × (ViewHeight − 50) pixels of the frame and restores the
// 70° perspective projection.
std::int32_t MeasureAntiAliasing(std::int32_t& vertical, std::int32_t& horizontal);

}  // namespace tarvok
