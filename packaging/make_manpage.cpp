// make_manpage: writes the German manual page of tarvok or tctool from the very text that the
// program's "--help" prints, so the two never tell different things.
//   make_manpage tarvok|tctool VERSION OUTPUT
//
// The help texts share one layout, which becomes the page's structure:
//   first line          "name - short description"        -> NAME
//   "Heading:"          after a blank line, not indented   -> .SS heading
//   "  term   text"     indented term, two or more spaces, text; lines indented deeper continue
//                       the text (which may also begin there) -> .TP entry
//   other lines         prose, indented or not             -> paragraph
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/help_text.h"
#include "tools/tctool/usage_text.h"

namespace {

struct Page {
    const char* name;
    const char* helpText;
    const char* seeAlso;
};

constexpr Page kPages[] = {
    {"tarvok", tarvok::kHelpText, "tctool"},
    {"tctool", kTctoolUsageText, "tarvok"},
};

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::size_t Indent(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

// An indented line is an entry when a gap parts its term from the text, or when the text follows
// on lines indented deeper; otherwise it is indented prose.
bool IsEntry(const std::vector<std::string>& lines, std::size_t i)
{
    const std::size_t indent = Indent(lines[i]);
    if (lines[i].find("  ", indent) != std::string::npos) return true;
    return i + 1 < lines.size() && Indent(lines[i + 1]) > indent && Indent(lines[i + 1]) < lines[i + 1].size();
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Text as roff reads it literally: backslashes and minus signs escaped, no control character at
// the start of a line.
std::string Roff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string Upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ManPage(const Page& page, const std::string& version)
{
    const std::vector<std::string> lines = Lines(page.helpText);
    std::ostringstream out;
    out << ".\\\" Made at build time from the program's --help text; edit that text, not this file.\n";
    out << ".TH " << Upper(page.name) << " 1 \"\" \"Tarvok " << version << "\" \"Tarvok\"\n";
    out << ".nh\n.ad l\n";  // options and paths are neither hyphenated nor stretched

    // NAME: the first line's description after " - ".
    const std::string& title = lines.empty() ? std::string() : lines.front();
    const std::size_t dash = title.find(" - ");
    const std::string summary = dash == std::string::npos ? title : title.substr(dash + 3);
    out << ".SH NAME\n" << page.name << " \\- " << Roff(summary) << "\n";
    out << ".SH BESCHREIBUNG\n";

    bool afterBlank = true;
    bool inEntry = false;
    bool inProse = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (Trim(line).empty()) {
            afterBlank = true;
            inEntry = inProse = false;
            continue;
        }
        const std::size_t indent = Indent(line);
        if (indent == 0 && afterBlank && line.back() == ':') {
            out << ".SS\n" << Roff(line.substr(0, line.size() - 1)) << "\n";
            inEntry = inProse = false;
        } else if (indent > 2 && inEntry) {
            out << Roff(Trim(line)) << "\n";
        } else if (indent > 0 && IsEntry(lines, i)) {
            // A term, then its text after a gap of two or more spaces (or on the lines below).
            const std::string body = line.substr(indent);
            const std::size_t gap = body.find("  ");
            const std::string term = gap == std::string::npos ? body : body.substr(0, gap);
            const std::string text = gap == std::string::npos ? std::string() : Trim(body.substr(gap));
            out << ".TP\n\\fB" << Roff(term) << "\\fR\n";
            if (!text.empty()) out << Roff(text) << "\n";
            inEntry = true;
            inProse = false;
        } else {
            if (!inProse) out << ".PP\n";
            out << Roff(Trim(line)) << "\n";
            inEntry = false;
            inProse = true;
        }
        afterBlank = false;
    }
    out << ".SH \"SIEHE AUCH\"\n\\fB" << page.seeAlso << "\\fR(1)\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: make_manpage tarvok|tctool VERSION OUTPUT\n", stderr);
        return 2;
    }
    const std::string name = argv[1];
    for (const Page& page : kPages) {
        if (name != page.name) continue;
        std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
        file << ManPage(page, argv[2]);
        file.close();
        if (!file) {
            std::fprintf(stderr, "make_manpage: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "make_manpage: no page for %s\n", name.c_str());
    return 2;
}
