#pragma once
#include <QSqlError>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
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
inline constexpr int kStoreSchemaVersion = 6;

// What a store is opened for. Reading creates and changes nothing: a store that is not there is an
// error, and an older schema is read as it is.
enum class StoreAccess { Write, Read };

// Which runs the history lists.
struct HistoryQuery {
    int limit = 20;
    std::string machine;  // part of the host name, any case; empty for every machine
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
    std::int64_t Insert(const StoredRun& run, bool replace = false);

    // The runs newest first.
    std::vector<StoredRun> History(const HistoryQuery& query);

    // One run by its id.
    std::optional<StoredRun> Load(std::int64_t id);

    // The id of the run with this run id, when it is stored.
    std::optional<std::int64_t> IdOfRun(const std::string& runId);

    int SchemaVersion();

private:
    void Open(int schemaVersion);
    [[noreturn]] void Fail(const std::string& what, const QString& detail) const;
    // A full disk is named as such.
    [[noreturn]] void Fail(const std::string& what, const QSqlError& error) const;
    bool DiskFull(const QSqlError& error) const;

    StoreLocation location_;
    StoreAccess access_ = StoreAccess::Write;
    QString connection_;
    bool empty_ = false;  // read from a database that holds no runs table yet
};

}  // namespace tarvok
