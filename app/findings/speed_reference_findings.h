#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bench_results.h"
#include "common/kind_references.h"
#include "common/measurement_series.h"
#include "conditions/finding.h"
#include "store/stored_run.h"

namespace tarvok {

// How far the speed reference may vary within one test before its scores count as unsure: 10 %.
inline constexpr double kReferenceTolerance = 0.10;

// The finding kinds of the speed reference: the readings around the workloads, and the readings
// on each processor at the start of the processor test.
inline constexpr const char* kReferenceKind = "speed-reference";
inline constexpr const char* kReferenceProcessorsKind = "speed-reference-processors";
// A workload that waited for a processor more than 5 % of the time it wanted one.
inline constexpr const char* kProcessorWaitKind = "processor-wait";
// A workload that the control group's processor quota held back more than 5 % of that time.
inline constexpr const char* kQuotaThrottledKind = "quota-throttled";
// A workload whose kind reference differed by more than 30 % between before and after it. A
// reading moves by itself: on a virtual machine whose processors switch between a slow and a fast
// state, two readings a workload's length apart within one state differed by more than 15 % in
// one pair of 35 for the sort and the compression and in one of six for the memory copy, by more
// than 30 % in 6 of 2,451 and in one of 40; a change between the states moved the sort by 54 to
// 118 % and the compression mostly by a quarter to 94 % (tarvok_kind_noise_bench).
inline constexpr const char* kKindReferenceKind = "kind-reference";
inline constexpr double kKindTolerance = 0.30;
// A workload whose kind reference was more than 15 % slower than this machine's baseline.
inline constexpr const char* kBaselineSlowerKind = "machine-baseline";

// What the findings know of a test that reads references around its workloads.
struct ReferencedTest {
    const char* name;    // "cpu", "gpu", "ram"
    const char* points;  // whose points are unsure: "Prozessor-Punkte"
    std::vector<double> MeasurementSeries::*readings;  // the speed reference, before and after each
    std::vector<std::string> workloads;                // as the report names them, in order
    std::vector<double> MeasurementSeries::*waits;     // five values per workload
    std::vector<double> MeasurementSeries::*kindReadings;  // the kind reference, before and after each
    std::vector<ReferenceKind> kinds;
    std::vector<double> MeasurementSeries::*throttled;     // the quota's hold per workload, when one applied
    std::vector<std::uint32_t BenchResults::*> subScores;  // each workload's sub-score, in the same order
};

// The test of that name; nullptr for a test without references ("disk").
const ReferencedTest* ReferencedTestNamed(std::string_view test);

// The workloads of a test ("cpu", "gpu", "ram") in the order it reads the reference around them,
// as the report names them; none for any other test.
std::vector<std::string> ReferencedWorkloads(std::string_view test);

// What the speed reference of a test shows, as findings beside those of the conditions check:
// a warning when its slowest reading around the workloads is more than 10 % above its fastest,
// naming each workload with a reading that far above the fastest; for the processor test also a
// warning when the processors of one class differ by more than that, and a note of the class it
// ran on and of the classes' speeds (ProcessorClassFindings); and a warning for each workload whose
// threads waited for a processor more than 5 % of the time they wanted one ("ZIP wartete 38 % der
// Zeit auf einen Prozessor"), a wait the control group's quota held it back named for the quota
// ("vom Kontingent gebremst: 48 % der Zeit"), never for other programs; and a warning for each
// workload whose kind reference differed by more than 30 % between before and after it, unless the
// machine's own baseline shows its sub-score as usual (scoreAsUsual, by workload; empty when there
// is no baseline). Nothing without readings.
std::vector<Finding> SpeedReferenceFindings(std::string_view test, const MeasurementSeries& series,
                                            const std::vector<bool>& scoreAsUsual = {});

// Whether a test's findings hold one of the speed reference's: its figures are unsure.
bool FlaggedBySpeedReference(const ConditionsByTest& conditions);

// Whether the speed reference flagged a run's measurement of one test ("cpu", "cores", ...), or
// with no test named, of any test the run measured: a finding of a test whose total the record
// only carries from an earlier press marks nothing.
bool FlaggedForTest(const ConditionsByTest& conditions, const std::vector<std::string>& measured, std::string_view test = {});

// The tests whose own findings hold one of the speed reference's, as a store row keeps them
// ("cpu,ram"): FlaggedForTest can be answered from it without the record.
std::string FlaggedTestsText(const ConditionsByTest& conditions);

// FlaggedForTest of a stored run: from its row's flagged tests where the row has them, else from its
// record (false when that cannot be read); with no test named, of the tests the row measured.
bool StoredRunFlaggedFor(const StoredRun& run, std::string_view test = {});

// "A", "A und B", "A, B und C".
std::string ListedWithUnd(const std::vector<std::string>& names);

// What the terminal prints after a test: "Geschwindigkeits-Referenz im Test "RAM":" and a line per
// finding; empty without findings.
std::string SpeedReferenceText(const std::string& testCaption, const std::vector<Finding>& findings);

}  // namespace tarvok
