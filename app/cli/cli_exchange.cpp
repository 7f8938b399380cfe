/*
 * Moves stored runs between the results store and JSON files, in both directions. RunImport reads
 * all files into memory first and only then stores them one by one, checking each run id against
 * the store before and after the insert. RunExport reads the runs, creates the folder and writes
 * one file per run under the name from ExportFileName. Both report on the error stream, carry on
 * after a problem with a single record or file, and return the worst outcome as exit status.
 */
#include "app/cli/cli_exchange.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "app/cli/cli_store.h"
#include "app/findings/speed_reference_findings.h"
#include "app/record/measured_tests.h"
#include "app/record/record_import.h"
#include "app/record/results_json.h"
#include "platform/whole_file.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

// Letters, digits, ".", "_" and "-" as they are, anything else (bytes of other characters too) "_".
std::string FileNamePart(const std::string& text, std::size_t most)
{
    // The limit counts bytes and is applied before the replacement. Each byte of a multi-byte
    // character becomes its own underscore, so in UTF-8 "Büro PC" turns into "B__ro_PC".
    std::string part;
    for (const char c : text.substr(0, most)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        part += plain ? c : '_';
    }
    return part;
}

// Why a record is not stored when its run id is taken by a stored run that is not the same run.
std::string RunIdClash(const StoredRun& stored, const StoredRun& run)
{
    // Called only after SameRun has said no, so an equal machine hash leaves differing content as
    // the reason.
    const bool otherMachine = stored.machineHash != run.machineHash;
    return "Die RunId " + run.runId + " gehört schon zu Lauf " + std::to_string(stored.id) + " (" + MachineLabel(stored) + ", " +
           stored.timeUtc + ")" + (otherMachine ? ", einem Lauf eines anderen Rechners" : ", einem Lauf desselben Rechners mit anderem Inhalt") +
           "; der gespeicherte Lauf bleibt unverändert.";
}

}  // namespace

