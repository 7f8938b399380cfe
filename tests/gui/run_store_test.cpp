#include <QDir>
#include <QTemporaryDir>
#include <fstream>

#include "small_file_system.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

using RunStoreTest = WindowFixture;

TEST_F(RunStoreTest, EveryFinishedTestIsKeptWithTheRecordAsItStands)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    Button("GradientButton2000X3")->click();
    Button("GradientButton2000X4")->click();

    const std::vector<StoredRun> runs = ResultsStore(location).History({20, ""});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].tests, "disk");
    EXPECT_EQ(runs[0].ramScore, 900u);  // the record as it stands after the disk test
    EXPECT_EQ(runs[0].diskScore, 600u);
    EXPECT_EQ(runs[1].tests, "ram");
    EXPECT_EQ(runs[1].diskScore, 0u);
    EXPECT_EQ(runs[1].hostName, "fenster-test");
}

TEST_F(RunStoreTest, AStoreThatCannotBeWrittenIsNamedOnceAndTheRunsWait)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("kaputt.sqlite")).toStdString();
    std::ofstream(file) << std::string(4096, '#');
    const StoreLocation location = ParseStoreAddress(file, folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    BoxAnswerer answerer;
    Button("GradientButton2000X3")->click();
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].find("wartet in"), std::string::npos) << answerer.boxes[0];
    EXPECT_EQ(ran, (std::vector<std::string>{"ram", "ram"}));
    EXPECT_EQ(QDir(QString::fromStdString(location.spoolFolder)).entryList({QStringLiteral("*.lauf")}).size(), 2);
}

TEST_F(RunStoreTest, ARunNeitherStoreNorSpoolTakesIsShownInTheBoxWithItsCause)
{
    QTemporaryDir folder;
    tarvok::testing::SmallFileSystem disk(folder.filePath(QStringLiteral("voll")).toStdString(), "512k");
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    disk.Fill();
    const StoreLocation location = ParseStoreAddress(disk.Path() + "/ergebnisse.sqlite", disk.Path());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    window->show();
    BoxAnswerer answerer;
    Button("GradientButton2000X3")->click();
    ProcessEvents();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].find("Kein Platz auf dem Datenträger"), std::string::npos) << answerer.boxes[0];
    EXPECT_NE(answerer.boxes[0].find(location.spoolFolder), std::string::npos) << answerer.boxes[0];
    EXPECT_NE(answerer.boxes[0].find("wird nicht gespeichert"), std::string::npos) << answerer.boxes[0];
    EXPECT_EQ(ran, (std::vector<std::string>{"ram"}));
}

}  // namespace
}  // namespace tarvok::gui::testing
