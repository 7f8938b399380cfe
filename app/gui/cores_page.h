#pragma once
#include <QWidget>

#include "common/core_scaling.h"

class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace tarvok::gui {

// Client height of the main window while the "Mehrkern" page is shown: summary, curve and table.
inline constexpr int kCoresClientHeight = 800;

// The notebook page "Mehrkern": the start button of the thread-scaling test, its summary (points,
// ratio, where the curve bends, disturbed steps), the curve (speed-up against threads, the ideal
// line, both models, the bend marked) and a table of every workload, model and step. Black like
// the other pages, in the report's light blue.
class CoresPage : public QWidget {
    Q_OBJECT
public:
    explicit CoresPage(QWidget* parent);

    // Shows a finished test; one that did not run leaves the page saying so.
    void Show(const CoreScaling& scaling);

    QPushButton* StartButton() const { return start_; }

private:
    QPushButton* start_ = nullptr;
    QLabel* summary_ = nullptr;
    QChartView* chart_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace tarvok::gui
