#include "store/results_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

#include "store/store_schema.h"

namespace tarvok {
namespace {

QSqlDatabase Db(const QString& connection) { return QSqlDatabase::database(connection, false); }

// The SQLite file is made owner-only before SQLite opens it; its log files take the same rights.
void PrepareSqliteFile(const std::string& path)
{
    const QFileInfo file(QString::fromStdString(path));
    QDir().mkpath(file.absolutePath());
    ::chmod(file.absolutePath().toLocal8Bit().constData(), 0700);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

QVariant Score(std::optional<std::uint32_t> score)
{
    return score ? QVariant(static_cast<qlonglong>(*score)) : QVariant(QMetaType(QMetaType::LongLong));
}

std::uint32_t ScoreOf(const QVariant& value) { return static_cast<std::uint32_t>(value.toLongLong()); }

StoredRun RunFrom(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    const auto text = [&](const char* name) { return query.value(record.indexOf(QString::fromLatin1(name))).toString().toStdString(); };
    const auto value = [&](const char* name) { return query.value(record.indexOf(QString::fromLatin1(name))); };
    StoredRun run;
    run.id = value("id").toLongLong();
    run.timeUtc = text("run_time");
    run.hostName = text("host_name");
    run.machineHash = text("machine_hash");
    run.cpuName = text("cpu_name");
    run.renderer = text("renderer");
    run.kernel = text("kernel");
    run.programVersion = text("program_version");
    run.tests = text("tests");
    run.cpuScore = ScoreOf(value("cpu_score"));
    run.gpuScore = ScoreOf(value("gpu_score"));
    run.ramScore = ScoreOf(value("ram_score"));
    run.diskScore = ScoreOf(value("disk_score"));
    if (!value("overall_score").isNull()) run.overallScore = ScoreOf(value("overall_score"));
    run.repeatGroup = text("repeat_group");
    run.recordJson = text("record");
    return run;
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

ResultsStore::ResultsStore(const StoreLocation& location) : ResultsStore(location, kStoreSchemaVersion) {}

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

void ResultsStore::Open(int schemaVersion)
{
    const bool sqlite = location_.kind == StoreLocation::Kind::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        Fail("Der Qt-SQL-Treiber " + driver.toStdString() + " ist nicht installiert", QString());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection_);
    if (sqlite) {
        PrepareSqliteFile(location_.sqlitePath);
        db.setDatabaseName(QString::fromStdString(location_.sqlitePath));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        db.setHostName(QString::fromStdString(location_.host));
        db.setPort(location_.port);
        db.setDatabaseName(QString::fromStdString(location_.database));
        if (!location_.user.empty()) db.setUserName(QString::fromStdString(location_.user));
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!db.open()) Fail("Die Ergebnis-Datenbank lässt sich nicht öffnen", db.lastError().text());
    if (sqlite) {
        QSqlQuery wal(db);
        if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            Fail("Die Ergebnis-Datenbank ist beschädigt oder keine SQLite-Datei", wal.lastError().text());
        }
    }
    QString error;
    if (!MigrateStoreSchema(db, sqlite, schemaVersion, error)) Fail("Das Schema der Ergebnis-Datenbank lässt sich nicht anlegen", error);
}

int ResultsStore::SchemaVersion()
{
    QSqlQuery query(Db(connection_));
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) {
        Fail("Die Schema-Version ist nicht lesbar", query.lastError().text());
    }
    return query.value(0).toInt();
}

std::int64_t ResultsStore::Insert(const StoredRun& run)
{
    QSqlDatabase db = Db(connection_);
    const bool sqlite = location_.kind == StoreLocation::Kind::Sqlite;
    if (!db.transaction()) Fail("Die Ergebnis-Datenbank nimmt nichts an", db.lastError().text());
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, tests, "
        "cpu_score, gpu_score, ram_score, disk_score, overall_score, repeat_group, record) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") +
                  (sqlite ? QString() : QStringLiteral(" RETURNING id")));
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
    if (!query.exec()) {
        const QString error = query.lastError().text();
        db.rollback();
        Fail("Der Lauf lässt sich nicht speichern", error);
    }
    const std::int64_t id = sqlite ? query.lastInsertId().toLongLong() : (query.next() ? query.value(0).toLongLong() : 0);
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        Fail("Der Lauf lässt sich nicht speichern", error);
    }
    return id;
}

std::vector<StoredRun> ResultsStore::History(const HistoryQuery& request)
{
    QSqlQuery query(Db(connection_));
    query.prepare(QStringLiteral("SELECT * FROM runs WHERE LOWER(host_name) LIKE ? ESCAPE '\\' "
                                 "ORDER BY run_time DESC, id DESC LIMIT ?"));
    query.addBindValue(LikePattern(request.machine));
    query.addBindValue(request.limit);
    if (!query.exec()) Fail("Der Verlauf ist nicht lesbar", query.lastError().text());
    std::vector<StoredRun> runs;
    while (query.next()) runs.push_back(RunFrom(query));
    return runs;
}

std::optional<StoredRun> ResultsStore::Load(std::int64_t id)
{
    QSqlQuery query(Db(connection_));
    query.prepare(QStringLiteral("SELECT * FROM runs WHERE id = ?"));
    query.addBindValue(static_cast<qlonglong>(id));
    if (!query.exec()) Fail("Der Lauf ist nicht lesbar", query.lastError().text());
    if (!query.next()) return std::nullopt;
    return RunFrom(query);
}

}  // namespace tarvok
