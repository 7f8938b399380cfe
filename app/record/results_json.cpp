/*
 * Turns a SavedRecord into JSON text and back, and does the same for files. One field list,
 * VisitFields, is walked by Writer on the way out and by Reader on the way in; each picks the
 * conversion from the field's C++ type, so both directions share the same names. What lies outside
 * that list, such as origin, tests, revisions and series, is placed by ResultsToJson and
 * ResultsFromJson themselves. Reading refuses wrong types and malformed values; whether a run
 * could give the values is checked afterwards, by ReadResultsFile or the import.
 */
#include "app/record/results_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "app/record/beyond_cache_json.h"
#include "app/record/conditions_json.h"
#include "app/record/cores_json.h"
#include "app/record/json_keys.h"
#include "app/record/measured_tests.h"
#include "app/record/record_values.h"
#include "app/record/series_json.h"
#include "platform/file_for_reading.h"
#include "platform/whole_file.h"

namespace tarvok {
namespace {

// Calls the visitor once per field with its name; the one list of the record's fields.
template <class Record, class Visitor>
void VisitFields(Record& r, Visitor&& v)
{
    // Record is a template parameter so that the same list serves a const record being written and
    // a changeable one being read. A name here is the key in the file: renaming one makes the
    // value in earlier files go unread without an error. These fields are written even when they
    // are 0 or empty.
    v("CpuScore", r.CpuScore);
    v("QuicksortScore", r.QuicksortScore);
    v("ZipScore", r.ZipScore);
    v("ImageFilterScores", r.ImageFilterScores);
    v("ImageScore", r.ImageScore);
    v("FractalScore", r.FractalScore);
    v("MysticWaveScore", r.MysticWaveScore);
    v("Mp3Score", r.Mp3Score);

    // The order of the calls does not show in the file, since QJsonObject sorts its keys. It only
    // decides which of several bad fields a reading error names.
    v("GpuScore", r.GpuScore);
    v("RadialBlurScore", r.RadialBlurScore);
    v("MirrorballScore", r.MirrorballScore);
    v("StdModeScores", r.StdModeScores);
    v("CurModeScores", r.CurModeScores);
    v("CurModeLabel", r.CurModeLabel);
    v("VSyncOn", r.VSyncOn);
    v("GpuRenderer", r.GpuRenderer);

    v("RamScore", r.RamScore);
    v("RamThroughputMBs", r.RamThroughputMBs);
    v("RamThroughputScore", r.RamThroughputScore);
    v("RamLatency", r.RamLatency);
    v("RamLatencyScore", r.RamLatencyScore);

    v("DiskScore", r.DiskScore);
    v("DiskDrive", r.DiskDrive);
    v("DiskThroughput", r.DiskThroughput);
    v("DiskThroughputScore", r.DiskThroughputScore);
    v("DiskAccessTime", r.DiskAccessTime);
    v("DiskAccessScore", r.DiskAccessScore);
    v("DiskWriteRate", r.DiskWriteRate);
    v("DiskWriteScore", r.DiskWriteScore);
    v("DiskReadRate", r.DiskReadRate);
    v("DiskReadScore", r.DiskReadScore);
    v("DiskDeviceWriteMBs", r.DiskDeviceWriteMBs);
    v("DiskDeviceReadMBs", r.DiskDeviceReadMBs);

    v("GlLoadSeconds", r.GlLoadSeconds);
    v("GlLoadScore", r.GlLoadScore);
    v("AaLabel", r.AaLabel);
    v("AaLabelPrev", r.AaLabelPrev);
    v("AaShadesVert", r.AaShadesVert);
    v("AaShadesHorz", r.AaShadesHorz);

    v("CpuMHz", r.CpuMHz);
    v("PhysMemMB", r.PhysMemMB);
    v("TotalMemMB", r.TotalMemMB);
    v("MemInUseAtStartMB", r.MemInUseAtStartMB);
    v("MemSizeScore", r.MemSizeScore);
    v("MemStatus", r.MemStatus);
}

// The counterpart of VisitFields for the nested MemStatus object, used in the same way by Writer
// and Reader.
template <class Status, class Visitor>
void VisitStatusFields(Status& s, Visitor&& v)
{
    v("dwTotalPhys", s.dwTotalPhys);
    v("dwAvailPhys", s.dwAvailPhys);
    v("dwTotalPageFile", s.dwTotalPageFile);
    v("dwAvailPageFile", s.dwAvailPageFile);
}

QString Key(const char* name) { return QString::fromLatin1(name); }

// A JSON number is read back as a double, which would cut a long double short, so these values
// travel as text. Without a format or precision, to_chars gives the shortest text that reads back
// to exactly the same value, well within 64 characters. It writes no terminating zero, so the end
// comes from result.ptr.
std::string ExtendedToText(long double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The writing visitor: overload resolution on the field's type selects the JSON form. It holds
// only a reference, so the object must outlive it, and temporaries of it can fill one and the same
// object.
class Writer {
public:
    explicit Writer(QJsonObject& object) : object_(object) {}

    // The cast is needed because an unsigned int converts equally well to several of QJsonValue's
    // constructors. qint64 also keeps values above 2147483647 positive.
    void operator()(const char* name, std::uint32_t value) { object_.insert(Key(name), static_cast<qint64>(value)); }
    void operator()(const char* name, std::int32_t value) { object_.insert(Key(name), static_cast<qint64>(value)); }
    void operator()(const char* name, bool value) { object_.insert(Key(name), value); }
    void operator()(const char* name, double value) { object_.insert(Key(name), value); }
    void operator()(const char* name, const std::string& value) { object_.insert(Key(name), QString::fromStdString(value)); }
    void operator()(const char* name, long double value) { object_.insert(Key(name), QString::fromStdString(ExtendedToText(value))); }

    template <std::size_t N>
    void operator()(const char* name, const std::array<std::uint32_t, N>& values)
    {
        QJsonArray array;
        for (const std::uint32_t value : values) array.append(static_cast<qint64>(value));
        object_.insert(Key(name), array);
    }

    void operator()(const char* name, const MemoryStatus& status)
    {
        QJsonObject inner;
        // The inner object is filled before it is inserted, because insert stores a copy; the
        // other way round the file would show an empty object.
        VisitStatusFields(status, Writer(inner));
        object_.insert(Key(name), inner);
    }

private:
    QJsonObject& object_;
};

[[noreturn]] void Reject(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"" + field + "\": " + what);
}

// Meant for types of up to 32 bits, whose limits a double holds exactly; the largest 64-bit value
// would be rounded up and let one too many through. For std::uint32_t, 300 and 3e2 both give 300,
// while 2.5, -1 and 4294967296 are refused.
template <class Integer>
Integer ReadInteger(const QJsonValue& value, const std::string& field)
{
    constexpr auto low = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr auto high = static_cast<double>(std::numeric_limits<Integer>::max());
    const double number = value.toDouble();
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) || number < low || number > high) {
        Reject(field, "ganze Zahl von " + std::to_string(std::numeric_limits<Integer>::min()) + " bis " +
                          std::to_string(std::numeric_limits<Integer>::max()) + " erwartet");
    }
    return static_cast<Integer>(number);
}

