/*
 * Converts the findings per test to a JSON object of lists and back. ConditionsFromJson walks the
 * tests and their lists and hands each entry to FindingFromJson, which takes its texts through
 * TextField. The path of the current value, such as ".cpu[0]", is handed down with it, so that
 * Reject can name the exact place in the exception it throws.
 */
#include "app/record/conditions_json.h"

#include <QJsonArray>

#include "app/record/results_json.h"

namespace tarvok {
namespace {

// A record names a handful of findings per test; this keeps a hostile file from asking for more.
constexpr qsizetype kMostFindings = 1000;

[[noreturn]] void Reject(const std::string& field, const char* what)
{
    throw RecordFormatError("Feld \"Conditions" + field + "\": " + what);
}

std::string TextField(const QJsonObject& object, const char* name, const std::string& field)
{
    const QJsonValue value = object.value(QString::fromLatin1(name));
    if (!value.isString()) Reject(field + "." + name, "Text erwartet");
    return value.toString().toStdString();
}

Finding FindingFromJson(const QJsonValue& value, const std::string& field)
{
    if (!value.isObject()) Reject(field, "Objekt erwartet");
    const QJsonObject object = value.toObject();
    Finding finding;
    finding.kind = TextField(object, "Kind", field);
    // SeverityFromName fills finding.severity itself and reports by its result whether the name
    // was known.
    if (!SeverityFromName(TextField(object, "Severity", field), finding.severity)) {
        Reject(field + ".Severity", "\"Hinweis\" oder \"Warnung\" erwartet");
    }
    finding.text = TextField(object, "Text", field);
    return finding;
}

}  // namespace

QJsonObject ConditionsToJson(const ConditionsByTest& conditions)
{
    QJsonObject object;
    for (const auto& [test, findings] : conditions) {
        QJsonArray list;
        for (const Finding& finding : findings) {
            list.append(QJsonObject{{QStringLiteral("Kind"), QString::fromStdString(finding.kind)},
                                    {QStringLiteral("Severity"), QString::fromUtf8(SeverityName(finding.severity))},
                                    {QStringLiteral("Text"), QString::fromStdString(finding.text)}});
        }
        object.insert(QString::fromStdString(test), list);
    }
    return object;
}

ConditionsByTest ConditionsFromJson(const QJsonValue& value)
{
    ConditionsByTest conditions;
    if (value.isUndefined()) return conditions;
    if (!value.isObject()) Reject("", "Objekt erwartet");
    const QJsonObject object = value.toObject();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const std::string test = entry.key().toStdString();
        const QJsonArray list = entry.value().toArray();
        // For a value that is no array, toArray gives an empty list, so the type has to be tested
        // on the value itself; the size alone would let it pass.
        if (!entry.value().isArray() || list.size() > kMostFindings) Reject("." + test, "Liste von Befunden erwartet");
        // The entry is made before the loop, so a test with an empty list stays in the result and
        // survives writing and reading.
        std::vector<Finding>& findings = conditions[test];
        for (qsizetype i = 0; i < list.size(); ++i) {
            findings.push_back(FindingFromJson(list.at(i), "." + test + "[" + std::to_string(i) + "]"));
        }
    }
    return conditions;
}

}  // namespace tarvok
