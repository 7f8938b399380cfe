/*
 * Stands in for the window in driver tests: calls that become text share one ordered list, while
 * pictures, scores, step progress and settings are also kept as data to inspect. No method clears
 * these records, so they build up over the object's life.
 */
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/host.h"
#include "common/picture.h"

namespace tarvok::testing {

// A Host that records every call as one line of text, for tests of the drivers.
class RecordingHost : public Host {
public:
    void ShowProgressForm(const std::string& caption) override { Record("show " + caption); }
    void SetProgressCaption(const std::string& caption) override { Record("caption " + caption); }
    void HideProgressForm() override { Record("hide"); }
    void FlushPendingInput() override { Record("flush"); }
    void ShowPicture(const Picture& picture) override
    {
        // Adds no line to `calls`: only the count and the newest picture remain.
        ++picturesShown;
        lastPicture = picture;
    }
    void ShowMessage(const std::string& text) override
    {
        messages.push_back(text);
        Record("message " + text);
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override
    {
        // Shares `messages` with ShowMessage; only the line in `calls` keeps the caption and tells
        // the two apart.
        messages.push_back(text);
        Record("box " + caption + ": " + text);
    }
    void ShowScore(ResultButton button, std::int32_t score) override
    {
        scores.emplace_back(button, score);
        // The button appears as its enum number: value 2 with score 150 gives "score 2 150".
        Record("score " + std::to_string(static_cast<int>(button)) + " " + std::to_string(score));
    }
    void RebuildReport(bool switchPage) override { Record(switchPage ? "report page" : "report"); }
    // Returns the member itself, unrecorded, so a caption written through it shows up in the next
    // ShowGraphicsSettings line.
    GraphicsSettingsView& GraphicsSettings() override { return graphicsSettings; }
    void ShowGraphicsSettings() override { Record("settings " + graphicsSettings.Label9Caption); }
    // Apart from the calls, so the sequences of calls stay as the window sees them.
    void ShowStepProgress(const StepProgress& step) override { steps.push_back(step); }

    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::pair<ResultButton, std::int32_t>> scores;
    std::vector<StepProgress> steps;
    GraphicsSettingsView graphicsSettings;
    int picturesShown = 0;
    Picture lastPicture;

private:
    void Record(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace tarvok::testing
