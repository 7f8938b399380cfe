#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/run/store_choice.h"
#include "app/findings/test_conditions.h"
#include "app/run/test_drivers.h"
#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"
#include "gl/graphics_probe.h"
#include "store/machine_identity.h"
#include "store/run_keeper.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace tarvok::gui {

class ConditionsLine;
class CoresPage;
class GradientButton;
class HistoryPage;
class Panel;
class ProgressWindow;

// Client area of the main window: 737 x 464 outside with the frame, 729 wide inside; the client
// height follows the page shown.
inline constexpr int kClientWidth = 729;
inline constexpr int kTopPanelHeight = 218;

// Client height of the main window for each notebook page: "Optionen", "Benchmark-Details",
// "Extras", "Info", "Verlauf", "Mehrkern".
int ClientHeightForPage(int page);

// True when the report lines no longer fit the memo (17 pixels a line): it then gets a vertical
// scroll bar.
bool ReportNeedsScrollBar(int lineCount, int memoHeight);

// The main window Form1: the start buttons with their result bars on the top panel and the
// four-page notebook below. It is the benchmark drivers' Host: the progress window, the score
// bars, the report and the message boxes all go through it.
class MainWindow : public QWidget, public Host {
    Q_OBJECT
public:
    MainWindow(BenchResults& results, TestDrivers drivers);
    ~MainWindow() override;

    // Start-up before the window is shown: loading notice, machine probe, graphics probe, the
    // Info caption, the option defaults, the priorities. An error ends it early (after its box).
    void FormCreate();

    // Keeps each press of a start button or of "Gesamt" as one run in the results store, updated
    // after each test it finished; without a keeper nothing is stored. The "Verlauf" page lists the runs of the keeper's store.
    void KeepRunsIn(RunKeeper* keeper, MachineIdentity machine);

    // Lets the user choose the results store on the "Verlauf" page: the choice in use is named
    // there; an address entered is tried, and when the store opens the runs go there from then on
    // and keepAddress keeps it for the next start. An address from TARVOK_DB cannot be changed.
    void OfferStoreChoice(StoreChoice choice, std::string dataFolder, std::function<void(const std::string&)> keepAddress);

    // Checks the measuring conditions just before each test and names what it finds in a line
    // beside the notebook's tabs; without a check nothing is checked.
    void CheckConditionsWith(ConditionCheck check) { conditionCheck_ = std::move(check); }

    // Host.
    void ShowProgressForm(const std::string& caption) override;
    void SetProgressCaption(const std::string& caption) override;
    void HideProgressForm() override;
    void FlushPendingInput() override;
    void ShowPicture(const Picture& picture) override;
    void ShowMessage(const std::string& text) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    void ShowScore(ResultButton button, std::int32_t score) override;
    void RebuildReport(bool switchPage) override;
    GraphicsSettingsView& GraphicsSettings() override { return graphicsView_; }
    void ShowGraphicsSettings() override;

    // Event handlers of the window.
    void TabbedNotebook1Change(int newPage);
    void FormResize();
    void ScrollBar1Change();
    void GradientButton2000X5KeyDown(GradientButton* sender, int key);
    void GradientButton2000X5Click();
    void FormClose();

    // The options as the controls show them now.
    Options CurrentOptions() const;

    // True while a test runs inside a button handler.
    bool TestRunning() const { return testRunning_; }

    ProgressWindow* Form2() const { return form2_; }

