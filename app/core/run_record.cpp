#include "app/core/run_record.h"

#include "app/core/rating.h"

namespace tarvok {

std::string ProgramVersion() { return TARVOK_VERSION; }

StoredRun StoredRunOf(const SavedRecord& record, const std::string& tests, const MachineIdentity& machine,
                      const std::string& timeUtc)
{
    const BenchResults& r = record.results;
    StoredRun run;
    run.timeUtc = timeUtc;
    run.hostName = machine.hostName;
    run.machineHash = machine.machineHash;
    run.kernel = machine.kernel;
    run.cpuName = record.cpuName;
    run.renderer = r.GpuRenderer;
    run.programVersion = ProgramVersion();
    run.tests = tests;
    run.cpuScore = r.CpuScore;
    run.gpuScore = r.GpuScore;
    run.ramScore = r.RamScore;
    run.diskScore = r.DiskScore;
    if (const auto rating = ComputeOverallRating(r)) run.overallScore = rating->OverallScore;
    run.runId = record.runId.empty() ? NewRunId() : record.runId;
    SavedRecord withId = record;
    withId.runId = run.runId;
    run.recordJson = ResultsToJson(withId);
    return run;
}

}  // namespace tarvok
