#pragma once
#include <cstdint>
#include <string>

#include "common/graphics_settings_view.h"
#include "common/step_progress.h"

namespace tarvok {

class Picture;

// The result buttons beside the start buttons.
enum class ResultButton {
    Cpu,      // GradientButton2000X6
    Gpu,      // GradientButton2000X7
    Ram,      // GradientButton2000X8
    Disk,     // GradientButton2000X9
    Overall,  // GradientButton2000X10
};

// What a benchmark driver may ask of the window. The main window implements it with widgets, the
// tests with a recorder, the headless front end with the terminal. Message texts separate lines
// with "\r".
class Host {
public:
    virtual ~Host() = default;

    // Progress window: put it up with a caption, change the caption, take it down.
    virtual void ShowProgressForm(const std::string& caption) = 0;
    virtual void SetProgressCaption(const std::string& caption) = 0;
    virtual void HideProgressForm() = 0;

    // Lets pending window messages run while the main window refuses input.
    virtual void FlushPendingInput() = 0;

    // Draws a picture at the top-left corner of the progress window's client area.
    virtual void ShowPicture(const Picture& picture) = 0;

    // Modal message with one OK button and the application's caption (a warning of a test).
    virtual void ShowMessage(const std::string& text) = 0;

    // Modal message box with its own caption and one OK button.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;

    // Shows a score as a bar on a result button.
    virtual void ShowScore(ResultButton button, std::int32_t score) = 0;

    // Rebuilds the report from the record; with switchPage the report page is selected first.
    virtual void RebuildReport(bool switchPage) = 0;

    // The graphics settings that the probe writes and the "Optionen" and "Extras" pages show.
    virtual GraphicsSettingsView& GraphicsSettings() = 0;

    // Shows the graphics settings as they now stand and lets all queued window messages run.
    virtual void ShowGraphicsSettings() = 0;

    // How far the current step has come, where its end is known. Drivers say it where they already
    // set captions or between units of work, never inside a timed loop. A step without a name is
    // told by its caption and is said just before that caption; a named step ends with the next
    // caption. Only the terminal shows it (as a status line); the progress window stays as it is.
    virtual void ShowStepProgress(const StepProgress&) {}
};

}  // namespace tarvok
