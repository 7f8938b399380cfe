/*
 * Drives the main window through its child widgets, found by object name, and checks layout, page
 * switching, test runs and error handling. Most tests click a start button and then read three
 * things back: the names the drivers left in `ran`, the totals in the shared `results`, and the
 * state of the result bars. `duringTest` is the hook that runs inside a driver, so a test can act
 * on the window or throw while a measurement is under way. Message boxes are collected by a
 * `BoxAnswerer`, which has to exist before the click that raises the box.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <stdexcept>

#include "app/record/rating.h"
#include "app/gui/panel.h"
#include "app/gui/progress_window.h"
#include "cpu/fractal.h"
#include "tests/app/rating_example.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

using MainWindowTest = WindowFixture;

// geometry() is relative to the parent, so a widget inside nested panels is mapped to its
// top-level window before positions in different parents are compared.
QRect InWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Tarvok 9"));
    EXPECT_EQ(window->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(window->size(), QSize(729, 437));
    EXPECT_EQ(window->minimumWidth(), 729);

    // Positions within the parent panel or group box.
    const std::pair<const char*, QRect> placed[] = {
        {"Panel2", {0, 0, 729, 218}},
        {"GradientButton2000X1", {10, 10, 121, 36}},
        {"GradientButton2000X5", {10, 170, 121, 36}},
        {"GradientButton2000X6", {135, 10, 121, 36}},
        {"GradientButton2000X10", {135, 170, 121, 36}},
        {"GroupBox1", {5, 5, 281, 176}},
        {"Edit1", {100, 20, 171, 21}},
        {"DriveComboBox1", {125, 45, 146, 19}},
        {"Button2", {10, 75, 261, 26}},
        {"RestartButton", {10, 140, 261, 26}},
        {"GroupBox2", {295, 5, 126, 176}},
        {"CheckBox3", {15, 75, 97, 17}},
        {"GroupBox3", {430, 5, 281, 176}},
        {"ComboBox1", {60, 20, 206, 21}},
        {"ScrollBar1", {15, 145, 251, 16}},
        {"GradientButton2000X11", {450, 5, 261, 36}},
        {"GradientButton2000X12", {450, 45, 261, 36}},
        {"GroupBox4", {5, 5, 336, 176}},
        {"Memo2", {10, 30, 321, 141}},
        {"GradientButton2000X13", {185, 10, 346, 36}},
        {"GradientButton2000X16", {185, 130, 346, 36}},
    };
    // The assertion on null ends the test at a renamed or missing widget, before geometry() would
    // be called on it; the streamed name tells which row of the table differs.
    for (const auto& [name, geometry] : placed) {
        const QWidget* widget = Child<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), geometry) << name;
    }
    // Labels are pinned by position alone, so their size is free to differ.
    EXPECT_EQ(Child<QLabel>("Label2")->pos(), QPoint(10, 23));
    EXPECT_EQ(Child<QLabel>("Label6")->pos(), QPoint(235, 125));
    // Panel1 has to begin where Panel2 ends: Panel2 starts at 0 and is 218 pixels high.
    EXPECT_EQ(InWindow(Child<QWidget>("Panel1")).top(), 218);
}

TEST_F(MainWindowTest, CaptionsColoursAndFonts)
{
    EXPECT_EQ(Button("GradientButton2000X1")->text(), QStringLiteral("Prozessor"));
    EXPECT_EQ(Button("GradientButton2000X5")->text(), QStringLiteral("Gesamt"));
    EXPECT_EQ(Button("GradientButton2000X5")->EndColor(), QColor(255, 0, 255));
    EXPECT_EQ(Button("GradientButton2000X2")->EndColor(), QColor(0, 0, 255));
    EXPECT_EQ(Button("GradientButton2000X2")->BeginColor(), QColor(Qt::black));
    EXPECT_EQ(Child<QPushButton>("Button2")->text(), QStringLiteral("Grafik-Optionen ändern..."));

    auto* tabs = Child<QTabWidget>("TabbedNotebook1");
    // The four pages, "Verlauf" and "Mehrkern" beside them.
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Optionen"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Benchmark-Details"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Info"));
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("Verlauf"));
    EXPECT_EQ(tabs->tabText(5), QStringLiteral("Mehrkern"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The report needs a monospaced font to line up its columns.
    auto* memo = Child<QPlainTextEdit>("Memo1");
    // memo->font() holds only what was asked for, while QFontInfo describes the font the system
    // really found. A fallback to a proportional font is therefore noticed here.
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(119, 119, 255));
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::black));

    // The slider's value becomes the Precision option of a run, so its range of 1 to 10 is also
    // the range a driver gets from this window.
    auto* slider = Child<QScrollBar>("ScrollBar1");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 10);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(slider->pageStep(), 5);
}

TEST_F(MainWindowTest, ResultButtonsStartHiddenAndDisabled)
{
    // isHidden() is asked because the window has not been shown: isVisible() would be false for
    // every child here, hidden by the program or not.
    for (const char* name : {"GradientButton2000X6", "GradientButton2000X7", "GradientButton2000X8",
                             "GradientButton2000X9", "GradientButton2000X10"}) {
        EXPECT_TRUE(Button(name)->isHidden()) << name;
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
}

TEST_F(MainWindowTest, ShowScoreDrawsAQuarterWideBarWithTheNumberAtItsLeft)
{
    GradientButton* bar = Button("GradientButton2000X8");
    // The width is the score divided by 4 in whole numbers, so 3 gives a bar of width 0. The bar
    // still counts as shown and carries its number.
    window->ShowScore(ResultButton::Ram, 3);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->width(), 0);
    EXPECT_EQ(bar->text(), QStringLiteral("3"));

    // 400 / 4 gives 100 pixels. The caption is the number followed by padding spaces, which move
    // the digits towards the left edge; CaptionLeft() has to land between 5 and 15.
    window->ShowScore(ResultButton::Ram, 400);
    EXPECT_EQ(bar->width(), 100);
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("400 ")));
    EXPECT_GE(bar->CaptionLeft(), 5);
    EXPECT_LE(bar->CaptionLeft(), 15);
    EXPECT_FALSE(bar->isEnabled());

    // Showing the same score twice must give the same caption, so the padding is worked out anew
    // and does not pile up on the old text.
    const QString first = bar->text();
    window->ShowScore(ResultButton::Ram, 400);
    EXPECT_EQ(bar->text(), first);
}

TEST_F(MainWindowTest, PagesSetTheClientHeight)
{
    window->show();
    auto* tabs = Child<QTabWidget>("TabbedNotebook1");
    // Page 0 is open at the start, and selecting the open page again signals no change. The list
    // therefore begins with page 1 and returns to 0 last. Each height is read once directly and
    // once after the event loop has run, because a late layout pass could still resize the window.
    for (const auto& [page, height] : {std::pair{1, 650}, std::pair{2, 437}, std::pair{3, 428}, std::pair{0, 437}}) {
        tabs->setCurrentIndex(page);
        EXPECT_EQ(window->height(), height) << page;
        ProcessEvents();
        EXPECT_EQ(window->height(), height) << page;
        EXPECT_EQ(window->width(), 729);
    }
}

TEST_F(MainWindowTest, ReportPageRebuildsTheReport)
{
    window->show();
    auto* memo = Child<QPlainTextEdit>("Memo1");
    // The memo stays empty until its page is opened; the switch to page 1 is what fills it.
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("Sonstiges")));
}

TEST_F(MainWindowTest, MemoFillsItsPanelAndScrollsOnlyWhenTheLinesDoNotFit)
{
    window->show();
    Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    ProcessEvents();
    auto* memo = Child<QPlainTextEdit>("Memo1");
    const auto* panel = Child<QWidget>("Panel3");
    EXPECT_EQ(memo->height(), panel->height() - 8);
    EXPECT_GT(memo->height(), 176);

    // The bare report has fewer lines than the memo holds at 17 pixels a line.
    EXPECT_LE(memo->document()->blockCount() * 17, memo->height());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Whole division gives the number of lines that fit. For a memo 400 pixels high that is 23,
    // since 23 * 17 = 391 fits and 24 * 17 = 408 does not. A text of n line breaks has n + 1
    // lines, hence the `fitting - 1` below.
    const int fitting = memo->height() / 17;
    memo->setPlainText(QString(QChar('\n')).repeated(fitting - 1));  // exactly `fitting` lines
    // FormResize is called by hand so that the scroll bar policy is worked out for the text just
    // set.
    window->FormResize();
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    memo->setPlainText(QString(QChar('\n')).repeated(fitting));
    window->FormResize();
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(ReportScrollRule, SeventeenPixelsALine)
{
    // The limit itself still fits: 10 * 17 = 170 needs no bar, 11 * 17 = 187 does. With no height
    // a single line already overflows, while zero lines never do.
    EXPECT_FALSE(ReportNeedsScrollBar(10, 170));
    EXPECT_TRUE(ReportNeedsScrollBar(11, 170));
    EXPECT_TRUE(ReportNeedsScrollBar(1, 0));
    EXPECT_FALSE(ReportNeedsScrollBar(0, 0));
}

TEST_F(MainWindowTest, SlowestSettingTurnsTheDiskStabilityTestOff)
{
    auto* slider = Child<QScrollBar>("ScrollBar1");
    auto* disk = Child<QCheckBox>("CheckBox3");
    // Ticked first, so that moving the slider to 1 has something to clear.
    disk->setChecked(true);
    slider->setValue(1);
    EXPECT_FALSE(disk->isEnabled());
    EXPECT_FALSE(disk->isChecked());
    // Leaving the slowest setting makes the box usable again but does not bring the tick back; the
    // user has to set it anew.
    slider->setValue(2);
    EXPECT_TRUE(disk->isEnabled());
    EXPECT_FALSE(disk->isChecked());

    // A move between two settings above 1 leaves the tick alone.
    disk->setChecked(true);
    slider->setValue(7);
    EXPECT_TRUE(disk->isEnabled());
    EXPECT_TRUE(disk->isChecked());
}

TEST_F(MainWindowTest, StartButtonsRunTheirDriverWithTheWindowsOptions)
{
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("/tmp/werk"));
    Child<QCheckBox>("CheckBox2")->setChecked(true);
    Child<QComboBox>("ComboBox1")->setCurrentIndex(1);
    Child<QScrollBar>("ScrollBar1")->setValue(8);
    Button("GradientButton2000X3")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"ram"}));
    // The driver gets the options as the controls stand at the moment of the click. CheckBox2
    // feeds the memory stability option alone, so the processor's stays false, and entry 1 of
    // ComboBox1 arrives as the picture's name.
    EXPECT_EQ(optionsSeen.WorkFolder, "/tmp/werk");
    EXPECT_TRUE(optionsSeen.RamStability);
    EXPECT_FALSE(optionsSeen.CpuStability);
    EXPECT_EQ(optionsSeen.Precision, 8);
    EXPECT_EQ(optionsSeen.TestPicture, "Orion-Nebel");
    // After the run the memory bar is shown and the window has turned to the report page by
    // itself.
    EXPECT_FALSE(Button("GradientButton2000X8")->isHidden());
    EXPECT_EQ(Child<QTabWidget>("TabbedNotebook1")->currentIndex(), 1);
}

TEST_F(MainWindowTest, ADriversProbeShowsOnTheOptionsAndExtrasPages)
{
    // The hook plays a driver that has probed the graphics system: it fills the host's settings
    // first and then calls ShowGraphicsSettings, which carries them to the widgets.
    duringTest = [](Host& host) {
        host.GraphicsSettings().Label9Caption = "16 Bit,kein AA";
        host.GraphicsSettings().ExtensionLines = {"GL_ARB_multitexture", "GL_EXT_bgra"};
        host.ShowGraphicsSettings();
    };
    Button("GradientButton2000X2")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"gpu"}));
    EXPECT_EQ(Child<QLabel>("Label9")->text(), QStringLiteral("16 Bit,kein AA"));
    // The extension lines are joined by line breaks, with none after the last.
    EXPECT_EQ(Child<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("GL_ARB_multitexture\nGL_EXT_bgra"));
    // The hook set only the caption for Label9, and that value must not spill into Label10.
    EXPECT_EQ(Child<QLabel>("Label10")->text(), QStringLiteral("32 Bit,4x AA"));
}

TEST_F(MainWindowTest, EnterOnAStartButtonClicksIt)
{
    GradientButton* disk = Button("GradientButton2000X4");
    // An ordinary key comes first to show that the button does not start on just any key press.
    // sendEvent delivers at once, so `ran` can be read on the next line.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(disk, &other);
    EXPECT_TRUE(ran.empty());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(disk, &enter);
    EXPECT_EQ(ran, (std::vector<std::string>{"disk"}));
}

TEST_F(MainWindowTest, RunAllCompletesTheSetThenStartsAfresh)
{
    auto* drives = Child<QComboBox>("DriveComboBox1");
    drives->addItem(QStringLiteral("/first"));
    drives->addItem(QStringLiteral("/second"));
    drives->setCurrentText(QStringLiteral("/first"));

    Button("GradientButton2000X1")->click();
    Button("GradientButton2000X3")->click();
    // Cleared so that only the tests started by "Gesamt" are listed. The processor and memory
    // totals are there already, which leaves graphics and disk.
    ran.clear();
    Button("GradientButton2000X5")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"gpu", "disk"}));
    EXPECT_EQ(results.DiskDrive, "/first");

    // The overall rating is on its bar now; the next run measures everything again.
    GradientButton* overall = Button("GradientButton2000X10");
    ASSERT_FALSE(overall->isHidden());
    const auto rating = ComputeOverallRating(results);
    ASSERT_TRUE(rating.has_value());
    EXPECT_EQ(overall->text().trimmed(), QString::number(rating->OverallScore));
    ran.clear();
    Button("GradientButton2000X5")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
}

TEST_F(MainWindowTest, RunAllRepeatsTheDiskTestOnAnotherVolume)
{
    auto* drives = Child<QComboBox>("DriveComboBox1");
    drives->addItem(QStringLiteral("/first"));
    drives->addItem(QStringLiteral("/second"));
    drives->setCurrentText(QStringLiteral("/first"));
    Button("GradientButton2000X2")->click();
    Button("GradientButton2000X3")->click();
    Button("GradientButton2000X4")->click();
    // The disk total was measured on /first and does not count for /second, so the disk test is
    // due again besides the processor test that has not run yet.
    drives->setCurrentText(QStringLiteral("/second"));
    ran.clear();
    Button("GradientButton2000X5")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "disk"}));
    EXPECT_EQ(results.DiskDrive, "/second");
}

TEST_F(MainWindowTest, ASecondTestCannotStartWhileOneRuns)
{
    window->show();
    GradientButton* cpu = Button("GradientButton2000X1");
    GradientButton* ram = Button("GradientButton2000X3");
    // Starts as true so that the test also fails if the timer below never fires during the flush.
    bool enabledWhileFlushing = true;
    duringTest = [&](Host& host) {
        // The hook runs in every driver. The memory test started at the end of this test must not
        // queue clicks again, and by then `ran` holds two names.
        if (ran.size() > 1) return;
        // A direct click and a click waiting in the queue while the test works.
        ram->click();
        const QPointF centre(ram->width() / 2.0, ram->height() / 2.0);
        const QPointF global = ram->mapToGlobal(centre);
        // postEvent takes ownership of the event and deletes it after delivery, so it must come
        // from the heap and be released here. The key event further down goes through sendEvent,
        // which does not take ownership, and may live on the stack.
        QApplication::postEvent(ram, std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier).release());
        QApplication::postEvent(ram, std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier).release());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(ram, &enter);
        // Whatever waits in the queue meets a disabled window.
        QTimer::singleShot(0, window.get(), [&] { enabledWhileFlushing = window->isEnabled(); });
        // Delivers the queued press, release and timer while the window is disabled, so the clicks
        // are swallowed now instead of starting a test later. The window must be enabled again as
        // soon as the call returns.
        host.FlushPendingInput();
        EXPECT_TRUE(window->isEnabled());
    };
    cpu->click();
    // Gives any click that outlived the flush its chance to start a driver before `ran` is
    // checked.
    ProcessEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu"}));
    EXPECT_FALSE(enabledWhileFlushing);
    EXPECT_FALSE(window->TestRunning());

    // Afterwards the buttons work again.
    ram->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "ram"}));
}

TEST_F(MainWindowTest, ADriverErrorIsShownAndTheWindowGoesOn)
{
    window->show();
    duringTest = [&](Host& host) {
        // The progress window is opened before the throw, because the driver never gets to close
        // it and the window has to do so itself.
        host.ShowProgressForm("RAM-Benchmark läuft...");
        throw std::runtime_error("Speicher kaputt");
    };
    BoxAnswerer answerer;
    Button("GradientButton2000X3")->click();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0], "Tarvok: Speicher kaputt");
    EXPECT_FALSE(window->Form2()->isVisible());
    EXPECT_EQ(results.RamScore, 0u);
    EXPECT_FALSE(window->TestRunning());

    // The same button works after the error, and its total is set this time, so no running state
    // was left behind.
    duringTest = nullptr;
    Button("GradientButton2000X3")->click();
    EXPECT_EQ(results.RamScore, 900u);
}

TEST_F(MainWindowTest, RunAllGoesOnAfterAFailedTest)
{
    window->show();
    duringTest = [&](Host& host) {
        // Only the graphics driver fails; the hook returns at once for the other three.
        if (ran.back() != "gpu") return;
        host.ShowProgressForm("Grafik-Benchmark läuft...");
        throw std::runtime_error("Das OpenGL-Fenster ließ sich nicht öffnen.");
    };
    BoxAnswerer answerer;
    Button("GradientButton2000X5")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0], "Tarvok: Das OpenGL-Fenster ließ sich nicht öffnen.");
    EXPECT_EQ(results.GpuScore, 0u);
    EXPECT_EQ(results.RamScore, 900u);
    EXPECT_EQ(results.DiskScore, 600u);
    EXPECT_FALSE(window->Form2()->isVisible());
    EXPECT_FALSE(window->TestRunning());
    // Without the graphics total there is no overall rating.
    EXPECT_TRUE(Button("GradientButton2000X10")->isHidden());
    EXPECT_FALSE(Button("GradientButton2000X9")->isHidden());

    // The next "Gesamt" completes the set with the missing test alone.
    duringTest = nullptr;
    ran.clear();
    Button("GradientButton2000X5")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"gpu"}));
    EXPECT_FALSE(Button("GradientButton2000X10")->isHidden());
}

TEST_F(MainWindowTest, AMissingDriverSaysSo)
{
    // Default-constructed drivers are empty, so the click has nothing to call and must end in a
    // message. This is a second window beside the fixture's, hence findChild on `bare` itself.
    MainWindow bare(results, TestDrivers{});
    bare.show();
    BoxAnswerer answerer;
    bare.findChild<GradientButton*>(QStringLiteral("GradientButton2000X2"))->click();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0], "Tarvok: Dieser Test ist in dieser Version nicht verfügbar.");
}

TEST_F(MainWindowTest, OverallRatingIsShownBeforeTheReportLines)
{
    results = tarvok::testing::WithRatingExample(results);
    // The first call brings the overall rating onto its bar, 689 / 4 = 172 pixels wide. The
    // second, with false, must give the very same report text.
    window->RebuildReport(true);
    EXPECT_EQ(Button("GradientButton2000X10")->text().trimmed(), QStringLiteral("689"));
    EXPECT_EQ(Button("GradientButton2000X10")->width(), 689 / 4);

    auto* memo = Child<QPlainTextEdit>("Memo1");
    const QString once = memo->toPlainText();
    window->RebuildReport(false);
    EXPECT_EQ(memo->toPlainText(), once);
    // The spaces between caption and number are part of the check, as they hold the report's
    // columns in line.
    EXPECT_TRUE(once.contains(QStringLiteral("Gesamt-Leistung                          689")));
}

TEST_F(MainWindowTest, ProgressWindowIsASmallNonModalWindow)
{
    window->show();
    ProgressWindow* progress = window->Form2();
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Form2"));
    EXPECT_FALSE(progress->isVisible());
    window->ShowProgressForm("HDD-Schreiben...");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(progress->isModal());
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("HDD-Schreiben..."));
    EXPECT_EQ(progress->size(), QSize(320, 240));
    // Without the close button hint the title bar offers no way to close the window during a test.
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowCloseButtonHint);
    window->SetProgressCaption("HDD-Lesen...");
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("HDD-Lesen..."));

    Picture picture(2, 2, 24);
    // Three different values, so that swapped colour channels show: red and blue exchanged would
    // read 30, 20, 10.
    picture.Fill(10, 20, 30);
    window->ShowPicture(picture);
    EXPECT_EQ(progress->CurrentPicture().pixelColor(1, 1), QColor(10, 20, 30));
    window->HideProgressForm();
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(MainWindowTest, ClosingFreesTheFractalTilesButNotDuringATest)
{
    CreateFractalTiles();
    // Set by hand to stand for tiles that a finished calculation left behind; the flag is what
    // tells later whether they were given up.
    FractalTilesReady = true;
    window->show();
    // Closing from inside a driver has to be refused, and the tiles must stay, since the processor
    // test is still at work. The same close() after the run hides the window and resets the flag.
    duringTest = [&](Host&) { window->close(); };
    Button("GradientButton2000X1")->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(FractalTilesReady);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(FractalTilesReady);
}

}  // namespace
}  // namespace tarvok::gui::testing
