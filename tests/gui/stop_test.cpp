// Closing the window during the disk test stops it: the file goes, nothing is kept.
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>

#include "fake_tick_source.h"
#include "memdisk/disk_benchmark.h"
#include "platform/memory_status.h"
#include "platform/stop_request.h"
#include "scratch_folder.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

TEST(WindowStop, ClosingTheWindowDuringTheDiskTestDeletesTheFileAndKeepsNothing)
{
    tarvok::testing::ScratchFolder drive("fenster-abbruch");
    ASSERT_FALSE(drive.Path().empty());
    QTemporaryDir data;
    SetMemoryStatusProvider([] { return MemoryStatus{20u << 20, 16u << 20, 20u << 20, 16u << 20}; });
    tarvok::testing::FakeTickSource ticks{0, 100};
    ScopedTickSource scopedTicks(ticks);

    BenchResults results;
    results.PhysMemMB = 20;  // four blocks of 10 MiB
    TestDrivers drivers;
    drivers.disk = RunDiskBenchmark;
    MainWindow window(results, drivers);
    const StoreLocation store = ParseStoreAddress("", data.path().toStdString());
    RunKeeper keeper(store);
    window.KeepRunsIn(&keeper, {"fenster-test", "00112233aabbccdd", "Linux"});
    auto* drives = window.findChild<QComboBox*>(QStringLiteral("DriveComboBox1"));
    ASSERT_NE(drives, nullptr);
    drives->addItem(QString::fromStdString(drive.Path()));
    drives->setCurrentIndex(drives->count() - 1);
    window.show();
    BoxAnswerer answerer;

    // The user closes the window while the first block is written.
    QTimer::singleShot(0, &window, &QWidget::close);
    window.findChild<GradientButton*>(QStringLiteral("GradientButton2000X4"))->click();
    for (int round = 0; round < 3; ++round) QApplication::processEvents();

    EXPECT_TRUE(std::filesystem::is_empty(drive.Path()));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.TestRunning());
    EXPECT_EQ(results.DiskScore, 0u);
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store.sqlitePath)));
    EXPECT_LT(ticks.Slept(), 5000u);  // ended before the access phase's pause was over
    SetMemoryStatusProvider({});
    ClearStopRequest();
}

}  // namespace
}  // namespace tarvok::gui::testing
