#include "app/report/score_bar.h"

#include "common/number_text.h"

namespace tarvok {

ScoreBar ComputeScoreBar(std::int32_t score, const TextWidthFunction& textWidth)
{
    ScoreBar bar;
    bar.caption = IntToText(score);
    // Scores are never negative; a negative one would give a negative width, so it gets no bar.
    bar.width = score > 0 ? score / 4 : 0;
    int width = textWidth(bar.caption);
    while (width + 20 < bar.width) {
        bar.caption += ' ';
        const int wider = textWidth(bar.caption);
        // A font whose blank has no width would never fill the bar.
        if (wider <= width) break;
        width = wider;
    }
    return bar;
}

}  // namespace tarvok
