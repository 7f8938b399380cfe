/*
 * Builds the status line as text only, from a state and a width, without writing anything.
 * StatusLineText joins the head with a tail of percentage and time left, then drops or cuts parts
 * until the line fits. Lengths are counted in code points, and colour codes stay out of the count.
 */
#include "app/cli/status_line.h"

#include <algorithm>

namespace tarvok {
namespace {

constexpr int kBarCells = 20;
constexpr const char* kBarColour = "\033[36m";
constexpr const char* kColourOff = "\033[0m";

std::string Head(const StatusLineState& state)
{
    std::string head = state.test;
    const auto add = [&head](const std::string& part, const char* separator) {
        if (part.empty()) return;
        head += (head.empty() ? "" : separator) + part;
    };
    add(state.caption, ": ");
    if (state.step) add(state.step->what, state.caption.empty() ? ": " : " - ");
    return head;
}

std::string Bar(int percent, bool colour)
{
    // Needs 0 to 100, or a cell count would turn negative. 21 percent gives 4 filled cells and 16
    // open ones.
    const int filled = percent * kBarCells / 100;
    const std::string done(static_cast<std::size_t>(filled), '#');
    const std::string open(static_cast<std::size_t>(kBarCells - filled), '-');
    if (!colour || filled == 0) return "[" + done + open + "]";
    return "[" + std::string(kBarColour) + done + kColourOff + open + "]";
}

std::string Seconds(std::uint64_t ms)
{
    // Rounded up, so 41001 ms reads "42 s" and "0 s" appears only when nothing is left; 185000 ms
    // reads "3:05 min".
    const std::uint64_t seconds = (ms + 999) / 1000;
    if (seconds < 60) return std::to_string(seconds) + " s";
    const std::uint64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest) + " min";
}

}  // namespace

int StepPercent(const StepProgress& step, std::uint64_t elapsedMs)
{
    std::uint64_t percent = 0;
    if (step.Counted()) {
        // Relies on Counted() holding only for a total above zero, as it divides by it.
        percent = 100u * static_cast<std::uint64_t>(std::clamp(step.done, 0, step.total)) / static_cast<std::uint64_t>(step.total);
    } else if (step.Timed()) {
        percent = 100u * std::min<std::uint64_t>(elapsedMs, step.lengthMs) / step.lengthMs;
    }
    return static_cast<int>(percent);
}

std::string TimeLeftText(const StepProgress& step, std::uint64_t elapsedMs)
{
    if (step.Timed()) return "noch " + Seconds(step.lengthMs - std::min<std::uint64_t>(elapsedMs, step.lengthMs));
    if (!step.Counted() || step.done <= 0 || elapsedMs == 0) return {};
    const auto done = static_cast<std::uint64_t>(std::min(step.done, step.total));
    // With 3 of 12 units done in 9000 ms, the other 9 take 9000 * 9 / 3 = 27000 ms, "noch 27 s".
    return "noch " + Seconds(elapsedMs * (static_cast<std::uint64_t>(step.total) - done) / done);
}

std::size_t Utf8Length(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Utf8Cut(const std::string& text, std::size_t characters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Cuts where the first character too many begins, so none is split.
        if (seen == characters) return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::string StatusLineText(const StatusLineState& state, int width, bool colour)
{
    const std::size_t room = static_cast<std::size_t>(std::max(width - 1, 1));
    const std::string head = Head(state);
    if (!state.step || (!state.step->Counted() && !state.step->Timed())) return Utf8Cut(head, room);

    const int percent = StepPercent(*state.step, state.stepElapsedMs);
    std::string tail = std::to_string(percent) + " %";
    const std::string left = TimeLeftText(*state.step, state.stepElapsedMs);
    if (!left.empty()) tail += "  " + left;

    // The bar's cells and brackets are plain characters; only the colour codes around them are not.
    const std::size_t withBar = Utf8Length(head) + 2 + kBarCells + 2 + 2 + Utf8Length(tail);
    // The tail "21 %  noch 42 s" has 15 characters, so at width 80 the bar stays for heads of up
    // to 38.
    if (withBar <= room) return head + "  " + Bar(percent, colour) + "  " + tail;
    // Without the bar; the head gives way before the percentage does, down to a few characters.
    constexpr std::size_t kShortestHead = 12;
    const std::size_t tailRoom = 2 + Utf8Length(tail);
    // With that tail, this holds from a width of 30 on; below it the joined line is cut from the
    // right and the tail suffers first.
    if (room >= tailRoom + kShortestHead) return Utf8Cut(head, room - tailRoom) + "  " + tail;
    return Utf8Cut(head + "  " + tail, room);
}

}  // namespace tarvok
