/*
 * Checks how a finished report leaves the program: as a file, as clipboard text, and converted to
 * the character set of the user's locale. The fixture gives each file test its own folder and a
 * UTF-8 locale, so the saved bytes can be compared with one expected text. The character set tests
 * call the conversion directly and need no files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

#include "app/report/report.h"
#include "app/report/report_export.h"

namespace tarvok {
namespace {

std::string ReadBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty string, so a missing report shows up as a
    // mismatch.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The report right after start-up: the "Sonstiges" block alone.
std::vector<std::string> FreshReport()
{
    // Totals left at zero keep their sections out, and the label "kein" keeps out the ERR line.
    BenchResults r;
    r.AaLabel = "kein";
    r.GlLoadSeconds = 0.5L;
    r.GlLoadScore = 900;
    r.PhysMemMB = 1025;
    r.TotalMemMB = 2049;
    r.MemSizeScore = 683;
    return BuildReport(r, "", '.');
}

constexpr const char* kFreshFile =
    "Sonstiges                Messwert        Punkte    \r\n"
    "---------------------------------------------------\r\n"
    "OpenGL-Ladezeit          0.5 sec         900\r\n"
    "physikalischer Speicher  1025 MB\r\n"
    "gesamter Speicher        2049 MB\r\n"
    "Punkte für Speicher-Größe                683\r\n"
    "---------------------------------------------------\r\n"
    "\r\n";

class ReportExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test runs that go on at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tarvok-export-test-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // The value is copied before setenv, which may invalidate the pointer. The optional tells
        // an unset variable from an empty one, so TearDown can restore either state.
        const char* previous = std::getenv("LC_ALL");
        previous_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        if (previous_) {
            setenv("LC_ALL", previous_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};

TEST_F(ReportExport, SavedFileEndsEveryLineWithCrLf)
{
    const auto path = folder_ / "bericht.txt";
    // The temporary stream closes at the end of this statement, so the old content is in place
    // before the save.
    std::ofstream(path) << std::string(5000, 'x');  // a longer old file is replaced, not overwritten in part
    SaveReportFile(path.string(), FreshReport());
    EXPECT_EQ(ReadBytes(path), kFreshFile);
}

TEST_F(ReportExport, ClipboardTextJoinsTheLinesWithCrLf)
{
    const std::string file = kFreshFile;
    // The same text as the file, without the line end after the last (empty) line.
    EXPECT_EQ(ReportClipboardText(FreshReport()), file.substr(0, file.size() - 2));
    EXPECT_EQ(ReportClipboardText({"a", "b"}), "a\r\nb");
    EXPECT_EQ(ReportClipboardText({}), "");
}

TEST_F(ReportExport, FailureNamesTheFile)
{
    // The folder "missing" is not created, so the file cannot be opened.
    const std::string path = (folder_ / "missing" / "bericht.txt").string();
    try {
        SaveReportFile(path, FreshReport());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(Charset, SingleByteLocalesWriteSingleBytes)
{
    // The literal is split before the last e because the hex escape \xDF would otherwise take it
    // in as another digit.
    EXPECT_EQ(EncodeForCharset("Punkte für Speicher-Größe", "ISO-8859-15"), "Punkte f\xFCr Speicher-Gr\xF6\xDF" "e");
    EXPECT_EQ(EncodeForCharset("Größe", "ISO-8859-1"), "Gr\xF6\xDF" "e");
    // The euro sign is in ISO-8859-15 but not in ISO-8859-1.
    EXPECT_EQ(EncodeForCharset("5 €", "ISO-8859-15"), "5 \xA4");
    EXPECT_EQ(EncodeForCharset("5 € und ü", "ISO-8859-1"), "5 ? und \xFC");
}

TEST(Charset, BadInputBecomesAQuestionMark)
{
    // A stray continuation byte, a cut-off sequence at the end.
    EXPECT_EQ(EncodeForCharset("a\x80" "b", "ISO-8859-15"), "a?b");
    EXPECT_EQ(EncodeForCharset("ab\xC3", "ISO-8859-15"), "ab?");
    // One question mark stands for each character, not for each of its three bytes.
    EXPECT_EQ(EncodeForCharset("\xE2\x82\xAC\xE2\x82\xAC", "ISO-8859-1"), "??");
}

TEST(Charset, Utf8AndUnknownSetsKeepTheText)
{
    EXPECT_EQ(EncodeForCharset("Größe", "UTF-8"), "Größe");
    EXPECT_EQ(EncodeForCharset("Größe", "utf8"), "Größe");
    EXPECT_EQ(EncodeForCharset("Größe", "NO-SUCH-CHARSET"), "Größe");
    // A long text crosses the conversion buffer.
    const std::string longText(10000, 'x');
    // The last character sits behind 10000 others, so a lost or repeated piece at a buffer
    // boundary would show.
    EXPECT_EQ(EncodeForCharset(longText + "ü", "ISO-8859-15"), longText + "\xFC");
}

TEST(Charset, PlainCLocaleCountsAsUtf8)
{
    const char* previous = std::getenv("LC_ALL");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UserCharset(), "UTF-8");
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(UserCharset(), "UTF-8");
    // A failed EXPECT does not return, so the variable is restored even then.
    if (saved) {
        setenv("LC_ALL", saved->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace tarvok
