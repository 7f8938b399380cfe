#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QChar>
#include <stdexcept>
#include <string>

#include "app/record/results_json.h"
#include "common/outside_text.h"
#include "deadline.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

// The table of hidden characters below the application holds every character that Qt's own
// character data calls a control, a format character or a line or paragraph separator, so the
// record check that used Qt's data refuses no less than before.
TEST(OutsideText, TheHiddenCharactersCoverQtsFormatControlAndSeparatorCharacters)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QChar::Category category = QChar::category(c);
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        if (hidden) {
            EXPECT_TRUE(IsHiddenCharacter(c)) << std::hex << static_cast<unsigned>(c);
        }
        // Letters, marks, digits, punctuation and symbols are never hidden.
        const bool shown = category != QChar::Other_Control && category != QChar::Other_Format && category != QChar::Other_NotAssigned &&
                           category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
        if (shown) {
            EXPECT_FALSE(IsHiddenCharacter(c)) << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(OutsideText, CleaningDropsHiddenCharactersAndBoundsTheLength)
{
    struct Case {
        std::string in;
        std::size_t most;
        std::string out;
    };
    const Case cases[] = {
        {"coretemp", 48, "coretemp"},
        {"amd\xE2\x80\xAEgpu", 48, "amdgpu"},                 // U+202E dropped
        {"\x1B[31mrot\x1B[0m", 48, "[31mrot [0m"},            // ESC becomes a blank, trimmed at the start
        {"Package\n id\t0  ", 48, "Package id 0"},            // runs of blanks become one
        {"a\xFF" "b", 48, "a\xEF\xBF\xBD" "b"},               // no UTF-8: U+FFFD
        {"zero\xE2\x80\x8Bwidth", 48, "zerowidth"},           // U+200B dropped
        {std::string(3000, 'x'), 5, "xxxxx…"},
        {"Ärger über Öfen", 7, "Ärger ü…"},                     // characters, not bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanOutsideText(c.in, c.most), c.out) << c.in;
        EXPECT_FALSE(HasHiddenCharacters(CleanOutsideText(c.in, c.most)));
    }
}

// --import, --report-from and --compare read a record file through ReadResultsFile.
TEST(OutsideText, ARecordThatIsAFifoIsRefusedAtOnceNotWaitedFor)
{
    const testing::ScratchFolder folder("fifo-record");
    const std::string fifo = folder / "lauf.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::ExpectDoneWithin(10, [&] {
        try {
            ReadResultsFile(fifo);
        } catch (const std::runtime_error& e) {
            return std::string(e.what()) == "Die Datei \"" + fifo + "\" kann nicht gelesen werden: keine gewöhnliche Datei, sondern eine FIFO (benannte Pipe)";
        }
        return false;
    });
}

}  // namespace
}  // namespace tarvok
