// Start-up of the main window and its commands besides the tests.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <exception>

#include "app/charts/html_export.h"
#include "app/run/desktop_commands.h"
#include "app/report/info_texts.h"
#include "app/record/measured_tests.h"
#include "app/report/report_export.h"
#include "app/run/startup.h"
#include "app/gui/gradient_button.h"
#include "app/gui/info_caption.h"
#include "app/gui/loading_notice.h"
#include "app/gui/main_window.h"
#include "app/gui/message_boxes.h"
#include "app/gui/work_folder.h"
#include "gl/gl_messages.h"
#include "gl/restart.h"
#include "platform/locale_info.h"
#include "platform/priority.h"
#include "platform/process.h"

namespace tarvok::gui {

// The steps build on one another: the machine probe, the graphics probe, then the captions and
// defaults. An exception from one of them skips the rest and ends here in an error box, so a
// failed graphics probe also leaves Edit1 without its default folder.
void MainWindow::FormCreate()
{
    LoadingNotice notice;
    try {
        ProbeMachine(results_, *this);
        // The probe's full-screen GL window takes the screen; the notice has done its job.
        notice.Close();
        ProbeGraphics();
        GradientButton2000X14->setText(QString::fromStdString(InfoCaption()));
        ComboBox1->setCurrentIndex(0);
        Edit1->setText(QString::fromStdString(DefaultWorkFolder()));
        RaiseProcessPriority();
        RaiseThreadPriority();
    } catch (const std::exception& error) {
        // If ProbeMachine threw, the notice is still up and would stand beside the error box. A
        // later failure gets here after the first Close, so Close must bear a second call.
        notice.Close();
        ShowErrorBox(nullptr, error.what());
    }
}

void MainWindow::ProbeGraphics()
{
    // The callback lets the probe bring interim values of graphicsView_ to the screen. The fill
    // after it shows the final values, whether or not the callback ran.
    ProbeGraphicsSettings(results_, graphicsView_, [this] { ShowGraphicsSettings(); });
    FillGraphicsSettingsWidgets();
}

void MainWindow::ShowGraphicsSettings()
{
    FillGraphicsSettingsWidgets();
    // The caller has not returned to the event loop, so the new texts would otherwise stay
    // unpainted until it does. AllEvents includes user input, so a slot of this window can run
    // inside this call.
    QApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::FillGraphicsSettingsWidgets()
{
    QStringList lines;
    for (const std::string& line : graphicsView_.ExtensionLines) lines.push_back(QString::fromStdString(line));
    Memo2->setPlainText(lines.join(QChar('\n')));
    Label9->setText(QString::fromStdString(graphicsView_.Label9Caption));
    // No layout manages the label, so it would keep the width of its former text and cut off a
    // longer one.
    Label9->adjustSize();
    RestartButton->setVisible(graphicsView_.RestartButtonVisible);
}

// The memo's present text is the source, for the clipboard and for both file formats. Empty lines
// survive the split, so an empty memo gives one empty string and not an empty list.
std::vector<std::string> MainWindow::ReportLines() const
{
    std::vector<std::string> lines;
    const QStringList memoLines = Memo1->toPlainText().split(QChar('\n'));
    for (const QString& line : memoLines) lines.push_back(line.toStdString());
    return lines;
}

void MainWindow::CopyReport()
{
    Memo1->selectAll();
    QApplication::clipboard()->setText(QString::fromStdString(ReportClipboardText(ReportLines())));
    // Nothing stays highlighted.
    QTextCursor cursor = Memo1->textCursor();
    cursor.clearSelection();
    // textCursor() hands out a copy, so the cleared selection shows only once the cursor is set
    // back.
    Memo1->setTextCursor(cursor);
}

void MainWindow::SaveReport()
{
    QString file;
    if (saveFileChooser_) {
        file = saveFileChooser_();
    } else if (SaveDialog1->exec() == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty()) {
        file = SaveDialog1->selectedFiles().front();
    }
    if (file.isEmpty()) return;
    // The chosen filter decides the format, not the ending of the file name. It is read from
    // SaveDialog1 even when saveFileChooser_ supplied the name and the dialog was not run.
    if (SaveDialog1->selectedNameFilter() == QString::fromUtf8(kHtmlReportFileFilter)) {
        SaveHtmlReport(file);
        return;
    }
    SaveReportFile(file.toStdString(), ReportLines());
}

void MainWindow::SaveHtmlReport(const QString& file)
{
    charts::HtmlSource source;
    source.reportLines = ReportLines();
    source.record = SavedRecord{results_, ReadCpuName(), conditions_};
    // The report's run is the last press: its tests are measured, the other totals carried.
    source.record.tests = TestList(TestListText(pressTests_));
    source.record.revisions = ProgramRevisions(TestsWithTotals(results_));
    if (keeper_ != nullptr) source.store = keeper_->Location();
    source.machine = machine_;
    source.storedId = keptId_;
    source.decimalSeparator = LocaleDecimalSeparator();
    charts::WriteHtmlReport(file.toStdString(), source);
}

void MainWindow::OpenWebSite() { RunCommand(OpenWebAddressCommand(kMakerWebAddress)); }

void MainWindow::ShowTechnicalInfo() { GlMessageBox(kTechInfoCaption, kTechInfoText); }

void MainWindow::OpenDisplaySettings()
{
    GlMessageBox(kDisplayHintCaption, kDisplayHintText);
    if (const auto command = DisplaySettingsCommand()) {
        RunCommand(*command);
    } else {
        GlMessageBox(kNoDisplaySettingsCaption, kNoDisplaySettingsText);
    }
}

void MainWindow::RestartProgram()
{
    const RestartOutcome outcome = RestartForNewSettings(results_, graphicsView_, [this] { ShowGraphicsSettings(); });
    // Runs for every outcome, so the widgets match graphicsView_ even when this instance stays
    // open.
    FillGraphicsSettingsWidgets();
    // The new instance runs on its own; this one ends once the command handler has returned.
    if (outcome == RestartOutcome::NewInstanceStarted) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace tarvok::gui
