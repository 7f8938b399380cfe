/*
 * Picks the address of the results store, words the sentence about the store in use and tries out
 * a new address. Exceptions from a trial end in its message, so the page can show them.
 */
#include "app/run/store_choice.h"

#include <exception>

#include "store/results_store.h"

namespace tarvok {

StoreChoice ChooseStoreAddress(const char* environmentAddress, const std::string& keptAddress)
{
    // A variable that is set but empty counts as unset, so the kept address gets its turn.
    if (environmentAddress != nullptr && *environmentAddress != '\0') return {environmentAddress, StoreChoice::From::Environment};
    if (!keptAddress.empty()) return {keptAddress, StoreChoice::From::Settings};
    // The empty address goes with From::Default; callers can tell the cases apart by from.
    return {"", StoreChoice::From::Default};
}

std::string StoreInUseText(const StoreChoice& choice, const StoreLocation* location)
{
    if (location == nullptr) return "Es werden keine Läufe gespeichert.";
    const char* from = choice.from == StoreChoice::From::Environment ? " (aus TARVOK_DB; die Adresse hier ist daher fest)"
                       : choice.from == StoreChoice::From::Settings  ? " (hier gewählt)"
                                                                     : " (voreingestellt)";
    return "Ergebnis-Datenbank: " + location->Describe() + from;
}

StoreTrial TryStoreAddress(const std::string& address, const std::string& dataFolder)
{
    try {
        const StoreLocation location = ParseStoreAddress(address, dataFolder);
        // Opening and counting both lie inside the try: a location is returned only after the
        // store has answered a query. Callers can therefore take a missing location as the sign of
        // failure.
        ResultsStore store(location);
        // Counted by the database: the window waits for this answer.
        const StoreCounts counts = store.Counts();
        return {location, "Verbunden mit " + location.Describe() + ": " + std::to_string(counts.runs) +
                              (counts.runs == 1 ? " gespeicherter Lauf" : " gespeicherte Läufe") + " von " +
                              std::to_string(counts.machines) + (counts.machines == 1 ? " Rechner." : " Rechnern.")};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("Nicht verwendet: ") + e.what()};
    }
}

}  // namespace tarvok
