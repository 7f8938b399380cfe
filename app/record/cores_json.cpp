/*
 * Writes a thread-scaling result as nested JSON objects and reads it back. CoresToJson goes from
 * the machine's counts and totals down to curves and their steps; CoresFromJson takes the same
 * path through small typed readers that share one way of naming a bad field, WrongField. The
 * reader judges form only: most absent numbers become 0, and whether the figures fit together is
 * left to CheckCoreScaling. A key added on one side needs its counterpart on the other.
 */
#include "app/record/cores_json.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/record/results_json.h"
#include "common/record_limits.h"

namespace tarvok {
namespace {

// The lists are refused at their first read beyond what the program ever writes
// (record_limits.h), so a hostile file cannot ask for more.
constexpr auto kMostEntries = static_cast<qsizetype>(std::max(kMostCoreSteps, kMostCoreCurves));

QString Key(const char* name) { return QString::fromLatin1(name); }

// Builds the exception without throwing it, so the throw stands at the caller, where it visibly
// ends the path.
RecordFormatError WrongField(const std::string& field, const char* expected)
{
    return RecordFormatError("Feld \"Cores." + field + "\": " + expected + " erwartet");
}

double Number(const QJsonObject& object, const char* name, const std::string& where)
{
    const QJsonValue value = object.value(Key(name));
    // An absent number reads as 0, but a JSON null is a value of the wrong type and is refused. An
    // absent Processors thus passes here and fails later in CheckCoreScaling, which wants at least
    // 1.
    if (value.isUndefined()) return 0;
    if (!value.isDouble() || !std::isfinite(value.toDouble())) throw WrongField(where + name, "Zahl");
    return value.toDouble();
}

// Reads a number through Number and accepts it if it has no fraction and lies within the target
// type. As int, 3.0 gives 3, while 2.5 and 3000000000 are refused. An absent key gives 0, as in
// Number.
template <typename Integer>
Integer Whole(const QJsonObject& object, const char* name, const std::string& where)
{
    const double value = Number(object, name, where);
    if (value != std::floor(value) || value < static_cast<double>(std::numeric_limits<Integer>::min()) ||
        value > static_cast<double>(std::numeric_limits<Integer>::max())) {
        throw WrongField(where + name, "ganze Zahl");
    }
    return static_cast<Integer>(value);
}

bool Flag(const QJsonObject& object, const char* name, const std::string& where)
{
    const QJsonValue value = object.value(Key(name));
    if (value.isUndefined()) return false;
    if (!value.isBool()) throw WrongField(where + name, "true oder false");
    return value.toBool();
}

QJsonArray Array(const QJsonObject& object, const char* name, const std::string& where)
{
    const QJsonValue value = object.value(Key(name));
    if (value.isUndefined()) return {};
    // The length is tested here, before a caller walks the list, so an oversized list costs no
    // work on its entries.
    if (!value.isArray() || value.toArray().size() > kMostEntries) throw WrongField(where + name, "Liste");
    return value.toArray();
}

QJsonObject Entry(const QJsonValue& value, const std::string& where)
{
    if (!value.isObject()) throw WrongField(where, "Objekt");
    return value.toObject();
}

QJsonArray Numbers(const std::vector<int>& values)
{
    QJsonArray array;
    for (const int value : values) array.append(value);
    return array;
}

std::vector<int> ReadNumbers(const QJsonObject& object, const char* name)
{
    std::vector<int> numbers;
    for (const QJsonValue& value : Array(object, name, "")) {
        // The upper bound of a million keeps the cast to int within range. The message names the
        // whole list, not the entry that failed.
        if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()) || value.toDouble() < 0 || value.toDouble() > 1e6) {
            throw WrongField(name, "Liste ganzer Zahlen");
        }
        numbers.push_back(static_cast<int>(value.toDouble()));
    }
    return numbers;
}

}  // namespace

