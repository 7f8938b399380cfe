/*
 * Lays out the benchmark record as text lines for a fixed-width font. BuildReport hands one shared
 * vector to the section helpers in turn, and they append to it, so the call order is the order on
 * the page. The processor, graphics, memory and disk helpers take a total of 0 as not measured and
 * then add nothing, not even a heading. Columns come from spaces typed into the labels, so a
 * changed label must keep its length or its figures move out of line.
 */
#include "app/report/report.h"

#include "app/record/rating.h"
#include "common/float_format.h"
#include "common/number_text.h"

namespace tarvok {
namespace {

constexpr const char* kThinRule = "---------------------------------------------------";
constexpr const char* kThickRule = "===================================================";
// The gap has a fixed width and is not adjusted to the figure before it: after 1200 the second
// column starts one place further right than after 950.
constexpr const char* kColumnGap = "             ";

// Scores and figures are unsigned in the record and printed so: a value of 2^31 or more never
// shows as a negative number.
std::string Int(std::uint32_t value) { return std::to_string(value); }
// The argument's type picks between the two overloads. A 64-bit value fits neither better than the
// other and would not compile without a cast.
std::string Int(std::int32_t value) { return IntToText(value); }

// A value stored in thousandths of its unit, printed in that unit.
std::string Thousandths(std::uint32_t value, char separator)
{
    // Dividing as long double keeps the fraction: 8450 becomes 8.45, where an integer division
    // would leave 8.
    return FormatGeneral(static_cast<long double>(value) / 1000.0L, separator);
}

void AddProcessor(std::vector<std::string>& lines, const BenchResults& r, const std::string& cpuName)
{
    if (r.CpuScore == 0) return;
    // Writes one score and the same score related to the clock rate. The percentages in the labels
    // below are fixed text and add up to 100; nothing here calculates with them.
    const auto row = [&](const char* label, std::uint32_t score) {
        lines.push_back(label + Int(score) + kColumnGap + Int(PointsPerGHz(static_cast<std::int32_t>(score), r.CpuMHz)));
    };
    lines.push_back("CPU: " + cpuName + " @ " + Int(r.CpuMHz) + " MHz");
    lines.emplace_back("                         Punkte          Punkte/GHz");
    lines.emplace_back(kThinRule);
    row("Quicksort (10%)          ", r.QuicksortScore);
    row("ZIP (15%)                ", r.ZipScore);
    row("Bildverarbeitung (15%)   ", r.ImageScore);
    row("Fraktal-Berechnung (10%) ", r.FractalScore);
    row("Revuze-Dovu-Demo (20%)   ", r.MysticWaveScore);
    row("MP3-Encoding (30%)       ", r.Mp3Score);
    lines.emplace_back(kThinRule);
    row("Gesamt                   ", r.CpuScore);
    lines.emplace_back(kThickRule);
    lines.emplace_back();
}

void AddGraphics(std::vector<std::string>& lines, const BenchResults& r)
{
    if (r.GpuScore == 0) return;
    // The index selects the same entry in both score arrays, one for the standard mode and one for
    // the current mode: 0 is Radial-Blur, 1 Mirrorball and 2 the total.
    const auto row = [&](const char* label, std::size_t index) {
        lines.push_back(label + ScoreOrDashes(static_cast<std::int32_t>(r.StdModeScores[index])) + kColumnGap +
                        ScoreOrBlank(static_cast<std::int32_t>(r.CurModeScores[index])));
    };
    lines.push_back("Grafikkarte: " + r.GpuRenderer);
    if (r.VSyncOn) lines.emplace_back("mit V-Sync, Werte deshalb wahrscheinlich zu niedrig");
    lines.push_back("              Standard(32 Bit,4x AA) " + r.CurModeLabel);
    lines.emplace_back(kThinRule);
    row("Radial-Blur              ", 0);
    row("Mirrorball               ", 1);
    lines.emplace_back(kThinRule);
    row("Gesamt                   ", 2);
    lines.emplace_back(kThickRule);
    lines.emplace_back();
}

void AddMemory(std::vector<std::string>& lines, const BenchResults& r, char separator)
{
    if (r.RamScore == 0) return;
    lines.emplace_back("RAM                      Messwert        Punkte    ");
    lines.emplace_back(kThinRule);
    // The throughput is stored in whole MB/s and printed directly, while the access time is stored
    // in thousandths: 85300 stands for 85.3 ns. In the disk section both figures are in
    // thousandths.
    lines.push_back("Durchsatz                " + Int(r.RamThroughputMBs) + " MB/s        " + Int(r.RamThroughputScore));
    lines.push_back("Zugriffszeit             " + Thousandths(r.RamLatency, separator) + " ns       " +
                    Int(r.RamLatencyScore));
    lines.emplace_back(kThinRule);
    lines.push_back("Gesamt                                   " + Int(r.RamScore));
    lines.emplace_back(kThickRule);
    lines.emplace_back();
}

void AddDisk(std::vector<std::string>& lines, const BenchResults& r, char separator)
{
    if (r.DiskScore == 0) return;
    // The tested volume is a mount point; it is printed as it stands, since a path changed to upper
    // case would name a different folder.
    lines.push_back("Laufwerk " + r.DiskDrive + ":              Messwert        Punkte    ");
    lines.emplace_back(kThinRule);
    lines.push_back("Durchsatz                " + Thousandths(r.DiskThroughput, separator) + " MB/s     " +
                    Int(r.DiskThroughputScore));
    lines.push_back("Zugriffszeit             " + Thousandths(r.DiskAccessTime, separator) + " ms        " +
                    Int(r.DiskAccessScore));
    lines.emplace_back(kThinRule);
    lines.push_back("Gesamt                                   " + Int(r.DiskScore));
    lines.emplace_back(kThickRule);
    lines.emplace_back();
}

void AddOtherFacts(std::vector<std::string>& lines, const BenchResults& r, char separator)
{
    // No score guards this block, so the report is never empty, even for a record in which nothing
    // was measured.
    lines.emplace_back("Sonstiges                Messwert        Punkte    ");
    lines.emplace_back(kThinRule);
    lines.push_back("OpenGL-Ladezeit          " + FormatGeneral(r.GlLoadSeconds, separator) + " sec         " +
                    Int(r.GlLoadScore));
    // The comparison is with the exact word "kein": a label in another spelling, or an empty one,
    // still prints the line.
    if (r.AaLabel != "kein") {
        lines.push_back("ERR bei " + r.AaLabel + " AA            " + Int(r.AaShadesVert) + " x " + Int(r.AaShadesHorz));
    }
    lines.push_back("physikalischer Speicher  " + Int(r.PhysMemMB) + " MB");
    lines.push_back("gesamter Speicher        " + Int(r.TotalMemMB) + " MB");
    // A value of 0 leaves the line out instead of showing 0 MB in use.
    if (r.MemInUseAtStartMB > 0) lines.push_back("Sp.-Nutzung beim Start   " + Int(r.MemInUseAtStartMB) + " MB");
    lines.push_back("Punkte für Speicher-Größe                " + Int(r.MemSizeScore));
    lines.emplace_back(kThinRule);
    lines.emplace_back();
}

void AddRating(std::vector<std::string>& lines, const BenchResults& r)
{
    // The rating is calculated anew from the record here. Without one the report ends with the
    // blank line of the block before; with one it ends on the thick rule, as nothing follows.
    const auto rating = ComputeOverallRating(r);
    if (!rating) return;
    lines.emplace_back("Auswertung                               Punkte    ");
    lines.emplace_back(kThinRule);
    lines.push_back("Office- & Multimedia-Leistung            " + Int(rating->OfficeScore));
    lines.push_back("3D-Leistung                              " + Int(rating->Score3D));
    lines.emplace_back(kThinRule);
    lines.push_back("Gesamt-Leistung                          " + Int(rating->OverallScore));
    lines.emplace_back(kThickRule);
}

}  // namespace

std::vector<std::string> BuildReport(const BenchResults& results, const std::string& cpuName, char decimalSeparator)
{
    std::vector<std::string> lines;
    AddProcessor(lines, results, cpuName);
    AddGraphics(lines, results);
    AddMemory(lines, results, decimalSeparator);
    AddDisk(lines, results, decimalSeparator);
    AddOtherFacts(lines, results, decimalSeparator);
    AddRating(lines, results);
    return lines;
}

}  // namespace tarvok