int RunImport(const CliRequest& request, CliEnvironment& environment)
{
    std::optional<ResultsStore> store;
    try {
        // Opened before the files are read, so an unusable store ends the call at once with status
        // 2.
        store.emplace(CliStoreLocation(request, environment));
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    // Every file is read first: a file that cannot be read is a wrong call, and nothing is stored.
    std::vector<std::pair<std::string, SavedRecord>> records;
    int status = 0;
    bool unreadable = false;
    for (const std::string& file : request.importFiles) {
        try {
            records.emplace_back(file, ReadResultsFile(file));
        } catch (const RecordFormatError& e) {
            // The file was readable but its content is refused: the other files still go in, and
            // the status becomes 1.
            PrintError(environment, file + ": nicht übernommen: " + e.what());
            status = 1;
        } catch (const std::exception& e) {
            PrintError(environment, e.what());
            // Reading goes on so that every unreadable file is named in one call, not just the
            // first.
            unreadable = true;
        }
    }
    if (unreadable) {
        PrintError(environment, "Es wurde nichts übernommen.");
        return 2;
    }
    for (const auto& [file, record] : records) {
        try {
            // Inside the try block, so a record that cannot become a run is refused alone. With
            // three files of which the second is refused, the first and third are stored and the
            // status is 1.
            StoredRun run = ImportedRunOf(record);
            run.flagged = FlaggedTestsText(record.conditions);
            // A run id already in the store is either the same run, which is skipped without
            // changing the status, or a clash, which is refused.
            if (const auto id = store->IdOfRun(run.runId)) {
                const auto stored = store->Load(*id);
                if (!stored || !SameRun(*stored, run)) throw ImportRefused(stored ? RunIdClash(*stored, run) : "Die RunId ist vergeben.");
                PrintText(*environment.err, file + ": schon gespeichert als Lauf " + std::to_string(*id) + " (" + MachineLabel(*stored) +
                                                "), übersprungen\n");
                continue;
            }
            const std::int64_t id = store->Insert(run);
            // Another import may have stored a run under the same id in the meantime.
            const auto stored = store->Load(id);
            // The run is read back and compared, so success is reported only when the store really
            // holds this run under the returned id.
            if (!stored || !SameRun(*stored, run)) throw ImportRefused(stored ? RunIdClash(*stored, run) : "Die RunId ist vergeben.");
            const std::string procedure = OtherProcedureText(run);
            PrintText(*environment.err, file + ": gespeichert als Lauf " + std::to_string(id) + " (" + MachineLabel(run) + ")" +
                                            (procedure.empty() ? "" : "; " + procedure) + "\n");
        } catch (const StoreError& e) {
            // A store error ends the import, since the remaining records need the same store.
            // Records inserted before it are not taken back here.
            PrintError(environment, e.what());
            return 2;
        } catch (const std::exception& e) {
            PrintError(environment, file + ": nicht übernommen: " + e.what());
            status = 1;
        }
    }
    return status;
}

std::string ExportFileName(const StoredRun& run)
{
    return "tarvok-" + FileNamePart(run.hostName, 24) + "-" + FileNamePart(run.machineHash, 6) + "-" + FileNamePart(run.runId, 64) + ".json";
}

int RunExport(const CliRequest& request, CliEnvironment& environment)
{
    std::vector<StoredRun> runs;
    try {
        ResultsStore store(CliStoreLocation(request, environment), StoreAccess::Read);
        // Zero or a negative limit means all runs.
        const int limit = request.historyLimit > 0 ? request.historyLimit : std::numeric_limits<int>::max();
        runs = store.History({limit, request.historyMachine});
    } catch (const std::exception& e) {
        PrintError(environment, e.what());
        return 2;
    }
    const std::filesystem::path folder(request.exportFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists is no error, so this is reached only when it could not be made.
    if (ec) {
        PrintError(environment, "Der Ordner \"" + folder.string() + "\" lässt sich nicht anlegen: " + ec.message());
        return 1;
    }
    int status = 0;
    // A replaced file counts as written too. Two created, one replaced and one unchanged give 3
    // written, 1 of them replaced, and 1 unchanged.
    int written = 0, replaced = 0, unchanged = 0, passed = 0;
    for (const StoredRun& run : runs) {
        const std::string path = (folder / ExportFileName(run)).string();
        try {
            switch (WriteOwnFile(path, ResultsToJson(ExportedRecordOf(run)))) {
            case OwnFileOutcome::Created: ++written; break;
            case OwnFileOutcome::Replaced:
                ++written;
                ++replaced;
                PrintText(*environment.err, "\"" + path + "\" ersetzt: die eigene Datei hielt einen anderen Datensatz dieses Laufs\n");
                break;
            case OwnFileOutcome::Unchanged:
                ++unchanged;
                PrintText(*environment.err, "\"" + path + "\" unverändert gelassen: sie hält schon diesen Lauf\n");
                break;
            }
        } catch (const FileLeftAlone& e) {
            // Only files left alone count as passed over; other write failures are named and set
            // the status but do not appear in the summary.
            PrintError(environment, "Lauf " + std::to_string(run.id) + ": " + e.what());
            ++passed;
            status = 1;
        } catch (const std::exception& e) {
            PrintError(environment, "Lauf " + std::to_string(run.id) + ": " + e.what());
            status = 1;
        }
    }
    std::string summary = std::to_string(written) + (written == 1 ? " Lauf" : " Läufe") + " nach " + folder.string() + " geschrieben";
    if (replaced > 0) summary += ", davon " + std::to_string(replaced) + " ersetzt";
    if (unchanged > 0) summary += "; " + std::to_string(unchanged) + " schon vorhanden und unverändert";
    if (passed > 0) summary += "; " + std::to_string(passed) + " übergangen";
    PrintText(*environment.err, summary + "\n");
    return status;
}

}  // namespace tarvok
