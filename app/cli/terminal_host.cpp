/*
 * Passes each call of the host interface to the terminal lines and, where one was given, to the
 * progress window. Captions go to both, messages and scores only to the terminal, pictures only to
 * the window.
 */
#include "app/cli/terminal_host.h"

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

// The stream and the progress window are borrowed, so both must outlive this object; progress may
// be null.
TerminalHost::TerminalHost(std::ostream& out, std::function<void()> processEvents, ProgressDisplay* progress,
                           TerminalSettings settings)
    : lines_(out, std::move(settings)), processEvents_(std::move(processEvents)), progress_(progress)
{
}

void TerminalHost::ShowProgressForm(const std::string& caption)
{
    lines_.Caption(caption);
    if (progress_) progress_->Show(caption);
}

void TerminalHost::SetProgressCaption(const std::string& caption)
{
    lines_.Caption(caption);
    if (progress_) progress_->SetCaption(caption);
}

void TerminalHost::HideProgressForm()
{
    lines_.HideCaption();
    if (progress_) progress_->Hide();
}

void TerminalHost::ShowPicture(const Picture& picture)
{
    if (progress_) progress_->ShowPicture(picture);
}

void TerminalHost::FlushPendingInput()
{
    // Calling an empty std::function would throw, hence the check.
    if (processEvents_) processEvents_();
}

// Line takes the status line away, writes the text and draws the status line again, so messages
// may come in the middle of a test.
void TerminalHost::ShowMessage(const std::string& text) { lines_.Line(text); }

void TerminalHost::ShowMessageBox(const std::string& caption, const std::string& text) { lines_.Line(caption + ": " + text); }

void TerminalHost::ShowScore(ResultButton button, std::int32_t score)
{
    lines_.Line(std::string(ButtonName(button)) + ": " + std::to_string(score) + " Punkte");
}

}  // namespace tarvok
