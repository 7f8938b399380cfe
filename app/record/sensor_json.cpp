/*
 * Turns the sensor series of each test into JSON and back, and refuses malformed input with a
 * RecordFormatError that names the field. SensorsToJson and SensorsFromJson are the entry points;
 * each hands one test at a time to SeriesToJson or SeriesFromJson, which build on small helpers
 * for numbers, texts and lists. While reading, a path such as ".Test.Powers[0]" is passed down and
 * extended so that Reject can name the exact place. The number of samples in TimeS is read first
 * and then decides how long the other series may be. Reading checks shapes, types and counts;
 * whether times and readings are plausible is the task declared in sensor_check.h.
 */
#include "app/record/sensor_json.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

#include "app/record/results_json.h"
#include "common/record_limits.h"

namespace tarvok {
namespace {

// The lists a hostile file could make long are refused at their first read beyond what the
// program ever writes (record_limits.h).
constexpr auto kMostValues = static_cast<qsizetype>(kMostSensorValues);

std::string Most(std::size_t count) { return std::to_string(count); }

// Callers pass the path below "Series.Sensors" with its leading dot, so ".Cpu.Powers[0].Limit" is
// reported as "Series.Sensors.Cpu.Powers[0].Limit", and an empty path names the "Sensors" object
// itself.
[[noreturn]] void Reject(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"Series.Sensors" + field + "\": " + what);
}

// JSON has no NaN or infinity, so a reading that is not finite is written as null. The element
// stays in the list because position i belongs to second i of TimeS; leaving it out would shift
// the later readings. An infinity therefore comes back as NaN: 41.5, NaN, 42 is written as 41.5,
// null, 42.
QJsonArray NumbersToJson(const std::vector<double>& values)
{
    QJsonArray array;
    for (const double value : values) array.append(std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null));
    return array;
}

// An absent list is read as empty, matching the writer, which leaves out empty series. Callers
// that need a value per sample compare the size themselves.
std::vector<double> NumbersFromJson(const QJsonValue& value, const std::string& field)
{
    std::vector<double> values;
    if (value.isUndefined()) return values;
    const QJsonArray array = value.toArray();
    if (!value.isArray()) Reject(field, "Liste von Zahlen erwartet");
    // Checked before the loop, so that an overlong list is refused without copying its numbers
    // into the vector. A list of exactly kMostSensorValues passes.
    if (array.size() > kMostValues) Reject(field, "mehr als " + Most(kMostSensorValues) + " Werte; so viele zeichnet das Programm nie auf");
    for (const QJsonValue& number : array) {
        // Null is the gap that NumbersToJson writes and must be handled before the type check
        // below, which would refuse it.
        if (number.isNull()) {
            values.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        if (!number.isDouble() || !std::isfinite(number.toDouble())) Reject(field, "Liste von Zahlen erwartet");
        values.push_back(number.toDouble());
    }
    return values;
}

// An absent text is read as empty, since empty texts are left out when a series is written. An
// explicit null is not absent and is refused.
std::string TextFromJson(const QJsonObject& object, const char* name, const std::string& field)
{
    const QJsonValue value = object.value(QString::fromLatin1(name));
    if (value.isUndefined()) return {};
    if (!value.isString()) Reject(field + "." + name, "Text erwartet");
    return value.toString().toStdString();
}

// Absent stays nullopt, so a limit or an energy that was not known remains distinct from a value
// of 0. Unlike in a list of readings, null is refused here.
std::optional<double> NumberFromJson(const QJsonObject& object, const char* name, const std::string& field)
{
    const QJsonValue value = object.value(QString::fromLatin1(name));
    if (value.isUndefined()) return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble())) Reject(field + "." + name, "Zahl erwartet");
    return value.toDouble();
}

// `what` names the entries for the reason of a list that is too long ("Sensoren", "Teiltests").
QJsonArray ListFromJson(const QJsonObject& object, const char* name, const std::string& field, std::size_t most, const char* what)
{
    // The count is checked before the caller walks the entries, so the work per list is bounded by
    // `most`. An absent list is the same as an empty one.
    const QJsonValue value = object.value(QString::fromLatin1(name));
    if (value.isUndefined()) return {};
    if (!value.isArray()) Reject(field + "." + name, "Liste erwartet");
    if (static_cast<std::size_t>(value.toArray().size()) > most) {
        Reject(field + "." + name, "mehr als " + Most(most) + " " + what + "; so viele zeichnet das Programm nie auf");
    }
    return value.toArray();
}

