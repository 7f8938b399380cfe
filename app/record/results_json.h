#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/bench_results.h"
#include "conditions/finding.h"

namespace tarvok {

// Who made a run and when, as a store row names it, so a record carries what another machine's
// store needs to take it in. Empty in records written before records carried it.
struct RecordOrigin {
    std::string hostName;
    std::string machineHash;  // 16 hex digits
    std::string kernel;
    std::string programVersion;
    std::string timeUtc;      // ISO 8601, e.g. "2026-12-15T20:10:05Z"
    std::string repeatGroup;  // runs of one repeated measurement share it

    bool operator==(const RecordOrigin&) const = default;
};

// A results record as the headless front end saves it, with the processor name its report printed
// and the conditions found before each test.
struct SavedRecord {
    BenchResults results;
    std::string cpuName;
    ConditionsByTest conditions = {};
    std::string runId = {};  // the run's unique id once it has finished and is kept; empty before
    RecordOrigin origin = {};
    // The tests this run measured ("cpu", "gpu", "ram", "disk"); the record's other totals were
    // carried over from earlier tests. Empty in records written before records named them: every
    // total such a record holds counts as measured.
    std::vector<std::string> tests = {};
    // The revision of each test's procedure its total was measured with; a test not named is of
    // revision 1, as every record written before records named them.
    std::map<std::string, int> revisions = {};
};

// A JSON record that cannot be read: the message says which field or what is wrong.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record as a JSON object: every BenchResults field under its own name (numbers, texts as
// strings, flags as booleans, arrays as arrays, MemStatus as an object of its four figures), plus
// "CpuName", and "Series" (the measurement series) when there are any. GlLoadSeconds is a string
// holding the shortest decimal that reads back to the same extended-precision value, so a report made from the file prints it exactly as the run did.
// "Conditions" holds the findings of the conditions check per test when any test was checked.
// "RunId" holds the run's unique id when it has one (records written before runs had one lack it).
// "Machine" (HostName, MachineHash, Kernel, ProgramVersion), "RunTime" and "RepeatGroup" hold the
// record's origin where it is known. "Tests" (a list of names) and "Revisions" (an object of test
// name and revision) hold what the run measured and with which procedure, when they are known.
std::string ResultsToJson(const SavedRecord& record);

// Reads a record written by ResultsToJson. Fields that are absent count as 0, false or empty;
// unknown fields are ignored. Text that is no JSON (the cause named in German), a key that stands
// twice in one object, a value of the wrong type, a number that is not whole or does not fit its
// field, or an array of the wrong length throws RecordFormatError. GlLoadSeconds may also be a
// plain number.
SavedRecord ResultsFromJson(std::string_view json);

// File forms of the two. Reading refuses files above 16 MiB, FIFOs, devices and sockets (never
// waited on; see FileForReading), and records with values no run
// produces (CheckRecordValues); failures throw std::runtime_error (RecordFormatError for the
// content) with a message naming the file.
void WriteResultsFile(const std::string& path, const SavedRecord& record);
SavedRecord ReadResultsFile(const std::string& path);

}  // namespace tarvok
