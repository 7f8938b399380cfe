#include "store/results_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>
#include <chrono>
#include <thread>

#include "store/private_files.h"
#include "store/run_groups.h"
#include "store/sql_error_text.h"
#include "store/stored_run_row.h"
#include "store/store_schema.h"

namespace tarvok {
namespace {

QSqlDatabase Db(const QString& connection) { return QSqlDatabase::database(connection, false); }

// Why a file of the store is refused, or empty: the file and its log files must be this user's
// alone, so that nobody else can change the runs underneath.
std::string SqliteFileDistrust(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat seen {};
        if (::lstat(file.c_str(), &seen) != 0) continue;
        const std::string why = DistrustOf(seen, false);
        if (why.empty()) continue;
        if (*suffix == '\0') return "Die Ergebnis-Datenbank " + file + " wird nicht benutzt: sie " + why + ".";
        return "Die Ergebnis-Datenbank wird nicht benutzt, denn ihre Protokolldatei " + file + " " + why + ".";
    }
    return {};
}

// For writing, a new SQLite file is made owner-only before SQLite opens it (its log files take the
// same rights), without following a link and never over a file that is there already. For reading,
// the file must be there. False with the reason in `error`.
bool PrepareSqliteFile(const std::string& path, StoreAccess access, std::string& error)
{
    struct stat seen {};
    if (access == StoreAccess::Read && ::lstat(path.c_str(), &seen) != 0) {
        error = errno == ENOENT ? "Unter " + path + " gibt es keine Ergebnis-Datenbank."
                                : "Die Ergebnis-Datenbank " + path + " ist nicht lesbar: " + ErrorText(errno);
        return false;
    }
    if (access == StoreAccess::Write) {
        try {
            MakeFolders(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
        } catch (const PrivateFileError& e) {
            error = e.what();
            return false;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            error = "Die Ergebnis-Datenbank " + path + " lässt sich nicht anlegen: " + ErrorText(errno);
            return false;
        }
    }
    error = SqliteFileDistrust(path);
    return error.empty();
}

// Whether the file system that holds the file has no room left for its user.
bool NoRoomLeft(const std::string& file)
{
    struct statvfs space {};
    const std::string folder = QFileInfo(QString::fromStdString(file)).absolutePath().toStdString();
    return ::statvfs(folder.c_str(), &space) == 0 && static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < 64 * 1024;
}

// SQLite's "database or disk is full" (ENOSPC on a write), PostgreSQL's disk_full.
bool IsDiskFull(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    bool number = false;
    const int value = code.toInt(&number);
    return (number && (value & 0xFF) == 13) || code == QStringLiteral("53100");
}

// The first schema version whose columns and indexes answer ResultsStore's queries.
constexpr int kAnsweringSchemaVersion = 7;
// The first that keeps the summary of the runs' groups.
constexpr int kSummarisingSchemaVersion = 8;

// How long SQLite waits for another program's lock on the file before it answers "locked".
constexpr int kSqliteBusyMs = 30000;

// SQLite's "database is locked" (SQLITE_BUSY and its extended codes).
bool IsLocked(const QSqlError& error)
{
    bool number = false;
    const int value = error.nativeErrorCode().toInt(&number);
    return number && (value & 0xFF) == 5;
}

// Switches the file to write-ahead logging (a file switched once stays so). The switch needs the
// file alone for a moment, and SQLite does not wait for that while another program holds it to
// write, since both waiting for each other could wait for ever: it answers "locked" at once and
// lets go of the file. So the switch is tried again, as long as the busy wait would have waited.
bool SwitchToWriteAheadLog(QSqlDatabase& db, QSqlError& error)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSqliteBusyMs);
    for (;;) {
        QSqlQuery wal(db);
        if (wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return true;
        error = wal.lastError();
        if (!IsLocked(error) || std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The database's reason in German (SqlErrorText).
QString Why(const QSqlError& error, const StoreLocation& location)
{
    return QString::fromStdString(SqlErrorText(error, location.kind == StoreLocation::Kind::Sqlite));
}

QVariant Score(std::optional<std::uint32_t> score)
{
    return score ? QVariant(static_cast<qlonglong>(*score)) : QVariant(QMetaType(QMetaType::LongLong));
}

// "%" and "_" stand for themselves in the machine filter.
QString LikePattern(const std::string& part)
{
    QString escaped = QString::fromStdString(part);
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    escaped.replace(QStringLiteral("%"), QStringLiteral("\\%"));
    escaped.replace(QStringLiteral("_"), QStringLiteral("\\_"));
    return QStringLiteral("%") + escaped.toLower() + QStringLiteral("%");
}

}  // namespace

ResultsStore::ResultsStore(const StoreLocation& location, StoreAccess access)
    : location_(location), access_(access), connection_(QStringLiteral("tarvok-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    try {
        Open(kStoreSchemaVersion);
    } catch (...) {
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

ResultsStore::ResultsStore(const StoreLocation& location, int schemaVersion)
    : location_(location), connection_(QStringLiteral("tarvok-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    try {
        Open(schemaVersion);
    } catch (...) {
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

ResultsStore::~ResultsStore()
{
    {
        QSqlDatabase db = Db(connection_);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

void ResultsStore::Fail(const std::string& what, const QString& detail) const
{
    std::string message = what + " (" + location_.Describe() + ")";
    if (!detail.trimmed().isEmpty()) message += ": " + detail.trimmed().toStdString();
    throw StoreError(message);
}

bool ResultsStore::DiskFull(const QSqlError& error) const
{
    // SQLite names some writes that found no room only as an I/O error (its shared-memory file).
    return IsDiskFull(error) || (location_.kind == StoreLocation::Kind::Sqlite && NoRoomLeft(location_.sqlitePath));
}

void ResultsStore::Fail(const std::string& what, const QSqlError& error) const
{
    if (DiskFull(error)) Fail(what + ": Kein Platz auf dem Datenträger", QString());
    Fail(what, Why(error, location_));
}

void ResultsStore::Open(int schemaVersion)
{
    const bool sqlite = location_.kind == StoreLocation::Kind::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        Fail("Der Qt-SQL-Treiber " + driver.toStdString() + " ist nicht installiert", QString());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection_);
    if (sqlite) {
        std::string refused;
        if (!PrepareSqliteFile(location_.sqlitePath, access_, refused)) throw StoreError(refused);
        db.setDatabaseName(QString::fromStdString(location_.sqlitePath));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyMs));
    } else {
        db.setHostName(QString::fromStdString(location_.host));
        db.setPort(location_.port);
        db.setDatabaseName(QString::fromStdString(location_.database));
        if (!location_.user.empty()) db.setUserName(QString::fromStdString(location_.user));
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!db.open()) Fail("Die Ergebnis-Datenbank lässt sich nicht öffnen", db.lastError());
    if (QSqlError error; sqlite && !SwitchToWriteAheadLog(db, error)) {
        if (DiskFull(error)) Fail("Die Ergebnis-Datenbank lässt sich nicht öffnen", error);
        Fail("Die Ergebnis-Datenbank ist beschädigt oder keine SQLite-Datei", Why(error, location_));
    }
    if (access_ == StoreAccess::Read) {
        // A database without the program's tables holds no runs yet.
        QSqlQuery version(db);
        empty_ = !version.exec(QStringLiteral("SELECT version FROM schema_version"));
        const int found = !empty_ && version.next() ? version.value(0).toInt() : 0;
        answersQueries_ = empty_ || found >= kAnsweringSchemaVersion;
        summarised_ = found >= kSummarisingSchemaVersion;
        return;
    }
    QSqlError error;
    if (!MigrateStoreSchema(db, sqlite, schemaVersion, error)) Fail("Das Schema der Ergebnis-Datenbank lässt sich nicht anlegen", error);
    const int found = SchemaVersion();
    answersQueries_ = found >= kAnsweringSchemaVersion;
    summarised_ = found >= kSummarisingSchemaVersion;
    if (found > kStoreSchemaVersion) {
        Fail("Die Ergebnis-Datenbank hat die Schema-Version " + std::to_string(found) + ", dieses Programm kennt nur bis " +
                 std::to_string(kStoreSchemaVersion) + " und schreibt nicht hinein; lesen lässt sie sich weiter",
             QString());
    }
}

int ResultsStore::SchemaVersion()
{
    QSqlQuery query(Db(connection_));
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) {
        Fail("Die Schema-Version ist nicht lesbar", Why(query.lastError(), location_));
    }
    return query.value(0).toInt();
}

std::int64_t ResultsStore::Insert(const StoredRun& run, bool replace)
{
    if (access_ == StoreAccess::Read) Fail("Die Ergebnis-Datenbank ist nur zum Lesen geöffnet", QString());
    QSqlDatabase db = Db(connection_);
    const std::string runId = run.runId.empty() ? NewRunId() : run.runId;
    if (QSqlError error; !BeginWriting(error)) Fail("Die Ergebnis-Datenbank nimmt nichts an", error);
    const auto fail = [&](const QSqlError& error) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        Fail("Der Lauf lässt sich nicht speichern", error);
    };
    // The summary rows of the key the run's row had before and of the one it has after are made
    // again from the runs; the row before is the one a replace or a run stored already finds.
    std::optional<RunGroupKey> before, after;
    if (QSqlError error; summarised_ && !ReadRunGroupKey(db, QString::fromStdString(runId), before, error)) fail(error);
    // A run stored already (its commit went through, but its answer never came) is not stored twice;
    // kept again with more tests finished, its row is replaced in place and keeps its id.
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, tests, "
        "cpu_score, gpu_score, ram_score, disk_score, overall_score, repeat_group, record, run_id, carried, revisions, imported, cores_score, "
        "flagged, cores_quota) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (run_id) ") +
                  (replace ? QStringLiteral("DO UPDATE SET run_time = excluded.run_time, host_name = excluded.host_name, "
                                            "machine_hash = excluded.machine_hash, cpu_name = excluded.cpu_name, renderer = excluded.renderer, "
                                            "kernel = excluded.kernel, program_version = excluded.program_version, tests = excluded.tests, "
                                            "cpu_score = excluded.cpu_score, gpu_score = excluded.gpu_score, ram_score = excluded.ram_score, "
                                            "disk_score = excluded.disk_score, overall_score = excluded.overall_score, "
                                            "repeat_group = excluded.repeat_group, record = excluded.record, carried = excluded.carried, "
                                            "revisions = excluded.revisions, imported = excluded.imported, cores_score = excluded.cores_score, "
                                            "flagged = excluded.flagged, cores_quota = excluded.cores_quota "
                                            "WHERE runs.machine_hash = excluded.machine_hash")
                           : QStringLiteral("DO NOTHING")));
    for (const std::string* text : {&run.timeUtc, &run.hostName, &run.machineHash, &run.cpuName, &run.renderer, &run.kernel,
                                    &run.programVersion, &run.tests}) {
        query.addBindValue(QString::fromStdString(*text));
    }
    for (const std::uint32_t score : {run.cpuScore, run.gpuScore, run.ramScore, run.diskScore}) {
        query.addBindValue(static_cast<qlonglong>(score));
    }
    query.addBindValue(Score(run.overallScore));
    query.addBindValue(QString::fromStdString(run.repeatGroup));
    query.addBindValue(QString::fromStdString(run.recordJson));
    query.addBindValue(QString::fromStdString(runId));
    query.addBindValue(QString::fromStdString(run.carried));
    query.addBindValue(QString::fromStdString(run.revisions));
    query.addBindValue(run.imported ? 1 : 0);
    query.addBindValue(static_cast<qlonglong>(run.coresScore));
    query.addBindValue(run.flagged ? QVariant(QString::fromStdString(*run.flagged)) : QVariant(QMetaType(QMetaType::QString)));
    query.addBindValue(run.coresQuota);
    if (!query.exec()) fail(query.lastError());
    QSqlQuery stored(db);
    stored.prepare(QStringLiteral("SELECT id FROM runs WHERE run_id = ?"));
    stored.addBindValue(QString::fromStdString(runId));
    if (!stored.exec()) fail(stored.lastError());
    if (!stored.next()) fail(QSqlError(QString(), QStringLiteral("der gespeicherte Lauf ist nicht zu finden")));
    const std::int64_t id = stored.value(0).toLongLong();
    stored.finish();
    if (summarised_) {
        QSqlError error;
        if (!ReadRunGroupKey(db, QString::fromStdString(runId), after, error)) fail(error);
        if (before && before != after && !RefreshRunGroup(db, *before, error)) fail(error);
        if (after && !RefreshRunGroup(db, *after, error)) fail(error);
    }
    if (QSqlQuery commit(db); !commit.exec(QStringLiteral("COMMIT"))) fail(commit.lastError());
    return id;
}

bool ResultsStore::BeginWriting(QSqlError& error)
{
    QSqlDatabase db = Db(connection_);
    const bool sqlite = location_.kind == StoreLocation::Kind::Sqlite;
    // SQLite: the write lock at once, so that what is read before writing is still so when written
    // (a deferred transaction would be refused its write after another writer's commit).
    QSqlQuery begin(db);
    if (!begin.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
        error = begin.lastError();
        return false;
    }
    if (sqlite || !summarised_) return true;
    QSqlQuery lock(db);
    if (lock.exec(RunGroupsWriteLock())) return true;
    error = lock.lastError();
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return false;
}

void ResultsStore::RebuildRunGroups()
{
    if (access_ == StoreAccess::Read) Fail("Die Ergebnis-Datenbank ist nur zum Lesen geöffnet", QString());
    if (!summarised_) return;
    QSqlDatabase db = Db(connection_);
    QSqlError error;
    if (!BeginWriting(error)) Fail("Die Ergebnis-Datenbank nimmt nichts an", error);
    QSqlQuery commit(db);
    if (!tarvok::RebuildRunGroups(db, error)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        Fail("Die Übersicht der Läufe lässt sich nicht neu aufbauen", error);
    }
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        error = commit.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        Fail("Die Übersicht der Läufe lässt sich nicht neu aufbauen", error);
    }
}

std::vector<StoredRun> ResultsStore::History(const HistoryQuery& request)
{
    if (empty_) return {};
    QSqlQuery query(Db(connection_));
    query.prepare(QStringLiteral("SELECT * FROM runs WHERE LOWER(host_name) LIKE ? ESCAPE '\\' "
                                 "ORDER BY run_time DESC, id DESC LIMIT ?"));
    query.addBindValue(LikePattern(request.machine));
    query.addBindValue(request.limit);
    if (!query.exec()) Fail("Der Verlauf ist nicht lesbar", Why(query.lastError(), location_));
    std::vector<StoredRun> runs;
    while (query.next()) runs.push_back(RunFromRow(query));
    return runs;
}

std::optional<StoredRun> ResultsStore::Load(std::int64_t id)
{
    if (empty_) return std::nullopt;
    QSqlQuery query(Db(connection_));
    query.prepare(QStringLiteral("SELECT * FROM runs WHERE id = ?"));
    query.addBindValue(static_cast<qlonglong>(id));
    if (!query.exec()) Fail("Der Lauf ist nicht lesbar", Why(query.lastError(), location_));
    if (!query.next()) return std::nullopt;
    return RunFromRow(query);
}

std::optional<std::int64_t> ResultsStore::IdOfRun(const std::string& runId)
{
    if (empty_) return std::nullopt;
    QSqlQuery query(Db(connection_));
    query.prepare(QStringLiteral("SELECT id FROM runs WHERE run_id = ?"));
    query.addBindValue(QString::fromStdString(runId));
    if (!query.exec()) Fail("Der Lauf ist nicht lesbar", Why(query.lastError(), location_));
    if (!query.next()) return std::nullopt;
    return query.value(0).toLongLong();
}

}  // namespace tarvok
