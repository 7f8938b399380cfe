#pragma once
#include <functional>
#include <ostream>

#include "app/cli/progress_display.h"
#include "app/cli/terminal_progress.h"
#include "common/host.h"

namespace tarvok {

// The Host of the headless front end: progress captions, messages and scores go to the given stream
// (standard error, so standard output carries only the report), in the user's character set, with
// the messages' "\r" shown as line breaks. With a display, the progress window goes up as well and
// shows the pictures, as in the window; without one, pictures are dropped. The report is printed
// once at the end, so RebuildReport does nothing. On a terminal the captions and steps make one
// status line rewritten in place (see TerminalProgress). FlushPendingInput runs the given function (the
// GUI event loop when windows are open), if any.
class TerminalHost : public Host {
public:
    explicit TerminalHost(std::ostream& out, std::function<void()> processEvents = {}, ProgressDisplay* progress = nullptr,
                          TerminalSettings settings = {});

    // The test that runs now, for the status line, and its end, which takes the status line away
    // before the front end prints lines of its own.
    void BeginTest(const std::string& test) { lines_.BeginTest(test); }
    void EndTest() { lines_.EndTest(); }

    void ShowProgressForm(const std::string& caption) override;
    void SetProgressCaption(const std::string& caption) override;
    void HideProgressForm() override;
    void FlushPendingInput() override;
    void ShowPicture(const Picture& picture) override;
    void ShowMessage(const std::string& text) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    void ShowScore(ResultButton button, std::int32_t score) override;
    void RebuildReport(bool) override {}
    GraphicsSettingsView& GraphicsSettings() override { return graphicsSettings_; }
    void ShowGraphicsSettings() override { FlushPendingInput(); }
    void ShowStepProgress(const StepProgress& step) override { lines_.Step(step); }

private:
    TerminalProgress lines_;
    std::function<void()> processEvents_;
    ProgressDisplay* progress_;
    // The probe's extension list and mode caption have no place on the terminal; the graphics
    // test still reads the caption to file its scores under the right mode.
    GraphicsSettingsView graphicsSettings_;
};

}  // namespace tarvok
