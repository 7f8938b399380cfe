#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conditions/finding.h"
#include "platform/system_files.h"

namespace tarvok {

// The buffers the RAM test works in: the copy's source and target together, and the latency ring.
struct RamWorkingSet {
    std::uint64_t copyBytes = 0;
    std::uint64_t ringBytes = 0;
};

// What the test about to run needs beyond the machine-wide checks. Empty fields skip their check.
struct ConditionRequest {
    std::string renderer = {};          // the OpenGL renderer the graphics test will draw with
    std::string diskFolder = {};        // where the disk test will write its file
    std::uint64_t memoryBlockBytes = 0; // the largest block the RAM stability part takes at once
    RamWorkingSet ramBuffers = {};      // compared with the processor's largest cache
};

// The check of the measuring conditions just before a test: other processes keeping the processor
// busy (a sample of about 200 ms), the frequency governor, the power profile and energy
// preference, a turbo clock switched off, heat throttling, battery, a virtual machine, the limits
// of the process's control group, and what the request names. Costs the sample and a few small
// file reads.
class ConditionsCheck {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds kSample{200};

    // The files must outlive the check. By default the sample sleeps the calling thread.
    explicit ConditionsCheck(const SystemFiles& files, Sleep sleep = {});

    // The findings, warnings first. The throttle counters are compared across the sample and
    // with those of the check before.
    std::vector<Finding> Run(const ConditionRequest& request);

private:
    const SystemFiles& files_;
    Sleep sleep_;
    std::optional<std::uint64_t> lastThrottleCount_;
    // Control group files that cannot be read are named before the first test only.
    bool unreadableGroupNamed_ = false;
};

}  // namespace tarvok
