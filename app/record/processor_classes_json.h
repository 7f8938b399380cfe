#pragma once
#include <QJsonArray>
#include <QJsonValue>
#include <vector>

#include "platform/processor_classes.h"

namespace tarvok {

// The record's "Series.ProcessorClasses": one object per class, fastest first, with Capacity and
// Processors (the kernel's numbers); and a plain list of processor numbers such as
// "Series.CpuBoundProcessors".
QJsonArray ProcessorClassesToJson(const std::vector<ProcessorClass>& classes);
QJsonArray ProcessorNumbersToJson(const std::vector<int>& processors);

// Read back; absent means none. A value of the wrong type, or more entries than a record holds
// (common/record_limits.h), throws RecordFormatError naming the field.
std::vector<ProcessorClass> ProcessorClassesFromJson(const QJsonValue& value);
std::vector<int> ProcessorNumbersFromJson(const QJsonValue& value, const char* field);

}  // namespace tarvok
