#include "app/run/store_choice.h"

#include <exception>
#include <set>

#include "store/results_store.h"

namespace tarvok {

StoreChoice ChooseStoreAddress(const char* environmentAddress, const std::string& keptAddress)
{
    if (environmentAddress != nullptr && *environmentAddress != '\0') return {environmentAddress, StoreChoice::From::Environment};
    if (!keptAddress.empty()) return {keptAddress, StoreChoice::From::Settings};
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
        ResultsStore store(location);
        const std::vector<StoredRun> runs = store.History({100000, ""});
        std::set<std::string> machines;
        for (const StoredRun& run : runs) machines.insert(run.machineHash);
        return {location, "Verbunden mit " + location.Describe() + ": " + std::to_string(runs.size()) +
                              (runs.size() == 1 ? " gespeicherter Lauf" : " gespeicherte Läufe") + " von " +
                              std::to_string(machines.size()) + (machines.size() == 1 ? " Rechner." : " Rechnern.")};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("Nicht verwendet: ") + e.what()};
    }
}

}  // namespace tarvok
