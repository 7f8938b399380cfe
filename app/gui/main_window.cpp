/*
 * Turns clicks into guarded test runs, then shows and stores what they measure. A start button
 * passes through RunGuarded, which admits one body at a time, to BeginPress for a new run id and
 * on to RunTest, where the driver fills the shared results_ and calls back into the window as its
 * Host. KeepRun then writes the press's record to the store and refreshes the history page.
 * Closing during a run asks the test to stop, and RunGuarded posts the real close after the body
 * has unwound.
 */
#include "app/gui/main_window.h"

#include "app/record/run_record.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSessionManager>
#include <QTabWidget>
#include <QTextBlock>
#include <exception>

#include "app/findings/speed_reference_findings.h"
#include "app/record/measured_tests.h"
#include "app/record/rating.h"
#include "app/report/report.h"
#include "app/report/report_export.h"
#include "app/run/run_all.h"
#include "app/report/score_bar.h"
#include "app/run/test_on_record.h"
#include "app/gui/child_widget.h"
#include "app/gui/cores_page.h"
#include "app/gui/gradient_button.h"
#include "app/gui/history_page.h"
#include "app/gui/message_boxes.h"
#include "app/gui/panel.h"
#include "app/gui/picture_image.h"
#include "app/gui/progress_window.h"
#include "app/gui/window_fonts.h"
#include "cpu/fractal.h"
#include "platform/locale_info.h"
#include "platform/stop_request.h"

