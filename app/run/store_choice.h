#pragma once
#include <optional>
#include <string>

#include "store/store_location.h"

namespace tarvok {

// The results store the window uses and where its address comes from: TARVOK_DB when it is set
// (it wins, as on the terminal), else the address the user chose on the "Verlauf" page and the
// settings keep, else the SQLite file in the data folder.
struct StoreChoice {
    enum class From { Environment, Settings, Default };
    std::string address;
    From from = From::Default;
};

StoreChoice ChooseStoreAddress(const char* environmentAddress, const std::string& keptAddress);

// The sentence the page shows about the store in use: "Ergebnis-Datenbank: ... (aus TARVOK_DB)".
std::string StoreInUseText(const StoreChoice& choice, const StoreLocation* location);

// An address tried before it is used: the location when the store opens and can be read (a new
// SQLite file or an empty PostgreSQL database gets its schema), and what was found there or why it
// failed, in a sentence for the user.
struct StoreTrial {
    std::optional<StoreLocation> location;
    std::string message;
};

StoreTrial TryStoreAddress(const std::string& address, const std::string& dataFolder);

}  // namespace tarvok
