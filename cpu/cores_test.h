#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"
#include "cpu/cores_placement.h"
#include "cpu/cores_workloads.h"
#include "platform/processor_wait.h"

namespace tarvok {

inline constexpr const char* kCoresProgressCaption = "Mehrkern-Test läuft...";

// Each workload's time per step and model: 300 ms per step of the precision (900 ms at the
// default 3), so 64 processors (7 steps) stay under about three minutes.
constexpr std::uint32_t CoreStepWindowMs(int precision) { return 300u * static_cast<std::uint32_t>(precision < 1 ? 1 : precision); }

// Every workload in both models (copies, then shared where it has a shared form) at every step of
// threads, placed as `placement` says. Around each step the speed reference is read on this thread
// and the threads' own processor waits are summed; a step whose threads waited is named. Under a
// control group's quota (quotaProcessors above 0) the steps go up to the processors it allows,
// rounded up, and the quota's throttled time is read around each step. Before the first step the
// copies of the last step are checked against a memory limit's headroom (NotEnoughRoom). A stop
// or a failure on any thread ends the measurement with every thread ended (TestStopped,
// std::runtime_error with the failure's message); nothing is returned then.
CoreScaling MeasureCoreScaling(const std::vector<ScalingWorkload>& workloads, const ThreadPlacement& placement, std::uint32_t windowMs,
                               Host& host, const ProcessorWaitReader& waits, double quotaProcessors = 0);

// The whole test on the running system: enters the work folder, unpacks the processor test's data
// files, reads the test picture, places the threads on the processors the process may use and runs
// MeasureCoreScaling; the data files are removed however it ends. results.Cores is written only
// when the test has finished; no other part of the record changes.
void RunCoresTest(BenchResults& results, Host& host, const Options& options);

}  // namespace tarvok
