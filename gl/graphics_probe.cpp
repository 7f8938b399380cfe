/*
 * Times the opening of a GL window, queries its context and turns the answers into the figures and
 * texts of the results and the settings view. ProbeGraphicsSettings runs the whole sequence; the
 * functions before it do the single conversions. The label of one probe stays in the results so
 * that the next can be compared with it. GL queries need the context, so the window is closed
 * last.
 */
#include "gl/graphics_probe.h"

#include "common/elapsed.h"
#include "common/number_text.h"
#include "gl/anti_aliasing.h"
#include "gl/gl_window.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

std::string GlText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

GlLoadFigures GlLoadFiguresFor(std::uint32_t ms)
{
    GlLoadFigures figures;
    // The integer division drops the rest: 1234 ms gives 12, so 1.2 seconds and a score of 166.67,
    // rounded to 167.
    figures.seconds = static_cast<long double>(ms / 100) / 10.0L;
    // Below a tenth of a second the quotient is infinite, which converts to 0.
    figures.score = figures.seconds == 0 ? 0u : static_cast<std::uint32_t>(RoundHalfEven(200.0L / figures.seconds));
    return figures;
}

std::vector<std::string> SplitExtensionList(const std::string& extensions)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (extensions[i] == ' ') {
            lines.push_back(extensions.substr(start, i - start));
            start = i + 1;
        }
    }
    // After a closing blank start equals the size, which substr accepts; empty input therefore
    // still gives one empty line.
    lines.push_back(extensions.substr(start, 99));
    return lines;
}

std::string AaLabelFor(std::int32_t code)
{
    if (code >= 2) return IntToText(code) + "x";
    if (code == kAaBlur) return "Blur";
    return "kein";
}

std::uint8_t ColourDepthFor(std::int32_t blueBits)
{
    // 8 blue bits want 24 and end at 32; 5 want 15 and end at 16; 0 stay at 2.
    const std::int32_t wanted = blueBits * 3;
    // Doubling stops at 128, the last power of two an 8-bit value holds.
    std::uint8_t depth = 2;
    while (depth < wanted && depth < 128) depth = static_cast<std::uint8_t>(depth * 2);
    return depth;
}

std::string CurrentModeCaption(std::uint8_t colourDepthBits, const std::string& aaLabel)
{
    return IntToText(colourDepthBits) + " Bit," + aaLabel + " AA";
}

void ApplyRestartRule(BenchResults& results, GraphicsSettingsView& view)
{
    // The first probe has no previous label and leaves the button alone; nothing here makes it
    // visible again.
    if (results.AaLabel != results.AaLabelPrev && !results.AaLabelPrev.empty()) view.RestartButtonVisible = false;
    results.AaLabelPrev = results.AaLabel;
}

void ProbeGraphicsSettings(BenchResults& results, GraphicsSettingsView& view,
                           const std::function<void()>& processPendingMessages)
{
    bool openedHere = false;
    // With a window already open the load figures keep their earlier values.
    if (GlWindow.ViewWidth == 0) {
        const std::uint32_t start = TickCount();
        OpenGlWindow(800, 600, true);
        ClearFrame();
        PresentFrame();
        const GlLoadFigures figures = GlLoadFiguresFor(ElapsedMs(start));
        results.GlLoadSeconds = figures.seconds;
        results.GlLoadScore = figures.score;
        openedHere = true;
    }

    // Opening can fail; the texts then stay empty and the blue bits 0, because GL must not be
    // queried without a context.
    const bool haveContext = GlWindow.RenderContext != nullptr;
    results.GpuRenderer = haveContext ? GlText(GL_RENDERER) : std::string();
    view.ExtensionLines = SplitExtensionList(haveContext ? GlText(GL_EXTENSIONS) : std::string());

    const std::int32_t code = MeasureAntiAliasing(results.AaShadesVert, results.AaShadesHorz);
    results.AaLabel = AaLabelFor(code);

    GLint blueBits = 0;
    if (haveContext) glGetIntegerv(GL_BLUE_BITS, &blueBits);
    view.ColourDepthBits = ColourDepthFor(blueBits);
    view.Label9Caption = CurrentModeCaption(view.ColourDepthBits, results.AaLabel);

    // Calling an empty std::function would throw, hence the test.
    if (processPendingMessages) processPendingMessages();

    ApplyRestartRule(results, view);
    if (openedHere) CloseGlWindow();
}

}  // namespace tarvok
