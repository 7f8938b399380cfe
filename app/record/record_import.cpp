#include "app/record/record_import.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <regex>

#include "app/record/measured_tests.h"
#include "app/record/run_record.h"
#include "common/utf8_step.h"

namespace tarvok {
namespace {

// Control characters (C0, DEL and C1) or bytes that are no UTF-8.
bool HasControlCharacters(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = NextUtf8(text, at);
        if (!step.valid || IsControlCharacter(step.character)) return true;
        at += step.length;
    }
    return false;
}

// A text field of the record: at most limit bytes and no control characters.
void CheckText(const std::string& text, const char* field, std::size_t limit)
{
    if (text.size() > limit) throw ImportRefused(std::string("Das Feld ") + field + " ist länger als " + std::to_string(limit) + " Zeichen.");
    if (HasControlCharacters(text)) throw ImportRefused(std::string("Das Feld ") + field + " enthält Steuerzeichen oder kein UTF-8.");
}

}  // namespace

StoredRun ImportedRunOf(SavedRecord record)
{
    const RecordOrigin& origin = record.origin;
    if (origin.hostName.empty() || origin.machineHash.empty()) {
        throw ImportRefused("Der Datensatz nennt seinen Rechner nicht (Machine mit HostName und MachineHash); "
                            "nur Datensätze dieser Programmversion und neuer lassen sich übernehmen.");
    }
    if (origin.timeUtc.empty()) throw ImportRefused("Der Datensatz nennt nicht, wann der Lauf war (RunTime).");
    static const std::regex kHash("[0-9a-f]{16}");
    static const std::regex kTime("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
    static const std::regex kRunId("[0-9A-Za-z-]{1,64}");
    if (!std::regex_match(origin.machineHash, kHash)) throw ImportRefused("MachineHash ist nicht aus 16 Hex-Ziffern.");
    if (!std::regex_match(origin.timeUtc, kTime)) throw ImportRefused("RunTime ist keine Zeit wie 2026-12-15T20:10:05Z.");
    CheckText(origin.hostName, "HostName", 255);
    CheckText(origin.kernel, "Kernel", 255);
    CheckText(origin.programVersion, "ProgramVersion", 64);
    CheckText(origin.repeatGroup, "RepeatGroup", 128);
    CheckText(record.cpuName, "CpuName", 255);
    CheckText(record.results.GpuRenderer, "GpuRenderer", 255);
    if (!record.runId.empty() && !std::regex_match(record.runId, kRunId)) {
        throw ImportRefused("RunId ist keine Lauf-Kennung (bis zu 64 Buchstaben, Ziffern und Bindestriche).");
    }
    const std::string tests = TestListText(MeasuredTests(record));
    if (tests.empty()) throw ImportRefused("Der Datensatz enthält keine Gesamtpunkte.");
    if (record.runId.empty()) {
        const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(ResultsToJson(record)), QCryptographicHash::Sha256).toHex();
        record.runId = "import-" + digest.left(32).toStdString();
    }
    return StoredRunOfKept(record, tests);
}

}  // namespace tarvok
