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

// Confirms the save dialog with a file name as soon as it comes up.
class SaveDialogAnswerer {
public:
    explicit SaveDialogAnswerer(QString path) : path_(std::move(path))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(path_);
                QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
                ++answered;
            }
        });
        timer_.start();
    }
    int answered = 0;

private:
    QString path_;
    QTimer timer_;
};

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
    Child<QFileDialog>("SaveDialog1")->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialogAnswerer answerer(path);
    Button("GradientButton2000X12")->click();
    EXPECT_EQ(answerer.answered, 1);

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string bytes = saved.readAll().toStdString();
    EXPECT_EQ(bytes, ReportFileText(lines));
    // The block's last line is empty, and it too ends with CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "-\r\n\r\n");
}

}  // namespace
}  // namespace tarvok::gui::testing
