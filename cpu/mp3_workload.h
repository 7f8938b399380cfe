#pragma once
#include <string>
#include <vector>

#include "common/bench_results.h"

namespace tarvok {

// The encoder unpacked from the archive, in its built-in test mode; the path is relative to the
// work folder, which is the current folder during the processor test.
std::vector<std::string> StandardEncoderCommand();

// Runs the encoder at this process's priority, with no window and no terminal output, waits for it
// without a time limit and sets Mp3Score from the elapsed time. An encoder that cannot be started,
// that ends with a non-zero status or that is ended by a signal ends the processor test with an
// error that says which of these happened, instead of a score.
void RunMp3Workload(BenchResults& results);
void RunMp3WorkloadWith(BenchResults& results, const std::vector<std::string>& encoderCommand);

}  // namespace tarvok
