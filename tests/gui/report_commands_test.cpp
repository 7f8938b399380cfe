/*
 * Checks that the copy and save buttons hand out the report exactly as BuildReport gives it for
 * the same results. The first test follows the text to the clipboard and into a file, with a
 * function in place of the file dialog. The second saves onto a small, full file system and looks
 * at what is left there. Both press the window's own buttons and read the files back as raw bytes,
 * so line endings count.
 */
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/report/report.h"
#include "app/report/report_export.h"
#include "platform/locale_info.h"
#include "scratch_folder.h"
#include "small_file_system.h"
#include "window_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tarvok::gui::testing {
namespace {

using ReportCommandsTest = WindowFixture;

TEST_F(ReportCommandsTest, CopyAndSaveHandOutTheReportWithCrLf)
{
    window->show();
    Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    // Built here from the same results, processor name and decimal separator, to compare with what
    // the buttons give out.
    const std::vector<std::string> lines = BuildReport(results, ReadCpuName(), LocaleDecimalSeparator());
    ASSERT_EQ(lines.front().rfind("Sonstiges", 0), 0u);

    // Emptied first, so that text left from earlier cannot pass for a copy.
    QApplication::clipboard()->clear();
    Button("GradientButton2000X11")->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ReportClipboardText(lines));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("bericht.txt"));
    {
        // An older file of that name is replaced, not appended to.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing\r\n");
    }
    auto* dialog = Child<QFileDialog>("SaveDialog1");
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Text-Dateien (*.txt)"), QStringLiteral("HTML-Bericht (*.html)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Text-Dateien (*.txt)"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    int asked = 0;
    // Takes the place of the dialog, which would wait for a user, and counts how often a path is
    // asked for.
    window->SetSaveFileChooser([&] {
        ++asked;
        return path;
    });
    BoxAnswerer boxes;
    Button("GradientButton2000X12")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.boxes.empty());

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so CR LF reaches the comparison unchanged.
    const std::string bytes = saved.readAll().toStdString();
    EXPECT_EQ(bytes, ReportFileText(lines));
    // The block's last line is empty, and it too ends with CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "-\r\n\r\n");

    // Cancelling writes nothing.
    window->SetSaveFileChooser([] { return QString(); });
    // With the file gone first, any write after an empty path would show as a new file.
    ASSERT_TRUE(QFile::remove(path));
    Button("GradientButton2000X12")->click();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReportCommandsTest, SaveOnAFullDiskKeepsTheOldFile)
{
    // Declared before the file system inside it, and so destroyed after it.
    const tarvok::testing::ScratchFolder place("datei-voll");
    const tarvok::testing::SmallFileSystem disk(place / "fs", "64k");
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    const std::string report = disk.Path() + "/bericht.txt";
    // The temporary stream closes at the end of this statement, so the old report is on disk
    // before the space is used up.
    std::ofstream(report) << "der alte Bericht\r\n";
    disk.Fill();  // the rest of the drive is taken
    window->show();
    window->SetSaveFileChooser([&] { return QString::fromStdString(report); });
    BoxAnswerer boxes;
    Button("GradientButton2000X12")->click();
    ProcessEvents();

    EXPECT_EQ(boxes.boxes.size(), 1u);  // the failure is named
    QFile kept(QString::fromStdString(report));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), "der alte Bericht\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // A failed save must not leave a part-written file beside the old report.
    EXPECT_EQ(names, (std::vector<std::string>{".voll", "bericht.txt"}));
}

}  // namespace
}  // namespace tarvok::gui::testing
