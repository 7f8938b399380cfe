/*
 * Brings finished runs into the results store and falls back on the spool when the store throws.
 * Keep opens the store, moves each waiting run over by claiming, inserting and finishing it, then
 * inserts the new run. A StoreError anywhere on that path ends the moving and sends the new run to
 * the spool. What the keeper has already told the user is remembered between calls, so a store
 * that stays down is not announced at every run.
 */
#include "store/run_keeper.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>

#include "store/private_files.h"
#include "store/results_store.h"
#include "store/run_spool.h"

namespace tarvok {
namespace {

// Earlier versions had one spool, "warteschlange", for every store of a folder. Its runs are not
// taken in any more, as nobody can tell which store they were for; the user hears of them instead.
std::string OldSpoolNote(const std::string& spoolFolder)
{
    // A neighbour of the store's own spool: for /x/spools/a this is /x/spools/warteschlange.
    const std::string old = std::filesystem::path(spoolFolder).parent_path().string() + "/warteschlange";
    struct stat seen {};
    if (::lstat(old.c_str(), &seen) != 0 || !DistrustOf(seen, true).empty()) return {};
    DIR* const list = ::opendir(old.c_str());
    if (list == nullptr) return {};
    int waiting = 0;
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        // Counts the facts files alone, one per waiting run; the .json beside each would count it
        // twice.
        if (name.size() > 5 && name.ends_with(".lauf")) ++waiting;
    }
    ::closedir(list);
    if (waiting == 0) return {};
    return "In " + old + " " + (waiting == 1 ? "wartet noch 1 Lauf" : "warten noch " + std::to_string(waiting) + " Läufe") +
           " einer früheren Version von Tarvok. Jede Datenbank hat jetzt eine eigene Warteschlange, und für welche diese Läufe "
           "waren, steht nicht fest: sie werden nicht übernommen. Jede Datei *.json darin ist ein Ergebnis-Datensatz, den "
           "--report-from liest.";
}

}  // namespace

RunKeeper::RunKeeper(StoreLocation location) : location_(std::move(location)) {}

RunKeeper::Outcome RunKeeper::Keep(const StoredRun& run)
{
    Outcome outcome;
    RunSpool spool(location_.spoolFolder);
    try {
        ResultsStore store(location_);
        // Oldest first, as Pending sorts by names that begin with the time of spooling.
        for (const RunSpool::Waiting& waiting : spool.Pending()) {
            if (!spool.Claim(waiting.name)) continue;  // another process takes it
            std::int64_t id = 0;
            try {
                id = store.Insert(waiting.run, true);
            } catch (...) {
                // The claim goes back before the error travels on, so that the next Keep finds
                // this run waiting again. Runs inserted before it stay in movedIn.
                spool.Release(waiting.name);
                throw;
            }
            spool.Finish(waiting.name);
            outcome.movedIn.push_back(id);
        }
        outcome.id = store.Insert(run, true);
    } catch (const StoreError& error) {
        try {
            spool.Put(run);
            if (!told_) {
                outcome.notice = "Die Ergebnis-Datenbank ist nicht verfügbar: " + std::string(error.what()) +
                                 "\rDer Lauf wartet in " + location_.spoolFolder +
                                 " und kommt beim nächsten Speichern in die Datenbank.";
            }
        } catch (const std::exception& spoolError) {
            // A lost run is reported each time, whatever told_ says, because its result is gone
            // for good.
            outcome.lost = true;
            outcome.notice = "Die Ergebnis-Datenbank ist nicht verfügbar: " + std::string(error.what()) +
                             "\rAuch die Warteschlange nimmt den Lauf nicht an, er wird nicht gespeichert: " + spoolError.what();
        }
        told_ = true;
    }
    std::vector<std::string> notes = spool.Notes();
    if (std::string old = OldSpoolNote(location_.spoolFolder); !old.empty()) notes.push_back(std::move(old));
    for (const std::string& note : notes) {
        // insert tells whether the note is new to this keeper; each Keep has a fresh spool that
        // would find the same things again.
        if (toldNotes_.insert(note).second) outcome.spoolNotes.push_back(note);
    }
    return outcome;
}

std::string MovedInText(const std::vector<std::int64_t>& ids)
{
    if (ids.empty()) return {};
    std::string text = ids.size() == 1 ? "1 wartender Lauf übernommen: Nr. " : std::to_string(ids.size()) + " wartende Läufe übernommen: Nr. ";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(ids[i]);
    return text;
}

}  // namespace tarvok
