#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/step_progress.h"

namespace tarvok {

// What the terminal's status line shows: the test, the progress window's caption, and the current
// step with a known end, if any.
struct StatusLineState {
    std::string test;     // as the window's start button reads: "Festplatte"
    std::string caption;  // the progress window's caption; empty while none is up
    std::optional<StepProgress> step;
    std::uint64_t stepElapsedMs = 0;  // since the step's first unit began, or its fixed time
};

// The status line, UTF-8, at most width - 1 characters (the last column would wrap on some
// terminals): "Festplatte: HDD-Schreiben (120 MB)  [####----------------]  21 %  noch 42 s". Where it
// does not fit, the bar goes first, then the head is cut (the percentage stays while it can). With colour the bar's filled part is
// coloured; the characters counted are the same.
std::string StatusLineText(const StatusLineState& state, int width, bool colour = false);

// The percentage of the step: units done, or the part of its fixed time gone; 0 to 100.
int StepPercent(const StepProgress& step, std::uint64_t elapsedMs);

// The time left, from the step's own pace ("noch 42 s", "noch 3:05 min"); empty where it cannot be
// told yet (no unit done).
std::string TimeLeftText(const StepProgress& step, std::uint64_t elapsedMs);

// The characters (code points) of a UTF-8 text, and the text cut to at most that many.
std::size_t Utf8Length(const std::string& text);
std::string Utf8Cut(const std::string& text, std::size_t characters);

}  // namespace tarvok
