/*
 * Answers which tests a record or stored run holds and in which revision of their procedure they
 * were measured. Lists and revisions travel as comma-separated text; the functions for them keep
 * known names and put them in the order of kRunTestNames. Where no list was stored, the tests are
 * inferred from totals other than zero. RecordOfRun and OtherProcedureText build on these parts.
 */
#include "app/record/measured_tests.h"

#include <algorithm>
#include <charconv>

namespace tarvok {

// Raising a number here makes OtherProcedureText name stored runs of that test as measured by
// another revision.
int ProgramRevision(const std::string& test) { return test == "cpu" ? 2 : 1; }

std::map<std::string, int> ProgramRevisions(const std::vector<std::string>& tests)
{
    std::map<std::string, int> revisions;
    for (const std::string& test : tests) revisions[test] = ProgramRevision(test);
    return revisions;
}

int RevisionOf(const std::map<std::string, int>& revisions, const std::string& test)
{
    const auto found = revisions.find(test);
    // A test without an entry counts as revision 1, so a "cpu" run stored without revisions
    // differs from this program's 2.
    return found == revisions.end() ? 1 : found->second;
}

std::string RevisionsText(const std::map<std::string, int>& revisions)
{
    std::string text;
    for (const char* test : kRunTestNames) {
        const auto found = revisions.find(test);
        if (found != revisions.end()) text += (text.empty() ? "" : ",") + std::string(test) + "=" + std::to_string(found->second);
    }
    return text;
}

std::map<std::string, int> RevisionsFromText(const std::string& text)
{
    std::map<std::string, int> revisions;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without a further comma find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos) continue;
        const std::string test = part.substr(0, equals);
        int revision = 0;
        const auto [ptr, error] = std::from_chars(part.data() + equals + 1, part.data() + part.size(), revision);
        // The number has to fill the rest of the part: "cpu=2" is taken, while "cpu=2x", "cpu="
        // and "cpu=0" are skipped without an error.
        if (error != std::errc() || ptr != part.data() + part.size() || revision < 1) continue;
        if (std::find(kRunTestNames.begin(), kRunTestNames.end(), test) != kRunTestNames.end()) revisions[test] = revision;
    }
    return revisions;
}

std::vector<std::string> TestList(const std::string& text)
{
    std::vector<std::string> named;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        named.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::string> tests;
    for (const char* test : kRunTestNames) {
        // Walking the known names rather than the given ones sorts the result, drops unknown names
        // and removes duplicates.
        if (std::find(named.begin(), named.end(), test) != named.end()) tests.emplace_back(test);
    }
    return tests;
}

std::string TestListText(const std::vector<std::string>& tests)
{
    std::string text;
    for (const char* test : kRunTestNames) {
        if (Names(tests, test)) text += (text.empty() ? "" : ",") + std::string(test);
    }
    return text;
}

bool Names(const std::vector<std::string>& tests, const std::string& test)
{
    return std::find(tests.begin(), tests.end(), test) != tests.end();
}

std::vector<std::string> TestsWithTotals(const BenchResults& r)
{
    std::vector<std::string> tests;
    // The order has to match kTestNames, because the index alone ties a total to its name.
    const std::uint32_t totals[] = {r.CpuScore, r.GpuScore, r.RamScore, r.DiskScore};
    for (std::size_t i = 0; i < kTestNames.size(); ++i) {
        if (totals[i] != 0) tests.emplace_back(kTestNames[i]);
    }
    if (r.Cores.measured) tests.emplace_back(kCoresTest);
    return tests;
}

std::vector<std::string> MeasuredTests(const SavedRecord& record)
{
    // The detour through text brings the record's list into the fixed order and drops unknown
    // names.
    return record.tests.empty() ? TestsWithTotals(record.results) : TestList(TestListText(record.tests));
}

std::vector<std::string> MeasuredTests(const StoredRun& run)
{
    std::vector<std::string> tests = TestList(run.tests);
    if (!tests.empty()) return tests;
    const std::uint32_t totals[] = {run.cpuScore, run.gpuScore, run.ramScore, run.diskScore};
    for (std::size_t i = 0; i < kTestNames.size(); ++i) {
        if (totals[i] != 0) tests.emplace_back(kTestNames[i]);
    }
    if (run.coresScore != 0) tests.emplace_back(kCoresTest);
    return tests;
}

SavedRecord RecordOfRun(const StoredRun& run)
{
    SavedRecord record = ResultsFromJson(run.recordJson);
    if (record.tests.empty()) record.tests = MeasuredTests(run);
    // try_emplace leaves a revision the record already holds as it is; the run's own text fills
    // the gaps.
    for (const auto& [test, revision] : RevisionsFromText(run.revisions)) record.revisions.try_emplace(test, revision);
    return record;
}

std::string OtherProcedureText(const StoredRun& run)
{
    // The lookup below uses at(), which throws for a missing key, so a new test name needs a
    // caption here.
    static const std::map<std::string, std::string> kCaptions = {{"cpu", "Prozessor"}, {"gpu", "Grafik"}, {"ram", "RAM"}, {"disk", "Festplatten"}, {"cores", "Mehrkern"}};
    const std::map<std::string, int> revisions = RevisionsFromText(run.revisions);
    std::string text;
    for (const std::string& test : MeasuredTests(run)) {
        const int revision = RevisionOf(revisions, test);
        if (revision == ProgramRevision(test)) continue;
        text += (text.empty() ? "" : ", ") + kCaptions.at(test) + "-Test in Fassung " + std::to_string(revision) +
                " (dieses Programm: " + std::to_string(ProgramRevision(test)) + ")";
    }
    return text.empty() ? text : text + ", nicht mit Läufen anderer Fassung verglichen";
}

const char* TestOfGroup(std::size_t group) { return group < kTestNames.size() ? kTestNames[group] : ""; }

}  // namespace tarvok
