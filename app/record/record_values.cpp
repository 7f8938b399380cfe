/*
 * Checks a record that has been read against the limits of what a run can produce, in two
 * independent passes. CheckRecordValues covers numbers and hands series, classes, core scaling and
 * cache figures to their own checks; CheckRecordTexts covers the length and characters of texts.
 * Both change nothing and throw RecordFormatError at the first field that fails, so the order of
 * the checks decides which field is named.
 */
#include "app/record/record_values.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/record/beyond_cache_json.h"
#include "app/record/cores_check.h"
#include "app/record/processor_classes_check.h"
#include "app/record/sensor_check.h"

namespace tarvok {
namespace {

[[noreturn]] void Refuse(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"" + field + "\": " + what);
}

void CheckText(const std::string& text, const char* field, std::size_t limit)
{
    // size() counts UTF-8 bytes, so a letter such as ü counts twice. A text of exactly the limit
    // passes.
    if (text.size() > limit) throw RecordFormatError(std::string("Das Feld ") + field + " ist länger als " + std::to_string(limit) + " Zeichen.");
    if (HasHiddenCharacters(text)) {
        throw RecordFormatError(std::string("Das Feld ") + field + " enthält Steuerzeichen, unsichtbare Formatzeichen (wie U+202E) oder kein UTF-8.");
    }
}

void CheckScore(std::uint32_t score, const std::string& field)
{
    // The limit itself is allowed: 2000000 passes, 2000001 is refused.
    if (score > kMostScore) {
        Refuse(field, std::to_string(score) + " Punkte sind mehr, als ein Lauf erreichen kann (höchstens " + std::to_string(kMostScore) + ")");
    }
}

template <std::size_t N>
void CheckScores(const std::array<std::uint32_t, N>& scores, const std::string& field)
{
    // The index goes into the name, so the message points at one entry, such as
    // "StdModeScores[2]".
    for (std::size_t i = 0; i < N; ++i) CheckScore(scores[i], field + "[" + std::to_string(i) + "]");
}

}  // namespace

void CheckRecordValues(const SavedRecord& record)
{
    const BenchResults& r = record.results;
    // This list is kept by hand, apart from the field list that reads and writes records. A new
    // score has to be added here too, or it is read without an upper limit.
    for (const auto& [field, score] : std::initializer_list<std::pair<const char*, std::uint32_t>>{
             {"CpuScore", r.CpuScore},
             {"QuicksortScore", r.QuicksortScore},
             {"ZipScore", r.ZipScore},
             {"ImageScore", r.ImageScore},
             {"FractalScore", r.FractalScore},
             {"MysticWaveScore", r.MysticWaveScore},
             {"Mp3Score", r.Mp3Score},
             {"GpuScore", r.GpuScore},
             {"RadialBlurScore", r.RadialBlurScore},
             {"MirrorballScore", r.MirrorballScore},
             {"RamScore", r.RamScore},
             {"RamThroughputScore", r.RamThroughputScore},
             {"RamLatencyScore", r.RamLatencyScore},
             {"DiskScore", r.DiskScore},
             {"DiskThroughputScore", r.DiskThroughputScore},
             {"DiskAccessScore", r.DiskAccessScore},
             {"DiskWriteScore", r.DiskWriteScore},
             {"DiskReadScore", r.DiskReadScore},
             {"GlLoadScore", r.GlLoadScore},
         }) {
        CheckScore(score, field);
    }
    CheckScores(r.ImageFilterScores, "ImageFilterScores");
    CheckScores(r.StdModeScores, "StdModeScores");
    CheckScores(r.CurModeScores, "CurModeScores");
    for (const auto& [field, value] : std::initializer_list<std::pair<const char*, std::int32_t>>{
             {"CpuMHz", r.CpuMHz},
             {"PhysMemMB", r.PhysMemMB},
             {"TotalMemMB", r.TotalMemMB},
             {"MemInUseAtStartMB", r.MemInUseAtStartMB},
             {"MemSizeScore", r.MemSizeScore},
         }) {
        if (value < 0) Refuse(field, "negativer Wert " + std::to_string(value));
    }
    // Comes after the loop that refuses negative values, because -1 would turn into 4294967295 in
    // this cast and be reported as a huge score.
    CheckScore(static_cast<std::uint32_t>(r.MemSizeScore), "MemSizeScore");
    // NaN is neither below 0 nor above the limit, so only isfinite catches it.
    if (!std::isfinite(r.GlLoadSeconds) || r.GlLoadSeconds < 0 || r.GlLoadSeconds > kMostGlLoadSeconds) {
        Refuse("GlLoadSeconds", "keine Zeit von 0 bis " + std::to_string(static_cast<int>(kMostGlLoadSeconds)) + " Sekunden");
    }
    CheckSensorSeries(r.Series.Sensors);
    CheckProcessorClasses(r.Series);
    CheckCoreScaling(r.Cores);
    CheckBeyondCache(r.RamBeyondCache);
}

void CheckRecordTexts(const SavedRecord& record)
{
    const BenchResults& r = record.results;
    const RecordOrigin& origin = record.origin;
    // MachineHash, RunTime and RunId are not in this list because ImportedRunOf holds them to
    // fixed patterns, which already limit their length and characters.
    CheckText(origin.hostName, "HostName", 255);
    CheckText(origin.kernel, "Kernel", 255);
    CheckText(origin.programVersion, "ProgramVersion", 64);
    CheckText(origin.repeatGroup, "RepeatGroup", 128);
    CheckText(record.cpuName, "CpuName", 255);
    CheckText(r.GpuRenderer, "GpuRenderer", 255);
    CheckText(r.CurModeLabel, "CurModeLabel", 255);
    CheckText(r.DiskDrive, "DiskDrive", 4096);
    CheckText(r.AaLabel, "AaLabel", 64);
    CheckText(r.AaLabelPrev, "AaLabelPrev", 64);
}

}  // namespace tarvok
