#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// The save dialog of "-> Datei": the text file first, the HTML report beside it.
inline constexpr const char* kReportFileFilter = "Text-Dateien (*.txt)";
inline constexpr const char* kReportDefaultSuffix = "txt";
inline constexpr const char* kHtmlReportFileFilter = "HTML-Bericht (*.html)";
inline constexpr const char* kHtmlReportDefaultSuffix = "html";

// "-> Zwischenablage": the report lines joined by CR LF (UTF-8; the clipboard carries Unicode).
std::string ReportClipboardText(const std::vector<std::string>& lines);

// The report as "-> Datei" writes it, still in UTF-8: every line followed by CR LF.
std::string ReportFileText(const std::vector<std::string>& lines);

// Converts UTF-8 text to the named character set ("ISO-8859-15", "UTF-8", ...). A character the set
// cannot hold, or a byte that is not valid UTF-8, becomes "?". An unknown set leaves the text as UTF-8.
std::string EncodeForCharset(std::string_view utf8, const std::string& charset);

// The character set of the user's locale (LC_CTYPE from the environment), without changing the
// process's own locale. The plain C/POSIX locale (7-bit ASCII) counts as UTF-8, so the report keeps
// its umlauts there.
std::string UserCharset();

// EncodeForCharset(utf8, UserCharset()).
std::string EncodeForUserLocale(std::string_view utf8);

// Writes the report to a file, replacing it: every line followed by CR LF, in the user's character
// set. Throws std::runtime_error with a message naming the file when it cannot be written.
void SaveReportFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tarvok
