#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/stored_run.h"

namespace tarvok {

// The summary of the runs' groups (table run_groups): one row per machine hash, origin (imported
// or not), repeated measurement, revisions text, host name and quota of the thread-scaling test
// (COALESCE(cores_quota, 0)), and for each of the six totals how many of its runs measured it (not
// 0, not NULL), the best of them and the newest run_time among them. A ranking reads these few rows
// instead of grouping every run; whoever writes runs brings the rows of the keys it touched up to
// date in the same transaction (RefreshRunGroup), or the whole summary (RebuildRunGroups).

// The key of one summary row, as a runs row gives it.
struct RunGroupKey {
    QString machineHash;
    int imported = 0;
    QString repeatGroup;
    QString revisions;
    QString hostName;
    double quota = 0;

    bool operator==(const RunGroupKey&) const = default;
};

// The schema step that makes the summary and fills it once from the runs, and the partial indexes
// the medians of repeated measurements and a ranking's verdict runs are read from.
QStringList RunGroupsStep(bool sqlite);

// The key of the row with this run id, when there is one. False with the database's error.
bool ReadRunGroupKey(QSqlDatabase& db, const QString& runId, std::optional<RunGroupKey>& key, QSqlError& error);

// Recomputes the summary row of the key from its runs (through the facts index), or removes it
// when no run has that key any more. Run inside the writer's transaction after its change of runs.
bool RefreshRunGroup(QSqlDatabase& db, const RunGroupKey& key, QSqlError& error);

// Makes the whole summary again from every run (one GROUP BY), inside the caller's transaction.
bool RebuildRunGroups(QSqlDatabase& db, QSqlError& error);

// On PostgreSQL the summary's writers take this lock first in their transaction, so that under
// READ COMMITTED each sees the runs of the writer before it and no update is lost; SQLite's
// writers are one at a time already.
QString RunGroupsWriteLock();

// The columns of a total in the summary: its count, best value and newest time.
QString RunGroupColumn(StoredTotal total, const char* what);

}  // namespace tarvok
