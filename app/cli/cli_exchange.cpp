#include "app/cli/cli_exchange.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <optional>

#include "app/cli/cli_store.h"
#include "app/record/measured_tests.h"
#include "app/record/record_import.h"
#include "app/record/results_json.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

// A stored run's record as a file: the row's origin and run id where the record itself does not
// name them (runs stored before records carried them).
SavedRecord ExportedRecordOf(const StoredRun& run)
{
    SavedRecord record = ResultsFromJson(run.recordJson);
    if (record.runId.empty()) record.runId = run.runId;
    if (record.origin.hostName.empty() && record.origin.machineHash.empty()) {
        record.origin = {run.hostName, run.machineHash, run.kernel, run.programVersion, run.timeUtc, run.repeatGroup};
    }
    return record;
}

}  // namespace

int RunImport(const CliRequest& request, CliEnvironment& environment)
{
    std::optional<ResultsStore> store;
    try {
        store.emplace(CliStoreLocation(request, environment));
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    int status = 0;
    for (const std::string& file : request.importFiles) {
        try {
            const StoredRun run = ImportedRunOf(ReadResultsFile(file));
            if (const auto id = store->IdOfRun(run.runId)) {
                PrintText(*environment.err, file + ": schon gespeichert als Lauf " + std::to_string(*id) + " (" + MachineLabel(run) +
                                                "), übersprungen\n");
                continue;
            }
            const std::int64_t id = store->Insert(run);
            const std::string procedure = OtherProcedureText(run);
            PrintText(*environment.err, file + ": gespeichert als Lauf " + std::to_string(id) + " (" + MachineLabel(run) + ")" +
                                            (procedure.empty() ? "" : "; " + procedure) + "\n");
        } catch (const StoreError& e) {
            PrintError(environment, e.what());
            return 2;
        } catch (const std::exception& e) {
            PrintError(environment, file + ": nicht übernommen: " + e.what());
            status = 1;
        }
    }
    return status;
}

int RunExport(const CliRequest& request, CliEnvironment& environment)
{
    std::vector<StoredRun> runs;
    try {
        ResultsStore store(CliStoreLocation(request, environment), StoreAccess::Read);
        const int limit = request.historyLimit > 0 ? request.historyLimit : std::numeric_limits<int>::max();
        runs = store.History({limit, request.historyMachine});
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    const std::filesystem::path folder(request.exportFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        PrintError(environment, "Der Ordner \"" + folder.string() + "\" lässt sich nicht anlegen: " + ec.message());
        return 1;
    }
    int status = 0;
    int written = 0;
    for (const StoredRun& run : runs) {
        const std::string path = (folder / ("tarvok-lauf-" + std::to_string(run.id) + ".json")).string();
        try {
            WriteResultsFile(path, ExportedRecordOf(run));
            ++written;
        } catch (const std::exception& e) {
            PrintError(environment, "Lauf " + std::to_string(run.id) + ": " + e.what());
            status = 1;
        }
    }
    PrintText(*environment.err, std::to_string(written) + (written == 1 ? " Lauf" : " Läufe") + " nach " + folder.string() + " geschrieben\n");
    return status;
}

}  // namespace tarvok
