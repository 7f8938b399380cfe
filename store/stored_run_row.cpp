#include "store/stored_run_row.h"

#include <QSqlRecord>
#include <QVariant>

namespace tarvok {
namespace {

std::uint32_t ScoreOf(const QVariant& value) { return static_cast<std::uint32_t>(value.toLongLong()); }

}  // namespace

StoredRun RunFromRow(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    const auto value = [&](const char* name) {
        const int index = record.indexOf(QString::fromLatin1(name));
        return index >= 0 ? query.value(index) : QVariant();
    };
    const auto text = [&](const char* name) { return value(name).toString().toStdString(); };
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
    run.runId = text("run_id");  // absent before schema version 3
    run.carried = text("carried");  // absent before schema version 4
    run.revisions = text("revisions");
    run.imported = value("imported").toInt() != 0;  // absent before schema version 5
    run.coresScore = ScoreOf(value("cores_score"));  // absent before schema version 6
    // Absent before schema version 7, NULL in the rows written before it.
    run.coresQuota = value("cores_quota").toDouble();  // absent before schema version 7, NULL in the rows written before it
    if (const QVariant flagged = value("flagged"); flagged.isValid() && !flagged.isNull()) run.flagged = flagged.toString().toStdString();
    return run;
}

}  // namespace tarvok