// Takes the text form Writer produces and also a plain JSON number, which carries only a double's
// precision.
long double ReadExtended(const QJsonValue& value, const std::string& field)
{
    if (value.isDouble()) return static_cast<long double>(value.toDouble());
    if (!value.isString()) Reject(field, "Zahl oder Text mit einer Zahl erwartet");
    const std::string text = value.toString().toStdString();
    long double number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so the end is compared as well:
    // "12.5" passes, "12.5 s" stops after the 5 and is refused. An empty text or a number out of
    // range is reported through ec.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        Reject(field, "\"" + text + "\" ist keine Zahl im erlaubten Bereich");
    }
    return number;
}

// The reading visitor: finds each field's key in the object and lets the Read overload for its
// type convert or refuse the value. The prefix serves only the messages, giving names such as
// "Machine.Kernel".
class Reader {
public:
    Reader(QJsonObject object, std::string prefix) : object_(std::move(object)), prefix_(std::move(prefix)) {}

    template <class Field>
    void operator()(const char* name, Field& field)
    {
        const QJsonValue value = object_.value(Key(name));
        // An absent key leaves the field as it was, so a record without it keeps the default. A
        // key with null is present, and each Read overload refuses it.
        if (value.isUndefined()) return;
        Read(value, prefix_ + name, field);
    }

private:
    static void Read(const QJsonValue& value, const std::string& name, std::uint32_t& field)
    {
        field = ReadInteger<std::uint32_t>(value, name);
    }
    static void Read(const QJsonValue& value, const std::string& name, std::int32_t& field)
    {
        field = ReadInteger<std::int32_t>(value, name);
    }
    static void Read(const QJsonValue& value, const std::string& name, bool& field)
    {
        if (!value.isBool()) Reject(name, "true oder false erwartet");
        field = value.toBool();
    }
    static void Read(const QJsonValue& value, const std::string& name, std::string& field)
    {
        if (!value.isString()) Reject(name, "Text erwartet");
        field = value.toString().toStdString();
    }
    static void Read(const QJsonValue& value, const std::string& name, long double& field)
    {
        field = ReadExtended(value, name);
    }
    static void Read(const QJsonValue& value, const std::string& name, double& field)
    {
        // Unlike the long double fields, these refuse negative numbers here, at reading.
        if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0) {
            Reject(name, "Zahl ab 0 erwartet");
        }
        field = value.toDouble();
    }
    template <std::size_t N>
    static void Read(const QJsonValue& value, const std::string& name, std::array<std::uint32_t, N>& field)
    {
        const QJsonArray array = value.toArray();
        // The length must match exactly; a shorter list is refused instead of leaving the
        // remaining entries at their defaults. toArray gives an empty array for a value of another
        // type, hence the separate isArray.
        if (!value.isArray() || array.size() != static_cast<qsizetype>(N)) {
            Reject(name, "Liste von genau " + std::to_string(N) + " Zahlen erwartet");
        }
        for (std::size_t i = 0; i < N; ++i) {
            field[i] = ReadInteger<std::uint32_t>(array.at(static_cast<qsizetype>(i)), name + "[" + std::to_string(i) + "]");
        }
    }
    static void Read(const QJsonValue& value, const std::string& name, MemoryStatus& field)
    {
        if (!value.isObject()) Reject(name, "Objekt erwartet");
        // The longer prefix makes an error inside name its full path, such as
        // "MemStatus.dwTotalPhys". Inner keys that are absent keep their defaults, as outside.
        VisitStatusFields(field, Reader(value.toObject(), name + "."));
    }

    QJsonObject object_;
    std::string prefix_;
};

