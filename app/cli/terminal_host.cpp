#include "app/cli/terminal_host.h"

#include <algorithm>

#include "app/core/report_export.h"

namespace tarvok {
namespace {

const char* ButtonName(ResultButton button)
{
    switch (button) {
    case ResultButton::Cpu: return "Prozessor";
    case ResultButton::Gpu: return "Grafikkarte";
    case ResultButton::Ram: return "RAM";
    case ResultButton::Disk: return "Festplatte";
    case ResultButton::Overall: return "Gesamt";
    }
    return "Ergebnis";
}

}  // namespace

TerminalHost::TerminalHost(std::ostream& out, std::function<void()> processEvents)
    : out_(out), processEvents_(std::move(processEvents))
{
}

void TerminalHost::ShowProgressForm(const std::string& caption) { Print(caption); }

void TerminalHost::SetProgressCaption(const std::string& caption) { Print(caption); }

void TerminalHost::FlushPendingInput()
{
    if (processEvents_) processEvents_();
}

void TerminalHost::ShowMessage(const std::string& text) { Print(text); }

void TerminalHost::ShowMessageBox(const std::string& caption, const std::string& text) { Print(caption + ": " + text); }

void TerminalHost::ShowScore(ResultButton button, std::int32_t score)
{
    Print(std::string(ButtonName(button)) + ": " + std::to_string(score) + " Punkte");
}

void TerminalHost::Print(const std::string& text)
{
    std::string lines = text;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    out_ << EncodeForUserLocale(lines) << '\n' << std::flush;
}

}  // namespace tarvok
