#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/core/report.h"
#include "app/core/report_export.h"
#include "platform/locale_info.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

using ReportCommandsTest = WindowFixture;

TEST_F(ReportCommandsTest, CopyAndSaveHandOutTheReportWithCrLf)
{
    window->show();
    Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    const std::vector<std::string> lines = BuildReport(results, ReadCpuName(), LocaleDecimalSeparator());
    ASSERT_EQ(lines.front().rfind("Sonstiges", 0), 0u);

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
    const std::string bytes = saved.readAll().toStdString();
    EXPECT_EQ(bytes, ReportFileText(lines));
    // The block's last line is empty, and it too ends with CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "-\r\n\r\n");

    // Cancelling writes nothing.
    window->SetSaveFileChooser([] { return QString(); });
    ASSERT_TRUE(QFile::remove(path));
    Button("GradientButton2000X12")->click();
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tarvok::gui::testing
