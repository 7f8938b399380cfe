/*
 * Checks what the results store holds after start buttons are pressed. Each test gives the window
 * a RunKeeper for a location in a temporary folder, clicks, and reads the runs back through a
 * ResultsStore of its own on the same location. One press makes at most one run, however many
 * tests it starts, and the newest run comes first. A run names only the tests it measured itself;
 * totals from earlier presses are listed as carried. The last two tests take away the store, and
 * then the waiting place as well, and look at the message the user gets.
 */
#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <stdexcept>

#include "app/record/results_json.h"
#include "platform/stop_request.h"
#include "small_file_system.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

using RunStoreTest = WindowFixture;

TEST_F(RunStoreTest, EachPressOfAStartButtonIsOneRunOfItsTest)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    Button("GradientButton2000X3")->click();
    Button("GradientButton2000X4")->click();

    // Opened separately from the keeper, so the check sees what was really stored and not what the
    // keeper remembers.
    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 2u);
    // The disk button was pressed last, so its run is at index 0 and the memory run at index 1.
    EXPECT_EQ(runs[0].tests, "disk");
    EXPECT_EQ(runs[0].diskScore, 600u);
    // The memory total the record carries from the press before is not this run's measurement.
    EXPECT_EQ(runs[0].ramScore, 0u);
    EXPECT_EQ(runs[0].carried, "ram");
    // The stored record keeps the carried total of 900, while the row's own column above shows 0
    // for it.
    EXPECT_EQ(ResultsFromJson(runs[0].recordJson).results.RamScore, 900u);  // the record as it stands
    EXPECT_EQ(runs[1].tests, "ram");
    EXPECT_EQ(runs[1].diskScore, 0u);
    EXPECT_EQ(runs[1].hostName, "fenster-test");
    EXPECT_EQ(runs[1].revisions, "ram=1");
}

// A press of "Mehrkern" after a press of "RAM": a run of its own naming only the thread-scaling
// test; the next press of "RAM" does not count the Mehrkern total it carries as measured.
TEST_F(RunStoreTest, APressOfMehrkernIsARunOfItsOwn)
{
    // A copy of the fixture's drivers in which only the thread-scaling test is replaced, so the
    // memory button behaves as usual.
    TestDrivers drivers = Drivers();
    drivers.cores = [this](BenchResults& r, Host&, const Options&) {
        ran.push_back("cores");
        r.Cores.measured = true;
        r.Cores.multiCorePoints = 1234;
    };
    // The drivers are handed over on construction, so changing one takes a new window. It has to
    // be given the keeper as well, which happens below.
    window = std::make_unique<MainWindow>(results, drivers);
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    Button("GradientButton2000X3")->click();
    Child<QAbstractButton>("CoresStart")->click();
    Button("GradientButton2000X3")->click();

    EXPECT_EQ(ran, (std::vector<std::string>{"ram", "cores", "ram"}));
    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].tests, "ram");
    EXPECT_EQ(runs[2].coresScore, 0u);
    EXPECT_EQ(runs[1].tests, "cores");
    EXPECT_EQ(runs[1].coresScore, 1234u);
    EXPECT_EQ(runs[1].ramScore, 0u);
    EXPECT_EQ(runs[1].carried, "ram");
    // The second memory press is a run of its own again, and now the thread-scaling total is the
    // one carried along.
    EXPECT_EQ(runs[0].tests, "ram");
    EXPECT_EQ(runs[0].coresScore, 0u);
    EXPECT_EQ(runs[0].carried, "cores");
    EXPECT_NE(runs[0].runId, runs[1].runId);
}

// "Gesamt" with the graphics test failing: one run naming the three tests it measured, kept as soon
// as the first had finished and replaced in place after each further one.
TEST_F(RunStoreTest, APressOfGesamtIsOneRunNamingTheTestsItMeasured)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    BoxAnswerer answerer;
    std::vector<std::size_t> rowsBeforeEachTest;
    duringTest = [&](Host&) {
        // Counts the stored runs as each driver starts, which shows when the row appears and that
        // it stays a single one.
        rowsBeforeEachTest.push_back(ResultsStore(location).History({20, ""}).size());
        if (ran.back() == "gpu") throw std::runtime_error("Kein OpenGL");
    };
    Button("GradientButton2000X5")->click();
    ProcessEvents();

    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
    // Nothing is stored before the processor test. Its end writes the row, the failed graphics
    // test adds none, and the memory test replaces the row in place, so the count stays at 1.
    EXPECT_EQ(rowsBeforeEachTest, (std::vector<std::size_t>{0, 1, 1, 1}));
    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tests, "cpu,ram,disk");
    EXPECT_EQ(runs[0].cpuScore, 800u);
    EXPECT_EQ(runs[0].gpuScore, 0u);
    EXPECT_EQ(runs[0].ramScore, 900u);
    EXPECT_EQ(runs[0].diskScore, 600u);
    // Every total in the record was measured by this press, so nothing is carried.
    EXPECT_EQ(runs[0].carried, "");
    // One of the four totals is missing, so the run has no overall rating; the column is empty and
    // not zero.
    EXPECT_EQ(runs[0].overallScore, std::nullopt);
    // Revisions are listed for the measured tests alone, in the order they ran.
    EXPECT_EQ(runs[0].revisions, "cpu=2,ram=1,disk=1");
    const SavedRecord record = ResultsFromJson(runs[0].recordJson);
    EXPECT_EQ(record.tests, (std::vector<std::string>{"cpu", "ram", "disk"}));
    // The row and the record inside it carry the same identifier, so either leads to the other.
    EXPECT_EQ(record.runId, runs[0].runId);
}

