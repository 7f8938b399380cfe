// Stores runs into a results store from a process of its own, for the tests of many writers at
// once: tarvok_store_writer ADDRESS DATA-FOLDER COUNT TAG. Each run opens the store anew, as a
// benchmark run does. Exits 1 at the first run that cannot be stored.

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "store/results_store.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: tarvok_store_writer ADDRESS DATA-FOLDER COUNT TAG\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const int count = std::stoi(argv[3]);
    try {
        const tarvok::StoreLocation location = tarvok::ParseStoreAddress(argv[1], argv[2]);
        for (int n = 0; n < count; ++n) {
            tarvok::StoredRun run;
            run.timeUtc = "2026-12-15T10:00:00Z";
            run.hostName = argv[4];
            run.machineHash = "feedfacecafebeef";
            run.tests = "ram";
            run.ramScore = static_cast<std::uint32_t>(n);
            run.recordJson = "{\"RamScore\": " + std::to_string(n) + "}";
            tarvok::ResultsStore store(location);
            store.Insert(run);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvok_store_writer %s: %s\n", argv[4], e.what());
        return 1;
    }
    return 0;
}
