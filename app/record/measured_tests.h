#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/record/results_json.h"
#include "common/bench_results.h"
#include "store/stored_run.h"

namespace tarvok {

// The four tests by the names runs and records carry, in the order "Gesamt" runs them.
inline constexpr std::array<const char*, 4> kTestNames = {"cpu", "gpu", "ram", "disk"};
// Every test a run may name: the four and the thread-scaling test beside them, which "Gesamt"
// does not run and the overall rating does not use.
inline constexpr const char* kCoresTest = "cores";
inline constexpr std::array<const char*, 5> kRunTestNames = {"cpu", "gpu", "ram", "disk", kCoresTest};

// The revision of a test's procedure in this program. It is raised when a procedure changes so
// that its scores no longer match earlier ones: since revision 2 the processor test's wave demo
// evaluates every point of its grid. Runs of different revisions of a test are never compared,
// ranked or pooled as equals.
int ProgramRevision(const std::string& test);

// The program's revisions of the given tests.
std::map<std::string, int> ProgramRevisions(const std::vector<std::string>& tests);

// A test's revision as a record or row names it; 1 when it is not named (records and rows of
// versions before procedures had revisions).
int RevisionOf(const std::map<std::string, int>& revisions, const std::string& test);

// "cpu=2,ram=1" and back; unknown names and malformed parts are passed over.
std::string RevisionsText(const std::map<std::string, int>& revisions);
std::map<std::string, int> RevisionsFromText(const std::string& text);

// The known test names of a list such as "cpu,ram", in the order of kRunTestNames, and back.
std::vector<std::string> TestList(const std::string& text);
std::string TestListText(const std::vector<std::string>& tests);
bool Names(const std::vector<std::string>& tests, const std::string& test);

// The tests whose totals the record holds (not 0; the thread-scaling test's when it has run),
// measured or carried.
std::vector<std::string> TestsWithTotals(const BenchResults& results);

// The tests a record measured: those it names, or for a record that names none (written before
// records did) every test whose total it holds.
std::vector<std::string> MeasuredTests(const SavedRecord& record);

// The tests a stored run measured, as its row names them; a row that names none counts every total
// it holds.
std::vector<std::string> MeasuredTests(const StoredRun& run);

// A stored run's record with what its row says: the tests it measured (the row's test names count
// also for records of versions that did not name them) and their revisions. Throws
// RecordFormatError when the record cannot be read.
SavedRecord RecordOfRun(const StoredRun& run);

// For a run that measured a test with another revision of its procedure than this program's:
// "Prozessor-Test in Fassung 1 (dieses Programm: 2), nicht mit Läufen anderer Fassung verglichen";
// empty otherwise.
std::string OtherProcedureText(const StoredRun& run);

// The test a score group belongs to: 0 "cpu" … 3 "disk"; the overall rating (4) has none.
const char* TestOfGroup(std::size_t group);

}  // namespace tarvok