// A stop during the third test of "Gesamt": the two finished tests are kept as one run.
TEST_F(RunStoreTest, AStopMidwayKeepsWhatFinished)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    duringTest = [&](Host&) {
        // The hook runs before the memory total counts as measured, so the stop leaves just the
        // two tests that came before it, and the disk test is never reached.
        if (ran.back() == "ram") throw TestStopped{};
    };
    Button("GradientButton2000X5")->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram"}));
    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tests, "cpu,gpu");
}

// A test that fails after setting its total (the memory test's stability part) leaves the total as
// it was before it: in the record, in the overall rating and in the store.
TEST_F(RunStoreTest, AFailedTestLeavesItsTotalAsItWas)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    BoxAnswerer answerer;
    // A good run first, so there is a total of 900 for the failed run to fall back to.
    Button("GradientButton2000X3")->click();
    ASSERT_EQ(results.RamScore, 900u);

    TestDrivers drivers = Drivers();
    bool failRam = true;
    // The working driver is kept so that the replacement can hand over to it whenever failRam is
    // false.
    const TestDriver ram = drivers.ram;
    // The new window works on the same results, so the 900 from the first press is still there.
    // The lambda sits in third place, where the memory driver belongs.
    window = std::make_unique<MainWindow>(results, TestDrivers{drivers.cpu, drivers.gpu, [&](BenchResults& r, Host& host, const Options& o) {
                                                                   if (!failRam) return ram(r, host, o);
                                                                   ran.push_back("ram");
                                                                   r.RamScore = 1;  // set before the part that fails
                                                                   r.RamLatencyScore = 1;
                                                                   throw std::runtime_error("Speicherfehler");
                                                               },
                                                               drivers.disk, drivers.cores});
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    Child<GradientButton>("GradientButton2000X3")->click();
    ProcessEvents();
    // The driver had already written 1 into both fields when it threw. The total is back at 900
    // and the latency score at 0, their values before the press.
    EXPECT_EQ(results.RamScore, 900u);
    EXPECT_EQ(results.RamLatencyScore, 0u);

    // "Gesamt" after an overall rating measures everything again; the failed test leaves no total.
    results.CpuScore = results.GpuScore = results.DiskScore = 5;
    // With a working memory test this "Gesamt" ends with all four totals and an overall rating on
    // its bar, which is what makes the next press start afresh.
    failRam = false;
    Child<GradientButton>("GradientButton2000X5")->click();
    ProcessEvents();
    ASSERT_FALSE(Child<GradientButton>("GradientButton2000X10")->isHidden());
    failRam = true;
    Child<GradientButton>("GradientButton2000X5")->click();
    ProcessEvents();
    // Here the fallback is 0 and not 900: the fresh start had cleared the totals before the memory
    // test failed.
    EXPECT_EQ(results.RamScore, 0u);
    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    // Four presses but three runs, as a press that measured nothing leaves no row.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].tests, "cpu,gpu,disk");
    EXPECT_EQ(runs[0].ramScore, 0u);
    EXPECT_EQ(runs[0].overallScore, std::nullopt);
    EXPECT_EQ(ResultsFromJson(runs[0].recordJson).results.RamScore, 0u);
}

TEST_F(RunStoreTest, AStoreThatCannotBeWrittenIsNamedOnceAndTheRunsWait)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("kaputt.sqlite")).toStdString();
    // 4096 bytes of '#' do not begin with the SQLite file header, so the file exists but cannot be
    // used as a database.
    std::ofstream(file) << std::string(4096, '#');
    const StoreLocation location = ParseStoreAddress(file, folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    BoxAnswerer answerer;
    Button("GradientButton2000X3")->click();
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    // Two runs could not be stored, but the user is told once only, not after every press.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].find("wartet in"), std::string::npos) << answerer.boxes[0];
    EXPECT_EQ(ran, (std::vector<std::string>{"ram", "ram"}));
    // Both runs wait in the spool folder, each in a file of its own, so the second has not
    // replaced the first.
    EXPECT_EQ(QDir(QString::fromStdString(location.spoolFolder)).entryList({QStringLiteral("*.lauf")}).size(), 2);
}

TEST_F(RunStoreTest, ARunNeitherStoreNorSpoolTakesIsShownInTheBoxWithItsCause)
{
    QTemporaryDir folder;
    tarvok::testing::SmallFileSystem disk(folder.filePath(QStringLiteral("voll")).toStdString(), "512k");
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    // Filled before the keeper gets its first run, so there is no room for a database nor for a
    // waiting file.
    disk.Fill();
    // Store and spool folder both lie on the full disk, which closes the second way out as well.
    const StoreLocation location = ParseStoreAddress(disk.Path() + "/ergebnisse.sqlite", disk.Path());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    BoxAnswerer answerer;
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    // The message has to name the cause, the folder that was tried and the outcome. This box is
    // the one place where the user learns that the run is lost.
    EXPECT_NE(answerer.boxes[0].find("Kein Platz auf dem Datenträger"), std::string::npos) << answerer.boxes[0];
    EXPECT_NE(answerer.boxes[0].find(location.spoolFolder), std::string::npos) << answerer.boxes[0];
    EXPECT_NE(answerer.boxes[0].find("wird nicht gespeichert"), std::string::npos) << answerer.boxes[0];
    // The measurement itself went through; only keeping it failed.
    EXPECT_EQ(ran, (std::vector<std::string>{"ram"}));
}

}  // namespace
}  // namespace tarvok::gui::testing
