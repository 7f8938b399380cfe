#pragma once
#include <QJsonObject>
#include <QJsonValue>

#include "common/beyond_cache.h"

namespace tarvok {

// The "RamBeyondCache" object of the JSON record, written only when it holds figures: BufferBytes,
// LargestCacheBytes, CopyMBs and ChaseNs.
QJsonObject BeyondCacheToJson(const BeyondCacheFigures& figures);

// Reads it back; absent means not measured. A value of the wrong type, a size that is no whole
// number of bytes or a rate that is no number from 0 throws RecordFormatError naming the field.
BeyondCacheFigures BeyondCacheFromJson(const QJsonValue& value);

// Refuses figures no run gives: buffers outside kLeastBeyondCacheBytes to kMostBeyondCacheBytes or
// smaller than four times the cache they were sized by, a cache beyond any processor's, rates
// outside the record's ranges, or a rate without buffers. Throws RecordFormatError naming the field.
void CheckBeyondCache(const BeyondCacheFigures& figures);

}  // namespace tarvok
