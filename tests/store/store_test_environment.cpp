#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "store_test_support.h"

namespace tarvok::testing {
namespace {

// Qt SQL loads its drivers through the application object.
struct Application {
    int argc = 1;
    char name[20] = "tarvok_store_tests";
    std::array<char*, 2> argv{name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<PostgresServer> postgres;
    bool postgresTried = false;
    std::vector<std::filesystem::path> folders;
};

Application& App()
{
    static Application app;
    return app;
}

class StoreEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { App().application = std::make_unique<QCoreApplication>(App().argc, App().argv.data()); }
    void TearDown() override
    {
        App().postgres.reset();
        std::error_code ec;
        for (const auto& folder : App().folders) std::filesystem::remove_all(folder, ec);
        App().application.reset();
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StoreEnvironment);

}  // namespace

PostgresServer* SharedPostgres()
{
    Application& app = App();
    if (!app.postgresTried) {
        app.postgresTried = true;
        if (PostgresServer::Available()) {
            app.postgres = std::make_unique<PostgresServer>();
            if (!app.postgres->Start()) {
                ADD_FAILURE() << "PostgreSQL did not start: " << app.postgres->Error();
                app.postgres.reset();
            }
        }
    }
    return app.postgres.get();
}

StoredRun SampleRun(const std::string& host, std::uint32_t cpuScore)
{
    StoredRun run;
    run.timeUtc = "2026-12-15T20:10:05Z";
    run.hostName = host;
    run.machineHash = "0123456789abcdef";
    run.cpuName = "Prüf-CPU \"X\" 3 GHz";
    run.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    run.kernel = "Linux 6.1.0";
    run.programVersion = "9.4";
    run.tests = "cpu,gpu,ram,disk";
    run.cpuScore = cpuScore;
    run.gpuScore = 4000000000u;  // beyond a signed 32-bit column
    run.ramScore = 3;
    run.diskScore = 4;
    run.overallScore = 5;
    run.coresScore = 6;
    run.repeatGroup = "gruppe-1";
    run.recordJson = "{\"CpuScore\": " + std::to_string(cpuScore) + ", \"CpuName\": \"Prüf-CPU\"}";
    run.runId = NewRunId();
    run.revisions = "cpu=2,gpu=1,ram=1,disk=1";
    return run;
}

std::string StoreScratchFolder()
{
    static int serial = 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tarvok-store-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(folder);
    App().folders.push_back(folder);
    return folder.string();
}

}  // namespace tarvok::testing
