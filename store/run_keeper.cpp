#include "store/run_keeper.h"

#include "store/results_store.h"
#include "store/run_spool.h"

namespace tarvok {

RunKeeper::RunKeeper(StoreLocation location) : location_(std::move(location)) {}

RunKeeper::Outcome RunKeeper::Keep(const StoredRun& run)
{
    Outcome outcome;
    const RunSpool spool(location_.spoolFolder);
    try {
        ResultsStore store(location_);
        for (const RunSpool::Waiting& waiting : spool.Pending()) {
            if (!spool.Claim(waiting.name)) continue;  // another process takes it
            try {
                store.Insert(waiting.run);
            } catch (...) {
                spool.Release(waiting.name);
                throw;
            }
            spool.Finish(waiting.name);
            ++outcome.movedIn;
        }
        outcome.id = store.Insert(run);
        return outcome;
    } catch (const StoreError& error) {
        try {
            spool.Put(run);
            if (!told_) {
                outcome.notice = "Die Ergebnis-Datenbank ist nicht verfügbar: " + std::string(error.what()) +
                                 "\rDer Lauf wartet in " + location_.spoolFolder +
                                 " und kommt beim nächsten Speichern in die Datenbank.";
            }
        } catch (const std::exception& spoolError) {
            outcome.notice = "Die Ergebnis-Datenbank ist nicht verfügbar: " + std::string(error.what()) +
                             "\rAuch die Warteschlange nimmt den Lauf nicht an, er wird nicht gespeichert: " + spoolError.what();
        }
        told_ = true;
        return outcome;
    }
}

}  // namespace tarvok
