#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tarvok {

// One finished run as the results store keeps it: the facts to query by as columns, and the whole
// record in its JSON form, from which every report can be made again.
struct StoredRun {
    std::int64_t id = 0;       // given by the store; 0 before storing
    std::string timeUtc;       // ISO 8601, e.g. "2026-12-15T20:10:05Z"
    std::string hostName;
    std::string machineHash;   // 16 hex digits of the SHA-256 of the machine id, never the id itself
    std::string cpuName;
    std::string renderer;
    std::string kernel;
    std::string programVersion;
    std::string tests;         // the tests the run measured, e.g. "cpu,gpu"
    // The group totals the run measured; a test it did not measure is 0 here, also when its record
    // holds a total carried over from an earlier test (named in carried).
    std::uint32_t cpuScore = 0;
    std::uint32_t gpuScore = 0;
    std::uint32_t ramScore = 0;
    std::uint32_t diskScore = 0;
    std::optional<std::uint32_t> overallScore;  // only when the run measured all four tests
    std::string carried;       // tests whose totals the record holds without this run measuring them, e.g. "cpu"
    std::string revisions;     // the procedure's revision of each measured test, e.g. "cpu=2,ram=1"; 1 where not named
    // The thread-scaling test's own total (its Mehrkern-Punkte), 0 when it did not run; never part
    // of the overall rating.
    std::uint32_t coresScore = 0;
    // The processors a control group's quota allowed that test, 0 without a quota (and in rows
    // written before the store kept it, when no version limited the test yet).
    double coresQuota = 0;
    std::string repeatGroup;   // runs of one repeated measurement share it; empty otherwise
    std::string recordJson;
    // Given once when the run finishes and kept with it in the record, the spool and the store, so
    // that a run taken in twice (a retry after a commit whose answer was lost) is stored once.
    std::string runId;
    // Taken in from a record file (--import) rather than stored by a run of this store's users.
    bool imported = false;
    // The tests whose readings the speed reference flagged, e.g. "ram"; nothing when that is not
    // known from the row (written before the store kept it): then only the record says.
    std::optional<std::string> flagged;

    bool operator==(const StoredRun&) const = default;
};

// The totals a run is ranked and judged by, as the store's columns hold them: the four group
// totals, the overall rating (NULL when not all four were measured) and the thread-scaling test's.
enum class StoredTotal { Cpu, Gpu, Ram, Disk, Overall, Cores };

// A new run id: a random UUID, e.g. "3f2c…-…".
std::string NewRunId();

// The machine a run was made on, as the history shows it: the host name, with the hash's first
// digits to tell machines of the same name apart.
inline std::string MachineLabel(const std::string& hostName, const std::string& machineHash)
{
    return hostName + " (" + machineHash.substr(0, 6) + ")";
}
inline std::string MachineLabel(const StoredRun& run) { return MachineLabel(run.hostName, run.machineHash); }

}  // namespace tarvok
