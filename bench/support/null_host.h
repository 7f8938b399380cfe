/*
 * Answers a workload's calls to its host without opening a window: requests to show progress,
 * pictures, scores or settings do nothing, and the two message calls print to standard output.
 */
#pragma once
#include <cstdio>
#include <string>

#include "common/graphics_settings_view.h"
#include "common/host.h"

namespace tarvok::bench {

// The workloads ask the window for nothing that matters to the benchmark programs; messages are
// printed.
class NullHost final : public Host {
public:
    void ShowProgressForm(const std::string&) override {}
    void SetProgressCaption(const std::string&) override {}
    void HideProgressForm() override {}
    void FlushPendingInput() override {}
    void ShowPicture(const Picture&) override {}
    void ShowMessage(const std::string& text) override { std::printf("  message: %s\n", text.c_str()); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override
    {
        std::printf("  box %s: %s\n", caption.c_str(), text.c_str());
    }
    void ShowScore(ResultButton, std::int32_t) override {}
    void RebuildReport(bool) override {}
    // Must return a reference, so the host owns a real object; what a caller writes there stays
    // readable while the host lives.
    GraphicsSettingsView& GraphicsSettings() override { return settings_; }
    void ShowGraphicsSettings() override {}

private:
    GraphicsSettingsView settings_;
};

}  // namespace tarvok::bench
