#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "common/speed_reference.h"

namespace tarvok::testing {

// Readings a test chooses, in the order the driver takes them; past the end the last one
// repeats. `onRead` runs at every reading, so a test can see when the driver reads.
class ScriptedSpeedReference final : public SpeedReference {
public:
    explicit ScriptedSpeedReference(std::vector<double> readings, std::vector<double> processors = {})
        : readings_(std::move(readings)), processors_(std::move(processors))
    {
    }

    double ReadUs() override
    {
        if (onRead) onRead();
        const double reading = readings_.empty() ? 0 : readings_[std::min(next_, readings_.size() - 1)];
        ++next_;
        return reading;
    }
    std::vector<double> ReadEachProcessorUs() override
    {
        if (onRead) onRead();
        ++processorRounds_;
        return processors_;
    }

    std::size_t Reads() const { return next_; }
    std::size_t ProcessorRounds() const { return processorRounds_; }
    std::function<void()> onRead;

private:
    std::vector<double> readings_;
    std::vector<double> processors_;
    std::size_t next_ = 0;
    std::size_t processorRounds_ = 0;
};

}  // namespace tarvok::testing
