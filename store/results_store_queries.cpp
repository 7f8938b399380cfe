// The questions rankings, verdicts, counts and baselines ask of the store, each one statement over
// the columns that the schema's indexes answer (version 7) or the summary of the runs' groups
// (version 8), the same on SQLite and PostgreSQL, with bound values only.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <map>
#include <tuple>

#include "store/results_store.h"
#include "store/run_groups.h"
#include "store/stored_run_row.h"

namespace tarvok {
namespace {

QSqlDatabase Db(const QString& connection) { return QSqlDatabase::database(connection, false); }

// The column that holds the total; a test not measured is 0 there, the overall rating NULL.
QString ColumnOf(StoredTotal total)
{
    switch (total) {
    case StoredTotal::Cpu: return QStringLiteral("cpu_score");
    case StoredTotal::Gpu: return QStringLiteral("gpu_score");
    case StoredTotal::Ram: return QStringLiteral("ram_score");
    case StoredTotal::Disk: return QStringLiteral("disk_score");
    case StoredTotal::Cores: return QStringLiteral("cores_score");
    case StoredTotal::Overall: break;
    }
    return QStringLiteral("overall_score");
}

// The thread-scaling test's runs held to a quota are ranked apart: its total is grouped by the quota
// too (0 for none, also in the rows written before the store kept it). Every other total is grouped
// as before, by the facts index alone.
constexpr const char* kCoresQuota = "COALESCE(cores_quota, 0)";

// ", quota" to group the total's runs by, where they are grouped by it.
QString AlsoByQuota(StoredTotal total)
{
    return total == StoredTotal::Cores ? QStringLiteral(", ") + QLatin1String(kCoresQuota) : QString();
}

// "column IN (?, ?)" for so many values; never true for none.
QString In(const QString& column, std::size_t count)
{
    if (count == 0) return QStringLiteral("1 = 0");
    QString marks;
    for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return column + QStringLiteral(" IN (") + marks + QStringLiteral(")");
}

QString RevisionsIn(const QString& prefix, std::size_t count) { return In(prefix + QStringLiteral("revisions"), count); }

void BindTexts(QSqlQuery& query, const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) query.addBindValue(QString::fromStdString(text));
}

// Every column but the record, which comes apart (see RunSelection::records).
constexpr const char* kFactColumns =
    "id, run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, tests, cpu_score, gpu_score, "
    "ram_score, disk_score, overall_score, repeat_group, run_id, carried, revisions, imported, cores_score, flagged, cores_quota";

// What a ranking's verdicts read of a run: every column of the index runs_repeated, and the id
// every index holds.
constexpr const char* kRankingColumns =
    "id, run_time, machine_hash, imported, repeat_group, revisions, tests, cpu_score, gpu_score, ram_score, disk_score, overall_score, "
    "cores_score, cores_quota, flagged";

// The machines of (machine, …) pairs, each once, in order.
template <typename Pairs>
std::vector<std::string> MachinesOf(const Pairs& pairs)
{
    std::vector<std::string> machines;
    for (const auto& pair : pairs) machines.push_back(pair.first);
    std::sort(machines.begin(), machines.end());
    machines.erase(std::unique(machines.begin(), machines.end()), machines.end());
    return machines;
}

std::uint32_t Total(const QVariant& value) { return static_cast<std::uint32_t>(value.toLongLong()); }

}  // namespace

StoreCounts ResultsStore::Counts()
{
    if (empty_) return {};
    QSqlQuery query(Db(connection_));
    if (!query.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT machine_hash) FROM runs")) || !query.next()) {
        Fail("Die Zahl der gespeicherten Läufe ist nicht lesbar", query.lastError());
    }
    return {query.value(0).toLongLong(), query.value(1).toLongLong()};
}

