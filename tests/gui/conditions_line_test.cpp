/*
 * Clicks the main window's test buttons with a made-up conditions check in place and follows the
 * findings to the line beside the tabs, its tooltip and the stored run record. The fixture
 * installs the check and looks up the line and the notebook that the tests measure. Readings that
 * stand for a test's outcome are put into the shared results before the click, and events are
 * processed before the line is examined. Where storage matters, a keeper writes into a temporary
 * folder, which is then read through a store of its own.
 */
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>

#include "app/gui/conditions_line.h"
#include "app/gui/panel.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

// Widgets with different parents have positions that can't be compared; this puts them all into
// the coordinates of their window.
QRect InWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

const Finding kVirtualMachine{"virtual-machine", Severity::Hint, "Der Rechner ist eine virtuelle Maschine."};
const Finding kSoftware{"software-renderer", Severity::Warning,
                        "OpenGL zeichnet ohne Grafikkarte, in Software („llvmpipe (LLVM 15.0.6, 256 bits)“): Die "
                        "Grafik-Ergebnisse messen dann den Prozessor."};

class ConditionsLineTest : public WindowFixture {
protected:
    ConditionsLineTest()
    {
        results.GpuRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
        // Answers by the request alone: a named renderer adds the software finding to the virtual
        // machine hint. It also notes how many tests had run by then, which shows that a check
        // comes before its test. It stays in place until a test installs another.
        window->CheckConditionsWith([this](const ConditionRequest& request) {
            testsDoneAtCheck.push_back(ran.size());
            return request.renderer.empty() ? std::vector<Finding>{kVirtualMachine} : std::vector<Finding>{kSoftware, kVirtualMachine};
        });
        line = Child<ConditionsLine>("ConditionsLine");
        notebook = Child<QTabWidget>("TabbedNotebook1");
    }

    // Where the tabs and the pages are, to compare before and after the line shows.
    std::pair<QRect, QRect> TabsAndPages() const
    {
        // The stack inside QTabWidget that holds the pages, without the tab bar.
        const QWidget* pages = notebook->findChild<QStackedWidget*>();
        return {InWindow(notebook->tabBar()), InWindow(pages)};
    }

    // Measures the current layout, so events must be processed after a resize or a page change
    // before this is called.
    void ExpectTheLineCoversNothing() const
    {
        const QRect placed = InWindow(line);
        const auto [tabs, pages] = TabsAndPages();
        // Below the top panel, which clips every result bar however wide.
        EXPECT_GE(placed.top(), InWindow(Child<Panel>("Panel2")).bottom() + 1);
        EXPECT_FALSE(placed.intersects(tabs)) << placed.x() << " " << tabs.right();
        EXPECT_FALSE(placed.intersects(pages));
        EXPECT_TRUE(InWindow(notebook).contains(placed));
        // No tab squeezed aside.
        EXPECT_EQ(notebook->tabBar()->width(), notebook->tabBar()->sizeHint().width());
    }

    std::vector<std::size_t> testsDoneAtCheck;
    ConditionsLine* line = nullptr;
    QTabWidget* notebook = nullptr;
};

TEST_F(ConditionsLineTest, NamesTheMostSeriousFindingBesideTheTabsCoveringNothing)
{
    window->show();
    ProcessEvents();
    // Taken while the line is still hidden, as the reference for the last geometry check.
    const auto before = TabsAndPages();
    EXPECT_FALSE(line->isVisible());

    BoxAnswerer answerer;
    Button("GradientButton2000X5")->click();
    ProcessEvents();

    // Each test checked just before it started; run-all went through without a box.
    EXPECT_EQ(testsDoneAtCheck, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
    EXPECT_TRUE(answerer.boxes.empty());

    ASSERT_TRUE(line->isVisible());
    // Four checks each give the virtual machine hint and one adds the renderer warning: five
    // findings, of which the warning is shown and four are counted. The same hint from different
    // tests counts each time.
    EXPECT_EQ(line->Text(), QString::fromStdString("Warnung: " + kSoftware.text) + QStringLiteral(" (und 4 weitere)"));
    const QString list = line->toolTip();
    EXPECT_TRUE(list.contains(QStringLiteral("Vor dem Test „Grafikkarte“:")));
    EXPECT_TRUE(list.contains(QStringLiteral("Vor dem Test „Festplatte“:")));
    EXPECT_TRUE(list.contains(QStringLiteral("Hinweis: Der Rechner ist eine virtuelle Maschine.")));
    EXPECT_TRUE(list.contains(QStringLiteral("Warnung: OpenGL zeichnet ohne Grafikkarte")));
    // A line squeezed to almost nothing would also cover nothing, so it needs some width for the
    // checks below to mean anything.
    EXPECT_GT(line->width(), 100);

    // Bars wider than the window, on every page and at two window widths.
    for (const ResultButton bar : {ResultButton::Cpu, ResultButton::Gpu, ResultButton::Ram, ResultButton::Disk, ResultButton::Overall}) {
        window->ShowScore(bar, 20000);  // 5000 pixels, wider than the window
    }
    for (const int width : {729, 1200}) {
        window->resize(width, window->height());
        for (int page = 0; page < 4; ++page) {
            notebook->setCurrentIndex(page);
            ProcessEvents();
            SCOPED_TRACE(std::to_string(width) + " page " + std::to_string(page));
            ExpectTheLineCoversNothing();
        }
    }
    window->resize(729, window->height());
    notebook->setCurrentIndex(0);
    ProcessEvents();
    // Width and page are back at their starting values, so a difference here would mean that the
    // tabs or pages had moved.
    EXPECT_EQ(TabsAndPages(), before);

    // A click shows the whole list at once.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), line->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Delivered before the call returns, so the tooltip can be checked right away.
    QApplication::sendEvent(line, &press);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), list);
    // The tooltip belongs to the application, not to this window, and could otherwise stay up into
    // the next test.
    QToolTip::hideText();
}