namespace tarvok::gui {

// The numbers are tab indexes, so they depend on the order in which the constructor adds the
// pages. Pages 0 and 2 take the default, as does the -1 that QTabWidget reports when no tab is
// current.
int ClientHeightForPage(int page)
{
    switch (page) {
    case 1: return 650;
    case 3: return 428;
    case 4: return kHistoryClientHeight;
    case 5: return kCoresClientHeight;
    default: return 437;
    }
}

// An exact fit needs no bar: in a memo 340 pixels high 20 lines take 340 and fit, while 21 take
// 357 and do not.
bool ReportNeedsScrollBar(int lineCount, int memoHeight) { return lineCount * 17 > memoHeight; }

// Keeps a reference to results, which must outlive the window. The widgets come first, then size
// and layout, and the handlers last, so that adding the first tab does not already run the
// page-change handler on a half-built window.
MainWindow::MainWindow(BenchResults& results, TestDrivers drivers)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      results_(results), drivers_(std::move(drivers))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Tarvok 9"));
    setFont(WindowFont(FontFace::MsSansSerif, 11));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    // The desktop session ending during a test stops it as closing the window does.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Passing this as the context ends the connection with the window, so a late session
        // request cannot reach a destroyed object.
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { StopTestAndClose(); });
    }

    BuildTopPanel();
    Panel1 = MakeChild<Panel>(QStringLiteral("Panel1"), kButtonFace, Panel::Bevel::Lowered, Panel::Bevel::None, 2, this);
    TabbedNotebook1 = MakeChild<QTabWidget>(Panel1);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->tabBar()->setFont(WindowFont(FontFace::MsSansSerif, 11));
    const std::array<QString, 4> pageNames = {QStringLiteral("Optionen"), QStringLiteral("Benchmark-Details"),
                                              QStringLiteral("Extras"), QStringLiteral("Info")};
    std::array<QWidget*, 4> pages{};
    // The order of pageNames fixes the indexes: RebuildReport and TabbedNotebook1Change rely on
    // the details page being 1, and ClientHeightForPage on all of them.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i] = MakeChild<QWidget>(TabbedNotebook1);
        pages[i]->setObjectName(pageNames[i]);
        TabbedNotebook1->addTab(pages[i], pageNames[i]);
    }
    BuildOptionsPage(pages[0]);
    BuildDetailsPage(pages[1]);
    BuildExtrasPage(pages[2]);
    BuildInfoPage(pages[3]);
    // Beside the four pages: the stored runs, their comparison and their charts.
    historyPage_ = MakeChild<HistoryPage>(TabbedNotebook1);
    TabbedNotebook1->addTab(historyPage_, QStringLiteral("Verlauf"));
    // The thread-scaling test beside the four tests, on a page of its own.
    coresPage_ = MakeChild<CoresPage>(TabbedNotebook1);
    TabbedNotebook1->addTab(coresPage_, QStringLiteral("Mehrkern"));
    BuildConditionsLine();

    SaveDialog1 = MakeChild<QFileDialog>(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QString::fromUtf8(kReportDefaultSuffix));
    SaveDialog1->setNameFilters({QString::fromUtf8(kReportFileFilter), QString::fromUtf8(kHtmlReportFileFilter)});
    // With this option the dialog returns the name of an existing file without asking about it.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    form2_ = MakeChild<ProgressWindow>(this);

    // 737 x 464 outside at (166, 53): 729 x 437 inside a four-pixel frame and the title bar.
    setMinimumWidth(kClientWidth);
    resize(kClientWidth, ClientHeightForPage(0));
    move(166, 53);
    // Qt holds back the resize event of a hidden window until it is shown, so the first layout is
    // done by hand.
    LayoutPanels();
    ConnectHandlers();
    GradientButton2000X5->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectHandlers()
{
    connect(TabbedNotebook1, &QTabWidget::currentChanged, this, &MainWindow::TabbedNotebook1Change);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &MainWindow::ScrollBar1Change);
    // The default suffix follows the chosen filter, so a name typed without an extension gets the
    // one that belongs to the file type.
    connect(SaveDialog1, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        const bool html = filter == QString::fromUtf8(kHtmlReportFileFilter);
        SaveDialog1->setDefaultSuffix(QString::fromUtf8(html ? kHtmlReportDefaultSuffix : kReportDefaultSuffix));
    });

    for (GradientButton* start : {GradientButton2000X1, GradientButton2000X2, GradientButton2000X3, GradientButton2000X4,
                                  GradientButton2000X5}) {
        connect(start, &GradientButton::keyDown, this, [this, start](int key) { GradientButton2000X5KeyDown(start, key); });
    }
    // The driver is handed on by reference; it is a member of the window and so lives as long as
    // the connection.
    connect(GradientButton2000X1, &QAbstractButton::clicked, this, [this] { StartTestClick(drivers_.cpu, "cpu"); });
    connect(GradientButton2000X2, &QAbstractButton::clicked, this, [this] { StartTestClick(drivers_.gpu, "gpu"); });
    connect(GradientButton2000X3, &QAbstractButton::clicked, this, [this] { StartTestClick(drivers_.ram, "ram"); });
    connect(GradientButton2000X4, &QAbstractButton::clicked, this, [this] { StartTestClick(drivers_.disk, "disk"); });
    connect(GradientButton2000X5, &QAbstractButton::clicked, this, &MainWindow::GradientButton2000X5Click);
    // BeginPress stands inside the guarded body: a click refused during a test must not change the
    // run id of the press under way.
    connect(coresPage_->StartButton(), &QAbstractButton::clicked, this, [this] {
        RunGuarded([this] {
            BeginPress();  // a run of its own, not the last press's
            RunCoresTest();
        });
    });

    // These commands run no test but share the guard: they are refused while one runs, and their
    // exceptions end in the error box. While such a command is open testRunning_ is true as well,
    // so closing the window waits for it too.
    connect(GradientButton2000X11, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { CopyReport(); }); });
    connect(GradientButton2000X12, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { SaveReport(); }); });
    connect(GradientButton2000X15, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { OpenWebSite(); }); });
    connect(GradientButton2000X16, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { ShowTechnicalInfo(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded([this] { OpenDisplaySettings(); }); });
    connect(RestartButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { RestartProgram(); }); });
}

// ---- Host ----------------------------------------------------------------------------------

void MainWindow::ShowProgressForm(const std::string& caption) { form2_->ShowWithCaption(QString::fromStdString(caption)); }

void MainWindow::SetProgressCaption(const std::string& caption) { form2_->setWindowTitle(QString::fromStdString(caption)); }

void MainWindow::HideProgressForm() { form2_->hide(); }

void MainWindow::FlushPendingInput()
{
    // Input that waited in the queue reaches only a disabled window and is dropped; paint and
    // window-system events run. The focus is kept across the switch.
    QWidget* focus = QApplication::focusWidget();
    // Disabling the window takes the focus away from its widgets, which is why it was noted above.
    setEnabled(false);
    QApplication::processEvents(QEventLoop::AllEvents);
    setEnabled(true);
    // The focus goes back only to a widget of this window, and only while the window is active, so
    // another window that came to the front keeps it.
    if (focus && focus->window() == this && isActiveWindow()) focus->setFocus();
}

void MainWindow::ShowPicture(const Picture& picture) { form2_->ShowPicture(PictureToImage(picture)); }

void MainWindow::ShowMessage(const std::string& text) { ShowOkBox(BoxParent(), kApplicationTitle, text); }

