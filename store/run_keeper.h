#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/store_location.h"
#include "store/stored_run.h"

namespace tarvok {

// Keeps every finished run. Each time, the runs waiting in the store's own spool go into the store
// first, then the new one. When the store cannot be written (locked or corrupt file, server down,
// disk full, a newer schema), the run waits in the spool instead and the next Keep tries again; the
// benchmark itself never waits for the store or fails because of it.
class RunKeeper {
public:
    explicit RunKeeper(StoreLocation location);

    struct Outcome {
        std::int64_t id = 0;                // the stored run's id; 0 when it waits in the spool or is lost
        std::vector<std::int64_t> movedIn;  // ids of the waiting runs taken into the store this time
        bool lost = false;                  // neither the store nor the spool took the run
        // What the user must hear: the first time the store fails, and why a run was lost when the
        // spool could not take it either. Empty otherwise.
        std::string notice;
        // What the spool found: the folder refused, entries passed over, pairs put aside as
        // unreadable, runs left in the one spool folder of earlier versions. Each said once per
        // keeper.
        std::vector<std::string> spoolNotes;
    };
    Outcome Keep(const StoredRun& run);

    const StoreLocation& Location() const { return location_; }

private:
    StoreLocation location_;
    bool told_ = false;
    std::set<std::string> toldNotes_;
};

// "2 wartende Läufe übernommen: Nr. 4, 5"; empty for none.
std::string MovedInText(const std::vector<std::int64_t>& ids);

}  // namespace tarvok
