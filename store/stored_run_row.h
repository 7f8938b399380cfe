#pragma once
#include <QSqlQuery>

#include "store/stored_run.h"

namespace tarvok {

// The run in the query's current row. A column the row does not hold (a store of an older schema,
// or a query that leaves the record out) leaves its field as a new StoredRun has it.
StoredRun RunFromRow(const QSqlQuery& query);

}  // namespace tarvok
