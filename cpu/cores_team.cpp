#include "cpu/cores_team.h"

#include <atomic>
#include <barrier>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "common/elapsed.h"
#include "platform/processor_affinity.h"
#include "platform/stop_request.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

// What the threads of one step share besides their work: the first failure, the flag that makes
// them all leave, and their summed waits.
class TeamState {
public:
    explicit TeamState(const ProcessorWaitReader& waits) : waits_(waits) {}

    bool Leaving() const { return leaving_.load(std::memory_order_relaxed) || StopRequested(); }

    void Fail(const std::string& message)
    {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = message;
        leaving_.store(true, std::memory_order_relaxed);
    }

    // Runs one unit; a failure is kept and makes every thread leave.
    template <typename Unit>
    void Guarded(Unit&& unit)
    {
        try {
            unit();
        } catch (const std::exception& error) {
            Fail(error.what());
        } catch (...) {
            Fail("Unbekannter Fehler in einem Thread.");
        }
    }

    std::optional<ProcessorWait> ReadOwnWait() const { return waits_.ReadThisThread(); }

    void AddWait(const std::optional<ProcessorWait>& before, const std::optional<ProcessorWait>& after)
    {
        const std::lock_guard lock(mutex_);
        if (!before || !after) {
            waitKnown_ = false;
            return;
        }
        wait_ += *after - *before;
    }

    void AddRate(double unitsPerSecond)
    {
        const std::lock_guard lock(mutex_);
        rate_ += unitsPerSecond;
    }

    // After every thread has ended: the failure or stop, else the figures.
    TeamRun Result()
    {
        if (failure_) throw std::runtime_error(*failure_);
        StopIfRequested();
        TeamRun run;
        run.unitsPerSecond = rate_;
        if (waitKnown_) run.wait = wait_;
        return run;
    }

private:
    const ProcessorWaitReader& waits_;
    std::atomic<bool> leaving_{false};
    std::mutex mutex_;
    std::optional<std::string> failure_;
    ProcessorWait wait_;
    bool waitKnown_ = true;
    double rate_ = 0;
};

// Runs body(i) on one thread per processor, the calling thread being thread 0, and joins them all
// however they end. The threads meet at `barrier`; threads that cannot be started are dropped from
// it, so those that run never wait for them, and all of them leave.
template <typename Body>
void OnEachProcessor(const std::vector<int>& processors, TeamState& team, std::barrier<>& barrier, Body body)
{
    const auto pinned = [&](std::size_t i) {
        const PinnedToProcessor pin(processors[i]);
        team.Guarded([&] { body(i); });
    };
    std::vector<std::jthread> others;
    others.reserve(processors.size());
    try {
        for (std::size_t i = 1; i < processors.size(); ++i) others.emplace_back(pinned, i);
    } catch (const std::system_error& error) {
        team.Fail(std::string("Ein Thread konnte nicht gestartet werden: ") + error.what());
        for (std::size_t missing = others.size() + 1; missing < processors.size(); ++missing) barrier.arrive_and_drop();
    }
    pinned(0);
}

}  // namespace

TeamRun RunCopies(const CopyWorkFactory& make, const std::vector<int>& processors, std::uint32_t windowMs,
                  const ProcessorWaitReader& waits)
{
    if (processors.empty()) throw std::invalid_argument("no processor for the threads");
    TeamState team(waits);
    std::barrier start(static_cast<std::ptrdiff_t>(processors.size()));
    OnEachProcessor(processors, team, start, [&](std::size_t) {
        std::unique_ptr<CopyWork> work;
        team.Guarded([&] { work = make(); });
        start.arrive_and_wait();
        if (!work || team.Leaving()) return;
        const std::optional<ProcessorWait> before = team.ReadOwnWait();
        const std::uint32_t begin = TickCount();
        std::uint64_t units = 0;
        std::uint32_t elapsed = 0;
        do {
            work->RunUnit();
            ++units;
            elapsed = TickCount() - begin;
        } while (elapsed <= windowMs && !team.Leaving());
        const std::uint32_t ms = ElapsedMsBetween(0, elapsed);
        team.AddWait(before, team.ReadOwnWait());
        team.AddRate(static_cast<double>(units) * 1000.0 / ms);
    });
    return team.Result();
}

TeamRun RunShared(SharedWork& work, const std::vector<int>& processors, std::uint32_t windowMs, const ProcessorWaitReader& waits)
{
    if (processors.empty()) throw std::invalid_argument("no processor for the threads");
    TeamState team(waits);
    const int stages = work.Stages();
    std::vector<std::atomic<int>> next(static_cast<std::size_t>(stages));
    std::barrier sync(static_cast<std::ptrdiff_t>(processors.size()));
    bool done = false;  // written by thread 0 between two barriers only
    std::uint32_t begin = 0;
    std::uint64_t tasks = 0;
    std::uint32_t elapsed = 0;
    OnEachProcessor(processors, team, sync, [&](std::size_t i) {
        if (i == 0) begin = TickCount();
        sync.arrive_and_wait();
        const std::optional<ProcessorWait> before = team.ReadOwnWait();
        while (true) {
            for (int stage = 0; stage < stages; ++stage) {
                const int parts = work.Parts(stage);
                auto& counter = next[static_cast<std::size_t>(stage)];
                // A thread that fails goes on meeting the others at the barriers, doing nothing.
                for (int part = counter.fetch_add(1); part < parts && !team.Leaving(); part = counter.fetch_add(1)) {
                    team.Guarded([&] { work.RunPart(stage, part); });
                }
                sync.arrive_and_wait();
            }
            if (i == 0) {
                ++tasks;
                for (auto& counter : next) counter.store(0);
                elapsed = TickCount() - begin;
                done = elapsed > windowMs || team.Leaving();
            }
            sync.arrive_and_wait();
            if (done) break;
        }
        team.AddWait(before, team.ReadOwnWait());
        if (i == 0) team.AddRate(static_cast<double>(tasks) * 1000.0 / ElapsedMsBetween(0, elapsed));
    });
    return team.Result();
}

}  // namespace tarvok
