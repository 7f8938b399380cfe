#pragma once
#include <cstdint>
#include <string>

#include "store/store_location.h"
#include "store/stored_run.h"

namespace tarvok {

// Keeps every finished run. Each time, the runs waiting in the spool go into the store first, then
// the new one. When the store cannot be written (locked or corrupt file, server down, disk full),
// the run waits in the spool instead and the next Keep tries again; the benchmark itself never
// waits for the store or fails because of it.
class RunKeeper {
public:
    explicit RunKeeper(StoreLocation location);

    struct Outcome {
        std::int64_t id = 0;     // the stored run's id; 0 when it waits in the spool
        int movedIn = 0;         // waiting runs taken into the store this time
        // What the user must hear: the first time the store fails, and when a run was lost
        // because the spool could not take it either. Empty otherwise.
        std::string notice;
    };
    Outcome Keep(const StoredRun& run);

    const StoreLocation& Location() const { return location_; }

private:
    StoreLocation location_;
    bool told_ = false;
};

}  // namespace tarvok
