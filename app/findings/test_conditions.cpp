/*
 * Prepares the conditions check before a benchmark test and turns its findings into report text.
 * ConditionRequestFor gathers what the check needs for one test, and the function from
 * KernelConditionCheck takes that request and returns findings. TestCaption, ConditionLines and
 * ConditionsText then word them for output, the first two from one shared caption table.
 */
#include "app/findings/test_conditions.h"

#include <memory>
#include <utility>

#include "common/work_buffers.h"
#include "memdisk/ram_benchmark.h"
#include "platform/system_root.h"
#include "platform/volumes.h"

namespace tarvok {

ConditionRequest ConditionRequestFor(std::string_view test, const BenchResults& results, const Options& options)
{
    ConditionRequest request;
    if (test == "gpu") request.renderer = results.GpuRenderer;
    // Without a chosen volume the request keeps its default disk folder.
    if (test == "disk" && !options.DiskVolume.empty()) {
        request.diskFolder = WritableFolderOnVolume(options.DiskVolume);
    }
    if (test == "ram") {
        // The copies move the 10 MiB test buffer into a target of the same size; the passes chase
        // the 16 MiB ring.
        request.ramBuffers = {2 * static_cast<std::uint64_t>(kTestBufferBytes), static_cast<std::uint64_t>(kChaseRingWords) * 4};
    }
    if (test == "ram" && options.RamStability) {
        // The first block the stability part takes: the physical memory, above 512 MB capped.
        request.memoryBlockBytes = results.PhysMemMB > 512 ? kRamStabilityBlockCap : results.MemStatus.dwTotalPhys;
    }
    return request;
}

ConditionCheck KernelConditionCheck()
{
    // Built on the first call and shared by every check made here.
    static const RootedSystemFiles files(SystemRoot());
    // A std::function must be copyable, so its copies share one ConditionsCheck through the
    // pointer, along with whatever it keeps between runs.
    auto check = std::make_shared<ConditionsCheck>(files);
    return [check](const ConditionRequest& request) { return check->Run(request); };
}

namespace {

// The row order sets the line order in ConditionLines. A test without a row is left out there,
// while TestCaption falls back to its bare name.
constexpr std::pair<const char*, const char*> kTestCaptions[] = {
    {"cpu", "Prozessor"}, {"gpu", "Grafikkarte"}, {"ram", "RAM"}, {"disk", "Festplatte"}};

}  // namespace

std::string TestCaption(std::string_view test)
{
    for (const auto& [name, caption] : kTestCaptions) {
        if (test == name) return caption;
    }
    return std::string(test);
}

std::vector<std::string> ConditionLines(const ConditionsByTest& conditions)
{
    std::vector<std::string> lines;
    for (const auto& [name, caption] : kTestCaptions) {
        const auto found = conditions.find(name);
        if (found == conditions.end()) continue;
        for (const Finding& finding : found->second) lines.push_back(std::string(caption) + ": " + FindingLine(finding));
    }
    return lines;
}

std::string ConditionsText(const std::string& testCaption, const std::vector<Finding>& findings)
{
    if (findings.empty()) return {};
    std::string text = "Messbedingungen vor dem Test \"" + testCaption + "\":\n";
    for (const Finding& finding : findings) text += "  " + FindingLine(finding) + "\n";
    return text;
}

}  // namespace tarvok
