/*
 * Turns a finished record into the row the results store keeps, in two steps. KeptRecordOf first
 * completes the record with its id and origin, and StoredRunOfKept then copies columns from it and
 * serialises it. The order matters: the JSON is made from the completed record, so its id and
 * origin agree with the columns.
 */
#include "app/core/run_record.h"

#include "app/core/rating.h"

namespace tarvok {

std::string ProgramVersion() { return TARVOK_VERSION; }

SavedRecord KeptRecordOf(SavedRecord record, const MachineIdentity& machine, const std::string& timeUtc, const std::string& repeatGroup)
{
    // An id already there is kept, so a record stored again stays the same run; the origin below
    // is replaced regardless.
    if (record.runId.empty()) record.runId = NewRunId();
    record.origin = {machine.hostName, machine.machineHash, machine.kernel, ProgramVersion(), timeUtc, repeatGroup};
    return record;
}

StoredRun StoredRunOfKept(const SavedRecord& kept, const std::string& tests)
{
    const BenchResults& r = kept.results;
    StoredRun run;
    run.timeUtc = kept.origin.timeUtc;
    run.hostName = kept.origin.hostName;
    run.machineHash = kept.origin.machineHash;
    run.kernel = kept.origin.kernel;
    run.cpuName = kept.cpuName;
    run.renderer = r.GpuRenderer;
    run.programVersion = kept.origin.programVersion;
    run.tests = tests;
    run.cpuScore = r.CpuScore;
    run.gpuScore = r.GpuScore;
    run.ramScore = r.RamScore;
    run.diskScore = r.DiskScore;
    run.coresScore = r.Cores.measured ? r.Cores.multiCorePoints : 0;
    // Without a rating the column stays unset instead of holding 0.
    if (const auto rating = ComputeOverallRating(r)) run.overallScore = rating->OverallScore;
    run.repeatGroup = kept.origin.repeatGroup;
    run.runId = kept.runId;
    run.recordJson = ResultsToJson(kept);
    return run;
}

StoredRun StoredRunOf(const SavedRecord& record, const std::string& tests, const MachineIdentity& machine, const std::string& timeUtc)
{
    return StoredRunOfKept(KeptRecordOf(record, machine, timeUtc), tests);
}

}  // namespace tarvok