    // Asks for the file the report is saved to; empty when the user cancels. The save dialog by
    // default; tests put a chooser of their own in its place. The file type is the dialog's chosen
    // filter: the text file, or the HTML report.
    using SaveFileChooser = std::function<QString()>;
    void SetSaveFileChooser(SaveFileChooser chooser) { saveFileChooser_ = std::move(chooser); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTopPanel();
    void BuildOptionsPage(QWidget* page);
    void BuildDetailsPage(QWidget* page);
    void BuildExtrasPage(QWidget* page);
    void BuildInfoPage(QWidget* page);
    void ConnectHandlers();
    void LayoutPanels();
    void PostRelayout();

    GradientButton* ResultButtonOf(ResultButton button) const;

    // Runs a handler's body unless a test is already running; an exception ends the body and is
    // shown in the standard error box. A stopped test (TestStopped) shows nothing.
    void RunGuarded(const std::function<void()>& body);
    // A failed test's error: the progress window goes down and the standard error box shows it.
    void ShowTestError(const std::string& message);
    // One test through its driver; throws what the driver throws.
    void RunTest(const TestDriver& driver, const char* testName);
    void StartTestClick(const TestDriver& driver, const char* testName);
    // The thread-scaling test from its page: kept like a test, shown on the page; no part of
    // run-all, and no conditions line (that names the four tests' buttons).
    void RunCoresTest();
    // Asks the running test to stop and closes the window once it has (closing, session end).
    void StopTestAndClose();
    // A press of a start button or of "Gesamt" begins one run: a new run id, no test finished yet.
    void BeginPress();
    // Keeps the press's run as it stands after a finished test in the results store: the record
    // with the tests the press finished so far, replacing what the press kept before.
    void KeepRun(const char* testName);
    // Shows the store's runs on the "Verlauf" page again.
    void RefreshHistory();
    // The conditions check before a test, and its line beside the tabs with its room.
    void CheckConditions(const char* testName);
    // Adds what a test found out about its own conditions (a drive on the ceiling) to them.
    void NoteConditionsAfter(const char* testName);
    // The start button of the test of that name ("cpu", "gpu", "ram", "disk").
    GradientButton* StartButtonOf(const std::string& testName) const;
    void BuildConditionsLine();
    void FitConditionsLine();

    // Graphics probe of start-up and of the restart command, and showing what it found.
    void ProbeGraphics();
    void FillGraphicsSettingsWidgets();

    // Commands of the report and Info pages and of the options.
    void CopyReport();
    void SaveReport();
    void SaveHtmlReport(const QString& file);
    void OpenWebSite();
    void ShowTechnicalInfo();
    void OpenDisplaySettings();
    void RestartProgram();
    std::vector<std::string> ReportLines() const;

    // Parent for message boxes: none before the window is shown.
    QWidget* BoxParent();

    BenchResults& results_;
    TestDrivers drivers_;
    bool testRunning_ = false;
    bool closeAfterTest_ = false;
    GraphicsSettingsView graphicsView_;
    RunKeeper* keeper_ = nullptr;
    std::unique_ptr<RunKeeper> chosenKeeper_;  // the store chosen on the "Verlauf" page
    StoreChoice storeChoice_;
    MachineIdentity machine_;
    std::string pressRunId_;               // the run id of the press under way
    std::vector<std::string> pressTests_;  // the tests the press has finished, in their order
    std::int64_t keptId_ = 0;  // the store's id of the record as it stands; 0 while it is not stored
    ConditionCheck conditionCheck_;
    ConditionsByTest conditions_;
    ConditionsLine* conditionsLine_ = nullptr;
    CoresPage* coresPage_ = nullptr;

    Panel* Panel2 = nullptr;
    Panel* Panel1 = nullptr;
    QTabWidget* TabbedNotebook1 = nullptr;
    QLabel* Label1 = nullptr;
    GradientButton* GradientButton2000X1 = nullptr;
    GradientButton* GradientButton2000X2 = nullptr;
    GradientButton* GradientButton2000X3 = nullptr;
    GradientButton* GradientButton2000X4 = nullptr;
    GradientButton* GradientButton2000X5 = nullptr;
    GradientButton* GradientButton2000X6 = nullptr;
    GradientButton* GradientButton2000X7 = nullptr;
    GradientButton* GradientButton2000X8 = nullptr;
    GradientButton* GradientButton2000X9 = nullptr;
    GradientButton* GradientButton2000X10 = nullptr;

    QLineEdit* Edit1 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QPushButton* RestartButton = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;

    Panel* Panel3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    GradientButton* GradientButton2000X11 = nullptr;
    GradientButton* GradientButton2000X12 = nullptr;

    Panel* Panel5 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;

    Panel* Panel4 = nullptr;
    GradientButton* GradientButton2000X13 = nullptr;
    GradientButton* GradientButton2000X14 = nullptr;
    GradientButton* GradientButton2000X15 = nullptr;
    GradientButton* GradientButton2000X16 = nullptr;

    HistoryPage* historyPage_ = nullptr;

    QFileDialog* SaveDialog1 = nullptr;
    SaveFileChooser saveFileChooser_;
    ProgressWindow* form2_ = nullptr;
};

}  // namespace tarvok::gui
