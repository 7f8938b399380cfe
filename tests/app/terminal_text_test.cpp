// Control characters reach neither the terminal nor the HTML page as they are.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include <string>

#include "app/cli/terminal_text.h"
#include "app/report/html_report.h"

namespace tarvok {
namespace {

TEST(ControlCharacters, TerminalShowsThemEscaped)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text with umlauts and line feeds", "Größe\nzweite Zeile", "Größe\nzweite Zeile"},
        {"title and clear-screen sequences", "CPU\x1B]0;owned\x07\x1B[2J", "CPU\\x1B]0;owned\\x07\\x1B[2J"},
        {"carriage return, tab, NUL and DEL", std::string("a\rb\tc\0d\x7F", 8), "a\\x0Db\\x09c\\x00d\\x7F"},
        {"C1 control sequence introducer", "x\xC2\x9B" "2J", "x\\u009B2J"},
        {"stray and cut-off bytes", "a\x9B" "b\xC3", "a\\x9Bb\\xC3"},
        {"overlong escape", "\xC0\x9B", "\\xC0\\x9B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeControlCharacters(c.text), c.shown);
    }
}

TEST(ControlCharacters, HtmlPageDropsThemAndStaysWellFormed)
{
    HtmlReport report;
    report.title = "Bericht";
    // Length 9 counts the embedded NUL. Only the control bytes vanish: without its ESC, "]0;owned"
    // is ordinary text and stays.
    report.reportLines = {"CPU: Evil\x1B]0;owned\x07\x1B[2J @ 2400 MHz", std::string("Null\0Byte", 9), "kaputt \xFF\xC3"};
    report.comparisonNote = "Rechner \x01labor\xC2\x85";
    report.comparison = HtmlComparison{"Lauf 1 (\x1B[31m)", "dieser Bericht", {}};
    const std::string page = HtmlReportText(report);

    EXPECT_NE(page.find("CPU: Evil]0;owned[2J @ 2400 MHz\nNullByte\nkaputt </pre>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>Rechner labor</p>"), std::string::npos);
    // Read as unsigned, so bytes of 0x80 and above pass.
    for (const unsigned char c : page) EXPECT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
    QXmlStreamReader xml(QByteArray::fromStdString(page.substr(page.find("<html"))));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

}  // namespace
}  // namespace tarvok
