/*
 * Collects the conditions of one test: two readings of the load and the throttle counters bracket
 * a sleep, then the checks of settings, request and control group add to one list, which is sorted
 * last. The last throttle count and the flag for unreadable files carry over between runs, so
 * successive tests have to share one object.
 */
#include "conditions/conditions_check.h"

#include <thread>
#include <utility>

#include "conditions/condition_checks.h"

namespace tarvok {

ConditionsCheck::ConditionsCheck(const SystemFiles& files, Sleep sleep) : files_(files), sleep_(std::move(sleep))
{
    if (!sleep_) sleep_ = [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); };
}

std::vector<Finding> ConditionsCheck::Run(const ConditionRequest& request)
{
    std::vector<Finding> findings;
    const auto add = [&findings](std::optional<Finding> finding) {
        if (finding) findings.push_back(std::move(*finding));
    };

    const std::optional<std::uint64_t> throttleBefore = ThrottleCount(files_);
    const std::optional<LoadSample> loadBefore = SampleLoad(files_);
    sleep_(kSample);
    const std::optional<LoadSample> loadAfter = SampleLoad(files_);
    const std::optional<std::uint64_t> throttleAfter = ThrottleCount(files_);

    if (loadBefore && loadAfter) add(BusyFinding(*loadBefore, *loadAfter));
    // The previous run's count takes precedence, so throttling during the test in between shows
    // too: 10 last time and 14 on both sides of this sample still gives a finding. The first run
    // has only its own sample.
    const std::optional<std::uint64_t> throttleEarlier = lastThrottleCount_ ? lastThrottleCount_ : throttleBefore;
    add(ThrottleFinding(throttleEarlier, throttleAfter));
    // A failed reading keeps the older count as the baseline.
    if (throttleAfter) lastThrottleCount_ = throttleAfter;
    add(GovernorFinding(files_));
    add(PowerProfileFinding(files_));
    add(BoostOffFinding(files_));
    add(BatteryFinding(files_));
    if (!request.renderer.empty()) add(SoftwareRendererFinding(request.renderer));
    // Whether the file fits is the disk test's own check: it does not start without the room.
    if (!request.diskFolder.empty()) add(VolumeKindFinding(files_, request.diskFolder));
    const ControlGroupLimits limits = ReadControlGroupLimits(files_);
    for (Finding& finding : ControlGroupFindings(files_, limits)) findings.push_back(std::move(finding));
    // The flag is set only once a path was unreadable; until then each run looks again.
    if (!unreadableGroupNamed_) {
        add(UnreadableGroupFinding(limits));
        unreadableGroupNamed_ = !limits.unreadable.empty();
    }
    add(MemoryFinding(files_, request.memoryBlockBytes, limits.memoryHeadroomBytes));
    add(RamCacheFinding(files_, request.ramBuffers));
    add(VirtualMachineFinding(files_));
    SortBySeverity(findings);
    return findings;
}

}  // namespace tarvok
