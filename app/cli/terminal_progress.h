#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "app/cli/status_line.h"
#include "common/step_progress.h"

namespace tarvok {

// How progress goes to standard error.
struct TerminalSettings {
    bool inPlace = false;     // a terminal: one status line rewritten in place
    bool colour = false;      // the bar coloured (not with NO_COLOR or TERM=dumb)
    bool eraseCodes = false;  // the terminal clears to the line's end itself (not TERM=dumb)
    std::function<int()> columns;           // the terminal's width now; 80 when empty
    std::function<std::uint64_t()> nowMs;  // a monotonic clock; the steady clock when empty
};

// The settings for a file descriptor: in place when it is a terminal, its width asked for at each
// redraw (COLUMNS, then 80, where the terminal does not say).
TerminalSettings TerminalSettingsFor(int fd);

// The terminal front end's progress. On a terminal: one status line with the test, the progress
// caption, a bar, the percentage and the time left, rewritten in place on every caption and step;
// messages end it and stand on lines of their own, and it is drawn again below them. Elsewhere (a
// file, CI): the captions as lines, but a caption of a counted step at most once per tenth of the
// step, so a log of a thousand disk blocks stays short. Text is UTF-8 and goes out in the user's
// character set.
class TerminalProgress {
public:
    TerminalProgress(std::ostream& out, TerminalSettings settings);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The test that runs from now on ("Festplatte"), and its end, which takes the line away.
    void BeginTest(const std::string& test);
    void EndTest();

    // The progress window goes up or is re-captioned; it goes down.
    void Caption(const std::string& caption);
    void HideCaption();

    // Where the current step stands; with a caption of its own, said just before that caption.
    void Step(const StepProgress& step);

    // A message, a finding or a score: lines of its own, its "\r" as line breaks.
    void Line(const std::string& text);

private:
    std::uint64_t Now() const;
    void Draw();
    void Erase();
    void Write(const std::string& utf8);
    void LogStep(const StepProgress& step);
    bool LogTenthDue();

    std::ostream& out_;
    TerminalSettings settings_;
    StatusLineState state_;
    std::uint64_t stepStartMs_ = 0;
    bool stepFresh_ = false;      // an unnamed step was said since the last caption: that caption is its unit's
    int printedTenth_ = -1;       // the last tenth of the counted step that went into the log
    std::size_t drawnLength_ = 0;  // characters of the status line now on the screen
};

}  // namespace tarvok
