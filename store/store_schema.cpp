#include "store/store_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "store/run_groups.h"

namespace tarvok {
namespace {

// Any number of the program's own choosing, the same in every process.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(724370921)";

// Whether a row's test names name the test: "cpu" in "cpu,ram".
QString RowNames(const char* test)
{
    return QStringLiteral("(',' || tests || ',') LIKE '%,") + QLatin1String(test) + QStringLiteral(",%'");
}

// Version 4: a total the row's test names do not name was carried over; rows that name no test
// (none were written so) are left as they are.
QStringList CarriedAndRevisionsStep()
{
    QStringList step = {QStringLiteral("ALTER TABLE runs ADD COLUMN carried TEXT NOT NULL DEFAULT ''"),
                        QStringLiteral("ALTER TABLE runs ADD COLUMN revisions TEXT NOT NULL DEFAULT ''")};
    QString carried;
    for (const char* test : {"cpu", "gpu", "ram", "disk"}) {
        if (!carried.isEmpty()) carried += QStringLiteral(" || ");
        carried += QStringLiteral("CASE WHEN ") + QLatin1String(test) + QStringLiteral("_score <> 0 AND NOT ") + RowNames(test) +
                   QStringLiteral(" THEN '") + QLatin1String(test) + QStringLiteral(",' ELSE '' END");
    }
    step.push_back(QStringLiteral("UPDATE runs SET carried = RTRIM(") + carried + QStringLiteral(", ',') WHERE tests <> ''"));
    for (const char* test : {"cpu", "gpu", "ram", "disk"}) {
        step.push_back(QStringLiteral("UPDATE runs SET ") + QLatin1String(test) + QStringLiteral("_score = 0 WHERE tests <> '' AND NOT ") +
                       RowNames(test));
    }
    step.push_back(QStringLiteral("UPDATE runs SET overall_score = NULL WHERE tests <> '' AND NOT (") + RowNames("cpu") +
                   QStringLiteral(" AND ") + RowNames("gpu") + QStringLiteral(" AND ") + RowNames("ram") + QStringLiteral(" AND ") +
                   RowNames("disk") + QStringLiteral(")"));
    return step;
}

// Version 7: what rankings, verdicts, counts and baselines ask is answered from the columns and
// these indexes, never by reading every record. The facts index holds every column a ranking reads,
// so SQLite answers it from the index alone and never walks the records stored beside them; the
// others serve the newest runs, one machine's runs and one repeated measurement's runs. flagged
// names the tests whose readings the speed reference flagged; NULL where the row was written
// before (its record still says, and is read for the few runs compared). cores_quota holds the
// processors a control group's quota allowed the thread-scaling test (0 for none), which ranks such
// a run apart; NULL in the rows written before, when no version limited that test. PostgreSQL's
// REAL has single precision, so it takes DOUBLE PRECISION: a quota read back is the quota asked by.
QStringList QueriedAtScaleStep(bool sqlite)
{
    return {QStringLiteral("ALTER TABLE runs ADD COLUMN flagged TEXT"),
            QStringLiteral("ALTER TABLE runs ADD COLUMN cores_quota ") + (sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION")),
            QStringLiteral("CREATE INDEX runs_by_time ON runs (run_time, id, host_name)"),
            QStringLiteral("CREATE INDEX runs_by_machine ON runs (machine_hash, imported, run_time, id)"),
            QStringLiteral("CREATE INDEX runs_by_group ON runs (repeat_group, machine_hash, imported)"),
            QStringLiteral("CREATE INDEX runs_facts ON runs (machine_hash, imported, repeat_group, revisions, host_name, run_time, "
                           "cpu_score, gpu_score, ram_score, disk_score, overall_score, cores_score, cores_quota)")};
}

std::vector<QStringList> Steps(bool sqlite)
{
    const QString key = sqlite ? QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("id BIGSERIAL PRIMARY KEY");
    return {
        {QStringLiteral("CREATE TABLE runs (") + key +
         QStringLiteral(", run_time TEXT NOT NULL, host_name TEXT NOT NULL, machine_hash TEXT NOT NULL, "
                        "cpu_name TEXT NOT NULL, renderer TEXT NOT NULL, kernel TEXT NOT NULL, program_version TEXT NOT NULL, "
                        "tests TEXT NOT NULL, cpu_score BIGINT NOT NULL, gpu_score BIGINT NOT NULL, ram_score BIGINT NOT NULL, "
                        "disk_score BIGINT NOT NULL, overall_score BIGINT, record TEXT NOT NULL)")},
        {QStringLiteral("ALTER TABLE runs ADD COLUMN repeat_group TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("CREATE INDEX runs_by_host ON runs (host_name, run_time)")},
        {QStringLiteral("ALTER TABLE runs ADD COLUMN run_id TEXT"), QStringLiteral("UPDATE runs SET run_id = 'alt-' || id"),
         QStringLiteral("CREATE UNIQUE INDEX runs_by_run_id ON runs (run_id)")},
        CarriedAndRevisionsStep(),
        {QStringLiteral("ALTER TABLE runs ADD COLUMN imported INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("ALTER TABLE runs ADD COLUMN cores_score BIGINT NOT NULL DEFAULT 0")},
        QueriedAtScaleStep(sqlite),
        RunGroupsStep(sqlite),
    };
}

bool Exec(QSqlQuery& query, const QString& statement, QSqlError& error)
{
    if (query.exec(statement)) return true;
    error = query.lastError();
    return false;
}

bool Migrate(QSqlDatabase& db, bool sqlite, int targetVersion, QSqlError& error)
{
    QSqlQuery query(db);
    if (!sqlite && !Exec(query, QString::fromLatin1(kMigrationLock), error)) return false;
    if (!Exec(query, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"), error)) return false;
    if (!Exec(query, QStringLiteral("SELECT version FROM schema_version"), error)) return false;
    int version = 0;
    if (query.next()) {
        version = query.value(0).toInt();
    } else if (!Exec(query, QStringLiteral("INSERT INTO schema_version (version) VALUES (0)"), error)) {
        return false;
    }
    const std::vector<QStringList> steps = Steps(sqlite);
    const int target = std::min(targetVersion, static_cast<int>(steps.size()));
    for (int next = version + 1; next <= target; ++next) {
        for (const QString& statement : steps[static_cast<std::size_t>(next - 1)]) {
            if (!Exec(query, statement, error)) return false;
        }
    }
    if (target > version) {
        query.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
        query.addBindValue(target);
        if (!query.exec()) {
            error = query.lastError();
            return false;
        }
    }
    return true;
}

}  // namespace

bool MigrateStoreSchema(QSqlDatabase& db, bool sqlite, int targetVersion, QSqlError& error)
{
    QSqlQuery begin(db);
    // SQLite: take the write lock at once, so two new stores are not both made.
    if (!begin.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
        error = begin.lastError();
        return false;
    }
    if (!Migrate(db, sqlite, targetVersion, error)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        error = commit.lastError();
        return false;
    }
    return true;
}

}  // namespace tarvok
