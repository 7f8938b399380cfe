#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/report/chart_data.h"
#include "app/compare/score_comparison.h"
#include "app/findings/machine_baseline.h"
#include "store/machine_identity.h"
#include "store/store_location.h"
#include "store/stored_run.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace tarvok::gui {

// Client height of the main window while the "Verlauf" page is shown: the run list, the
// comparison of all 21 scores and two charts fit without scrolling the page.
inline constexpr int kHistoryClientHeight = 800;

// The notebook page "Verlauf": the stored runs newest first; the comparison of the two runs chosen
// (or of the chosen run with the run before it on the same machine); the ranking of the listed
// machines by the total chosen above it, when there are several; the chosen run's machine's totals
// over time and the charts of the chosen run's measurement series; for a run of a repeated
// measurement each total's median with its spread and the group's runs around it, the runs the
// speed reference flagged marked in red. Black like the other pages, in the report's light blue.
class HistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPage(QWidget* parent);

    // Reads the store again. The run chosen before stays chosen while it is listed and no run has
    // been stored since; otherwise the newest run of this machine is, or the newest of all. Without
    // a store the page says that runs are not kept. On a machine with two speeds (MachineSpeedsOf)
    // the page says so, and marks the runs measured in the slow state.
    void Refresh(const StoreLocation* store, const MachineIdentity& machine);

    // The line about the store in use and its address field. use is called with the address the
    // user enters and returns what came of it; without it, or when fixed (TARVOK_DB), the field
    // cannot be changed.
    void ShowStoreChoice(const std::string& inUse, const std::string& address, bool fixed);
    void SetStoreUser(std::function<std::string(const std::string& address)> use);

private:
    void ShowRuns(std::int64_t chosenId, const std::string& machineHash);
    void ShowChosen();
    // The chosen run against its machine's earlier runs, each test against the newest that measured it.
    void ShowEarlierComparison(const StoredRun& chosen);
    void ShowComparison(const std::string& caption, const std::vector<ComparedScore>& rows);
    void ShowCharts(const StoredRun& run);
    // The chosen run's repeated measurement: each total's median with its spread.
    void ShowRepeatGroup(const StoredRun& run);
    void AddChart(const ChartData& chart);


    std::vector<StoredRun> runs_;
    MachineSpeeds speeds_;
    std::string thisMachine_;
    QComboBox* rankingChoice_ = nullptr;
    QLabel* storeInUse_ = nullptr;
    QLineEdit* storeAddress_ = nullptr;
    QPushButton* storeTry_ = nullptr;
    QLabel* storeResult_ = nullptr;
    std::function<std::string(const std::string&)> useStore_;
    QLabel* status_ = nullptr;
    QTableWidget* runsTable_ = nullptr;
    QLabel* comparisonCaption_ = nullptr;
    QTableWidget* comparisonTable_ = nullptr;
    QLabel* repeatGroup_ = nullptr;
    QWidget* chartsBox_ = nullptr;
    QVBoxLayout* chartsLayout_ = nullptr;
};

}  // namespace tarvok::gui
