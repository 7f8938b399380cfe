#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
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
    // The scripted readings, each on the processor asked for at its place (past the processors
    // asked for, on the processor of its index); the processors asked for are kept.
    std::vector<ProcessorReading> ReadOnProcessorsUs(const std::vector<int>& processors) override
    {
        if (onRead) onRead();
        ++processorRounds_;
        processorsAsked = processors;
        std::vector<ProcessorReading> readings;
        for (std::size_t i = 0; i < processors_.size(); ++i) {
            readings.push_back({i < processors.size() ? processors[i] : static_cast<int>(i), processors_[i]});
        }
        return readings;
    }

    // The wait readings in order, past the end the last one again; none scripted: nothing known.
    std::optional<ProcessorWait> ReadProcessorWait(const std::vector<pid_t>& children) override
    {
        if (onWaitRead) onWaitRead(children);
        if (waits.empty()) return std::nullopt;
        const ProcessorWait reading = waits[std::min(nextWait_, waits.size() - 1)];
        ++nextWait_;
        return reading;
    }

    // The kind readings in order, each noted with its kind; none scripted: nothing known.
    std::optional<double> ReadKindUs(ReferenceKind kind) override
    {
        kindsRead.push_back(kind);
        if (kindReadings.empty()) return std::nullopt;
        return kindReadings[std::min(kindsRead.size() - 1, kindReadings.size() - 1)];
    }

    std::size_t Reads() const { return next_; }
    std::size_t ProcessorRounds() const { return processorRounds_; }
    std::function<void()> onRead;
    std::vector<ProcessorWait> waits;
    std::function<void(const std::vector<pid_t>&)> onWaitRead;
    std::vector<double> kindReadings;
    std::vector<ReferenceKind> kindsRead;
    std::vector<int> processorsAsked;

private:
    std::vector<double> readings_;
    std::vector<double> processors_;
    std::size_t next_ = 0;
    std::size_t processorRounds_ = 0;
    std::size_t nextWait_ = 0;
};

}  // namespace tarvok::testing
