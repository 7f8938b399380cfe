/*
 * Times one complete run of an external encoder process and turns the elapsed time into a score.
 * The score is written only after a clean exit; otherwise an exception leaves the results
 * untouched.
 */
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
    const ProcessEnd end = RunToEnd(encoderCommand);
    // Read right after the process ends, so that building the message text below is not measured.
    const std::uint32_t elapsed = ElapsedMs(start);
    // An encoder that did not run, or broke off, measured nothing: scoring its few milliseconds
    // would hand out the largest score there is.
    const std::string encoder = "Der MP3-Encoder \"" + (encoderCommand.empty() ? std::string() : encoderCommand.front()) + "\"";
    // Only an exit with code 0 leaves this switch normally; the other outcomes throw, each with
    // its own message.
    switch (end.way) {
    case ProcessEnd::Way::NotStarted:
        throw std::runtime_error(encoder + " konnte nicht gestartet werden.");
    case ProcessEnd::Way::Signalled:
        throw std::runtime_error(encoder + " wurde durch Signal " + std::to_string(end.code) + " (" +
                                 SignalDescription(end.code) + ") beendet.");
    case ProcessEnd::Way::Exited:
        if (end.code != 0) throw std::runtime_error(encoder + " ist mit dem Fehlercode " + std::to_string(end.code) + " abgebrochen.");
        break;
    }
    results.Mp3Score = Mp3ScoreFor(elapsed);
}

}  // namespace tarvok
