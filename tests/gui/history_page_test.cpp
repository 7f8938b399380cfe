#include <QChart>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalStackedBarSeries>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "app/record/results_json.h"
#include "app/record/run_record.h"
#include "app/gui/history_page.h"
#include "platform/locale_info.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

const MachineIdentity kThisMachine{"fenster-test", "00112233aabbccdd", "Linux"};
const MachineIdentity kOtherMachine{"labor-2", "ffeeddccbbaa9988", "Linux"};

// A scratch store with three runs: two of this machine (the newer with series) and, between them,
// one of another machine.
class HistoryPageTest : public WindowFixture {
protected:
    HistoryPageTest() : location(ParseStoreAddress("", folder.path().toStdString())), keeper(location)
    {
        BenchResults first;
        first.RamScore = 900;
        first.DiskScore = 600;
        BenchResults other;
        other.RamScore = 500;
        BenchResults second;
        second.RamScore = 1000;
        second.DiskScore = 660;
        second.Series.DiskWriteMBs = {100, 120, 130};
        second.Series.DiskReadMBs = {200, 210, 190};
        second.Series.RamLatencyNs = {80.5, 81.0};
        second.Series.RadialBlurFps = {30, 31, 29};
        second.Series.MirrorballFps = {20, 22, 21};
        second.Series.WaveGridSize = {50, 100, 150};
        ResultsStore store(location);
        store.Insert(StoredRunOf({first, "Fake CPU"}, "ram,disk", kThisMachine, "2026-12-10T08:00:00Z"));
        store.Insert(StoredRunOf({other, "Fake CPU"}, "ram", kOtherMachine, "2026-12-11T08:00:00Z"));
        store.Insert(StoredRunOf({second, "Fake CPU"}, "ram,disk", kThisMachine, "2026-12-12T08:00:00Z"));
        window->KeepRunsIn(&keeper, kThisMachine);
    }

    void ShowPage()
    {
        window->show();
        Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(4);
        ProcessEvents();
    }

    QString Cell(const char* table, int row, int column) const { return Child<QTableWidget>(table)->item(row, column)->text(); }

    // The charts shown, by title, with their number of series.
    std::vector<std::pair<std::string, int>> Charts() const
    {
        std::vector<std::pair<std::string, int>> charts;
        for (const QChartView* view : Child<QWidget>("HistoryCharts")->findChildren<QChartView*>()) {
            charts.emplace_back(view->chart()->title().toStdString(), static_cast<int>(view->chart()->series().size()));
        }
        return charts;
    }

    QTemporaryDir folder;
    StoreLocation location;
    RunKeeper keeper;
};

TEST_F(HistoryPageTest, ListsTheRunsComparesTheNewestWithItsMachinesRunBeforeAndDrawsItsCharts)
{
    ShowPage();
    EXPECT_EQ(window->height(), kHistoryClientHeight);
    auto* runs = Child<QTableWidget>("HistoryRuns");
    ASSERT_EQ(runs->rowCount(), 3);
    EXPECT_EQ(Cell("HistoryRuns", 0, 0), QStringLiteral("3"));
    EXPECT_EQ(Cell("HistoryRuns", 0, 2), QStringLiteral("fenster-test (001122)"));
    EXPECT_EQ(Cell("HistoryRuns", 0, 5), QStringLiteral("1000"));
    EXPECT_EQ(Cell("HistoryRuns", 0, 7), QStringLiteral("-"));
    EXPECT_EQ(Cell("HistoryRuns", 1, 2), QStringLiteral("labor-2 (ffeedd)"));
    EXPECT_EQ(Cell("HistoryRuns", 2, 0), QStringLiteral("1"));
    EXPECT_TRUE(Child<QLabel>("HistoryStatus")->text().startsWith(QStringLiteral("3 gespeicherte Läufe in ")));

    // The newest run, against the run before it on this machine: the other machine's is passed over.
    const QString caption = Child<QLabel>("HistoryComparisonCaption")->text();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("A: Lauf 1 vom "))) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral("\nB: Lauf 3 vom "))) << caption.toStdString();
    ASSERT_EQ(Child<QTableWidget>("HistoryComparison")->rowCount(), 21);
    EXPECT_EQ(Cell("HistoryComparison", 10, 0), QStringLiteral("RAM"));
    EXPECT_EQ(Cell("HistoryComparison", 10, 1), QStringLiteral("900"));
    EXPECT_EQ(Cell("HistoryComparison", 10, 2), QStringLiteral("1000"));
    EXPECT_EQ(Cell("HistoryComparison", 10, 3), QStringLiteral("+100"));
    EXPECT_EQ(Cell("HistoryComparison", 13, 3), QStringLiteral("+60"));
    EXPECT_TRUE(Cell("HistoryComparison", 13, 4).startsWith(QStringLiteral("+10")));
    EXPECT_TRUE(Child<QTableWidget>("HistoryComparison")->item(10, 0)->font().bold());

    // This machine's totals over time (RAM and disk measured), then each of the run's series.
    EXPECT_EQ(Charts(), (std::vector<std::pair<std::string, int>>{{"Gesamtpunkte im Verlauf: fenster-test", 2},
                                                                  {"Festplatte: Rate je Block", 2},
                                                                  {"RAM: Zugriffszeit je Durchgang", 1},
                                                                  {"Bilder pro Sekunde", 2},
                                                                  {"Revuze-Dovu-Demo: Gittergröße", 1}}));
}

