/*
 * Builds a page that lists stored benchmark runs and shows a comparison, the spread of a repeated
 * measurement and charts for the run in the current row. Refresh fills runs_ and speeds_ from the
 * store, ShowRuns turns them into table rows and selects one, and ShowChosen derives the rest from
 * that selection. A new selection or ranking total enters at ShowChosen again and works on the
 * runs already read. Row i of the run table stands for runs_[i], so sorting the table or changing
 * runs_ without calling ShowRuns would break the lookups.
 */
#include "app/gui/history_page.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "app/charts/chart_factory.h"
#include "app/compare/beyond_cache_comparison.h"
#include "app/compare/difference_verdict.h"
#include "app/compare/earlier_comparison.h"
#include "app/compare/machine_ranking.h"
#include "app/compare/repeat_spread.h"
#include "app/compare/run_history.h"
#include "app/compare/score_comparison.h"
#include "app/compare/store_queries.h"
#include "app/record/measured_tests.h"
#include "app/record/results_json.h"
#include "app/record/run_record.h"
#include "app/report/chart_data.h"
#include "app/report/sensor_charts.h"
#include "app/gui/child_widget.h"
#include "app/report/cores_chart.h"
#include "app/gui/window_fonts.h"
#include "platform/locale_info.h"

namespace tarvok::gui {
namespace {

// The newest runs the page lists.
constexpr int kRunsShown = 500;
// A cell's text keeps this much room on either side (the style's padding and the item's margin).
constexpr int kCellPadding = 4;
constexpr int kRowHeight = 15;
// Two charts with the layout's spacing of 4 between them take 2 * 210 + 4 = 424 pixels of the
// scroll area.
constexpr int kChartHeight = 210;
const QColor kMore(120, 220, 120);
const QColor kLess(255, 120, 120);

const QString kTableStyle = QStringLiteral(
    "QTableWidget { background: black; color: rgb(119, 119, 255); gridline-color: rgb(40, 40, 110);"
    " border: 1px solid rgb(40, 40, 110); selection-background-color: rgb(0, 0, 128); selection-color: white; }"
    "QHeaderView::section { background: black; color: rgb(119, 119, 255); border: 0px;"
    " border-bottom: 1px solid rgb(40, 40, 110); padding: 0px 3px; }"
    "QTableCornerButton::section { background: black; border: 0px; }");

// The automatic fill is needed besides the palette: a plain child widget paints no background of
// its own and would let its parent's show through.
void SetColours(QWidget* widget)
{
    QPalette colours = widget->palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) colours.setColor(role, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) colours.setColor(role, kReportBlue);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

QLabel* MakeCaption(const QString& name, QWidget* parent)
{
    auto* label = MakeChild<QLabel>(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    SetColours(label);
    return label;
}

QTableWidget* MakeTable(const QString& name, const QStringList& headers, QWidget* parent)
{
    auto* table = MakeChild<QTableWidget>(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setStyleSheet(kTableStyle);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // The minimum is lowered before the default size is set, because a header makes no section
    // smaller than its minimum, and the style's own minimum may be above 15 pixels.
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setHighlightSections(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

// The item is released from its unique_ptr and belongs to nobody until setItem hands it to a
// table, so a caller must place each cell it makes.
QTableWidgetItem* Cell(const std::string& text, bool number)
{
    auto* item = std::make_unique<QTableWidgetItem>(QString::fromStdString(text)).release();
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// A value cell of the comparison: a text its narrow column cannot show whole ("nicht gemessen",
// "übernommen") stands as a short form there, with the whole text as its tool tip.
void ShowValueCell(QTableWidgetItem& item, int columnWidth, const QFontMetrics& metrics)
{
    // The cell's own margins take a few pixels of the column.
    constexpr int kCellMargins = 8;
    const QString whole = item.text();
    // A column of 44 pixels leaves 36 for the text. The metrics must be those of the font the cell
    // is drawn with, since a bold text is wider and could pass the test in the normal font yet be
    // cut off on screen.
    if (metrics.horizontalAdvance(whole) <= columnWidth - kCellMargins) return;
    const QString shortForm = whole == QString::fromUtf8(kNotMeasured) ? QStringLiteral("–")
                              : whole == QString::fromUtf8(kCarried)   ? QStringLiteral("übern.")
                                                                       : metrics.elidedText(whole, Qt::ElideRight, columnWidth - kCellMargins);
    item.setText(shortForm);
    item.setToolTip(whole);
}

// The run's time as the user's clock shows it.
std::string ShownTime(const StoredRun& run)
{
    // The shift to local time depends on the text carrying its UTC mark, such as a trailing Z; Qt
    // takes an ISO text without one as local time already. A text that cannot be parsed is shown
    // just as it is stored.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(run.timeUtc), Qt::ISODate);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString() : run.timeUtc;
}

std::string RunCaption(const StoredRun& run)
{
    return "Lauf " + std::to_string(run.id) + " vom " + ShownTime(run) + (run.imported ? " (importiert)" : "");
}

}  // namespace

HistoryPage::HistoryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Verlauf"));
    SetColours(this);

    status_ = MakeCaption(QStringLiteral("HistoryStatus"), this);
    runsTable_ = MakeTable(QStringLiteral("HistoryRuns"),
                           {QStringLiteral("Nr."), QStringLiteral("Datum"), QStringLiteral("Rechner"), QStringLiteral("Prozessor"),
                            QStringLiteral("Grafik"), QStringLiteral("RAM"), QStringLiteral("Festplatte"), QStringLiteral("Gesamt"),
                            QStringLiteral("Mehrkern")},
                           this);
    runsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    runsTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Seven rows of 15 pixels and 24 more for the header and frame make 129 pixels; further runs
    // are reached by scrolling.
    runsTable_->setFixedHeight(7 * kRowHeight + 24);
    // The run number is read whole up to seven digits, a lab's store of millions of runs; the
    // machine's column gives up the room it takes beyond the first width of 40.
    const int numberWidth = std::max(40, runsTable_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 2 * kCellPadding + 2);
    // If seven digits measure 49 pixels, the number column gets 49 + 8 + 2 = 59 and the machine
    // column 170 - 19 = 151, so the two still add up to 210 and the columns after them stay where
    // they were. The ninth column has no width here because it stretches over what is left.
    for (const auto& [column, width] : {std::pair{0, numberWidth}, {1, 110}, {2, 170 - (numberWidth - 40)}, {3, 66}, {4, 66}, {5, 66}, {6, 72}, {7, 66}}) {
        runsTable_->setColumnWidth(column, width);
    }
    runsTable_->horizontalHeader()->setStretchLastSection(true);

    comparisonCaption_ = MakeCaption(QStringLiteral("HistoryComparisonCaption"), this);
    comparisonTable_ = MakeTable(QStringLiteral("HistoryComparison"),
                                 {QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Differenz"), QStringLiteral("Prozent"),
                                  QStringLiteral("Urteil")},
                                 this);
    comparisonTable_->setSelectionMode(QAbstractItemView::NoSelection);
    comparisonTable_->setFocusPolicy(Qt::NoFocus);
    // The first five widths add up to 370 of the table's fixed 384 pixels, so the numbers are in
    // view without scrolling and the wide verdict column begins at the right edge.
    for (const auto& [column, width] : {std::pair{0, 174}, {1, 44}, {2, 44}, {3, 52}, {4, 56}, {5, 330}}) {
        comparisonTable_->setColumnWidth(column, width);
    }
    // The verdict beside each total is read by scrolling to the right.
    comparisonTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    repeatGroup_ = MakeCaption(QStringLiteral("HistoryRepeatGroup"), this);
    repeatGroup_->setFixedWidth(384);
    repeatGroup_->hide();

    storeInUse_ = MakeCaption(QStringLiteral("HistoryStoreInUse"), this);
    storeAddress_ = MakeChild<QLineEdit>(this);
    storeAddress_->setObjectName(QStringLiteral("HistoryStoreAddress"));
    storeAddress_->setPlaceholderText(QStringLiteral("leer: ergebnisse.sqlite im Datenordner; oder eine SQLite-Datei; oder postgresql://BENUTZER@RECHNER:PORT/NAME"));
    storeAddress_->setToolTip(QStringLiteral("Das Passwort gehört nicht in die Adresse: libpq nimmt es aus PGPASSWORD oder ~/.pgpass."));
    storeAddress_->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: rgb(119, 119, 255); border: 1px solid rgb(40, 40, 110); }"));
    storeTry_ = MakeChild<QPushButton>(QStringLiteral("Prüfen und verwenden"), this);
    storeTry_->setObjectName(QStringLiteral("HistoryStoreTry"));
    storeResult_ = MakeCaption(QStringLiteral("HistoryStoreResult"), this);
    storeResult_->hide();
    // Locks the address field and its button until the owner of the page supplies a function and
    // calls this again. It writes to storeInUse_, storeAddress_ and storeTry_, so it can only run
    // once these three exist.
    ShowStoreChoice("", "", true);

    rankingChoice_ = MakeChild<QComboBox>(this);
    rankingChoice_->setObjectName(QStringLiteral("HistoryRankingTotal"));
    for (const RankedTotal total :
         {RankedTotal::Overall, RankedTotal::Cpu, RankedTotal::Gpu, RankedTotal::Ram, RankedTotal::Disk, RankedTotal::Cores}) {
        // The enumerator travels as the item's data, and ShowCharts casts it back from there. The
        // order of the entries can therefore change without touching the code that reads the
        // choice.
        rankingChoice_->addItem(QString::fromStdString("Rangliste nach " + RankedTotalCaption(total)), static_cast<int>(total));
    }
    rankingChoice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rankingChoice_->setStyleSheet(QStringLiteral("QComboBox { background: black; color: rgb(119, 119, 255); border: 1px solid rgb(40, 40, 110); }"));

    auto* chartsArea = MakeChild<QScrollArea>(this);
    chartsArea->setObjectName(QStringLiteral("HistoryCharts"));
    chartsArea->setWidgetResizable(true);
    chartsArea->setFrameShape(QFrame::NoFrame);
    chartsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColours(chartsArea);
    // Made without a parent because setWidget below gives it to the scroll area. Its layout is
    // installed before that call, as QScrollArea requires for the content to become visible.
    chartsBox_ = MakeChild<QWidget>();
    SetColours(chartsBox_);
    chartsLayout_ = MakeChild<QVBoxLayout>(chartsBox_);
    chartsLayout_->setContentsMargins(0, 0, 0, 0);
    chartsLayout_->setSpacing(4);
    chartsArea->setWidget(chartsBox_);

    auto* grid = MakeChild<QGridLayout>(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    auto* storeRow = MakeChild<QHBoxLayout>();
    storeRow->setSpacing(5);
    storeRow->addWidget(storeAddress_, 1);
    storeRow->addWidget(storeTry_, 0);
    auto* storeBox = MakeChild<QVBoxLayout>();
    storeBox->setSpacing(2);
    storeBox->addWidget(storeInUse_);
    storeBox->addLayout(storeRow);
    storeBox->addWidget(storeResult_);
    // The left column stacks the comparison's caption, its table and the repeat group in rows 4 to
    // 6, while the charts span rows 5 and 6 beside them. Row 5 alone stretches, so extra height
    // goes to the comparison table and the charts, and hiding the repeat group gives its room back
    // to them.
    grid->addLayout(storeBox, 0, 0, 2, 2);
    grid->addWidget(status_, 2, 0, 1, 2);
    grid->addWidget(runsTable_, 3, 0, 1, 2);
    grid->addWidget(comparisonCaption_, 4, 0);
    grid->addWidget(comparisonTable_, 5, 0);
    grid->addWidget(rankingChoice_, 4, 1, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(repeatGroup_, 6, 0);
    grid->addWidget(chartsArea, 5, 1, 2, 1);
    grid->setColumnMinimumWidth(0, 384);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    comparisonTable_->setFixedWidth(384);
    comparisonCaption_->setFixedWidth(384);

    // Connected only after everything is built: adding the first ranking entry moves the combo box
    // from index -1 to 0, and with the connection already made ShowChosen would run then, before
    // chartsLayout_ exists.
    connect(runsTable_, &QTableWidget::itemSelectionChanged, this, &HistoryPage::ShowChosen);
    connect(rankingChoice_, &QComboBox::currentIndexChanged, this, &HistoryPage::ShowChosen);
    // useStore_ is looked up at each click or Return, not captured, so a function set after
    // construction is the one used. An empty field is passed on as an empty string. The result
    // line takes up room only when the function returns a text.
    const auto useAddress = [this] {
        if (!useStore_) return;
        storeResult_->setText(QString::fromStdString(useStore_(storeAddress_->text().trimmed().toStdString())));
        storeResult_->setVisible(!storeResult_->text().isEmpty());
    };
    connect(storeTry_, &QPushButton::clicked, this, useAddress);
    connect(storeAddress_, &QLineEdit::returnPressed, this, useAddress);
}

void HistoryPage::Refresh(const StoreLocation* store, const MachineIdentity& machine)
{
    const int current = runsTable_->currentRow();
    // The chosen run is remembered by its id, because row numbers shift when newer runs come in on
    // top. This has to happen before runs_ is cleared; 0 stands for no chosen run.
    std::int64_t chosenId = current >= 0 && current < static_cast<int>(runs_.size()) ? runs_[static_cast<std::size_t>(current)].id : 0;
    const std::int64_t newestId = runs_.empty() ? 0 : runs_.front().id;
    runs_.clear();
    speeds_ = {};
    if (store == nullptr) {
        status_->setText(QStringLiteral("Es werden keine Läufe gespeichert: die Ergebnis-Datenbank ist nicht eingerichtet."));
    } else {
        try {
            // The status text is put together in a local string and shown only when both reads
            // have succeeded. If the first read throws, runs_ stays empty; if the second does, the
            // runs already read are still listed, without slow-state marks, under the error text.
            runs_ = ReadHistory(*store, {kRunsShown, ""});
            std::string status = std::to_string(runs_.size()) + (runs_.size() == 1 ? " gespeicherter Lauf" : " gespeicherte Läufe") + " in " +
                                 store->Describe() + ", die neuesten zuerst. Zwei Läufe mit Strg+Klick wählen, um sie zu vergleichen.";
            // This machine's newest 200 runs at most: bounded however large the store.
            speeds_ = MachineSpeedsOf(ReadBaselineRuns(*store, machine), machine.machineHash, ProgramVersion());
            for (const std::string& line : speeds_.lines) status += "\n" + line;
            if (!speeds_.lines.empty()) status += " Seine Läufe im langsamen Zustand sind mit ~ markiert.";
            status_->setText(QString::fromStdString(status));
        } catch (const std::exception& e) {
            status_->setText(QString::fromStdString(std::string("Die Ergebnis-Datenbank ist nicht lesbar: ") + e.what()));
        }
    }
    // A run stored since is chosen in place of the one before.
    if (!runs_.empty() && runs_.front().id != newestId) chosenId = 0;
    // Also called when there is no store or the read failed, so that rows, comparison and charts
    // of the previous state disappear. As an example, with run 9 chosen and 12 the newest before,
    // a list now headed by 13 arrives here with chosenId 0, while one still headed by 12 keeps 9.
    ShowRuns(chosenId, machine.machineHash);
}

void HistoryPage::ShowStoreChoice(const std::string& inUse, const std::string& address, bool fixed)
{
    storeInUse_->setText(QString::fromStdString(inUse));
    storeAddress_->setText(QString::fromStdString(address));
    // Whether the field can be edited is decided here, at the time of the call. SetStoreUser
    // merely stores the function, so it must come before this call for the field and the button to
    // open up.
    storeAddress_->setReadOnly(fixed || !useStore_);
    storeTry_->setEnabled(!fixed && useStore_);
}

void HistoryPage::SetStoreUser(std::function<std::string(const std::string& address)> use) { useStore_ = std::move(use); }

void HistoryPage::ShowRuns(std::int64_t chosenId, const std::string& machineHash)
{
    thisMachine_ = machineHash;
    // Clearing, resizing and selecting would each emit itemSelectionChanged and run ShowChosen on
    // a half-filled table. The table's signals are held back instead, and ShowChosen is called
    // once at the end.
    const QSignalBlocker quiet(runsTable_);
    runsTable_->clearContents();
    runsTable_->setRowCount(static_cast<int>(runs_.size()));
    int chosen = -1;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const StoredRun& run = runs_[i];
        const int row = static_cast<int>(i);
        const std::vector<std::string> carried = TestList(run.carried);
        // A score the run took over from an earlier test is shown as a word, not as a number, so
        // that it is not read as measured in this run. The overall and multi-core scores do not go
        // through this.
        const auto total = [&](const char* test, std::uint32_t value) { return Names(carried, test) ? std::string(kCarried) : std::to_string(value); };
        const std::string cells[] = {std::to_string(run.id),         ShownTime(run),
                                     MachineLabel(run) + (run.imported ? " importiert" : ""), total("cpu", run.cpuScore),
                                     total("gpu", run.gpuScore),     total("ram", run.ramScore),
                                     total("disk", run.diskScore),   ScoreText(run.overallScore),
                                     run.coresScore != 0 ? std::to_string(run.coresScore) : "-"};
        // The order of cells must match the headers given in the constructor. Time and machine,
        // columns 1 and 2, are aligned left as text, the others right as numbers.
        for (int column = 0; column < 9; ++column) {
            runsTable_->setItem(row, column, Cell(cells[column], column != 1 && column != 2));
            if (cells[column] == kCarried) {
                runsTable_->item(row, column)->setToolTip(QStringLiteral("Aus einem früheren Test übernommen, in diesem Lauf nicht gemessen."));
            }
        }
        // This mark and the two below are appended to the run number in a fixed order, so run 12
        // with all three reads "12 ° ! ~". They change only the cell's text; code that needs the
        // id takes it from runs_, not from the cell.
        if (const std::string procedure = OtherProcedureText(run); !procedure.empty()) {
            QTableWidgetItem* number = runsTable_->item(row, 0);
            number->setText(number->text() + QStringLiteral(" °"));
            number->setToolTip(QString::fromStdString(procedure + "."));
        }
        if (StoredRunFlagged(run)) {
            QTableWidgetItem* number = runsTable_->item(row, 0);
            number->setText(number->text() + QStringLiteral(" !"));
            number->setForeground(kLess);
            number->setToolTip(QStringLiteral("Von der Geschwindigkeits-Referenz markiert: der Prozessor lief nicht gleich schnell."));
        }
        if (const std::string workloads = speeds_.SlowWorkloadsOf(run.id); !workloads.empty()) {
            QTableWidgetItem* number = runsTable_->item(row, 0);
            number->setText(number->text() + QStringLiteral(" ~"));
            // The slow-state explanation goes on a line of its own below a tool tip set by an
            // earlier mark, so that the cell still explains that mark too.
            const QString said = number->toolTip();
            number->setToolTip((said.isEmpty() ? said : said + QStringLiteral("\n")) +
                               QString::fromStdString("Im langsamen Zustand dieses Rechners gemessen: " + workloads + "."));
        }
        // A given id selects its own row. With 0 the first row of this machine wins, which is its
        // newest run as the list is newest first; the test chosen < 0 keeps later rows from
        // replacing it. If the rows belong to machines B, A, A and this one is A, row 1 is chosen.
        if (run.id == chosenId || (chosenId == 0 && chosen < 0 && run.machineHash == machineHash)) chosen = row;
    }
    // When no row qualified, for instance because this machine has no run in the list, the top row
    // is taken. An empty list leaves -1, and nothing is selected.
    if (chosen < 0 && !runs_.empty()) chosen = 0;
    runsTable_->clearSelection();
    if (chosen >= 0) runsTable_->selectRow(chosen);
    ShowChosen();
}

// Starts by emptying the comparison, the repeat group and the charts, so the methods called
// further down can simply return when they have nothing to show and leave no remains of the run
// before.
void HistoryPage::ShowChosen()
{
    comparisonTable_->setRowCount(0);
    repeatGroup_->hide();
    // takeAt only detaches the layout's item and leaves its widget alive under chartsBox_, so both
    // are deleted here. The stretch at the end has no widget, which gives a null pointer that
    // deletes nothing. An empty layout returns null and ends the loop.
    while (const std::unique_ptr<QLayoutItem> item{chartsLayout_->takeAt(0)}) {
        const std::unique_ptr<QWidget> shown(item->widget());
    }
    const int current = runsTable_->currentRow();
    // The current row alone is not enough: Ctrl+click can deselect a row that nevertheless stays
    // current, and the page then has to say that no run is chosen.
    if (current < 0 || current >= static_cast<int>(runs_.size()) || !runsTable_->selectionModel()->isRowSelected(current, {})) {
        comparisonCaption_->setText(runs_.empty() ? QStringLiteral("Noch keine gespeicherten Läufe.") : QStringLiteral("Kein Lauf gewählt."));
        return;
    }
    const StoredRun& chosen = runs_[static_cast<std::size_t>(current)];

    // Exactly two selected rows are compared with each other. One row, or three and more, lead to
    // the comparison of the current run with its earlier ones. The repeat group and the charts
    // follow the current row in either case.
    const QModelIndexList selected = runsTable_->selectionModel()->selectedRows();
    if (selected.size() == 2) {
        // The list is newest first: the lower row is the earlier run.
        const StoredRun& a = runs_[static_cast<std::size_t>(std::max(selected[0].row(), selected[1].row()))];
        const StoredRun& b = runs_[static_cast<std::size_t>(std::min(selected[0].row(), selected[1].row()))];
        try {
            // Run a is passed kScoreGroups times because AddVerdicts takes a source run for each
            // score group, and here they all share one. The beyond-cache rows are appended after
            // the verdicts and so pass through without them. ShowComparison comes last, so an
            // unreadable record leaves the table empty with the error in the caption.
            std::vector<ComparedScore> rows = CompareScores(SideOf(RecordOfRun(a)), SideOf(RecordOfRun(b)), LocaleDecimalSeparator());
            TotalVerdicts verdicts(VerdictRuns(runs_, a, b), LocaleDecimalSeparator());
            AddVerdicts(rows, verdicts, std::vector<std::optional<StoredRun>>(kScoreGroups, a), b);
            for (ComparedScore& row : CompareBeyondCache(RecordOfRun(a).results, RecordOfRun(b).results, LocaleDecimalSeparator())) {
                rows.push_back(std::move(row));
            }
            ShowComparison("A: " + RunCaption(a) + ", " + a.hostName + "\nB: " + RunCaption(b) + ", " + b.hostName, rows);
        } catch (const std::exception& e) {
            comparisonCaption_->setText(QString::fromStdString(std::string("Ein Lauf ist nicht lesbar: ") + e.what()));
        }
    } else {
        ShowEarlierComparison(chosen);
    }
    ShowRepeatGroup(chosen);
    ShowCharts(chosen);
}

void HistoryPage::ShowRepeatGroup(const StoredRun& run)
{
    const std::vector<GroupRun> group = RepeatGroupOf(runs_, run);
    // A run on its own has no spread to show; the label stays hidden as ShowChosen left it.
    if (group.size() < 2) return;
    std::string text = RepeatGroupCaption(run.id, group) + "\nMedian ± relative Standardabweichung:";
    for (const TotalSpread& spread : SpreadOfTotals(ResultsOf(group))) {
        text += "\n  " + spread.name + ": " + SpreadText(spread, LocaleDecimalSeparator());
    }
    if (const std::string flagged = FlaggedGroupRunsNote(group); !flagged.empty()) text += "\n" + flagged;
    repeatGroup_->setText(QString::fromStdString(text));
    repeatGroup_->show();
}

void HistoryPage::ShowEarlierComparison(const StoredRun& chosen)
{
    // Both this list and the verdicts draw on the runs the page has read, so a run of this machine
    // older than the newest 500 listed does not count here.
    const std::vector<StoredRun> earlier = EarlierRuns(RunsOfMachine(runs_, chosen.machineHash), chosen.id, chosen.recordJson);
    EarlierComparison comparison;
    try {
        comparison = CompareWithEarlierRuns(RecordOfRun(chosen), earlier, LocaleDecimalSeparator(), RunCaption);
        TotalVerdicts verdicts(RunsOfMachine(runs_, chosen.machineHash), LocaleDecimalSeparator());
        // Unlike in a comparison of two chosen runs, the score groups can come from different
        // earlier runs, so sourceRuns names the source for each of them.
        AddVerdicts(comparison.rows, verdicts, comparison.sourceRuns, chosen);
        AddBeyondCacheRows(comparison, RecordOfRun(chosen).results, LocaleDecimalSeparator());
    } catch (const std::exception& e) {
        comparisonCaption_->setText(QString::fromStdString(std::string("Ein Lauf ist nicht lesbar: ") + e.what()));
        return;
    }
    // Without an earlier source there is nothing to set against the chosen run, so only the
    // caption is written and the table keeps its zero rows.
    if (comparison.sources.empty()) {
        comparisonCaption_->setText(QString::fromStdString(RunCaption(chosen) + ": auf " + chosen.hostName +
                                                           " ist kein früherer Lauf gespeichert."));
        return;
    }
    std::string caption = "A: ";
    for (std::size_t i = 0; i < comparison.sources.size(); ++i) caption += (i > 0 ? "; " : "") + comparison.sources[i];
    ShowComparison(caption + "\nB: " + RunCaption(chosen) + ", " + chosen.hostName, comparison.rows);
}

void HistoryPage::ShowComparison(const std::string& caption, const std::vector<ComparedScore>& rows)
{
    comparisonCaption_->setText(QString::fromStdString(caption));
    comparisonTable_->setRowCount(static_cast<int>(rows.size()));
    QFont bold = comparisonTable_->font();
    bold.setBold(true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ComparedScore& score = rows[i];
        const std::string cells[] = {score.name, score.aText, score.bText, score.changeText, score.percentText, score.note};
        for (int column = 0; column < 6; ++column) {
            QTableWidgetItem* item = Cell(cells[column], column > 0 && column < 5);
            if (score.groupTotal) item->setFont(bold);
            // Green means better, not larger. A change of -3 where lower is better gives false !=
            // true and is green; +5 with the same rule gives true != true and is red. A missing or
            // zero change keeps the table's blue. Difference, percentage and verdict are coloured
            // alike.
            if (column >= 3 && score.change && *score.change != 0) item->setForeground((*score.change > 0) != score.lowerIsBetter ? kMore : kLess);
            if (column >= 1 && column <= 4) {
                // Only the narrow columns 1 to 4 are shortened. The name and the verdict keep
                // their text, and group totals are measured in bold because they are drawn so.
                ShowValueCell(*item, comparisonTable_->columnWidth(column), QFontMetrics(score.groupTotal ? bold : comparisonTable_->font()));
            }
            if (column == 1 && !score.aRun.empty()) item->setToolTip(QString::fromStdString(score.aRun));
            comparisonTable_->setItem(static_cast<int>(i), column, item);
        }
    }
}

// Expects chartsLayout_ to be empty, as ShowChosen leaves it, since it only appends. From top to
// bottom come the ranking, the machine's totals, the run's own series, the cores chart, the repeat
// group and then a note, each only if there is something to show.
void HistoryPage::ShowCharts(const StoredRun& run)
{
    std::vector<ChartData> shown;
    const auto total = static_cast<RankedTotal>(rankingChoice_->currentData().toInt());
    const MachineRanking ranking = RankMachines(runs_, total, thisMachine_);
    // A ranking needs at least two machines to say anything. It covers all listed runs and not
    // just the chosen run's machine.
    if (ranking.rows.size() > 1) AddChart(RankingChart(ranking));
    ChartData totals = TotalsOverTime(RunsOfMachine(runs_, run.machineHash));
    totals.title += ": " + run.hostName;
    if (!totals.lines.empty()) shown.push_back(std::move(totals));
    std::string note;
    try {
        const BenchResults results = ResultsFromJson(run.recordJson).results;
        // Kept apart from shown, which may already hold the totals chart, so that series.empty()
        // below answers for this run's own series alone.
        std::vector<ChartData> series = SeriesCharts(results.Series);
        AddPointsPerWattCharts(series, results);
        shown.insert(shown.end(), series.begin(), series.end());
        if (results.Cores.measured) shown.push_back(CoresChart(results.Cores));
        if (series.empty()) note = "Zu " + RunCaption(run) + " gibt es keine Messreihen.";
        if (const std::vector<GroupRun> group = RepeatGroupOf(runs_, run); group.size() > 1) shown.push_back(RepeatGroupChart(group));
    } catch (const std::exception& e) {
        note = std::string("Die Messreihen sind nicht lesbar: ") + e.what();
    }
    for (const ChartData& chart : shown) AddChart(chart);
    if (!note.empty()) {
        QLabel* label = MakeCaption(QStringLiteral("HistoryChartsNote"), chartsBox_);
        label->setText(QString::fromStdString(note));
        chartsLayout_->addWidget(label);
    }
    // The stretch takes up the height left over, so that few charts stay at the top at their fixed
    // height.
    chartsLayout_->addStretch(1);
}

void HistoryPage::AddChart(const ChartData& chart)
{
    // The view takes over the released chart and is itself a child of chartsBox_, so deleting the
    // view in ShowChosen frees the chart with it.
    auto* view = MakeChild<QChartView>(charts::MakeChart(chart).release(), chartsBox_);
    view->setObjectName(QString::fromStdString(chart.title));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(kChartHeight);
    view->setBackgroundBrush(Qt::black);
    chartsLayout_->addWidget(view);
}

}  // namespace tarvok::gui
