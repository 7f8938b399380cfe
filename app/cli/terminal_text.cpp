/*
 * Walks text one UTF-8 step at a time, writing escapes where needed, and only then encodes the
 * result for the user's locale, since the walk reads UTF-8.
 */
#include "app/cli/terminal_text.h"

#include <cstdio>

#include "app/report/report_export.h"
#include "common/utf8_step.h"

namespace tarvok {
namespace {

std::string Hex(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Step step = NextUtf8(utf8, at);
        if (!step.valid) {
            // The cast keeps a high byte such as 0x9B from widening to a negative number where
            // char is signed, which would print as FFFFFF9B.
            shown += Hex("\\x%02X", static_cast<unsigned char>(utf8[at]));
        } else if (IsControlCharacter(step.character) && step.character != '\n') {
            shown += Hex(step.character < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(step.character));
        } else {
            shown.append(utf8.substr(at, step.length));
        }
        at += step.length;
    }
    return shown;
}

std::string TerminalText(std::string_view utf8) { return EncodeForUserLocale(EscapeControlCharacters(utf8)); }

}  // namespace tarvok