// Why a text is no JSON, in the reader's terms but in German.
std::string ParseProblem(QJsonParseError::ParseError error)
{
    // Without a default case, a compiler with switch warnings points out an error kind that is not
    // handled; at run time it ends in the general text below.
    switch (error) {
    case QJsonParseError::NoError: break;
    case QJsonParseError::UnterminatedObject: return "ein Objekt endet nicht mit }";
    case QJsonParseError::MissingNameSeparator: return "nach einem Namen fehlt der Doppelpunkt";
    case QJsonParseError::UnterminatedArray: return "eine Liste endet nicht mit ]";
    case QJsonParseError::MissingValueSeparator: return "zwischen zwei Werten fehlt das Komma";
    case QJsonParseError::IllegalValue: return "ein Wert ist weder Zahl, Text, Liste, Objekt noch true, false oder null";
    case QJsonParseError::TerminationByNumber: return "der Text endet mitten in einer Zahl";
    case QJsonParseError::IllegalNumber: return "eine Zahl ist nicht lesbar oder zu groß";
    case QJsonParseError::IllegalEscapeSequence: return "ein Text enthält eine ungültige Escape-Folge";
    case QJsonParseError::IllegalUTF8String: return "ein Text ist kein gültiges UTF-8";
    case QJsonParseError::UnterminatedString: return "ein Text endet nicht mit \"";
    case QJsonParseError::MissingObject: return "an dieser Stelle fehlt ein Wert oder ein Objekt";
    case QJsonParseError::DeepNesting: return "Listen und Objekte sind zu tief ineinander verschachtelt";
    case QJsonParseError::DocumentTooLarge: return "der Datensatz ist zu groß";
    case QJsonParseError::GarbageAtEnd: return "nach dem Ende des Objekts folgt noch etwas";
    }
    return "unbekannter Fehler";
}

// A plain runtime_error for a file whose content could not be obtained, while content that is no
// valid record gives RecordFormatError. The number is an errno value, passed in because errno
// itself may have changed by now.
std::runtime_error ReadError(const std::string& path, int error)
{
    return std::runtime_error("Die Datei \"" + path + "\" kann nicht gelesen werden: " + std::strerror(error));
}