TEST_F(HistoryPageTest, ALabsRunNumbersAreReadWhole)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nummern"));
        db.setDatabaseName(QString::fromStdString(location.sqlitePath));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE runs SET id = 4951234 WHERE id = 3")));
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE runs SET id = 49512 WHERE id = 2")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nummern"));
    ShowPage();
    auto* runs = Child<QTableWidget>("HistoryRuns");
    ASSERT_EQ(runs->rowCount(), 3);
    for (int row = 0; row < 2; ++row) {
        const QString number = Cell("HistoryRuns", row, 0);
        EXPECT_EQ(number, row == 0 ? QStringLiteral("4951234") : QStringLiteral("49512"));
        // The cell's text with the item's margins on either side.
        EXPECT_LE(runs->fontMetrics().horizontalAdvance(number) + 8, runs->columnWidth(0)) << number.toStdString();
    }
    // The columns keep the width they had together: the machine's gives up what the number takes.
    int width = 0;
    for (int column = 0; column < 8; ++column) width += runs->columnWidth(column);
    EXPECT_EQ(width, 40 + 110 + 170 + 66 * 4 + 72);
}

TEST_F(HistoryPageTest, AMachineWithTwoSpeedsIsNamedAndItsSlowRunsMarked)
{
    {
        ResultsStore store(location);
        int run = 0;
        for (const std::uint32_t quicksort : {4000u, 2000u, 4100u, 1950u}) {
            BenchResults measured;
            measured.CpuScore = measured.QuicksortScore = quicksort;
            measured.ZipScore = measured.ImageScore = measured.FractalScore = measured.MysticWaveScore = measured.Mp3Score = 3000;
            for (int reading = 0; reading < 12; ++reading) measured.Series.KindReferenceCpuUs.push_back(1000 + 10 * reading + run);
            store.Insert(StoredRunOf({measured, "Fake CPU"}, "cpu", kThisMachine, "2026-12-13T08:0" + std::to_string(run++) + ":00Z"));
        }
    }
    ShowPage();
    EXPECT_EQ(window->height(), kHistoryClientHeight);
    EXPECT_TRUE(Child<QLabel>("HistoryStatus")->text().endsWith(QStringLiteral(
        "\nDieser Rechner rechnet zeitweise langsamer: Quicksort lag in 2 seiner letzten 4 Läufe bei etwa 1975 Punkten, in den anderen "
        "bei etwa 4050. Seine Läufe im langsamen Zustand sind mit ~ markiert.")))
        << Child<QLabel>("HistoryStatus")->text().toStdString();
    // Newest first: runs 7 and 5 ran in the slow state.
    const QStringList numbers = {Cell("HistoryRuns", 0, 0), Cell("HistoryRuns", 1, 0), Cell("HistoryRuns", 2, 0), Cell("HistoryRuns", 3, 0)};
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("7 ~"), QStringLiteral("6"), QStringLiteral("5 ~"), QStringLiteral("4")}));
    EXPECT_EQ(Child<QTableWidget>("HistoryRuns")->item(0, 0)->toolTip(), QStringLiteral("Im langsamen Zustand dieses Rechners gemessen: Quicksort."));
}

