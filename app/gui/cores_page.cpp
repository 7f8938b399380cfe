/*
 * Builds the page of the thread-scaling test and fills it from a CoreScaling result. The
 * constructor stacks the start button, summary, chart and table in one column, then calls Show to
 * give them their first content. Show replaces the chart and empties the table each time, and then
 * writes either an explanation of the test or the summary and one table row per curve and step.
 * The start button is only created here; other code reaches it through StartButton.
 */
#include "app/gui/cores_page.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/charts/chart_factory.h"
#include "app/report/cores_chart.h"
#include "app/compare/cores_text.h"
#include "app/compare/score_comparison.h"
#include "app/gui/child_widget.h"
#include "app/gui/window_fonts.h"
#include "platform/locale_info.h"

namespace tarvok::gui {
namespace {

constexpr int kRowHeight = 15;
constexpr int kChartHeight = 300;

const QString kTableStyle = QStringLiteral(
    "QTableWidget { background: black; color: rgb(119, 119, 255); gridline-color: rgb(40, 40, 110);"
    " border: 1px solid rgb(40, 40, 110); }"
    "QHeaderView::section { background: black; color: rgb(119, 119, 255); border: 0px;"
    " border-bottom: 1px solid rgb(40, 40, 110); padding: 0px 3px; }");

// Sets both the window and the base roles, since widgets differ in which of them they draw their
// background and text with. A plain widget paints its palette's background only with
// autoFillBackground on.
void SetColours(QWidget* widget)
{
    QPalette colours = widget->palette();
    for (const auto role : {QPalette::Window, QPalette::Base}) colours.setColor(role, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text}) colours.setColor(role, kReportBlue);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// The item has no owner until setItem hands it to the table, so each result must be placed in a
// table.
QTableWidgetItem* Cell(const std::string& text, bool number)
{
    auto* item = std::make_unique<QTableWidgetItem>(QString::fromStdString(text)).release();
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

}  // namespace

CoresPage::CoresPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Mehrkern"));
    SetColours(this);
    // A layout constructed with the page as its parent installs itself as the page's layout.
    auto* layout = MakeChild<QVBoxLayout>(this);
    layout->setContentsMargins(6, 6, 6, 6);

    start_ = MakeChild<QPushButton>(QStringLiteral("Mehrkern-Test starten"), this);
    start_->setObjectName(QStringLiteral("CoresStart"));
    // A fixed size policy keeps the button at its own size; the column would otherwise stretch it
    // across the page.
    start_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(start_);

    summary_ = MakeChild<QLabel>(this);
    summary_->setObjectName(QStringLiteral("CoresSummary"));
    summary_->setWordWrap(true);
    SetColours(summary_);
    layout->addWidget(summary_);

    chart_ = MakeChild<QChartView>(this);
    chart_->setObjectName(QStringLiteral("CoresChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setFixedHeight(kChartHeight);
    chart_->setBackgroundBrush(Qt::black);
    layout->addWidget(chart_);

    const QStringList headers = {QStringLiteral("Workload"), QStringLiteral("Modell"),  QStringLiteral("Threads"),
                                 QStringLiteral("Speed-up"), QStringLiteral("Effizienz"), QStringLiteral("Warten"),
                                 QStringLiteral("Gestört")};
    // The column count follows the headers, but Show writes its cells by fixed position, so a new
    // column needs a change in both places.
    table_ = MakeChild<QTableWidget>(0, static_cast<int>(headers.size()), this);
    table_->setObjectName(QStringLiteral("CoresTable"));
    table_->setHorizontalHeaderLabels(headers);
    table_->setStyleSheet(kTableStyle);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The columns after the workload's share the table's width, so that the last one ("Gestört") is
    // in sight at the window's size rather than beyond a horizontal scroll bar.
    table_->setColumnWidth(0, 150);
    for (int column = 1; column < static_cast<int>(headers.size()); ++column) {
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    // The stretch factor gives the table the height that the other widgets leave over.
    layout->addWidget(table_, 1);

    // Must stay last, because Show uses the summary, the chart and the table without checking that
    // they exist.
    Show(CoreScaling{});
}

void CoresPage::Show(const CoreScaling& scaling)
{
    const char separator = LocaleDecimalSeparator();
    std::unique_ptr<QChart> chart = charts::MakeChart(CoresChart(scaling));
    // Ten curves need their whole names: one beneath the other beside the chart, where a row below
    // it would cut every name to a few letters.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart_->setChart(chart.release());
    // Emptied before the early return below, so that a result without measurements does not leave
    // the rows of an earlier one standing.
    table_->setRowCount(0);
    if (!scaling.measured) {
        summary_->setText(QStringLiteral("Der Mehrkern-Test lässt die Workloads des Prozessor-Tests mit 1, 2, 4 ... Threads bis zu "
                                         "allen Prozessoren laufen, je als Kopien und als eine geteilte Aufgabe. Er gehört nicht zu "
                                         "\"Gesamt\" und nicht zur Bewertung."));
        return;
    }
    const std::vector<std::string> lines = CoresLines(scaling, separator);
    // The table holds the steps; the summary the lines around it (the first and those after the table).
    std::string summary = lines.front();
    // Starts at 1 because the first line is already in the summary. The rest are picked by how
    // they begin (rfind at position 0 is a prefix test), so these prefixes must match the wording
    // of CoresLines: a line that begins otherwise is silently dropped from the page.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind("Ab ", 0) == 0 || lines[i].rfind("Einzel-Thread", 0) == 0 || lines[i].rfind("Gestört", 0) == 0 ||
            lines[i].rfind("Das Programm", 0) == 0) {
            summary += "\n" + lines[i];
        }
    }
    summary_->setText(QString::fromStdString(summary));
    for (const CoreCurve& curve : scaling.curves) {
        for (const CoreStepFigures& step : curve.steps) {
            // The row count before the insertion is the index of the new last row, so rows keep
            // the order of the curves and their steps.
            const int row = table_->rowCount();
            table_->insertRow(row);
            // The cells stand in the order of the headers. Efficiency and waiting share are
            // fractions shown as percentages, so 0.85 becomes "85 %"; a negative waiting share
            // stands for no value and shows as "-".
            const std::string cells[] = {curve.workload,
                                         CoreModelName(curve.model),
                                         std::to_string(step.threads),
                                         DecimalText(step.speedUp, 2, separator, false),
                                         DecimalText(step.efficiency * 100, 0, separator, false) + " %",
                                         step.waitShare < 0 ? "-" : DecimalText(step.waitShare * 100, 0, separator, false) + " %",
                                         step.disturbed ? "gestört" : ""};
            // Columns 2 to 5, from the threads to the waiting share, hold figures and are aligned
            // right; the names and the disturbance mark are aligned left.
            for (int column = 0; column < 7; ++column) table_->setItem(row, column, Cell(cells[column], column >= 2 && column <= 5));
        }
    }
}

}  // namespace tarvok::gui
