#pragma once
#include <QSqlError>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/store_location.h"
#include "store/stored_run.h"

namespace tarvok {

// The store could not be opened, read or written; the message says which store and why.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The schema version this program writes; older stores are brought up to it when opened for
// writing. A store of a newer version is only read.
inline constexpr int kStoreSchemaVersion = 8;

// What a store is opened for. Reading creates and changes nothing: a store that is not there is an
// error, and an older schema is read as it is.
enum class StoreAccess { Write, Read };

// Which runs the history lists.
struct HistoryQuery {
    int limit = 20;
    std::string machine;  // part of the host name, any case; empty for every machine
};

// How many runs the store holds, and of how many machines (by their hashes).
struct StoreCounts {
    std::int64_t runs = 0;
    std::int64_t machines = 0;
};

// The runs of one machine, one repeated measurement or one run that measured a total, as a
// ranking, a verdict or a baseline asks for them. Every part that is set narrows the choice.
struct RunSelection {
    std::optional<std::int64_t> id;
    std::optional<std::string> machineHash;
    std::optional<bool> imported;
    std::optional<std::string> repeatGroup;   // "" for runs of their own
    std::optional<StoredTotal> measured;      // runs that measured the total (not 0, not NULL)
    std::optional<std::uint32_t> value;       // with measured: runs of exactly this total
    std::vector<std::string> revisions;       // when any: runs whose revisions text is one of these
    std::string namesTest;                    // when set: runs whose test names name it ("ram")
    std::string programVersion;               // when set: runs of this program version
    // When any: runs of one of these machines, of one of these totals (with measured), so that the
    // runs of many machines come in one question.
    std::vector<std::string> machineHashes;
    std::vector<std::uint32_t> values;
    // When any: runs of one of these repeated measurements (machine hash, repeat group).
    std::vector<std::pair<std::string, std::string>> machineGroups;
    // When any (with measured): runs of one of these machines with that machine's value of the total.
    std::vector<std::pair<std::string, std::uint32_t>> machineValues;
    // When any: runs whose thread-scaling test was held to one of these quotas (0 for none).
    std::vector<double> coresQuotas;
    int limit = 200;                          // the newest this many
    // The whole record with each run; without it the record comes only with rows whose flagged is
    // not known, the one thing a comparison may need from it.
    bool records = false;
    // Only what a ranking's verdicts read of a run (id, time, machine, origin, repeated measurement,
    // revisions, test names, totals, quota, flagged; the record as above), which the indexes of the
    // repeated measurements' runs and of the runs of their own hold: asked by machineGroups, or by
    // repeatGroup "" and machineValues, their rows are never read, but for the record of a row whose
    // flagged is not known. Overrides records.
    bool rankingFacts = false;
};

// The runs that measured a total, in groups of the same machine, origin (imported or not), repeated
// measurement ("" for runs of their own), revisions text and host name, for the thread-scaling
// test's total also of the same quota: how many, the highest value, and the newest run's time.
struct TotalGroup {
    std::string machineHash;
    bool imported = false;
    std::string repeatGroup;
    std::string revisions;
    std::string hostName;
    std::int64_t runs = 0;
    std::uint32_t highest = 0;
    std::string newestTime;
    double coresQuota = 0;  // the processors the quota allowed (0 for none); 0 for every other total
};

// A repeated measurement's median value: of an even number of runs the lower middle one. For the
// thread-scaling test's total the runs held to one quota count apart.
struct GroupMedian {
    std::string machineHash;
    bool imported = false;
    std::string repeatGroup;
    std::uint32_t median = 0;
    double coresQuota = 0;  // as TotalGroup's
};

// An open connection to the results store. Opening for writing creates the SQLite file (owner-only,
// never through a link, in folders that are owner-only when it makes them; write-ahead log) or
// connects to PostgreSQL, and creates or migrates the schema; several processes may open and write
// the same store at once. An SQLite file (and its log files) of another user, or one that group or
// others may write, is refused. Every failure throws StoreError; a full disk is named as such.
class ResultsStore {
public:
    explicit ResultsStore(const StoreLocation& location, StoreAccess access = StoreAccess::Write);
    // Opens and migrates up to the given version only (for tests of migrations).
    ResultsStore(const StoreLocation& location, int schemaVersion);
    ~ResultsStore();
    ResultsStore(const ResultsStore&) = delete;
    ResultsStore& operator=(const ResultsStore&) = delete;

    // Stores a run in one transaction and returns its id. A run whose run id is stored already is
    // not stored again: its id comes back, and with replace its row takes the run's facts and
    // record (a run of several tests, kept again after each one it finished). A run without a run
    // id is given one.
    // The summary of the runs' groups a ranking reads (run_groups.h) is brought up to date in the
    // same transaction.
    std::int64_t Insert(const StoredRun& run, bool replace = false);

    // Makes the summary of the runs' groups again from every run, in one transaction: after runs
    // were written beside the program (a copy in SQL, an administrator's repair). Holds off the
    // program's writers meanwhile.
    void RebuildRunGroups();

    // The runs newest first.
    std::vector<StoredRun> History(const HistoryQuery& query);

    // One run by its id.
    std::optional<StoredRun> Load(std::int64_t id);

    // The id of the run with this run id, when it is stored.
    std::optional<std::int64_t> IdOfRun(const std::string& runId);

    // Asked of the database through its indexes (results_store_queries.cpp); none of them reads a
    // record but those of the runs they return, so their cost follows what they return.
    StoreCounts Counts();
    // The selected runs newest first (by time, then id), at most selection.limit.
    std::vector<StoredRun> Runs(const RunSelection& selection);
    // Read from the summary of the runs' groups (schema version 8); of an older store opened for
    // reading, grouped from the runs through the facts index.
    std::vector<TotalGroup> TotalGroups(StoredTotal total);
    // The medians of the repeated measurements (repeat group, machine and origin) among the runs
    // that measured the total with one of the revisions texts.
    std::vector<GroupMedian> GroupMedians(StoredTotal total, const std::vector<std::string>& revisions);

    int SchemaVersion();

    // Whether the queries below can be asked: the store has schema version 7 or later (one opened
    // for reading may be older), or holds no runs table yet.
    bool AnswersQueries() const { return answersQueries_; }

private:
    void Open(int schemaVersion);
    // Begins a transaction that writes: SQLite's write lock taken at once, on PostgreSQL the
    // summary's writers' lock. False with the database's error.
    bool BeginWriting(QSqlError& error);
    [[noreturn]] void Fail(const std::string& what, const QString& detail) const;
    // A full disk is named as such.
    [[noreturn]] void Fail(const std::string& what, const QSqlError& error) const;
    bool DiskFull(const QSqlError& error) const;
    // Reads the records of the runs whose rows do not name their flagged tests.
    void ReadRecordsOfUnflagged(std::vector<StoredRun>& runs);

    StoreLocation location_;
    StoreAccess access_ = StoreAccess::Write;
    QString connection_;
    bool empty_ = false;  // read from a database that holds no runs table yet
    bool answersQueries_ = true;
    bool summarised_ = true;  // the store keeps the summary of the runs' groups (schema version 8)
};

}  // namespace tarvok