TEST_F(HistoryPageTest, TwoRunsChosenAreComparedOlderFirstAndARunWithoutSeriesSaysSo)
{
    ShowPage();
    auto* runs = Child<QTableWidget>("HistoryRuns");
    runs->setCurrentCell(2, 0);
    runs->selectRow(2);
    ProcessEvents();
    EXPECT_TRUE(Child<QLabel>("HistoryComparisonCaption")->text().contains(QStringLiteral("kein früherer Lauf gespeichert")));
    EXPECT_EQ(Child<QTableWidget>("HistoryComparison")->rowCount(), 0);
    EXPECT_EQ(Charts().size(), 1u);
    EXPECT_EQ(Child<QLabel>("HistoryChartsNote")->text(), QStringLiteral("Zu Lauf 1 vom ") + Cell("HistoryRuns", 2, 1) +
                                                                QStringLiteral(" gibt es keine Messreihen."));

    // Two runs of different machines, chosen newest first: the older is A.
    runs->clearSelection();
    runs->setCurrentCell(0, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    runs->setCurrentCell(1, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ProcessEvents();
    EXPECT_TRUE(Child<QLabel>("HistoryComparisonCaption")->text().startsWith(QStringLiteral("A: Lauf 2 vom ")));
    EXPECT_EQ(Cell("HistoryComparison", 10, 1), QStringLiteral("500"));
    EXPECT_EQ(Cell("HistoryComparison", 10, 3), QStringLiteral("+500"));
    EXPECT_TRUE(Cell("HistoryComparison", 10, 4).startsWith(QStringLiteral("+100")));
}

TEST_F(HistoryPageTest, EachStoredRunIsListedAtOnceAndTheOtherPagesKeepTheirHeights)
{
    ShowPage();
    Button("GradientButton2000X3")->click();  // the stand-in ends on the report page, as the drivers do
    ProcessEvents();
    EXPECT_EQ(Child<QTabWidget>("TabbedNotebook1")->currentIndex(), 1);
    EXPECT_EQ(window->height(), 650);
    ASSERT_EQ(Child<QTableWidget>("HistoryRuns")->rowCount(), 4);
    EXPECT_EQ(Cell("HistoryRuns", 0, 0), QStringLiteral("4"));
    EXPECT_EQ(Cell("HistoryRuns", 0, 5), QStringLiteral("900"));
    // The new run is chosen, compared with the newest before it; the disk test it did not run is
    // named so, not compared as 0.
    EXPECT_TRUE(Child<QLabel>("HistoryComparisonCaption")->text().startsWith(QStringLiteral("A: Lauf 3 vom ")));
    EXPECT_TRUE(Child<QLabel>("HistoryComparisonCaption")->text().contains(QStringLiteral(" (RAM, Festplatte)\nB: Lauf 4 vom ")));
    EXPECT_EQ(Cell("HistoryComparison", 13, 1), QStringLiteral("660"));
    // "nicht gemessen" does not fit the narrow column: a short form, the whole text as its tool tip.
    EXPECT_EQ(Cell("HistoryComparison", 13, 2), QStringLiteral("–"));
    EXPECT_EQ(Child<QTableWidget>("HistoryComparison")->item(13, 2)->toolTip(), QStringLiteral("nicht gemessen"));
    EXPECT_EQ(Cell("HistoryComparison", 13, 4), QStringLiteral("-"));
    // Every value reads whole in its column, as the window lays the table out.
    const auto* comparison = Child<QTableWidget>("HistoryComparison");
    for (int row = 0; row < comparison->rowCount(); ++row) {
        for (int column = 1; column <= 4; ++column) {
            const QTableWidgetItem* item = comparison->item(row, column);
            const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : comparison->font();
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(item->text()), comparison->columnWidth(column) - 6)
                << row << "," << column << ": " << item->text().toStdString();
        }
    }

    // Shown again without a new run, the page keeps the run the user chose.
    Child<QTableWidget>("HistoryRuns")->selectRow(2);
    Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(4);
    ProcessEvents();
    EXPECT_EQ(Child<QTableWidget>("HistoryRuns")->currentRow(), 2);
}

// Three runs of one repeated measurement (the second flagged by the speed reference) and a run
// alone after them.
class RepeatGroupHistoryTest : public HistoryPageTest {
protected:
    RepeatGroupHistoryTest()
    {
        ResultsStore store(location);
        const Finding slowed{"speed-reference", Severity::Warning, "Der Prozessor lief während des Tests nicht gleich schnell."};
        const std::uint32_t scores[] = {2600, 2648, 2800};
        for (int i = 0; i < 3; ++i) {
            BenchResults run;
            run.RamScore = scores[i];
            StoredRun stored = StoredRunOf({run, "Fake CPU", i == 1 ? ConditionsByTest{{"ram", {slowed}}} : ConditionsByTest{}},
                                           "ram", kThisMachine, "2026-12-13T08:0" + std::to_string(i) + ":00Z");
            stored.repeatGroup = "2026-12-13T08:00:00Z-00112233aabbccdd";
            store.Insert(stored);  // runs 4, 5, 6
        }
    }
};

TEST_F(RepeatGroupHistoryTest, ARunOfARepeatedMeasurementShowsEachTotalsSpreadAndItsRunsAroundTheMedian)
{
    ShowPage();
    auto* runs = Child<QTableWidget>("HistoryRuns");
    ASSERT_EQ(runs->rowCount(), 6);
    // The flagged run is marked in the list, the others are not.
    EXPECT_EQ(Cell("HistoryRuns", 1, 0), QStringLiteral("5 !"));
    EXPECT_EQ(runs->item(1, 0)->foreground().color(), QColor(255, 120, 120));
    EXPECT_EQ(Cell("HistoryRuns", 0, 0), QStringLiteral("6"));

    // Sample standard deviation of 2600, 2648 and 2800 over their mean 2682,7: 3,9 %.
    const auto* group = Child<QLabel>("HistoryRepeatGroup");
    EXPECT_TRUE(group->isVisible());
    const bool comma = LocaleDecimalSeparator() == ',';
    EXPECT_EQ(group->text().toStdString(), std::string("Lauf 6 gehört zu einer wiederholten Messung aus 3 Läufen (Lauf 4 bis 6).\n"
                                                       "Median ± relative Standardabweichung:\n  RAM: ") +
                                               (comma ? "2.648 ± 3,9 %" : "2,648 ± 3.9 %") +
                                               "\nVon der Geschwindigkeits-Referenz markiert: Lauf 5.");
    const auto charts = Charts();
    ASSERT_FALSE(charts.empty());
    // The median, the RAM total's runs and the flagged mark.
    EXPECT_EQ(charts.back(), (std::pair<std::string, int>{"Wiederholte Messung: Durchgänge um den Median", 3}));

    // A run outside a group shows no spread.
    runs->selectRow(3);
    ProcessEvents();
    EXPECT_FALSE(group->isVisible());
    EXPECT_NE(Charts().back().first, "Wiederholte Messung: Durchgänge um den Median");
}

TEST_F(HistoryPageTest, TheRankingChartShowsTheMachinesByTheChosenTotalThisOneHighlighted)
{
    ShowPage();
    // No run has an overall rating: no ranking for it.
    EXPECT_EQ(Charts().front().first, "Gesamtpunkte im Verlauf: fenster-test");
    auto* choice = Child<QComboBox>("HistoryRankingTotal");
    choice->setCurrentIndex(choice->findText(QStringLiteral("Rangliste nach RAM")));
    ProcessEvents();
    ASSERT_EQ(Charts().front(), (std::pair<std::string, int>{"Rangliste: RAM", 1}));
    const QChartView* ranking = Child<QWidget>("HistoryCharts")->findChild<QChartView*>(QStringLiteral("Rangliste: RAM"));
    ASSERT_NE(ranking, nullptr);
    const auto* bars = qobject_cast<QHorizontalStackedBarSeries*>(ranking->chart()->series().front());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    // Qt draws the first category at the bottom, so the values run from the last machine up:
    // labor-2 with 500, then this machine with its best 1000 in the highlight colour.
    QBarSet* others = bars->barSets()[0];
    QBarSet* mine = bars->barSets()[1];
    EXPECT_EQ(mine->label(), QStringLiteral("dieser Rechner"));
    EXPECT_EQ(mine->color(), QColor(255, 0, 255));
    ASSERT_EQ(others->count(), 2);
    EXPECT_EQ(others->at(0), 500.0);
    EXPECT_EQ(mine->at(0), 0.0);
    EXPECT_EQ(others->at(1), 0.0);
    EXPECT_EQ(mine->at(1), 1000.0);
}

TEST_F(HistoryPageTest, AStoreAddressEnteredIsTriedUsedAndKept)
{
    std::vector<std::string> kept;
    window->OfferStoreChoice({"", StoreChoice::From::Default}, folder.path().toStdString(),
                             [&kept](const std::string& address) { kept.push_back(address); });
    ShowPage();
    auto* inUse = Child<QLabel>("HistoryStoreInUse");
    EXPECT_TRUE(inUse->text().endsWith(QStringLiteral("ergebnisse.sqlite (voreingestellt)"))) << inUse->text().toStdString();
    auto* address = Child<QLineEdit>("HistoryStoreAddress");
    auto* use = Child<QPushButton>("HistoryStoreTry");
    ASSERT_TRUE(use->isEnabled());

    // A password in the address is refused as on the terminal; the store stays as it was.
    address->setText(QStringLiteral("postgresql://messung:geheim@labor/tarvok"));
    use->click();
    const QString refused = Child<QLabel>("HistoryStoreResult")->text();
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Nicht verwendet: "))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("geheim")));
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(Child<QTableWidget>("HistoryRuns")->rowCount(), 3);

    // A new SQLite file: tried, used for the next run and kept for the next start.
    const QString other = folder.filePath(QStringLiteral("labor.sqlite"));
    address->setText(other);
    use->click();
    EXPECT_EQ(Child<QLabel>("HistoryStoreResult")->text(),
              QStringLiteral("Verbunden mit ") + other + QStringLiteral(": 0 gespeicherte Läufe von 0 Rechnern."));
    EXPECT_EQ(inUse->text(), QStringLiteral("Ergebnis-Datenbank: ") + other + QStringLiteral(" (hier gewählt)"));
    EXPECT_EQ(kept, (std::vector<std::string>{other.toStdString()}));
    EXPECT_EQ(Child<QTableWidget>("HistoryRuns")->rowCount(), 0);
    Button("GradientButton2000X3")->click();
    ASSERT_EQ(ResultsStore(ParseStoreAddress(other.toStdString(), "")).History({10, ""}).size(), 1u);
    EXPECT_EQ(ResultsStore(location).History({10, ""}).size(), 3u);
}

TEST_F(HistoryPageTest, AnAddressFromTheEnvironmentCannotBeChangedThere)
{
    window->OfferStoreChoice({location.sqlitePath, StoreChoice::From::Environment}, folder.path().toStdString(),
                             [](const std::string&) { FAIL() << "nothing to keep"; });
    ShowPage();
    EXPECT_TRUE(Child<QLineEdit>("HistoryStoreAddress")->isReadOnly());
    EXPECT_FALSE(Child<QPushButton>("HistoryStoreTry")->isEnabled());
    EXPECT_TRUE(Child<QLabel>("HistoryStoreInUse")->text().endsWith(QStringLiteral("(aus TARVOK_DB; die Adresse hier ist daher fest)")));
}

TEST(HistoryPageAlone, WithoutAStoreItSaysThatNothingIsKept)
{
    HistoryPage page(nullptr);
    page.Refresh(nullptr, MachineIdentity{});
    EXPECT_EQ(page.findChild<QTableWidget*>(QStringLiteral("HistoryRuns"))->rowCount(), 0);
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("HistoryStatus"))->text().startsWith(QStringLiteral("Es werden keine Läufe gespeichert")));
}

}  // namespace
}  // namespace tarvok::gui::testing