QJsonObject CoresToJson(const CoreScaling& scaling)
{
    QJsonObject object;
    object.insert(Key("Processors"), scaling.processors);
    object.insert(Key("Cores"), scaling.cores);
    object.insert(Key("SecondThreadsFrom"), scaling.secondThreadsFrom);
    object.insert(Key("SlowerCoresFrom"), scaling.slowerCoresFrom);
    object.insert(Key("ThreadCounts"), Numbers(scaling.threadCounts));
    // JSON numbers are doubles, which hold each 32-bit unsigned value exactly, so the points come
    // back unchanged.
    object.insert(Key("SingleThreadPoints"), static_cast<double>(scaling.singleThreadPoints));
    object.insert(Key("MultiCorePoints"), static_cast<double>(scaling.multiCorePoints));
    object.insert(Key("MultiToSingle"), scaling.multiToSingle);
    object.insert(Key("DisturbedSteps"), Numbers(scaling.disturbedSteps));
    // Both quota keys are written together or not at all; the reader takes the presence of
    // QuotaProcessors as the sign for both.
    if (scaling.quotaProcessors > 0) {
        object.insert(Key("QuotaProcessors"), scaling.quotaProcessors);
        object.insert(Key("ThrottledSteps"), Numbers(scaling.throttledSteps));
    }
    QJsonArray curves;
    for (const CoreCurve& curve : scaling.curves) {
        QJsonArray steps;
        for (const CoreStepFigures& step : curve.steps) {
            QJsonObject entry;
            entry.insert(Key("Threads"), step.threads);
            entry.insert(Key("UnitsPerSecond"), step.unitsPerSecond);
            entry.insert(Key("SpeedUp"), step.speedUp);
            entry.insert(Key("Efficiency"), step.efficiency);
            entry.insert(Key("WaitShare"), step.waitShare);
            // As a double the count stays exact up to 2^53; a larger one may be rounded.
            entry.insert(Key("InvoluntarySwitches"), static_cast<double>(step.involuntarySwitches));
            entry.insert(Key("ReferenceBeforeUs"), step.referenceBeforeUs);
            entry.insert(Key("ReferenceAfterUs"), step.referenceAfterUs);
            entry.insert(Key("Disturbed"), step.disturbed);
            // A negative share means there is no figure, so the key is left out and the reader
            // restores -1. WaitShare above is written in either case, its -1 included.
            if (step.throttledShare >= 0) entry.insert(Key("ThrottledShare"), step.throttledShare);
            steps.append(entry);
        }
        QJsonObject entry;
        entry.insert(Key("Workload"), QString::fromStdString(curve.workload));
        entry.insert(Key("Model"), curve.model == CoreModel::Copies ? "Kopien" : "Geteilt");
        entry.insert(Key("Steps"), steps);
        curves.append(entry);
    }
    object.insert(Key("Curves"), curves);
    return object;
}

CoreScaling CoresFromJson(const QJsonValue& value)
{
    CoreScaling scaling;
    if (value.isUndefined()) return scaling;
    const QJsonObject object = Entry(value, "");
    // Set as soon as the value is known to be an object. From here on CheckCoreScaling treats the
    // result as one to check, even if its members are absent.
    scaling.measured = true;
    scaling.processors = Whole<int>(object, "Processors", "");
    scaling.cores = Whole<int>(object, "Cores", "");
    scaling.secondThreadsFrom = Whole<int>(object, "SecondThreadsFrom", "");
    scaling.slowerCoresFrom = Whole<int>(object, "SlowerCoresFrom", "");
    scaling.threadCounts = ReadNumbers(object, "ThreadCounts");
    scaling.singleThreadPoints = Whole<std::uint32_t>(object, "SingleThreadPoints", "");
    scaling.multiCorePoints = Whole<std::uint32_t>(object, "MultiCorePoints", "");
    scaling.multiToSingle = Number(object, "MultiToSingle", "");
    scaling.disturbedSteps = ReadNumbers(object, "DisturbedSteps");
    // Without the key both quota members keep their defaults, and a ThrottledSteps list standing
    // alone is not read.
    if (object.contains(Key("QuotaProcessors"))) {
        scaling.quotaProcessors = Number(object, "QuotaProcessors", "");
        scaling.throttledSteps = ReadNumbers(object, "ThrottledSteps");
    }
    for (const QJsonValue& curveValue : Array(object, "Curves", "")) {
        const QJsonObject entry = Entry(curveValue, "Curves");
        CoreCurve curve;
        const QJsonValue workload = entry.value(Key("Workload"));
        const QJsonValue model = entry.value(Key("Model"));
        if (!workload.isString()) throw WrongField("Curves.Workload", "Text");
        // toString gives an empty text for a value that is no string, so an absent or mistyped
        // model fails this comparison as well and needs no test of its own.
        if (model.toString() != "Kopien" && model.toString() != "Geteilt") throw WrongField("Curves.Model", "\"Kopien\" oder \"Geteilt\"");
        curve.workload = workload.toString().toStdString();
        curve.model = model.toString() == "Kopien" ? CoreModel::Copies : CoreModel::Shared;
        for (const QJsonValue& stepValue : Array(entry, "Steps", "Curves.")) {
            const QJsonObject step = Entry(stepValue, "Curves.Steps");
            const std::string where = "Curves.Steps.";
            CoreStepFigures figures;
            figures.threads = Whole<int>(step, "Threads", where);
            figures.unitsPerSecond = Number(step, "UnitsPerSecond", where);
            figures.speedUp = Number(step, "SpeedUp", where);
            figures.efficiency = Number(step, "Efficiency", where);
            // Number would turn an absent key into 0, which reads as "did not wait". Asking for
            // the key first keeps "not known" apart as -1, the mark CheckCoreScaling lets pass.
            figures.waitShare = step.contains(Key("WaitShare")) ? Number(step, "WaitShare", where) : -1;
            figures.involuntarySwitches = Whole<std::uint64_t>(step, "InvoluntarySwitches", where);
            figures.referenceBeforeUs = Number(step, "ReferenceBeforeUs", where);
            figures.referenceAfterUs = Number(step, "ReferenceAfterUs", where);
            figures.disturbed = Flag(step, "Disturbed", where);
            figures.throttledShare = step.contains(Key("ThrottledShare")) ? Number(step, "ThrottledShare", where) : -1;
            curve.steps.push_back(figures);
        }
        // The curve is moved because its list of steps can be long and the local object is not
        // used again.
        scaling.curves.push_back(std::move(curve));
    }
    return scaling;
}

}  // namespace tarvok
