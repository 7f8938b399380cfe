/*
 * Converts the measurement series of a run to the "Series" object of the record and back.
 * VisitSeries holds the one list of keys and fields for the plain number series, and both
 * directions walk it with their own visitor, so the two cannot drift apart. Sensors, processor
 * classes and bound processors have formats of their own and go through their own functions. The
 * revision of the kind references is handled apart, because its meaning depends on whether such
 * readings exist.
 */
#include "app/record/series_json.h"

#include <QJsonArray>
#include <cmath>

#include "app/record/results_json.h"
#include "app/record/processor_classes_json.h"
#include "app/record/sensor_json.h"

namespace tarvok {
namespace {

// Series is a template parameter so that writing can pass a const object and reading a mutable
// one. A new series of doubles needs one more line here and is then both written and read. The
// names are the keys in stored records: after a rename, the values under the old key would be
// skipped as unknown.
template <class Series, class Visitor>
void VisitSeries(Series& s, Visitor&& v)
{
    v("DiskWriteMBs", s.DiskWriteMBs);
    v("DiskReadMBs", s.DiskReadMBs);
    v("DiskAccessMs", s.DiskAccessMs);
    v("RamLatencyNs", s.RamLatencyNs);
    v("RadialBlurFps", s.RadialBlurFps);
    v("MirrorballFps", s.MirrorballFps);
    v("DisplayPacingGpu", s.DisplayPacingGpu);
    v("WaveFps", s.WaveFps);
    v("WaveGridSize", s.WaveGridSize);
    v("CpuWorkloadMs", s.CpuWorkloadMs);
    v("SpeedReferenceCpuUs", s.SpeedReferenceCpuUs);
    v("SpeedReferenceProcessorsUs", s.SpeedReferenceProcessorsUs);
    v("SpeedReferenceProcessorNumbers", s.SpeedReferenceProcessorNumbers);
    v("SpeedReferenceRamUs", s.SpeedReferenceRamUs);
    v("SpeedReferenceGpuUs", s.SpeedReferenceGpuUs);
    v("ProcessorWaitCpu", s.ProcessorWaitCpu);
    v("ProcessorWaitRam", s.ProcessorWaitRam);
    v("ProcessorWaitGpu", s.ProcessorWaitGpu);
    v("QuotaThrottledCpuMs", s.QuotaThrottledCpuMs);
    v("QuotaThrottledRamMs", s.QuotaThrottledRamMs);
    v("QuotaThrottledGpuMs", s.QuotaThrottledGpuMs);
    v("KindReferenceCpuUs", s.KindReferenceCpuUs);
    v("KindReferenceRamUs", s.KindReferenceRamUs);
    v("KindReferenceGpuUs", s.KindReferenceGpuUs);
}

// Decides on writing whether a revision is stored, and on reading whether a missing one has to be
// filled in.
bool HasKindReadings(const MeasurementSeries& s)
{
    return !s.KindReferenceCpuUs.empty() || !s.KindReferenceRamUs.empty() || !s.KindReferenceGpuUs.empty();
}

const QString kKindRevisionKey = QStringLiteral("KindReferenceRevision");

// A record holds a few thousand values at most; this keeps a hostile file from asking for more.
constexpr qsizetype kMostValues = 1 << 20;

}  // namespace

QJsonObject SeriesToJson(const MeasurementSeries& series)
{
    QJsonObject object;
    VisitSeries(series, [&object](const char* name, const std::vector<double>& values) {
        // An empty series gets no key, and an absent key is read back as empty, so nothing is
        // lost.
        if (values.empty()) return;
        QJsonArray array;
        for (const double value : values) array.append(value);
        object.insert(QString::fromLatin1(name), array);
    });
    // The revision says something about the kind readings alone, so without any of them it is not
    // written.
    if (HasKindReadings(series)) object.insert(kKindRevisionKey, series.KindReferenceRevision);
    if (!series.Sensors.empty()) object.insert(QStringLiteral("Sensors"), SensorsToJson(series.Sensors));
    if (!series.ProcessorClasses.empty()) object.insert(QStringLiteral("ProcessorClasses"), ProcessorClassesToJson(series.ProcessorClasses));
    if (!series.CpuBoundProcessors.empty()) object.insert(QStringLiteral("CpuBoundProcessors"), ProcessorNumbersToJson(series.CpuBoundProcessors));
    return object;
}

MeasurementSeries SeriesFromJson(const QJsonValue& value)
{
    // A record without "Series" gives the default object, with its series empty.
    MeasurementSeries series;
    if (value.isUndefined()) return series;
    if (!value.isObject()) throw RecordFormatError("Feld \"Series\": Objekt erwartet");
    const QJsonObject object = value.toObject();
    VisitSeries(series, [&object](const char* name, std::vector<double>& values) {
        const QJsonValue entry = object.value(QString::fromLatin1(name));
        if (entry.isUndefined()) return;
        const QJsonArray array = entry.toArray();
        if (!entry.isArray()) throw RecordFormatError("Feld \"Series." + std::string(name) + "\": Liste von Zahlen erwartet");
        // The limit is 1 << 20, that is 1048576 values; that many still pass. It is checked before
        // the copy, so the vector never grows beyond it.
        if (array.size() > kMostValues) {
            throw RecordFormatError("Feld \"Series." + std::string(name) + "\": " + std::to_string(array.size()) +
                                    " Werte sind mehr, als ein Lauf misst (höchstens " + std::to_string(kMostValues) + ")");
        }
        for (const QJsonValue& number : array) {
            // Null is refused here, unlike in the sensor series, where it marks a second without a
            // reading.
            if (!number.isDouble() || !std::isfinite(number.toDouble())) {
                throw RecordFormatError("Feld \"Series." + std::string(name) + "\": Liste von Zahlen erwartet");
            }
            values.push_back(number.toDouble());
        }
    });
    // This has to come after VisitSeries, because HasKindReadings looks at the vectors filled
    // there.
    const QJsonValue revision = object.value(kKindRevisionKey);
    if (revision.isUndefined()) {
        // Readings stored without a revision count as revision 1. Without readings the default of
        // the struct stays.
        if (HasKindReadings(series)) series.KindReferenceRevision = 1;
    } else if (!revision.isDouble() || revision.toDouble() != std::floor(revision.toDouble()) || revision.toDouble() < 1 ||
               revision.toDouble() > 1e6) {
        throw RecordFormatError("Feld \"Series.KindReferenceRevision\": ganze Zahl ab 1 erwartet");
    } else {
        // The checks above leave a whole number from 1 to 1000000, which fits an int; 2.5 fails as
        // its floor is 2.
        series.KindReferenceRevision = revision.toInt();
    }
    series.Sensors = SensorsFromJson(object.value(QStringLiteral("Sensors")));
    series.ProcessorClasses = ProcessorClassesFromJson(object.value(QStringLiteral("ProcessorClasses")));
    series.CpuBoundProcessors = ProcessorNumbersFromJson(object.value(QStringLiteral("CpuBoundProcessors")), "CpuBoundProcessors");
    return series;
}

}  // namespace tarvok
