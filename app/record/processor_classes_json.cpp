/*
 * Converts processor classes and plain processor number lists to JSON and back. Reading settles
 * only shape: the right JSON types, whole numbers that fit an int, and no more entries than the
 * limits allow. Whether the values make sense together is left to CheckProcessorClasses, which has
 * to run on the result afterwards.
 */
#include "app/record/processor_classes_json.h"

#include <QJsonObject>
#include <cmath>
#include <string>

#include "app/record/results_json.h"
#include "common/record_limits.h"

namespace tarvok {
namespace {

// Returns the exception instead of throwing it, so the throw stands at each caller.
RecordFormatError WrongField(const std::string& field, const std::string& expected)
{
    return RecordFormatError("Feld \"Series." + field + "\": " + expected + " erwartet");
}

}  // namespace

QJsonArray ProcessorNumbersToJson(const std::vector<int>& processors)
{
    QJsonArray array;
    for (const int processor : processors) array.append(processor);
    return array;
}

QJsonArray ProcessorClassesToJson(const std::vector<ProcessorClass>& classes)
{
    QJsonArray array;
    for (const ProcessorClass& found : classes) {
        QJsonObject entry;
        entry.insert(QStringLiteral("Capacity"), found.capacity);
        entry.insert(QStringLiteral("Processors"), ProcessorNumbersToJson(found.processors));
        array.append(entry);
    }
    return array;
}

std::vector<int> ProcessorNumbersFromJson(const QJsonValue& value, const char* field)
{
    std::vector<int> processors;
    if (value.isUndefined()) return processors;
    // Refused at the first read beyond a machine's processors, so a hostile file cannot ask for more.
    if (!value.isArray() || value.toArray().size() > kMostProcessors) throw WrongField(field, "Liste von Prozessornummern");
    for (const QJsonValue& number : value.toArray()) {
        // A value that is no number becomes -1 here, but isDouble below decides. 3 passes, 2.5
        // differs from its floor and is refused, and the 1e9 limit keeps the cast within an int.
        const double n = number.toDouble(-1);
        // How far a number may go is the record's check's to say (CheckProcessorClasses).
        if (!number.isDouble() || n != std::floor(n) || n < 0 || n > 1e9) throw WrongField(field, "Liste von Prozessornummern");
        processors.push_back(static_cast<int>(n));
    }
    return processors;
}

std::vector<ProcessorClass> ProcessorClassesFromJson(const QJsonValue& value)
{
    std::vector<ProcessorClass> classes;
    if (value.isUndefined()) return classes;
    if (!value.isArray()) throw WrongField("ProcessorClasses", "Liste von Klassen");
    if (value.toArray().size() > static_cast<qsizetype>(kMostProcessorClasses)) {
        throw RecordFormatError("Feld \"Series.ProcessorClasses\": mehr als " + std::to_string(kMostProcessorClasses) + " Klassen");
    }
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject()) throw WrongField("ProcessorClasses", "Liste von Objekten");
        const QJsonObject object = entry.toObject();
        const double capacity = object.value(QStringLiteral("Capacity")).toDouble(-1);
        // Wider than the 1 to 1024 of the later check: 0 or 5000 is read here and refused there,
        // with a message about the capacity itself.
        if (!object.value(QStringLiteral("Capacity")).isDouble() || capacity != std::floor(capacity) || capacity < 0 || capacity > 1e6) {
            throw WrongField("ProcessorClasses.Capacity", "ganze Zahl");
        }
        // A missing "Processors" gives an empty list here, which CheckProcessorClasses then
        // refuses as a class without processors.
        classes.push_back({static_cast<int>(capacity), ProcessorNumbersFromJson(object.value(QStringLiteral("Processors")), "ProcessorClasses.Processors")});
    }
    return classes;
}

}  // namespace tarvok