std::vector<StoredRun> ResultsStore::Runs(const RunSelection& selection)
{
    if (empty_) return {};
    QString where = QStringLiteral("1 = 1");
    std::vector<QVariant> values;
    const auto narrow = [&](const QString& condition, const QVariant& value) {
        where += QStringLiteral(" AND ") + condition;
        values.push_back(value);
    };
    if (selection.id) narrow(QStringLiteral("id = ?"), static_cast<qlonglong>(*selection.id));
    if (selection.machineHash) narrow(QStringLiteral("machine_hash = ?"), QString::fromStdString(*selection.machineHash));
    if (selection.imported) narrow(QStringLiteral("imported = ?"), *selection.imported ? 1 : 0);
    if (selection.repeatGroup && selection.repeatGroup->empty()) {
        // In the words of the index of the runs of their own, so that it is used.
        where += QStringLiteral(" AND repeat_group = ''");
    } else if (selection.repeatGroup) {
        narrow(QStringLiteral("repeat_group = ?"), QString::fromStdString(*selection.repeatGroup));
    }
    if (selection.measured) {
        const QString column = ColumnOf(*selection.measured);
        if (selection.value) {
            narrow(column + QStringLiteral(" = ?"), static_cast<qlonglong>(*selection.value));
        } else {
            where += QStringLiteral(" AND ") + column + QStringLiteral(" <> 0");
        }
    }
    if (!selection.revisions.empty()) {
        where += QStringLiteral(" AND ") + RevisionsIn(QString(), selection.revisions.size());
        for (const std::string& text : selection.revisions) values.emplace_back(QString::fromStdString(text));
    }
    const auto among = [&](const QString& column, const auto& list, const auto& toValue) {
        if (list.empty()) return;
        where += QStringLiteral(" AND ") + In(column, list.size());
        for (const auto& item : list) values.push_back(toValue(item));
    };
    const auto text = [](const std::string& item) { return QVariant(QString::fromStdString(item)); };
    among(QStringLiteral("machine_hash"), selection.machineHashes, text);
    if (selection.measured) {
        among(ColumnOf(*selection.measured), selection.values, [](std::uint32_t item) { return QVariant(static_cast<qlonglong>(item)); });
    }
    if (!selection.machineGroups.empty()) {
        // The machines first, so that the runs are looked up by machine in an index, then the pairs
        // (as a list of values: SQLite would look up each of a chain of ORs on its own and read the
        // table's rows it found).
        among(QStringLiteral("machine_hash"), MachinesOf(selection.machineGroups), text);
        QString pairs;
        bool allRepeated = true;
        for (const auto& [machine, group] : selection.machineGroups) {
            pairs += (pairs.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("(?, ?)");
            values.emplace_back(QString::fromStdString(machine));
            values.emplace_back(QString::fromStdString(group));
            allRepeated = allRepeated && !group.empty();
        }
        where += QStringLiteral(" AND (machine_hash, repeat_group) IN (VALUES ") + pairs + QStringLiteral(")");
        // Said in the words of the index of the repeated measurements' runs, so that it is used.
        if (allRepeated) where += QStringLiteral(" AND repeat_group <> ''");
    }
    if (selection.measured && !selection.machineValues.empty()) {
        // As the pairs of repeated measurements above: by machine first, then by pairs.
        among(QStringLiteral("machine_hash"), MachinesOf(selection.machineValues), text);
        QString pairs;
        for (const auto& [machine, value] : selection.machineValues) {
            // PostgreSQL would take a value in a list of values for text.
            pairs += (pairs.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("(?, CAST(? AS BIGINT))");
            values.emplace_back(QString::fromStdString(machine));
            values.emplace_back(static_cast<qlonglong>(value));
        }
        where += QStringLiteral(" AND (machine_hash, ") + ColumnOf(*selection.measured) + QStringLiteral(") IN (VALUES ") + pairs +
                 QStringLiteral(")");
    }
    among(QLatin1String(kCoresQuota), selection.coresQuotas, [](double quota) { return QVariant(quota); });
    if (!selection.namesTest.empty()) {
        narrow(QStringLiteral("(',' || tests || ',') LIKE ?"), QStringLiteral("%,") + QString::fromStdString(selection.namesTest) + QStringLiteral(",%"));
    }
    if (!selection.programVersion.empty()) narrow(QStringLiteral("program_version = ?"), QString::fromStdString(selection.programVersion));
    QSqlQuery query(Db(connection_));
    // The ranking's facts come without a record, so that the indexes hold every column named; the
    // records of rows whose flagged is not known follow by id.
    const QString record = selection.rankingFacts ? QString()
                           : selection.records    ? QStringLiteral(", record")
                                                  : QStringLiteral(", CASE WHEN flagged IS NULL THEN record ELSE '' END AS record");
    query.prepare(QStringLiteral("SELECT ") + QLatin1String(selection.rankingFacts ? kRankingColumns : kFactColumns) + record +
                  QStringLiteral(" FROM runs WHERE ") + where + QStringLiteral(" ORDER BY run_time DESC, id DESC LIMIT ?"));
    for (const QVariant& value : values) query.addBindValue(value);
    query.addBindValue(selection.limit);
    if (!query.exec()) Fail("Die Läufe sind nicht lesbar", query.lastError());
    std::vector<StoredRun> runs;
    while (query.next()) runs.push_back(RunFromRow(query));
    if (selection.rankingFacts) ReadRecordsOfUnflagged(runs);
    return runs;
}

void ResultsStore::ReadRecordsOfUnflagged(std::vector<StoredRun>& runs)
{
    std::map<std::int64_t, StoredRun*> unknown;
    for (StoredRun& run : runs) {
        if (!run.flagged) unknown.emplace(run.id, &run);
    }
    constexpr std::size_t kIdsAtOnce = 500;
    for (auto first = unknown.begin(); first != unknown.end();) {
        std::vector<QVariant> ids;
        for (; first != unknown.end() && ids.size() < kIdsAtOnce; ++first) ids.emplace_back(static_cast<qlonglong>(first->first));
        QSqlQuery query(Db(connection_));
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT id, record FROM runs WHERE ") + In(QStringLiteral("id"), ids.size()));
        for (const QVariant& id : ids) query.addBindValue(id);
        if (!query.exec()) Fail("Die Läufe sind nicht lesbar", query.lastError());
        while (query.next()) {
            const auto found = unknown.find(query.value(0).toLongLong());
            if (found != unknown.end()) found->second->recordJson = query.value(1).toString().toStdString();
        }
    }
}

std::vector<TotalGroup> ResultsStore::TotalGroups(StoredTotal total)
{
    if (empty_) return {};
    const QString column = ColumnOf(total);
    const QString byQuota = AlsoByQuota(total);
    QSqlQuery query(Db(connection_));
    query.setForwardOnly(true);
    QString statement;
    if (summarised_) {
        // The summary's rows, a few per machine; for every total but the thread-scaling test's the
        // rows of one key but the quota are taken together.
        const QString runs = RunGroupColumn(total, "runs"), best = RunGroupColumn(total, "best"), newest = RunGroupColumn(total, "newest");
        statement = byQuota.isEmpty()
                        ? QStringLiteral("SELECT machine_hash, imported, repeat_group, revisions, host_name, CAST(SUM(") + runs +
                              QStringLiteral(") AS BIGINT), MAX(") + best + QStringLiteral("), MAX(") + newest + QStringLiteral(") FROM run_groups WHERE ") +
                              runs + QStringLiteral(" > 0 GROUP BY machine_hash, imported, repeat_group, revisions, host_name")
                        : QStringLiteral("SELECT machine_hash, imported, repeat_group, revisions, host_name, ") + runs + QStringLiteral(", ") + best +
                              QStringLiteral(", ") + newest + QStringLiteral(", quota FROM run_groups WHERE ") + runs + QStringLiteral(" > 0");
    } else {
        // In the order of the facts index, which holds every column named: SQLite never reads the table.
        statement = QStringLiteral("SELECT machine_hash, imported, repeat_group, revisions, host_name, COUNT(*), MAX(") + column +
                    QStringLiteral("), MAX(run_time)") + byQuota + QStringLiteral(" FROM runs WHERE ") + column +
                    QStringLiteral(" <> 0 GROUP BY machine_hash, imported, repeat_group, revisions, host_name") + byQuota;
    }
    if (!query.exec(statement)) Fail("Die Rangliste ist nicht lesbar", query.lastError());
    std::vector<TotalGroup> groups;
    while (query.next()) {
        groups.push_back({query.value(0).toString().toStdString(), query.value(1).toInt() != 0, query.value(2).toString().toStdString(),
                          query.value(3).toString().toStdString(), query.value(4).toString().toStdString(), query.value(5).toLongLong(),
                          Total(query.value(6)), query.value(7).toString().toStdString(), byQuota.isEmpty() ? 0 : query.value(8).toDouble()});
    }
    return groups;
}

std::vector<GroupMedian> ResultsStore::GroupMedians(StoredTotal total, const std::vector<std::string>& revisions)
{
    if (empty_ || revisions.empty()) return {};
    const QString column = ColumnOf(total);
    const QString byQuota = AlsoByQuota(total);
    QSqlQuery query(Db(connection_));
    query.setForwardOnly(true);
    // The values alone, read from the index of the repeated measurements' runs (a tenth of a lab's
    // runs); a group holds a few, whose median is taken here. A window function would have SQLite
    // sort them, and choose the larger facts index for the order of its partitions.
    query.prepare(QStringLiteral("SELECT machine_hash, imported, repeat_group, ") + column +
                  (byQuota.isEmpty() ? QStringLiteral(", 0") : byQuota) + QStringLiteral(" FROM runs WHERE repeat_group <> '' AND ") + column +
                  QStringLiteral(" <> 0 AND ") + RevisionsIn(QString(), revisions.size()));
    BindTexts(query, revisions);
    if (!query.exec()) Fail("Die Rangliste ist nicht lesbar", query.lastError());
    std::map<std::tuple<std::string, bool, std::string, double>, std::vector<std::uint32_t>> groups;
    while (query.next()) {
        groups[{query.value(0).toString().toStdString(), query.value(1).toInt() != 0, query.value(2).toString().toStdString(),
                query.value(4).toDouble()}]
            .push_back(Total(query.value(3)));
    }
    std::vector<GroupMedian> medians;
    medians.reserve(groups.size());
    for (auto& [key, values] : groups) {
        // Of an even number the lower middle one.
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
        std::nth_element(values.begin(), middle, values.end());
        const auto& [machineHash, imported, repeatGroup, quota] = key;
        medians.push_back({machineHash, imported, repeatGroup, *middle, quota});
    }
    return medians;
}

}  // namespace tarvok
