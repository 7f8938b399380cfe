#pragma once
#include <QJsonObject>
#include <QJsonValue>

#include "common/core_scaling.h"

namespace tarvok {

// The "Cores" object of the JSON record (the thread-scaling test), written only when it ran:
// Processors, Cores, SecondThreadsFrom, SlowerCoresFrom, ThreadCounts, SingleThreadPoints,
// MultiCorePoints, MultiToSingle, DisturbedSteps, and Curves, each with Workload, Model ("Kopien"
// or "Geteilt") and Steps (Threads, UnitsPerSecond, SpeedUp, Efficiency, WaitShare,
// InvoluntarySwitches, ReferenceBeforeUs, ReferenceAfterUs, Disturbed).
QJsonObject CoresToJson(const CoreScaling& scaling);

// Reads it back; absent means the test did not run. A value of the wrong type throws
// RecordFormatError naming the field.
CoreScaling CoresFromJson(const QJsonValue& value);

}  // namespace tarvok
