#pragma once
#include <QJsonObject>
#include <QJsonValue>

#include "conditions/finding.h"

namespace tarvok {

// The "Conditions" object of the JSON record: per test name a list of findings, each an object
// of "Kind", "Severity" ("Hinweis" or "Warnung") and "Text".
QJsonObject ConditionsToJson(const ConditionsByTest& conditions);

// Reads the "Conditions" object; absent, it is empty. Anything else than the form above throws
// RecordFormatError naming the field.
ConditionsByTest ConditionsFromJson(const QJsonValue& value);

}  // namespace tarvok
