/*
 * Turns the figures for memory beyond the caches into a JSON object and back, and checks them.
 * Reading and judging are separate steps: BeyondCacheFromJson looks at types, signs and whole
 * bytes, while CheckBeyondCache holds the figures against each other and against the limits of a
 * run. Both name a bad field by throwing RecordFormatError, mostly through Refuse.
 */
#include "app/record/beyond_cache_json.h"

#include <cmath>
#include <sstream>
#include <string>

#include "app/record/results_json.h"
#include "common/record_limits.h"
#include "platform/processor_caches.h"

namespace tarvok {
namespace {

[[noreturn]] void Refuse(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"RamBeyondCache." + field + "\": " + what);
}

double NumberOf(const QJsonObject& object, const char* field)
{
    const QJsonValue value = object.value(QLatin1String(field));
    // A missing key gives an undefined value, which is no double, so an absent member is refused
    // just like one of the wrong type.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0) Refuse(field, "Zahl ab 0 erwartet");
    return value.toDouble();
}

// Whole bytes up to 2^53, which a JSON number holds exactly; the check bounds them further.
std::uint64_t BytesOf(const QJsonObject& object, const char* field)
{
    const double bytes = NumberOf(object, field);
    if (bytes != std::floor(bytes) || bytes > 9007199254740992.0) Refuse(field, "ganze Zahl von Bytes erwartet");
    return static_cast<std::uint64_t>(bytes);
}

void CheckRange(double value, const ReadingRange& range, const char* field)
{
    if (range.Holds(value)) return;
    std::ostringstream text;
    text << value << " " << range.unit << " misst kein Lauf (möglich sind " << range.least << " bis " << range.most << " " << range.unit << ")";
    Refuse(field, text.str());
}

}  // namespace

QJsonObject BeyondCacheToJson(const BeyondCacheFigures& figures)
{
    QJsonObject object;
    object.insert(QStringLiteral("BufferBytes"), static_cast<double>(figures.bufferBytes));
    object.insert(QStringLiteral("LargestCacheBytes"), static_cast<double>(figures.largestCacheBytes));
    object.insert(QStringLiteral("CopyMBs"), figures.copyMBs);
    object.insert(QStringLiteral("ChaseNs"), figures.chaseNs);
    return object;
}

BeyondCacheFigures BeyondCacheFromJson(const QJsonValue& value)
{
    if (value.isUndefined()) return {};
    if (!value.isObject()) throw RecordFormatError("Feld \"RamBeyondCache\": Objekt erwartet");
    const QJsonObject object = value.toObject();
    BeyondCacheFigures figures;
    figures.bufferBytes = BytesOf(object, "BufferBytes");
    figures.largestCacheBytes = BytesOf(object, "LargestCacheBytes");
    figures.copyMBs = NumberOf(object, "CopyMBs");
    figures.chaseNs = NumberOf(object, "ChaseNs");
    return figures;
}

void CheckBeyondCache(const BeyondCacheFigures& figures)
{
    if (!figures.Measured()) {
        // Figures that count as not measured have to equal a default object, so a rate or a cache
        // size that stands without buffers is refused rather than ignored.
        if (figures != BeyondCacheFigures{}) Refuse("BufferBytes", "0 (nicht gemessen), aber Werte daneben");
        return;
    }
    if (figures.bufferBytes < kLeastBeyondCacheBytes || figures.bufferBytes > kMostBeyondCacheBytes) {
        Refuse("BufferBytes", std::to_string(figures.bufferBytes) + " Bytes liegen nicht zwischen " + std::to_string(kLeastBeyondCacheBytes) +
                                  " und " + std::to_string(kMostBeyondCacheBytes));
    }
    if (figures.largestCacheBytes > kMostCacheBytes) Refuse("LargestCacheBytes", "größer als der Cache jedes Prozessors");
    // A largest cache of 32 MiB asks for buffers of at least 128 MiB. The cache size is capped in
    // the line before, which also bounds this product.
    if (figures.bufferBytes < 4 * figures.largestCacheBytes) Refuse("BufferBytes", "kleiner als viermal der größte Cache");
    CheckRange(figures.copyMBs, kRecordBeyondCacheCopy, "CopyMBs");
    CheckRange(figures.chaseNs, kRecordBeyondCacheChase, "ChaseNs");
}

}  // namespace tarvok
