// The check of the measuring conditions before each test and its line beside the notebook's tabs.
#include <optional>

#include <QTabBar>
#include <QTabWidget>

#include "app/gui/child_widget.h"
#include "app/gui/conditions_line.h"
#include "app/gui/gradient_button.h"
#include "app/compare/run_history.h"
#include "app/findings/display_pacing_findings.h"
#include "app/compare/store_queries.h"
#include "app/findings/machine_baseline.h"
#include "app/findings/sensor_findings.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/run_record.h"
#include "app/report/disk_device_text.h"
#include "app/gui/main_window.h"

namespace tarvok::gui {
namespace {

// Space kept free between the last tab and the line.
constexpr int kGapAfterTabs = 8;

}  // namespace

void MainWindow::BuildConditionsLine()
{
    // Right of the tabs, in the notebook's own corner: below the top panel that clips every result
    // bar, and laid out by the notebook beside its tabs, never over them or a page.
    conditionsLine_ = MakeChild<ConditionsLine>(TabbedNotebook1);
    TabbedNotebook1->setCornerWidget(conditionsLine_, Qt::TopRightCorner);
}

void MainWindow::FitConditionsLine()
{
    if (conditionsLine_ == nullptr) return;
    const QTabBar* tabs = TabbedNotebook1->tabBar();
    conditionsLine_->SetRoom(TabbedNotebook1->width() - tabs->x() - tabs->sizeHint().width() - kGapAfterTabs);
}

void MainWindow::CheckConditions(const char* testName)
{
    if (!conditionCheck_) return;
    std::vector<Finding> findings = conditionCheck_(ConditionRequestFor(testName, results_, CurrentOptions()));
    const std::string name = testName;
    conditionsLine_->SetFindings(StartButtonOf(name)->text(), findings);
    conditions_[name] = std::move(findings);
}

void MainWindow::NoteConditionsAfter(const char* testName)
{
    // A drive faster than the disk test can tell, and a processor that changed its speed during a
    // test, are found only by the test itself.
    const std::string name = testName;
    // The machine's own baseline from the store's earlier runs of this machine; no store, no word of it.
    std::optional<std::vector<BenchResults>> earlier;
    if (keeper_ != nullptr) {
        try {
            const std::vector<StoredRun> runs = ReadBaselineRuns(keeper_->Location(), machine_);
            earlier = BaselineRuns(name, runs, machine_.machineHash, ProgramVersion());
        } catch (const std::exception&) {
        }
    }
    std::vector<Finding> after = FindingsAfterTest(name, results_, earlier ? &*earlier : nullptr);
    if (const auto ceiling = name == "disk" ? DiskCeilingFinding(results_) : std::nullopt) after.push_back(*ceiling);
    if (const auto throttling = ThrottlingFinding(name, results_.Series)) after.push_back(*throttling);
    for (Finding& finding : DisplayPacingFindings(name, results_.Series)) after.push_back(std::move(finding));
    if (after.empty()) return;
    std::vector<Finding>& findings = conditions_[name];
    findings.insert(findings.end(), after.begin(), after.end());
    conditionsLine_->SetFindings(StartButtonOf(name)->text(), findings);
}

GradientButton* MainWindow::StartButtonOf(const std::string& testName) const
{
    return testName == "cpu"   ? GradientButton2000X1
           : testName == "gpu" ? GradientButton2000X2
           : testName == "ram" ? GradientButton2000X3
                               : GradientButton2000X4;
}

}  // namespace tarvok::gui