QJsonObject LineToJson(const SensorLine& line)
{
    QJsonObject object{{QStringLiteral("Name"), QString::fromStdString(line.Name)},
                       {QStringLiteral("Source"), QString::fromStdString(line.Source)},
                       {QStringLiteral("Values"), NumbersToJson(line.Values)}};
    // The source of a limit is written only together with the limit; without a limit the text is
    // dropped.
    if (line.Limit) {
        object.insert(QStringLiteral("Limit"), *line.Limit);
        object.insert(QStringLiteral("LimitSource"), QString::fromStdString(line.LimitSource));
    }
    return object;
}

// Reads one list of sensors. `samples` is the length of TimeS, so TimeS must have been read
// before. The index goes into the path: the third entry of "Powers" is reported as "Powers[2]".
std::vector<SensorLine> LinesFromJson(const QJsonObject& object, const char* name, const std::string& field, std::size_t samples)
{
    std::vector<SensorLine> lines;
    const QJsonArray list = ListFromJson(object, name, field, kMostSensorLines, "Sensoren");
    for (qsizetype i = 0; i < list.size(); ++i) {
        const std::string at = field + "." + name + "[" + std::to_string(i) + "]";
        if (!list.at(i).isObject()) Reject(at, "Objekt erwartet");
        const QJsonObject entry = list.at(i).toObject();
        // The values fill SensorLine by position, so their order must follow the order of its
        // fields. A braced list is evaluated from left to right, so the first faulty field is the
        // one that gets reported.
        SensorLine line{TextFromJson(entry, "Name", at), TextFromJson(entry, "Source", at),
                        NumbersFromJson(entry.value(QStringLiteral("Values")), at + ".Values"), NumberFromJson(entry, "Limit", at),
                        TextFromJson(entry, "LimitSource", at)};
        // Every line has a value per sample, so a reader may index them by the sample.
        if (line.Values.size() != samples) Reject(at + ".Values", "so viele Werte wie TimeS erwartet");
        lines.push_back(std::move(line));
    }
    return lines;
}

// TimeS is written even when it is empty, as the other series are measured against it. The
// remaining lists and texts are left out when empty and the energy when unknown, which the reader
// turns back into empty or nullopt.
QJsonObject SeriesToJson(const SensorSeries& series)
{
    QJsonObject object{{QStringLiteral("TimeS"), NumbersToJson(series.TimeS)}};
    const auto numbers = [&object](const char* name, const std::vector<double>& values) {
        if (!values.empty()) object.insert(QString::fromLatin1(name), NumbersToJson(values));
    };
    const auto text = [&object](const char* name, const std::string& value) {
        if (!value.empty()) object.insert(QString::fromLatin1(name), QString::fromStdString(value));
    };
    const auto lines = [&object](const char* name, const std::vector<SensorLine>& values) {
        QJsonArray array;
        for (const SensorLine& line : values) array.append(LineToJson(line));
        if (!array.isEmpty()) object.insert(QString::fromLatin1(name), array);
    };
    numbers("ClockMinMHz", series.ClockMinMHz);
    numbers("ClockMaxMHz", series.ClockMaxMHz);
    text("ClockSource", series.ClockSource);
    numbers("BusyProcessors", series.BusyProcessors);
    lines("Temperatures", series.Temperatures);
    lines("Powers", series.Powers);
    lines("GraphicsClocks", series.GraphicsClocks);
    if (series.TestJoules) object.insert(QStringLiteral("TestJoules"), *series.TestJoules);
    text("EnergySource", series.EnergySource);
    QJsonArray workloads;
    for (const WorkloadEnergy& workload : series.Workloads) {
        QJsonObject entry{{QStringLiteral("Name"), QString::fromStdString(workload.Name)},
                          {QStringLiteral("StartS"), workload.StartS},
                          {QStringLiteral("EndS"), workload.EndS}};
        // A workload without an energy reading has no "Joules" at all, so it is not mistaken for
        // one that used 0 J.
        if (workload.Joules) entry.insert(QStringLiteral("Joules"), *workload.Joules);
        workloads.append(entry);
    }
    if (!workloads.isEmpty()) object.insert(QStringLiteral("Workloads"), workloads);
    QJsonArray notes;
    for (const std::string& note : series.Notes) notes.append(QString::fromStdString(note));
    if (!notes.isEmpty()) object.insert(QStringLiteral("Notes"), notes);
    return object;
}

