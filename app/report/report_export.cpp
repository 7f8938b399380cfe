/*
 * Prepares the report lines for the clipboard and for a text file. For a file, ReportFileText
 * joins them, EncodeForUserLocale converts the result to the character set UserCharset finds, and
 * WriteWholeFile stores it. The clipboard text stays in UTF-8 and has no line end after its last
 * line.
 */
#include "app/report/report_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>

#include "platform/whole_file.h"

namespace tarvok {
namespace {

// Ignores case and hyphens, so "utf8" and "UTF-8" both match.
bool IsUtf8Name(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name == "UTF8";
}

// Length of the UTF-8 sequence that starts with this byte; 1 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

std::string ReportClipboardText(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string ReportFileText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string EncodeForCharset(std::string_view utf8, const std::string& charset)
{
    if (IsUtf8Name(charset)) return std::string(utf8);
    const iconv_t raw = iconv_open(charset.c_str(), "UTF-8");
    // A character set iconv does not know leaves the text in UTF-8.
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
    // Owns the descriptor so that it is closed on every way out; the calls below use raw.
    const std::unique_ptr<void, IconvCloser> cd(raw);

    std::string out;
    std::string input(utf8);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(raw, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means the 4096-byte buffer is full: its content is already appended, and the
        // next round goes on where iconv stopped.
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // Not valid UTF-8, cut short, or not in the target set: one "?" for the whole sequence.
        out += '?';
        // A euro sign is E2 82 AC, so 3 bytes are skipped for one "?". The limit to inLeft covers
        // a sequence cut off at the end.
        const std::size_t skip = std::min(SequenceLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        // Puts the converter back into its initial state before the next sequence.
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string UserCharset()
{
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return "UTF-8";
    const char* codeset = nl_langinfo_l(CODESET, user);
    // Copied before freelocale, after which the pointer may no longer be valid.
    std::string name = codeset != nullptr ? codeset : "";
    freelocale(user);
    // Plain ASCII would turn umlauts into "?", so UTF-8 is used instead.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") return "UTF-8";
    return name;
}

std::string EncodeForUserLocale(std::string_view utf8) { return EncodeForCharset(utf8, UserCharset()); }

void SaveReportFile(const std::string& path, const std::vector<std::string>& lines)
{
    WriteWholeFile(path, EncodeForUserLocale(ReportFileText(lines)));
}

}  // namespace tarvok