void MainWindow::ShowMessageBox(const std::string& caption, const std::string& text) { ShowOkBox(BoxParent(), caption, text); }

// Showing the button also records that a score exists: GradientButton2000X5Click reads the
// visibility of GradientButton2000X10 for that.
void MainWindow::ShowScore(ResultButton which, std::int32_t score)
{
    GradientButton* button = ResultButtonOf(which);
    // Label1 carries the result buttons' font and measures the caption as it grows.
    const ScoreBar bar = ComputeScoreBar(score, [this](const std::string& caption) {
        Label1->setText(QString::fromStdString(caption));
        return Label1->fontMetrics().horizontalAdvance(Label1->text());
    });
    button->setText(QString::fromStdString(bar.caption));
    button->resize(bar.width, button->height());
    button->show();
    button->update();
}

void MainWindow::RebuildReport(bool switchPage)
{
    // Selecting the page runs the page-change handler at once, which rebuilds the report itself.
    if (switchPage) TabbedNotebook1->setCurrentIndex(1);
    if (const auto rating = ComputeOverallRating(results_)) {
        ShowScore(ResultButton::Overall, static_cast<std::int32_t>(rating->OverallScore));
    }
    QStringList lines;
    for (const std::string& line : BuildReport(results_, ReadCpuName(), LocaleDecimalSeparator())) {
        lines.push_back(QString::fromStdString(line));
    }
    Memo1->setPlainText(lines.join(QChar('\n')));
    // The new text may have another number of lines, so the scroll bar has to be decided again.
    FormResize();
}

// ---- Window events ---------------------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent*)
{
    // The panels go first, because FormResize takes the memo's height from Panel3.
    LayoutPanels();
    FormResize();
}

