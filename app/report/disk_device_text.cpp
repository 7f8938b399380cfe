/*
 * Words the disk test's extra lines and its ceiling notice. DiskDeviceLines asks
 * DiskCeilingFinding whether the notice applies, so terminal and record use the same condition.
 */
#include "app/report/disk_device_text.h"

#include <cstdio>

#include "memdisk/disk_figures.h"

namespace tarvok {
namespace {

// Formats with a point first and then swaps it: 1234.56 with ',' becomes "1234,6".
std::string OneDecimal(double value, char decimalSeparator)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string result = text;
    for (char& c : result) {
        if (c == '.') c = decimalSeparator;
    }
    return result;
}

}  // namespace

std::vector<std::string> DiskDeviceLines(const BenchResults& results, char decimalSeparator)
{
    if (results.DiskScore == 0) return {};
    std::string rates = "Durchsatz des Laufwerks über alle Blöcke: Schreiben " +
                        OneDecimal(results.DiskDeviceWriteMBs, decimalSeparator) + " MB/s";
    // A read rate of 0 drops the reading part, and the line then names the write rate alone.
    if (results.DiskDeviceReadMBs > 0) rates += ", Lesen " + OneDecimal(results.DiskDeviceReadMBs, decimalSeparator) + " MB/s";
    std::vector<std::string> lines = {rates};
    if (DiskCeilingFinding(results)) lines.emplace_back(kDiskCeilingNotice);
    return lines;
}

std::optional<Finding> DiskCeilingFinding(const BenchResults& results)
{
    if (results.DiskScore == 0 || !DiskMedianAtCeiling(results.DiskWriteRate, results.DiskReadRate)) return std::nullopt;
    return Finding{"disk-ceiling", Severity::Hint, kDiskCeilingNotice};
}

}  // namespace tarvok
