#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace tarvok {

// Creates the schema or brings it up to targetVersion, one step per version, in one transaction
// that holds off every other writer (SQLite's write lock, an advisory lock on PostgreSQL), so that
// processes opening a new store at once make it once. A store of a newer version is left as it is.
// False with the database's error on failure.
//   1: the runs table with the queried facts as columns and the record as JSON text
//   2: repeat_group (runs of one repeated measurement) and an index by host and time
//   3: run_id, unique: the id a run is given when it finishes; earlier rows get "alt-" and their id.
//      Left empty (NULL) by programs before it, which a unique column allows any number of times.
//   4: carried and revisions. A row's totals are the ones its run measured: a total of a test
//      that the row's test names do not name was carried over from an earlier test; it moves out
//      of its column (0, the overall rating NULL unless all four were measured) and is named in
//      carried. The record keeps it. Earlier rows are of revision 1 of every procedure (empty).
//   5: imported; 6: cores_score
//   7: flagged (the tests the speed reference flagged; NULL in earlier rows) and the indexes that
//      rankings, verdicts, counts and baselines are asked through
//   8: run_groups, the summary of the runs' groups a ranking reads (run_groups.h), filled once from
//      the runs, and the partial indexes runs_repeated and runs_single that the medians of repeated
//      measurements and a ranking's verdict runs are read from
bool MigrateStoreSchema(QSqlDatabase& db, bool sqlite, int targetVersion, QSqlError& error);

}  // namespace tarvok
