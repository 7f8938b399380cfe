#include "store/run_groups.h"

#include <QSqlQuery>
#include <QVariant>

namespace tarvok {
namespace {

// The six totals: the summary's name of each and the runs column that holds it.
struct TotalColumn {
    StoredTotal total;
    const char* name;
    const char* score;
};
constexpr TotalColumn kTotals[] = {{StoredTotal::Cpu, "cpu", "cpu_score"},         {StoredTotal::Gpu, "gpu", "gpu_score"},
                                   {StoredTotal::Ram, "ram", "ram_score"},         {StoredTotal::Disk, "disk", "disk_score"},
                                   {StoredTotal::Overall, "overall", "overall_score"}, {StoredTotal::Cores, "cores", "cores_score"}};

// Any number of the program's own choosing, the same in every process, apart from the migrations'.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(724370922)";

constexpr const char* kKeyColumns = "machine_hash, imported, repeat_group, revisions, host_name";
constexpr const char* kQuota = "COALESCE(cores_quota, 0)";

QString SummaryColumns()
{
    QString columns = QLatin1String(kKeyColumns) + QStringLiteral(", quota");
    for (const TotalColumn& total : kTotals) {
        const QString name = QLatin1String(total.name);
        columns += QStringLiteral(", ") + name + QStringLiteral("_runs, ") + name + QStringLiteral("_best, ") + name + QStringLiteral("_newest");
    }
    return columns;
}

// The summary rows of the runs the condition selects, one GROUP BY; a total of 0 (the overall
// rating NULL) is a test not measured and counts for nothing.
QString FillStatement(const QString& condition)
{
    QString aggregates;
    for (const TotalColumn& total : kTotals) {
        const QString measured = QStringLiteral("CASE WHEN ") + QLatin1String(total.score) + QStringLiteral(" <> 0 THEN ");
        aggregates += QStringLiteral(", SUM(") + measured + QStringLiteral("1 ELSE 0 END), MAX(") + measured + QLatin1String(total.score) +
                      QStringLiteral(" END), MAX(") + measured + QStringLiteral("run_time END)");
    }
    return QStringLiteral("INSERT INTO run_groups (") + SummaryColumns() + QStringLiteral(") SELECT ") + QLatin1String(kKeyColumns) +
           QStringLiteral(", ") + QLatin1String(kQuota) + aggregates + QStringLiteral(" FROM runs") + condition + QStringLiteral(" GROUP BY ") +
           QLatin1String(kKeyColumns) + QStringLiteral(", ") + QLatin1String(kQuota);
}

QString CreateStatement(bool sqlite)
{
    QString totals;
    for (const TotalColumn& total : kTotals) {
        const QString name = QLatin1String(total.name);
        totals += QStringLiteral(", ") + name + QStringLiteral("_runs BIGINT NOT NULL, ") + name + QStringLiteral("_best BIGINT, ") + name +
                  QStringLiteral("_newest TEXT");
    }
    // The quota as runs.cores_quota holds it (PostgreSQL's REAL would be of single precision).
    return QStringLiteral("CREATE TABLE run_groups (machine_hash TEXT NOT NULL, imported INTEGER NOT NULL, repeat_group TEXT NOT NULL, "
                          "revisions TEXT NOT NULL, host_name TEXT NOT NULL, quota ") +
           (sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION")) + QStringLiteral(" NOT NULL") + totals +
           QStringLiteral(", PRIMARY KEY (") + QLatin1String(kKeyColumns) + QStringLiteral(", quota))");
}

void BindKey(QSqlQuery& query, const RunGroupKey& key)
{
    query.addBindValue(key.machineHash);
    query.addBindValue(key.imported);
    query.addBindValue(key.repeatGroup);
    query.addBindValue(key.revisions);
    query.addBindValue(key.hostName);
    query.addBindValue(key.quota);
}

bool Run(QSqlQuery& query, QSqlError& error)
{
    if (query.exec()) return true;
    error = query.lastError();
    return false;
}

}  // namespace

QStringList RunGroupsStep(bool sqlite)
{
    QStringList step;
    // Runs written by a program of the version before, while this one migrates, wait for the fill.
    if (!sqlite) step.push_back(QStringLiteral("LOCK TABLE runs IN SHARE MODE"));
    step.push_back(CreateStatement(sqlite));
    step.push_back(FillStatement(QString()));
    // The runs of repeated measurements with every column their medians and a ranking's verdicts
    // read of them (Runs with rankingFacts), by machine and group: a tenth of a lab's runs, and
    // never the table's rows, which carry each run's record before the columns added later.
    step.push_back(QStringLiteral("CREATE INDEX runs_repeated ON runs (machine_hash, repeat_group, imported, revisions, run_time, tests, cpu_score, "
                                  "gpu_score, ram_score, disk_score, overall_score, cores_score, cores_quota, flagged) WHERE repeat_group <> ''"));
    // The runs of their own with the same columns, by machine: the best runs a ranking's verdicts
    // draw on when this machine's best is a repeated measurement.
    // (repeat_group, the same in every entry, is named so that the index offers as many columns to a
    // question by machine and group as runs_by_group does.)
    step.push_back(QStringLiteral("CREATE INDEX runs_single ON runs (machine_hash, repeat_group, imported, revisions, run_time, tests, cpu_score, "
                                  "gpu_score, ram_score, disk_score, overall_score, cores_score, cores_quota, flagged) WHERE repeat_group = ''"));
    return step;
}

bool ReadRunGroupKey(QSqlDatabase& db, const QString& runId, std::optional<RunGroupKey>& key, QSqlError& error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT ") + QLatin1String(kKeyColumns) + QStringLiteral(", ") + QLatin1String(kQuota) +
                  QStringLiteral(" FROM runs WHERE run_id = ?"));
    query.addBindValue(runId);
    if (!Run(query, error)) return false;
    key.reset();
    if (query.next()) {
        key = RunGroupKey{query.value(0).toString(), query.value(1).toInt(),    query.value(2).toString(),
                          query.value(3).toString(), query.value(4).toString(), query.value(5).toDouble()};
    }
    return true;
}

bool RefreshRunGroup(QSqlDatabase& db, const RunGroupKey& key, QSqlError& error)
{
    const QString matches = QStringLiteral("machine_hash = ? AND imported = ? AND repeat_group = ? AND revisions = ? AND host_name = ? AND ");
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM run_groups WHERE ") + matches + QStringLiteral("quota = ?"));
    BindKey(remove, key);
    if (!Run(remove, error)) return false;
    QSqlQuery fill(db);
    fill.prepare(FillStatement(QStringLiteral(" WHERE ") + matches + QLatin1String(kQuota) + QStringLiteral(" = ?")));
    BindKey(fill, key);
    return Run(fill, error);
}

bool RebuildRunGroups(QSqlDatabase& db, QSqlError& error)
{
    QSqlQuery query(db);
    for (const QString& statement : {QStringLiteral("DELETE FROM run_groups"), FillStatement(QString())}) {
        if (!query.exec(statement)) {
            error = query.lastError();
            return false;
        }
    }
    return true;
}

QString RunGroupsWriteLock() { return QLatin1String(kWriteLock); }

QString RunGroupColumn(StoredTotal total, const char* what)
{
    for (const TotalColumn& column : kTotals) {
        if (column.total == total) return QLatin1String(column.name) + QStringLiteral("_") + QLatin1String(what);
    }
    return {};
}

}  // namespace tarvok
