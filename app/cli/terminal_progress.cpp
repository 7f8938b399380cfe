#include "app/cli/terminal_progress.h"

#include "app/cli/terminal_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "app/report/report_export.h"

namespace tarvok {
namespace {

constexpr int kDefaultColumns = 80;

bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

int ColumnsOf(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0) return value;
    }
    return kDefaultColumns;
}

std::string Seconds(std::uint32_t ms) { return std::to_string((ms + 999) / 1000) + " s"; }

}  // namespace

TerminalSettings TerminalSettingsFor(int fd)
{
    TerminalSettings settings;
    settings.inPlace = ::isatty(fd) == 1;
    const char* term = std::getenv("TERM");
    const bool dumb = term == nullptr || std::strcmp(term, "dumb") == 0;
    settings.eraseCodes = settings.inPlace && !dumb;
    settings.colour = settings.eraseCodes && !EnvironmentSet("NO_COLOR");
    settings.columns = [fd] { return ColumnsOf(fd); };
    return settings;
}

TerminalProgress::TerminalProgress(std::ostream& out, TerminalSettings settings) : out_(out), settings_(std::move(settings))
{
}

TerminalProgress::~TerminalProgress() { Erase(); }

std::uint64_t TerminalProgress::Now() const
{
    if (settings_.nowMs) return settings_.nowMs();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void TerminalProgress::BeginTest(const std::string& test)
{
    state_ = StatusLineState{};
    state_.test = test;
    stepFresh_ = false;
    Draw();
}

void TerminalProgress::EndTest()
{
    Erase();
    state_ = StatusLineState{};
    stepFresh_ = false;
}

void TerminalProgress::Caption(const std::string& caption)
{
    // A caption that no step announced is a step of its own without a known end.
    if (!stepFresh_) state_.step.reset();
    stepFresh_ = false;
    state_.caption = EscapeControlCharacters(caption);
    if (settings_.inPlace) {
        Draw();
    } else if (LogTenthDue()) {
        Write(state_.caption + "\n");
    }
}

void TerminalProgress::HideCaption()
{
    state_.caption.clear();
    state_.step.reset();
    stepFresh_ = false;
    Draw();
}

void TerminalProgress::Step(const StepProgress& step)
{
    const StepProgress* current = state_.step ? &*state_.step : nullptr;
    const bool sameCountedStep = current != nullptr && step.Counted() && current->Counted() && step.done > 0 &&
                                 step.total == current->total && step.done >= current->done;
    if (!sameCountedStep) {
        stepStartMs_ = Now();
        printedTenth_ = -1;
    }
    state_.step = step;
    // A step without a name is told by the caption that follows; a named one is not, so the next
    // caption ends it.
    stepFresh_ = step.what.empty();
    // An unnamed step is drawn or logged with the caption that comes right after it.
    if (step.what.empty()) return;
    if (settings_.inPlace) {
        Draw();
    } else {
        LogStep(step);
    }
}

void TerminalProgress::Line(const std::string& text)
{
    Erase();
    // A message may bring text of a record, a host name or the store: its control characters are
    // shown as escapes.
    std::string lines = text;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    Write(EscapeControlCharacters(lines) + "\n");
    Draw();
}

void TerminalProgress::LogStep(const StepProgress& step)
{
    if (!LogTenthDue()) return;
    if (step.Counted()) {
        Write(step.what + " (" + std::to_string(step.done + 1) + " von " + std::to_string(step.total) + ")\n");
    } else {
        Write(step.what + (step.Timed() ? " (" + Seconds(step.lengthMs) + ")" : std::string()) + "\n");
    }
}

// Whether the log takes the current report: always, but within a counted step only the first of
// each tenth.
bool TerminalProgress::LogTenthDue()
{
    if (!state_.step || !state_.step->Counted()) return true;
    const int tenth = static_cast<int>(10LL * std::clamp(state_.step->done, 0, state_.step->total) / state_.step->total);
    if (tenth <= printedTenth_) return false;
    printedTenth_ = tenth;
    return true;
}

void TerminalProgress::Draw()
{
    if (!settings_.inPlace || state_.test.empty()) return;
    state_.stepElapsedMs = Now() - stepStartMs_;
    const int columns = settings_.columns ? settings_.columns() : kDefaultColumns;
    const std::string text = StatusLineText(state_, columns, settings_.colour);
    const std::size_t length = Utf8Length(settings_.colour ? StatusLineText(state_, columns, false) : text);
    std::string line = "\r" + text;
    if (settings_.eraseCodes) {
        line += "\033[K";
    } else if (length < drawnLength_) {
        // Blanks over the rest of a longer line drawn before.
        line += std::string(drawnLength_ - length, ' ');
    }
    drawnLength_ = settings_.eraseCodes ? length : std::max(length, drawnLength_);
    Write(line);
}

void TerminalProgress::Erase()
{
    if (!settings_.inPlace || drawnLength_ == 0) return;
    Write(settings_.eraseCodes ? std::string("\r\033[K") : "\r" + std::string(drawnLength_, ' ') + "\r");
    drawnLength_ = 0;
}

void TerminalProgress::Write(const std::string& utf8) { out_ << EncodeForUserLocale(utf8) << std::flush; }

}  // namespace tarvok