TEST_F(ConditionsLineTest, ATestRunAgainReplacesItsFindingsAndAQuietOneShowsNothing)
{
    window->show();
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    EXPECT_EQ(line->Text(), QStringLiteral("Hinweis: Der Rechner ist eine virtuelle Maschine."));

    // From here the check finds nothing, so the second run of the same test must remove the hint
    // left by the first.
    window->CheckConditionsWith([](const ConditionRequest&) { return std::vector<Finding>{}; });
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(line->Text().isEmpty());
}

TEST_F(ConditionsLineTest, ADriveOnTheDiskTestsCeilingJoinsItsFindings)
{
    struct Case {
        const char* name;
        std::uint32_t readRate;
        QString text;
    };
    // One step apart at the limit: 1999999 adds nothing, 2000000 already counts as on the ceiling.
    const Case cases[] = {
        {"below", 1999999, QStringLiteral("Hinweis: Der Rechner ist eine virtuelle Maschine.")},
        {"on the ceiling", 2000000, QStringLiteral("Hinweis: Der Rechner ist eine virtuelle Maschine. (und 1 weitere)")},
    };
    window->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays below the ceiling in both cases, so the read rate alone decides.
        results.DiskWriteRate = 1500000;
        results.DiskReadRate = c.readRate;
        Button("GradientButton2000X4")->click();
        ProcessEvents();
        // Each click replaces the disk test's earlier findings, so the second case counts one
        // further finding and not two.
        EXPECT_EQ(line->Text(), c.text);
        EXPECT_EQ(line->toolTip().contains(QStringLiteral("Das Laufwerk ist schneller, als der Festplatten-Test messen kann")),
                  c.readRate == 2000000);
    }
}

// What the speed reference read around the RAM test's workloads joins the findings after the test.
TEST_F(ConditionsLineTest, AReferenceThatSlowedDuringATestJoinsItsFindingsAndIsStored)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();

    results.Series.SpeedReferenceRamUs = {4012, 4030, 4021, 3998};  // even: nothing to add
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    EXPECT_EQ(line->Text(), QStringLiteral("Hinweis: Der Rechner ist eine virtuelle Maschine."));

    // The slowest reading is 1370 against 1000 for the fastest, 370 / 1000 = 37 %, the figure in
    // the text below. The even series above spans only 3998 to 4030, under 1 %.
    results.Series.SpeedReferenceRamUs = {1000, 1010, 1000, 1370};
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    const QString slowed = QStringLiteral("Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um 37 %): "
                                          "Die RAM-Punkte sind unsicher. Betroffen: Zugriffszeit.");
    // The warning goes ahead of the virtual machine hint, although it is found only after the test
    // and the hint before it.
    EXPECT_EQ(line->Text(), QStringLiteral("Warnung: ") + slowed + QStringLiteral(" (und 1 weitere)"));
    EXPECT_TRUE(line->toolTip().contains(slowed)) << line->toolTip().toStdString();

    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 2u);
    // The newer run comes first: runs[0] is the slowed one, runs[1] the even one.
    EXPECT_NE(runs[0].recordJson.find("speed-reference"), std::string::npos);
    EXPECT_EQ(runs[1].recordJson.find("speed-reference"), std::string::npos);
}

TEST_F(ConditionsLineTest, TheStoredRecordKeepsTheFindings)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    // Starts the graphics test, whose request names the renderer. The window is not shown here, so
    // storing the findings must not depend on the line being visible.
    Button("GradientButton2000X2")->click();

    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].recordJson.find("\"Conditions\""), std::string::npos);
    // This is the finding's identifier, which its German text does not contain, so the record must
    // keep more than the displayed words.
    EXPECT_NE(runs[0].recordJson.find("software-renderer"), std::string::npos);
}

}  // namespace
}  // namespace tarvok::gui::testing
