#include "gl/gl_messages.h"

#include <iostream>
#include <utility>

namespace tarvok {
namespace {

void PrintBox(const std::string& caption, const std::string& text, BoxIcon)
{
    // Lines of a message are separated by carriage returns; a terminal wants line feeds.
    std::string lines = text;
    for (char& c : lines) {
        if (c == '\r') c = '\n';
    }
    std::cerr << caption << ": " << lines << '\n';
}

GlMessageSink& Sink()
{
    static GlMessageSink sink = PrintBox;
    return sink;
}

}  // namespace

void SetGlMessageSink(GlMessageSink sink)
{
    Sink() = sink ? std::move(sink) : GlMessageSink(PrintBox);
}

void GlMessageBox(const std::string& caption, const std::string& text)
{
    // A copy, so a sink that installs another sink while it runs stays alive until it returns.
    const GlMessageSink sink = Sink();
    sink(caption, text, BoxIcon::None);
}

void GlErrorBox(const std::string& text)
{
    const GlMessageSink sink = Sink();
    sink("Error", text, BoxIcon::Error);
}

}  // namespace tarvok
