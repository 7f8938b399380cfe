#include "store/run_spool.h"

#include <sys/stat.h>

#include <cstdio>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>
#include <stdexcept>

namespace tarvok {
namespace {

const QString kRecordSuffix = QStringLiteral(".json");
const QString kFactsSuffix = QStringLiteral(".lauf");
const QString kClaimedSuffix = QStringLiteral(".lauf-wird-übernommen");
constexpr qint64 kMostBytes = 16 * 1024 * 1024;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error("Die Warteschlange kann den Lauf nicht aufnehmen: " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool ReadFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostBytes) return false;
    bytes = file.readAll();
    return true;
}

QJsonObject FactsOf(const StoredRun& run)
{
    QJsonObject facts;
    facts[QStringLiteral("time")] = QString::fromStdString(run.timeUtc);
    facts[QStringLiteral("host")] = QString::fromStdString(run.hostName);
    facts[QStringLiteral("machine")] = QString::fromStdString(run.machineHash);
    facts[QStringLiteral("cpu")] = QString::fromStdString(run.cpuName);
    facts[QStringLiteral("renderer")] = QString::fromStdString(run.renderer);
    facts[QStringLiteral("kernel")] = QString::fromStdString(run.kernel);
    facts[QStringLiteral("version")] = QString::fromStdString(run.programVersion);
    facts[QStringLiteral("tests")] = QString::fromStdString(run.tests);
    facts[QStringLiteral("cpuScore")] = static_cast<qint64>(run.cpuScore);
    facts[QStringLiteral("gpuScore")] = static_cast<qint64>(run.gpuScore);
    facts[QStringLiteral("ramScore")] = static_cast<qint64>(run.ramScore);
    facts[QStringLiteral("diskScore")] = static_cast<qint64>(run.diskScore);
    if (run.overallScore) facts[QStringLiteral("overallScore")] = static_cast<qint64>(*run.overallScore);
    facts[QStringLiteral("repeatGroup")] = QString::fromStdString(run.repeatGroup);
    return facts;
}

bool RunOf(const QJsonObject& facts, StoredRun& run)
{
    const auto text = [&](const char* key) { return facts.value(QString::fromLatin1(key)).toString().toStdString(); };
    const auto score = [&](const char* key, std::uint32_t& into) {
        const qint64 value = facts.value(QString::fromLatin1(key)).toInteger(-1);
        if (value < 0 || value > 0xFFFFFFFFll) return false;
        into = static_cast<std::uint32_t>(value);
        return true;
    };
    run.timeUtc = text("time");
    run.hostName = text("host");
    run.machineHash = text("machine");
    run.cpuName = text("cpu");
    run.renderer = text("renderer");
    run.kernel = text("kernel");
    run.programVersion = text("version");
    run.tests = text("tests");
    run.repeatGroup = text("repeatGroup");
    if (!score("cpuScore", run.cpuScore) || !score("gpuScore", run.gpuScore) || !score("ramScore", run.ramScore) ||
        !score("diskScore", run.diskScore)) {
        return false;
    }
    if (facts.contains(QStringLiteral("overallScore"))) {
        std::uint32_t overall = 0;
        if (!score("overallScore", overall)) return false;
        run.overallScore = overall;
    }
    return !run.timeUtc.empty();
}

}  // namespace

RunSpool::RunSpool(std::string folder) : folder_(std::move(folder)) {}

void RunSpool::Put(const StoredRun& run) const
{
    const QDir dir(QString::fromStdString(folder_));
    if (!QDir().mkpath(dir.path())) throw std::runtime_error("Die Warteschlange lässt sich nicht anlegen: " + folder_);
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    // Names sort by the time of spooling; the random part keeps processes apart.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral("-") +
                         QUuid::createUuid().toString(QUuid::Id128).left(12);
    WriteFile(dir.filePath(name + kRecordSuffix), QByteArray::fromStdString(run.recordJson));
    WriteFile(dir.filePath(name + kFactsSuffix), QJsonDocument(FactsOf(run)).toJson(QJsonDocument::Indented));
}

std::vector<RunSpool::Waiting> RunSpool::Pending() const
{
    const QDir dir(QString::fromStdString(folder_));
    std::vector<Waiting> waiting;
    for (const QString& factsFile : dir.entryList({QStringLiteral("*") + kFactsSuffix}, QDir::Files, QDir::Name)) {
        const QString name = factsFile.chopped(kFactsSuffix.size());
        QByteArray facts;
        QByteArray record;
        if (!ReadFile(dir.filePath(factsFile), facts) || !ReadFile(dir.filePath(name + kRecordSuffix), record)) continue;
        const QJsonDocument document = QJsonDocument::fromJson(facts);
        Waiting entry{name.toStdString(), {}};
        if (!document.isObject() || !RunOf(document.object(), entry.run)) continue;
        entry.run.recordJson = record.toStdString();
        waiting.push_back(std::move(entry));
    }
    return waiting;
}

QString RunSpool::PathOf(const std::string& name, const QString& suffix) const
{
    return QDir(QString::fromStdString(folder_)).filePath(QString::fromStdString(name) + suffix);
}

bool RunSpool::Claim(const std::string& name) const
{
    return ::rename(PathOf(name, kFactsSuffix).toLocal8Bit().constData(), PathOf(name, kClaimedSuffix).toLocal8Bit().constData()) == 0;
}

void RunSpool::Finish(const std::string& name) const
{
    QFile::remove(PathOf(name, kClaimedSuffix));
    QFile::remove(PathOf(name, kRecordSuffix));
}

void RunSpool::Release(const std::string& name) const
{
    ::rename(PathOf(name, kClaimedSuffix).toLocal8Bit().constData(), PathOf(name, kFactsSuffix).toLocal8Bit().constData());
}

}  // namespace tarvok
