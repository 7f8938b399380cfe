#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <thread>

#include "app/gui/cores_page.h"
#include "cpu/cores_test.h"
#include "platform/processor_affinity.h"
#include "platform/stop_request.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

// A unit of a millisecond's sleep; the tenth unit of a stopping copy asks for a stop, as closing
// the window does.
class Sleeper final : public CopyWork {
public:
    explicit Sleeper(bool stops) : stops_(stops) {}
    void RunUnit() override
    {
        if (stops_ && ++units_ == 10) RequestStop(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    bool stops_;
    int units_ = 0;
};

// The real measurement on the real clock with a quick stand-in workload, on two threads of the
// first processor; the record gets the figures only when it has finished, as the driver does.
class CoresPageTest : public WindowFixture {
protected:
    CoresPageTest()
    {
        TestDrivers drivers = Drivers();
        drivers.cores = [this](BenchResults& r, Host& host, const Options&) {
            ran.push_back("cores");
            std::vector<ScalingWorkload> workloads;
            workloads.push_back({"Schlaf", 100, [this] { return std::make_unique<Sleeper>(stop); }, {}, [](double rate) {
                                     return static_cast<std::uint32_t>(rate);
                                 }});
            ThreadPlacement placement;
            placement.order = {AllowedProcessors().front(), AllowedProcessors().front()};
            placement.cores = 1;
            placement.secondThreadsFrom = 2;
            r.Cores = MeasureCoreScaling(workloads, placement, 30, host, SystemProcessorWait());
        };
        window = std::make_unique<MainWindow>(results, std::move(drivers));
    }

    bool stop = false;
};

TEST_F(CoresPageTest, ItsPageStartsOnlyItAndShowsTheCurveAndEveryStep)
{
    auto* notebook = Child<QTabWidget>("TabbedNotebook1");
    ASSERT_EQ(notebook->count(), 6);
    EXPECT_EQ(notebook->tabText(5), QStringLiteral("Mehrkern"));
    EXPECT_EQ(notebook->tabText(4), QStringLiteral("Verlauf"));
    Child<QPushButton>("CoresStart")->click();
    EXPECT_EQ(ran, std::vector<std::string>{"cores"});
    ASSERT_TRUE(results.Cores.measured);
    EXPECT_EQ(results.CpuScore, 0u);
    auto* table = Child<QTableWidget>("CoresTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Schlaf"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("2"));
    EXPECT_TRUE(Child<QLabel>("CoresSummary")->text().contains(QStringLiteral("Mehrkern-Punkte")));
    EXPECT_TRUE(Child<QLabel>("CoresSummary")->text().contains(QStringLiteral("Ab 2 Threads laufen Threads als zweite Threads")));
    // Ideal line, the curve and the bend's mark.
    EXPECT_EQ(Child<QChartView>("CoresChart")->chart()->series().size(), 3);
}

TEST_F(CoresPageTest, AFinishedRunIsKeptWithItsOwnTotalAndAStoppedOneKeepsNothing)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    Child<QPushButton>("CoresStart")->click();
    std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tests, "cores");
    EXPECT_EQ(runs[0].coresScore, results.Cores.multiCorePoints);
    EXPECT_FALSE(runs[0].overallScore.has_value());

    results.Cores = CoreScaling{};
    stop = true;
    Child<QPushButton>("CoresStart")->click();
    EXPECT_FALSE(results.Cores.measured);
    EXPECT_EQ(ResultsStore(location).History({20, ""}).size(), 1u);
    ClearStopRequest();
}

// Ten curves of the processor test's workloads at the window's size: every curve is named whole in
// the legend, and every column of the table is in sight without scrolling.
TEST_F(CoresPageTest, TenCurvesAreNamedWholeAndTheTableShowsItsLastColumn)
{
    CoreScaling scaling;
    scaling.measured = true;
    scaling.processors = scaling.cores = 4;
    scaling.threadCounts = {1, 2, 4};
    for (const char* workload : {"Quicksort", "ZIP", "Bildverarbeitung", "Fraktal-Berechnung", "Revuze-Dovu-Demo"}) {
        for (const CoreModel model : {CoreModel::Copies, CoreModel::Shared}) {
            CoreCurve curve{workload, model, {}};
            for (const int threads : scaling.threadCounts) curve.steps.push_back({threads, 100.0 * threads, 1.0 * threads, 1.0, 0.01, 0, 0, 0, false});
            scaling.curves.push_back(curve);
        }
    }
    window->show();
    Child<QTabWidget>("TabbedNotebook1")->setCurrentIndex(5);
    Child<CoresPage>("Mehrkern")->Show(scaling);
    ProcessEvents();

    auto* view = Child<QChartView>("CoresChart");
    QStringList shown;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) shown << text->toPlainText();
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) shown << text->text();
    }
    int named = 0;
    for (const QLegendMarker* marker : view->chart()->legend()->markers()) {
        if (!marker->isVisible() || marker->label().isEmpty()) continue;
        ++named;
        EXPECT_TRUE(shown.contains(marker->label())) << marker->label().toStdString() << " shown as " << shown.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_GE(named, 10);

    auto* table = Child<QTableWidget>("CoresTable");
    ASSERT_EQ(table->rowCount(), 30);
    const int last = table->columnCount() - 1;
    EXPECT_LE(table->columnViewportPosition(last) + table->columnWidth(last), table->viewport()->width());
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_GE(table->columnWidth(last), table->fontMetrics().horizontalAdvance(QStringLiteral("gestört")));
}

}  // namespace
}  // namespace tarvok::gui::testing