bool KnownTest(const QString& name)
{
    // QLatin1String makes this a comparison of text, not of pointers. Case counts, so "CPU" is
    // unknown.
    return std::any_of(kRunTestNames.begin(), kRunTestNames.end(), [&](const char* test) { return name == QLatin1String(test); });
}

// "Tests": a list of the test names (the four and "cores"), each at most once; "Revisions": test name to a revision
// from 1 to 1000.
void ReadTestsAndRevisions(const QJsonObject& object, SavedRecord& record)
{
    const QJsonValue tests = object.value(Key("Tests"));
    // An absent list and an empty one both leave record.tests empty, and ResultsToJson writes
    // neither.
    if (!tests.isUndefined()) {
        if (!tests.isArray()) Reject("Tests", "Liste von Testnamen erwartet");
        for (const QJsonValue& test : tests.toArray()) {
            if (!test.isString() || !KnownTest(test.toString())) Reject("Tests", "nur cpu, gpu, ram, disk und cores erwartet");
            const std::string name = test.toString().toStdString();
            // A linear search is enough, as the list cannot grow past the names KnownTest accepts.
            if (std::find(record.tests.begin(), record.tests.end(), name) != record.tests.end()) Reject("Tests", name + " doppelt");
            record.tests.push_back(name);
        }
    }
    const QJsonValue revisions = object.value(Key("Revisions"));
    if (revisions.isUndefined()) return;
    if (!revisions.isObject()) Reject("Revisions", "Objekt erwartet");
    const QJsonObject byTest = revisions.toObject();
    // No key can come twice here, because ResultsFromJson has refused duplicate keys in the text
    // before.
    for (auto it = byTest.begin(); it != byTest.end(); ++it) {
        if (!KnownTest(it.key())) Reject("Revisions", "nur cpu, gpu, ram, disk und cores erwartet");
        const std::string name = "Revisions." + it.key().toStdString();
        const int revision = ReadInteger<std::int32_t>(it.value(), name);
        if (revision < 1 || revision > 1000) Reject(name, "Revision von 1 bis 1000 erwartet");
        record.revisions[it.key().toStdString()] = revision;
    }
}

}  // namespace

