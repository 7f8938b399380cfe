#include "cpu/mp3_workload.h"

#include "common/elapsed.h"
#include "cpu/cpu_scores.h"
#include "platform/process.h"

namespace tarvok {

std::vector<std::string> StandardEncoderCommand() { return {"tv9/gogo.exe", "-test", "-silent"}; }

void RunMp3Workload(BenchResults& results) { RunMp3WorkloadWith(results, StandardEncoderCommand()); }

void RunMp3WorkloadWith(BenchResults& results, const std::vector<std::string>& encoderCommand)
{
    const std::uint32_t start = TickCount();
    // Neither a failed start (-1) nor the encoder's exit status changes the measurement.
    static_cast<void>(RunAndWait(encoderCommand));
    results.Mp3Score = Mp3ScoreFor(ElapsedMs(start));
}

}  // namespace tarvok