// Fits the memo into Panel3 and decides on its scroll bar. A Panel3 of 428 pixels gives a memo of
// 420, which holds 24 lines (408) but not 25 (425). A panel lower than 8 pixels gives height 0,
// not a negative one.
void MainWindow::FormResize()
{
    Memo1->resize(Memo1->width(), std::max(0, Panel3->height() - 8));
    const bool scroll = ReportNeedsScrollBar(Memo1->document()->blockCount(), Memo1->height());
    Memo1->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void MainWindow::TabbedNotebook1Change(int newPage)
{
    // The height changes before the report is built; PostRelayout repeats the layout later, when
    // the page has its final size.
    resize(width(), ClientHeightForPage(newPage));
    if (newPage == 1) RebuildReport(false);
    if (TabbedNotebook1->widget(newPage) == historyPage_) RefreshHistory();
    PostRelayout();
}

void MainWindow::PostRelayout()
{
    // Runs after the page change has completed, when the new page has its final size.
    QMetaObject::invokeMethod(
        this,
        [this] {
            LayoutPanels();
            FormResize();
        },
        Qt::QueuedConnection);
}

// Precision 1 excludes the disk stability test: the box is cleared as well as disabled, because
// CurrentOptions reads its tick and not whether it is enabled. Moving the bar up again enables the
// box but does not bring the tick back.
void MainWindow::ScrollBar1Change()
{
    if (ScrollBar1->value() == 1) {
        CheckBox3->setEnabled(false);
        CheckBox3->setChecked(false);
    } else {
        CheckBox3->setEnabled(true);
    }
}

void MainWindow::GradientButton2000X5KeyDown(GradientButton* sender, int key)
{
    // click() emits clicked, so the key takes the same guarded path as the mouse, and a disabled
    // button ignores it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) sender->click();
}

// Runs the four tests as one press: BeginPress is called once, so their results gather under a
// single run id.
void MainWindow::GradientButton2000X5Click()
{
    RunGuarded([this] {
        BeginPress();
        const RunAllSteps steps{
            [this] { RunTest(drivers_.cpu, "cpu"); },
            [this] { RunTest(drivers_.gpu, "gpu"); },
            [this] { RunTest(drivers_.ram, "ram"); },
            [this] { RunTest(drivers_.disk, "disk"); },
            [this](const std::string& message) { ShowTestError(message); },
        };
        // isHidden asks about the button's own state, so a window that is itself not visible does
        // not change the answer. The drive is passed as a function and read from the box when it
        // is called, not when the button is pressed.
        RunAllTests(results_, !GradientButton2000X10->isHidden(),
                    [this] { return DriveComboBox1->currentText().toStdString(); }, steps);
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A test in progress owns the process-wide state that closing would free: it is asked to stop
    // (the disk test ends at its next block and deletes its file), and the window closes after it.
    if (testRunning_) {
        StopTestAndClose();
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Does nothing when no test runs, since then no RunGuarded would follow to act on closeAfterTest_.
void MainWindow::StopTestAndClose()
{
    if (!testRunning_) return;
    RequestStop();
    closeAfterTest_ = true;
}

void MainWindow::FormClose()
{
    // The tiles are process-wide and exist only after something has built them; closeEvent gets
    // here only while no test is running.
    if (FractalTilesReady) FreeFractalTiles();
}

// ---- Tests -----------------------------------------------------------------------------------

Options MainWindow::CurrentOptions() const
{
    // Read afresh for each test, so a control changed between two tests of a run-all counts for
    // the later one.
    Options options;
    options.WorkFolder = Edit1->text().toStdString();
    options.DiskVolume = DriveComboBox1->currentText().toStdString();
    options.CpuStability = CheckBox1->isChecked();
    options.RamStability = CheckBox2->isChecked();
    options.DiskStability = CheckBox3->isChecked();
    options.Precision = ScrollBar1->value();
    options.TestPicture = ComboBox1->currentText().toStdString();
    return options;
}

// The keeper stays the caller's and must outlive its use here; null turns storing off.
void MainWindow::KeepRunsIn(RunKeeper* keeper, MachineIdentity machine)
{
    keeper_ = keeper;
    machine_ = std::move(machine);
}

// Hands the history page a function that tries an address and, if the store opens, moves the
// window over to it. The text returned is what the trial had to say, in success and failure alike.
void MainWindow::OfferStoreChoice(StoreChoice choice, std::string dataFolder, std::function<void(const std::string&)> keepAddress)
{
    storeChoice_ = std::move(choice);
    const bool fixed = storeChoice_.from == StoreChoice::From::Environment;
    historyPage_->SetStoreUser([this, dataFolder = std::move(dataFolder), keepAddress = std::move(keepAddress)](const std::string& address) {
        StoreTrial trial = TryStoreAddress(address, dataFolder);
        // A failed trial returns before anything has changed: the old keeper stays in use and the
        // address is not kept for the next start.
        if (!trial.location) return trial.message;
        chosenKeeper_ = std::make_unique<RunKeeper>(*trial.location);
        // The assignment above has destroyed any keeper chosen earlier, so keeper_ must be pointed
        // at the new one before it is used again.
        keeper_ = chosenKeeper_.get();
        // An id belongs to the store that gave it and means nothing in the new one.
        keptId_ = 0;
        // An empty address stands for the default store, any other for one from the settings.
        storeChoice_ = {address, address.empty() ? StoreChoice::From::Default : StoreChoice::From::Settings};
        keepAddress(address);
        historyPage_->ShowStoreChoice(StoreInUseText(storeChoice_, &keeper_->Location()), address, false);
        RefreshHistory();
        return trial.message;
    });
    historyPage_->ShowStoreChoice(StoreInUseText(storeChoice_, keeper_ != nullptr ? &keeper_->Location() : nullptr),
                                  storeChoice_.address, fixed);
}

void MainWindow::BeginPress()
{
    pressRunId_ = NewRunId();
    pressTests_.clear();
}

// In a run-all the calls store "cpu", then "cpu" and "gpu", and so on, under one run id. The name
// is noted before the keeper is looked at, so the list is complete even if a store is chosen later
// in the press.
void MainWindow::KeepRun(const char* testName)
{
    if (!Names(pressTests_, testName)) pressTests_.emplace_back(testName);
    if (keeper_ == nullptr) return;
    // One run per press: kept after each test it finished under the same run id, so the store
    // replaces it with the record as it stands, naming every test the press measured so far.
    SavedRecord record{results_, ReadCpuName(), {}};
    for (const std::string& test : pressTests_) {
        // conditions_ can hold entries for tests outside this press; they must not get into its
        // record.
        if (const auto found = conditions_.find(test); found != conditions_.end()) record.conditions.insert(*found);
    }
    record.runId = pressRunId_;
    record.tests = TestList(TestListText(pressTests_));
    StoredRun run = StoredRunOf(record, TestListText(pressTests_), machine_, UtcNow());
    // Derived from the copied conditions, so it has to follow the loop above.
    run.flagged = FlaggedTestsText(record.conditions);
    const RunKeeper::Outcome kept = keeper_->Keep(run);
    // One box for all of it; a run that is lost shows as an error.
    std::string text = kept.notice;
    // The separator goes in only between parts: an empty notice with the notes a and b gives
    // "a\rb", with no empty first line. If nothing was added, no box appears.
    for (const std::string& line : kept.spoolNotes) text += (text.empty() ? "" : "\r") + line;
    if (!kept.movedIn.empty()) text += (text.empty() ? "" : "\r") + MovedInText(kept.movedIn);
    if (!text.empty()) ShowOkBox(BoxParent(), kApplicationTitle, text, kept.lost);
    keptId_ = kept.id;
    RefreshHistory();
}

void MainWindow::RefreshHistory() { historyPage_->Refresh(keeper_ != nullptr ? &keeper_->Location() : nullptr, machine_); }

void MainWindow::RunGuarded(const std::function<void()>& body)
{
    // Clicks that reach the window while a test runs (a message box of a test runs its own event
    // loop) must not start a second one.
    if (testRunning_) return;
    // Set before the body and cleared only after the handlers below, so clicks are also refused
    // while an error box is open.
    testRunning_ = true;
    // A stop request left over from an earlier run would otherwise end this one at its first
    // check.
    ClearStopRequest();
    try {
        body();
    } catch (const std::exception& error) {
        ShowTestError(error.what());
    } catch (const TestStopped& stopped) {
        // The test has removed what it made; nothing is kept. A signal (SIGTERM at the session's
        // end, SIGHUP, Ctrl+C in the terminal) ends the program with the signal's status.
        HideProgressForm();
        if (stopped.signal != 0) {
            closeAfterTest_ = true;
            // SIGTERM, number 15, gives the exit status 143.
            QCoreApplication::exit(128 + stopped.signal);
        }
    } catch (...) {
        ShowTestError("Unbekannter Fehler");
    }
    testRunning_ = false;
    if (closeAfterTest_) {
        closeAfterTest_ = false;
        // Queued, so that the button handler that led here returns before the window closes.
        // testRunning_ is false by then, and closeEvent accepts the close instead of asking for
        // another stop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void MainWindow::ShowTestError(const std::string& message)
{
    // Hidden first, because the box waits for the user and the progress window would stay up all
    // that time.
    HideProgressForm();
    ShowErrorBox(BoxParent(), message);
}

// The order matters: the conditions are checked before the test puts its own load on the machine,
// and completed before KeepRun copies them into the record. A missing driver only shows a message
// and returns normally, so nothing is stored for it.
void MainWindow::RunTest(const TestDriver& driver, const char* testName)
{
    if (!driver) {
        ShowMessage("Dieser Test ist in dieser Version nicht verfügbar.");
        return;
    }
    StopIfRequested();  // run-all after the window was closed during the test before
    CheckConditions(testName);
    RunTestOnRecord(driver, results_, *this, CurrentOptions());
    // A stop that arrived during the test leaves here, before KeepRun, so a stopped test is not
    // added to the press.
    StopIfRequested();
    NoteConditionsAfter(testName);
    KeepRun(testName);
    // Clicks given during the last stretch of the test are dropped, not run afterwards.
    FlushPendingInput();
}

void MainWindow::RunCoresTest()
{
    if (!drivers_.cores) {
        ShowMessage("Dieser Test ist in dieser Version nicht verfügbar.");
        return;
    }
    StopIfRequested();
    drivers_.cores(results_, *this, CurrentOptions());
    // As in RunTest, a stop leaves before the result is stored or shown.
    StopIfRequested();
    KeepRun("cores");
    coresPage_->Show(results_.Cores);
    // Runs while testRunning_ is still true, so a click that got through would be refused by
    // RunGuarded.
    FlushPendingInput();
}

void MainWindow::StartTestClick(const TestDriver& driver, const char* testName)
{
    // Capturing the driver by reference is sound because RunGuarded calls the body before it
    // returns.
    RunGuarded([this, &driver, testName] {
        BeginPress();
        RunTest(driver, testName);
    });
}

GradientButton* MainWindow::ResultButtonOf(ResultButton button) const
{
    switch (button) {
    case ResultButton::Cpu: return GradientButton2000X6;
    case ResultButton::Gpu: return GradientButton2000X7;
    case ResultButton::Ram: return GradientButton2000X8;
    case ResultButton::Disk: return GradientButton2000X9;
    // Overall leaves the switch and shares the return below with any value outside the
    // enumeration, so the result is never an uninitialised pointer.
    case ResultButton::Overall: break;
    }
    return GradientButton2000X10;
}

QWidget* MainWindow::BoxParent() { return isVisible() ? this : nullptr; }

}  // namespace tarvok::gui