// Fields of VisitFields and CpuName are always written; the other parts only when they hold
// something, so that a record without them reads back the same.
std::string ResultsToJson(const SavedRecord& record)
{
    QJsonObject object;
    VisitFields(record.results, Writer(object));
    object.insert(Key("CpuName"), QString::fromStdString(record.cpuName));
    if (!record.conditions.empty()) object.insert(Key("Conditions"), ConditionsToJson(record.conditions));
    if (!record.runId.empty()) object.insert(Key("RunId"), QString::fromStdString(record.runId));
    const RecordOrigin& origin = record.origin;
    // Kernel and ProgramVersion go out only inside "Machine", so they need a host name or a
    // machine hash beside them. ExportedRecordOf asks the same question before it fills in an
    // origin.
    if (!origin.hostName.empty() || !origin.machineHash.empty()) {
        QJsonObject machine;
        machine.insert(Key("HostName"), QString::fromStdString(origin.hostName));
        machine.insert(Key("MachineHash"), QString::fromStdString(origin.machineHash));
        machine.insert(Key("Kernel"), QString::fromStdString(origin.kernel));
        machine.insert(Key("ProgramVersion"), QString::fromStdString(origin.programVersion));
        object.insert(Key("Machine"), machine);
    }
    if (!origin.timeUtc.empty()) object.insert(Key("RunTime"), QString::fromStdString(origin.timeUtc));
    if (!origin.repeatGroup.empty()) object.insert(Key("RepeatGroup"), QString::fromStdString(origin.repeatGroup));
    if (!record.tests.empty()) {
        QJsonArray tests;
        for (const std::string& test : record.tests) tests.append(QString::fromStdString(test));
        object.insert(Key("Tests"), tests);
    }
    if (!record.revisions.empty()) {
        QJsonObject revisions;
        for (const auto& [test, revision] : record.revisions) revisions.insert(QString::fromStdString(test), revision);
        object.insert(Key("Revisions"), revisions);
    }
    if (!record.results.Series.Empty()) object.insert(Key("Series"), SeriesToJson(record.results.Series));
    if (record.results.Cores.measured) object.insert(Key("Cores"), CoresToJson(record.results.Cores));
    // Written whenever it holds anything, so what the check refuses is never dropped unseen.
    if (record.results.RamBeyondCache != BeyondCacheFigures{}) object.insert(Key("RamBeyondCache"), BeyondCacheToJson(record.results.RamBeyondCache));
    // Sorted keys and a fixed format make equal records give equal text. SameRun and the ids made
    // for imported records depend on this.
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

// Works in three steps: parse, refuse ambiguous keys, then read part by part into a record that
// starts with its defaults. Top-level keys that no step asks for are passed over. The result has
// the right types, but its values are not yet held to the limits of CheckRecordValues.
SavedRecord ResultsFromJson(std::string_view json)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        throw RecordFormatError("kein gültiges JSON: " + ParseProblem(error.error) + " (bei Zeichen " + std::to_string(error.offset) + ")");
    }
    if (!document.isObject()) throw RecordFormatError("kein JSON-Objekt");
    // Has to look at the text itself, since a parsed QJsonObject keeps one value per key and no
    // longer shows that there were two.
    if (const auto key = DuplicateJsonKey(json)) {
        throw RecordFormatError("der Schlüssel \"" + *key + "\" steht zweimal in einem Objekt; welcher Wert gilt, ist nicht eindeutig");
    }

    const QJsonObject object = document.object();
    SavedRecord record;
    VisitFields(record.results, Reader(object, ""));
    Reader(object, "")("CpuName", record.cpuName);
    Reader(object, "")("RunId", record.runId);
    const QJsonValue machine = object.value(Key("Machine"));
    if (!machine.isUndefined()) {
        if (!machine.isObject()) Reject("Machine", "Objekt erwartet");
        // Both are looked up in the nested object, and the prefix puts "Machine." before the names
        // in error messages.
        Reader read(machine.toObject(), "Machine.");
        read("HostName", record.origin.hostName);
        read("MachineHash", record.origin.machineHash);
        read("Kernel", record.origin.kernel);
        read("ProgramVersion", record.origin.programVersion);
    }
    Reader(object, "")("RunTime", record.origin.timeUtc);
    Reader(object, "")("RepeatGroup", record.origin.repeatGroup);
    ReadTestsAndRevisions(object, record);
    // value() gives an undefined value for an absent key, so these four readers are called whether
    // or not their part is there.
    record.conditions = ConditionsFromJson(object.value(Key("Conditions")));
    record.results.Series = SeriesFromJson(object.value(Key("Series")));
    record.results.Cores = CoresFromJson(object.value(Key("Cores")));
    record.results.RamBeyondCache = BeyondCacheFromJson(object.value(Key("RamBeyondCache")));
    return record;
}

void WriteResultsFile(const std::string& path, const SavedRecord& record)
{
    WriteWholeFile(path, ResultsToJson(record));
}

SavedRecord ReadResultsFile(const std::string& path)
{
    // 16 shifted left by 20 is 16777216 bytes, or 16 MiB.
    constexpr std::size_t kMaxBytes = 16u << 20;
    // A FIFO, a device or a socket given as a record is named, never waited on.
    const WholeFileText file = ReadWholeFileText(path, kMaxBytes);
    // The three outcomes without usable content are sorted out first; only after them may
    // file.text be dereferenced. They also stay outside the try block, so the message about size
    // is not wrapped a second time.
    if (file.tooLarge) throw RecordFormatError("Die Datei \"" + path + "\" ist zu groß für einen Ergebnis-Datensatz");
    if (!file.specialKind.empty()) {
        throw std::runtime_error("Die Datei \"" + path + "\" kann nicht gelesen werden: keine gewöhnliche Datei, sondern " + file.specialKind);
    }
    if (!file.text) throw ReadError(path, file.error);
    const std::string& text = *file.text;
    try {
        SavedRecord record = ResultsFromJson(text);
        // Covers values only. CheckRecordTexts is left to the import, so a record read here may
        // still hold overlong texts or control characters.
        CheckRecordValues(record);
        return record;
    } catch (const RecordFormatError& e) {
        // Errors from parsing and from the value check both pass through here and gain the path,
        // which neither of them knows.
        throw RecordFormatError("Die Datei \"" + path + "\" ist kein gültiger Ergebnis-Datensatz: " + e.what());
    }
}

}  // namespace tarvok
