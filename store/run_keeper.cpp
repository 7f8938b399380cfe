#include "store/run_keeper.h"

#include "store/results_store.h"
#include "store/run_spool.h"

namespace tarvok {

RunKeeper::RunKeeper(StoreLocation location) : location_(std::move(location)) {}

RunKeeper::Outcome RunKeeper::Keep(const StoredRun& run)
{
    Outcome outcome;
    RunSpool spool(location_.spoolFolder);
    try {
        ResultsStore store(location_);
        for (const RunSpool::Waiting& waiting : spool.Pending()) {
            if (!spool.Claim(waiting.name)) continue;  // another process takes it
            std::int64_t id = 0;
            try {
                id = store.Insert(waiting.run);
            } catch (...) {
                spool.Release(waiting.name);
                throw;
            }
            spool.Finish(waiting.name);
            outcome.movedIn.push_back(id);
        }
        outcome.id = store.Insert(run);
    } catch (const StoreError& error) {
        try {
            spool.Put(run);
            if (!told_) {
                outcome.notice = "Die Ergebnis-Datenbank ist nicht verfügbar: " + std::string(error.what()) +
                                 "\rDer Lauf wartet in " + location_.spoolFolder +
                                 " und kommt beim nächsten Speichern in die Datenbank.";
            }
        } catch (const std::exception& spoolError) {
            outcome.lost = true;
            outcome.notice = "Die Ergebnis-Datenbank ist nicht verfügbar: " + std::string(error.what()) +
                             "\rAuch die Warteschlange nimmt den Lauf nicht an, er wird nicht gespeichert: " + spoolError.what();
        }
        told_ = true;
    }
    for (const std::string& note : spool.Notes()) {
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
