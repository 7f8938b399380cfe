/*
 * Moves runs between record files and store rows. On the way in, ImportedRunOf checks origin,
 * time, values, texts and totals in turn and only then gives the record an id and makes a row of
 * it; all refusals of these checks leave as ImportRefused. On the way out, ExportedRecordOf fills
 * in from the row what an older record does not name. SameRun compares two rows by the JSON text
 * of their exported records, so both sides are completed in the same way first.
 */
#include "app/record/record_import.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <ctime>
#include <optional>
#include <regex>

#include "app/record/measured_tests.h"
#include "app/record/record_values.h"
#include "app/record/run_record.h"
#include "common/utf8_step.h"
#include "cpu/cpu_scores.h"
#include "gfx/gpu_scores.h"
#include "memdisk/ram_workloads.h"

namespace tarvok {
namespace {

// 2024 and 2000 are leap years, 1900 and 2100 are not: a century counts only when 400 divides it.
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "2026-12-15T20:10:05Z" as seconds since 1970, when it is a real time from 1970 on (no month 13,
// no 31 April, no 25th hour, no leap second).
std::optional<std::time_t> SecondsOf(const std::string& time)
{
    // The text must already have the form CheckTime's pattern demands, since digits are taken from
    // fixed places and std::stoi throws on anything else.
    const auto number = [&](std::size_t at, std::size_t digits) { return std::stoi(time.substr(at, digits)); };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be settled before the next line uses it as an index into kDays.
    if (year < 1970 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the parts as UTC, whatever the local time zone. It would turn 31 April into 1
    // May instead of failing, hence the checks above.
    return timegm(&parts);
}

void CheckTime(const std::string& time, std::chrono::system_clock::time_point now)
{
    static const std::regex kTime("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
    if (!std::regex_match(time, kTime)) throw ImportRefused("RunTime ist keine Zeit wie 2026-12-15T20:10:05Z.");
    const auto seconds = SecondsOf(time);
    if (!seconds) throw ImportRefused("RunTime " + time + " ist kein wirklicher Zeitpunkt (ab 1970).");
    // In seconds: a clock's time point in nanoseconds does not reach the year 9999.
    constexpr std::time_t kDay = 24 * 60 * 60;
    // Exactly one day ahead still passes, which leaves room for a machine whose clock runs ahead
    // of this one.
    if (*seconds > std::chrono::system_clock::to_time_t(now) + kDay) {
        throw ImportRefused("RunTime " + time + " liegt mehr als einen Tag in der Zukunft.");
    }
}

// A total of the record and what the program's formula makes of the record's own parts.
void CheckTotal(const char* name, std::uint32_t stored, std::uint32_t computed)
{
    if (stored == computed) return;
    throw ImportRefused("Die Gesamtpunkte " + std::string(name) + " (" + std::to_string(stored) +
                        ") folgen nicht aus den Einzelwerten des Datensatzes (nach den Formeln des Programms " +
                        std::to_string(computed) + ").");
}

// Every group total that was measured, from its parts. The overall rating is not kept in the
// record but made from it, so it follows by itself.
void CheckTotals(const BenchResults& r)
{
    if (r.CpuScore != 0) {
        // ImageScore goes first so that a wrong one is named itself, before the total of its group
        // is looked at.
        CheckTotal("ImageScore", r.ImageScore, ImageScoreFor(r.ImageFilterScores));
        CheckTotal("CpuScore", r.CpuScore, CpuScoreFor(r));
    }
    if (r.GpuScore != 0) CheckTotal("GpuScore", r.GpuScore, GpuScoreFor(r.RadialBlurScore, r.MirrorballScore));
    for (const auto& [name, triple] : {std::pair{"StdModeScores[2]", r.StdModeScores}, {"CurModeScores[2]", r.CurModeScores}}) {
        if (triple[2] != 0) CheckTotal(name, triple[2], GpuScoreFor(triple[0], triple[1]));
    }
    if (r.RamScore != 0) CheckTotal("RamScore", r.RamScore, RamScoreFromParts(r.RamThroughputScore, r.RamLatencyScore));
    if (r.DiskScore != 0) {
        // Halves are cut off: write 3001 and read 2000 give 2500. CheckRecordValues has already
        // limited both scores, so the sum cannot overflow. DiskScore is then worked out from the
        // stored throughput score this line has just confirmed.
        CheckTotal("DiskThroughputScore", r.DiskThroughputScore, (r.DiskWriteScore + r.DiskReadScore) / 2u);
        CheckTotal("DiskScore", r.DiskScore, (r.DiskThroughputScore + r.DiskAccessScore) / 2u);
    }
}

}  // namespace

StoredRun ImportedRunOf(SavedRecord record, std::chrono::system_clock::time_point now)
{
    const RecordOrigin& origin = record.origin;
    if (origin.hostName.empty() || origin.machineHash.empty()) {
        throw ImportRefused("Der Datensatz nennt seinen Rechner nicht (Machine mit HostName und MachineHash); "
                            "nur Datensätze dieser Programmversion und neuer lassen sich übernehmen.");
    }
    if (origin.timeUtc.empty()) throw ImportRefused("Der Datensatz nennt nicht, wann der Lauf war (RunTime).");
    static const std::regex kHash("[0-9a-f]{16}");
    static const std::regex kRunId("[0-9A-Za-z-]{1,64}");
    if (!std::regex_match(origin.machineHash, kHash)) throw ImportRefused("MachineHash ist nicht aus 16 Hex-Ziffern.");
    CheckTime(origin.timeUtc, now);
    try {
        CheckRecordValues(record);
        CheckRecordTexts(record);
    } catch (const RecordFormatError& e) {
        // Turned into ImportRefused so that a caller has one exception type to handle for a
        // refused record.
        throw ImportRefused(e.what());
    }
    if (!record.runId.empty() && !std::regex_match(record.runId, kRunId)) {
        throw ImportRefused("RunId ist keine Lauf-Kennung (bis zu 64 Buchstaben, Ziffern und Bindestriche).");
    }
    const std::string tests = TestListText(MeasuredTests(record));
    if (tests.empty()) throw ImportRefused("Der Datensatz enthält keine Gesamtpunkte.");
    CheckTotals(record.results);
    if (record.runId.empty()) {
        // The id is still empty here and so not part of the hashed text; the same content gives
        // the same id each time. A change to the JSON form, even to its indentation or by a new
        // field, changes the ids and lets an old file be stored a second time. "import-" and 32
        // hex digits make 39 characters, within what kRunId allows.
        const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(ResultsToJson(record)), QCryptographicHash::Sha256).toHex();
        record.runId = "import-" + digest.left(32).toStdString();
    }
    StoredRun run = StoredRunOfKept(record, tests);
    run.imported = true;
    return run;
}

SavedRecord ExportedRecordOf(const StoredRun& run)
{
    SavedRecord record = ResultsFromJson(run.recordJson);
    if (record.runId.empty()) record.runId = run.runId;
    // Origin is taken from the row as a whole or not at all, so a record that names either of the
    // two keeps its own. The values are given by position and must follow the order of
    // RecordOrigin.
    if (record.origin.hostName.empty() && record.origin.machineHash.empty()) {
        record.origin = {run.hostName, run.machineHash, run.kernel, run.programVersion, run.timeUtc, run.repeatGroup};
    }
    return record;
}

bool SameRun(const StoredRun& a, const StoredRun& b)
{
    if (a.machineHash != b.machineHash) return false;
    try {
        return ResultsToJson(ExportedRecordOf(a)) == ResultsToJson(ExportedRecordOf(b));
    } catch (const RecordFormatError&) {
        // A record that cannot be read is not taken as equal to anything, even to itself.
        return false;
    }
}

}  // namespace tarvok
