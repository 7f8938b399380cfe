#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tarvok {

// What a result button shows for a score: the caption (the number followed by the blanks that move
// it to the left end of the bar, since the button centres its caption) and the bar's width.
struct ScoreBar {
    std::string caption;
    int width = 0;
};

// Measures a caption in the result buttons' font, in pixels.
using TextWidthFunction = std::function<int(const std::string&)>;

// The bar is score / 4 pixels wide. While the caption is narrower than the bar less 20 pixels, one
// blank is appended, so the number ends up about 10 pixels from the bar's left edge. A bar too
// narrow for the number gets no blanks.
ScoreBar ComputeScoreBar(std::int32_t score, const TextWidthFunction& textWidth);

}  // namespace tarvok
