#include "cpu/mp3_workload.h"

#include "common/elapsed.h"
#include "cpu/cpu_scores.h"
#include "platform/process.h"

#include <stdexcept>

namespace tarvok {

std::vector<std::string> StandardEncoderCommand() { return {"tv9/gogo.exe", "-test", "-silent"}; }

void RunMp3Workload(BenchResults& results) { RunMp3WorkloadWith(results, StandardEncoderCommand()); }

void RunMp3WorkloadWith(BenchResults& results, const std::vector<std::string>& encoderCommand)
{
    const std::uint32_t start = TickCount();
    const int status = RunAndWait(encoderCommand);
    const std::uint32_t elapsed = ElapsedMs(start);
    // An encoder that did not run, or broke off, measured nothing: scoring its few milliseconds
    // would hand out the largest score there is.
    const std::string program = encoderCommand.empty() ? std::string() : encoderCommand.front();
    if (status < 0) throw std::runtime_error("Der MP3-Encoder \"" + program + "\" konnte nicht gestartet werden.");
    if (status != 0) {
        throw std::runtime_error("Der MP3-Encoder \"" + program + "\" ist mit dem Fehlercode " + std::to_string(status) +
                                 " abgebrochen.");
    }
    results.Mp3Score = Mp3ScoreFor(elapsed);
}

}  // namespace tarvok