// Reads one test. The keys must stay the same as in SeriesToJson, because a key that does not
// match is taken as absent and its data is lost without an error.
SensorSeries SeriesFromJson(const QJsonValue& value, const std::string& field)
{
    if (!value.isObject()) Reject(field, "Objekt erwartet");
    const QJsonObject object = value.toObject();
    SensorSeries series;
    series.TimeS = NumbersFromJson(object.value(QStringLiteral("TimeS")), field + ".TimeS");
    // With TimeS absent this is 0, and then a series that does hold values is refused.
    const std::size_t samples = series.TimeS.size();
    const auto perSample = [&](const char* name) {
        std::vector<double> values = NumbersFromJson(object.value(QString::fromLatin1(name)), field + "." + name);
        // These series may be missing as a whole, but one that is present needs a value for each
        // time: with 60 times, 0 or 60 values pass and 59 are refused. Sensor lines are stricter,
        // there an empty list passes only when TimeS is empty too.
        if (!values.empty() && values.size() != samples) Reject(field + "." + name, "so viele Werte wie TimeS erwartet");
        return values;
    };
    series.ClockMinMHz = perSample("ClockMinMHz");
    series.ClockMaxMHz = perSample("ClockMaxMHz");
    series.ClockSource = TextFromJson(object, "ClockSource", field);
    series.BusyProcessors = perSample("BusyProcessors");
    series.Temperatures = LinesFromJson(object, "Temperatures", field, samples);
    series.Powers = LinesFromJson(object, "Powers", field, samples);
    series.GraphicsClocks = LinesFromJson(object, "GraphicsClocks", field, samples);
    series.TestJoules = NumberFromJson(object, "TestJoules", field);
    series.EnergySource = TextFromJson(object, "EnergySource", field);
    const QJsonArray workloads = ListFromJson(object, "Workloads", field, kMostSensorWorkloads, "Teiltests");
    for (qsizetype i = 0; i < workloads.size(); ++i) {
        const std::string at = field + ".Workloads[" + std::to_string(i) + "]";
        if (!workloads.at(i).isObject()) Reject(at, "Objekt erwartet");
        const QJsonObject entry = workloads.at(i).toObject();
        // A start or end that is absent becomes 0, whereas an absent energy stays unknown.
        series.Workloads.push_back({TextFromJson(entry, "Name", at), NumberFromJson(entry, "StartS", at).value_or(0),
                                    NumberFromJson(entry, "EndS", at).value_or(0), NumberFromJson(entry, "Joules", at)});
    }
    const QJsonArray notes = ListFromJson(object, "Notes", field, kMostSensorNotes, "Hinweise");
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (!notes.at(i).isString()) Reject(field + ".Notes[" + std::to_string(i) + "]", "Text erwartet");
        series.Notes.push_back(notes.at(i).toString().toStdString());
    }
    return series;
}

}  // namespace

QJsonObject SensorsToJson(const SensorsByTest& sensors)
{
    QJsonObject object;
    for (const auto& [test, series] : sensors) object.insert(QString::fromStdString(test), SeriesToJson(series));
    return object;
}

// Only an absent value gives an empty result; null or another type is refused. The number of tests
// is checked before the first one is read.
SensorsByTest SensorsFromJson(const QJsonValue& value)
{
    SensorsByTest sensors;
    if (value.isUndefined()) return sensors;
    if (!value.isObject()) Reject("", "Objekt erwartet");
    const QJsonObject object = value.toObject();
    if (static_cast<std::size_t>(object.size()) > kMostSensorTests) Reject("", "mehr als " + Most(kMostSensorTests) + " Tests");
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const std::string test = entry.key().toStdString();
        sensors[test] = SeriesFromJson(entry.value(), "." + test);
    }
    return sensors;
}

}  // namespace tarvok
