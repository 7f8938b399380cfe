#pragma once
#include <QSqlDatabase>
#include <QString>

namespace tarvok {

// Creates the schema or brings it up to targetVersion, one step per version, in one transaction
// that holds off every other writer (SQLite's write lock, an advisory lock on PostgreSQL), so that
// processes opening a new store at once make it once. A store of a newer version is left as it is.
// False with the database's message on failure.
//   1: the runs table with the queried facts as columns and the record as JSON text
//   2: repeat_group (runs of one repeated measurement) and an index by host and time
bool MigrateStoreSchema(QSqlDatabase& db, bool sqlite, int targetVersion, QString& error);

}  // namespace tarvok
