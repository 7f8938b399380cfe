/*
 * Turns a finished run's record into the row the store keeps. The record is first stamped with its
 * id, origin and test revisions; the row is then derived from the stamped record, whose JSON goes
 * into the same row. Stamping has to come first, because the row's time, machine and id are read
 * back from the record.
 */
#include "app/record/run_record.h"

#include <algorithm>

#include "app/record/measured_tests.h"
#include "app/record/rating.h"

namespace tarvok {

std::string ProgramVersion() { return TARVOK_VERSION; }

SavedRecord KeptRecordOf(SavedRecord record, const MachineIdentity& machine, const std::string& timeUtc, const std::string& repeatGroup)
{
    // An id already there stays, so keeping a record again does not make it a second run; the
    // origin below is replaced whole each time.
    if (record.runId.empty()) record.runId = NewRunId();
    record.origin = {machine.hostName, machine.machineHash, machine.kernel, ProgramVersion(), timeUtc, repeatGroup};
    // Every total of a run on this machine, carried ones too, was measured by this program.
    if (record.revisions.empty()) record.revisions = ProgramRevisions(TestsWithTotals(record.results));
    return record;
}

StoredRun StoredRunOfKept(const SavedRecord& given, const std::string& tests)
{
    SavedRecord kept = given;
    // Filled in before anything is derived, so the columns and the JSON at the end name the same
    // tests.
    if (kept.tests.empty()) kept.tests = TestList(tests);
    const std::vector<std::string> measured = MeasuredTests(kept);
    const BenchResults& r = kept.results;
    StoredRun run;
    run.timeUtc = kept.origin.timeUtc;
    run.hostName = kept.origin.hostName;
    run.machineHash = kept.origin.machineHash;
    run.kernel = kept.origin.kernel;
    run.cpuName = kept.cpuName;
    run.renderer = r.GpuRenderer;
    run.programVersion = kept.origin.programVersion;
    run.tests = TestListText(measured);
    // The columns hold what the run measured; the record keeps the carried totals as well.
    const auto measuredOnly = [&](const char* test, std::uint32_t total) { return Names(measured, test) ? total : 0u; };
    run.cpuScore = measuredOnly("cpu", r.CpuScore);
    run.gpuScore = measuredOnly("gpu", r.GpuScore);
    run.ramScore = measuredOnly("ram", r.RamScore);
    run.diskScore = measuredOnly("disk", r.DiskScore);
    run.coresScore = Names(measured, kCoresTest) && r.Cores.measured ? r.Cores.multiCorePoints : 0;
    // A quota's run is ranked apart, which the store asks by this column rather than the record.
    run.coresQuota = run.coresScore != 0 ? std::max(0.0, r.Cores.quotaProcessors) : 0;
    const bool allFour = std::all_of(kTestNames.begin(), kTestNames.end(), [&](const char* test) { return Names(measured, test); });
    // The rating is computed from the record's totals, carried ones included, so allFour decides
    // whether it counts: a run of cpu alone with three carried totals sets no overall score.
    if (const auto rating = ComputeOverallRating(r); rating && allFour) run.overallScore = rating->OverallScore;
    std::vector<std::string> carried;
    // A run of gpu whose record also holds a cpu total gives cpu here and gpu in run.tests.
    for (const std::string& test : TestsWithTotals(r)) {
        if (!Names(measured, test)) carried.push_back(test);
    }
    run.carried = TestListText(carried);
    std::map<std::string, int> revisions;
    for (const std::string& test : measured) revisions[test] = RevisionOf(kept.revisions, test);
    run.revisions = RevisionsText(revisions);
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
