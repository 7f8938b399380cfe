#pragma once
#include <cstdint>
#include <string>

#include "app/record/results_json.h"
#include "common/outside_text.h"  // HasHiddenCharacters, shared with the sensors' names

namespace tarvok {

// The highest score a run of this program gives. The fastest machines score in the tens of
// thousands; two million leaves room for machines a hundred times faster, keeps every table's
// columns, and keeps points per GHz (score × 1000, a signed 32-bit product) from turning over.
inline constexpr std::uint32_t kMostScore = 2'000'000;

// The longest time the OpenGL start-up can be measured at, in seconds.
inline constexpr long double kMostGlLoadSeconds = 3600;

// Refuses a record from a file with a value no run of this program produces: a score above
// kMostScore, a negative clock or memory size, an OpenGL load time that is not a number from 0
// to kMostGlLoadSeconds, sensor series beyond what a run records (CheckSensorSeries) or a
// thread-scaling result no run gives (CheckCoreScaling) or figures beyond the caches no run gives
// (CheckBeyondCache). Throws RecordFormatError naming the field.
void CheckRecordValues(const SavedRecord& record);

// Refuses a record whose texts a store would list: one that is too long or holds hidden characters
// (HasHiddenCharacters). (A report of a record prints its control characters escaped instead.)
// Throws RecordFormatError naming the field.
void CheckRecordTexts(const SavedRecord& record);

}  // namespace tarvok
