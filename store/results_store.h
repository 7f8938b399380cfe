#pragma once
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

// The schema version this program writes; older stores are brought up to it when opened.
inline constexpr int kStoreSchemaVersion = 2;

// Which runs the history lists.
struct HistoryQuery {
    int limit = 20;
    std::string machine;  // part of the host name, any case; empty for every machine
};

// An open connection to the results store. Opening creates the SQLite file (owner-only, write-ahead
// log) or connects to PostgreSQL, and creates or migrates the schema; several processes may open
// and write the same store at once. Every failure throws StoreError.
class ResultsStore {
public:
    explicit ResultsStore(const StoreLocation& location);
    // Opens and migrates up to the given version only (for tests of migrations).
    ResultsStore(const StoreLocation& location, int schemaVersion);
    ~ResultsStore();
    ResultsStore(const ResultsStore&) = delete;
    ResultsStore& operator=(const ResultsStore&) = delete;

    // Stores a run in one transaction and returns its id.
    std::int64_t Insert(const StoredRun& run);

    // The runs newest first.
    std::vector<StoredRun> History(const HistoryQuery& query);

    // One run by its id.
    std::optional<StoredRun> Load(std::int64_t id);

    int SchemaVersion();

private:
    void Open(int schemaVersion);
    [[noreturn]] void Fail(const std::string& what, const QString& detail) const;

    StoreLocation location_;
    QString connection_;
};

}  // namespace tarvok
