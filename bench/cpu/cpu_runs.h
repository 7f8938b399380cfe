#pragma once

namespace tarvok::bench {

// One run of the processor test as the program runs it (its order, pauses and work folder, at
// the program's priority; the wave demo only with a display, the encoder unless skipped), with a
// plain reference for a workload timed right after it on the same processor. Prints "name value"
// lines for the parent to read. Returns the exit status.
int RunProcessorTestOnce(int argc, char** argv, bool encoder);

// Runs the processor test in `runs` fresh processes of this program one after another and prints
// every sub-score's median and spread beside its reference's, and the spread of the sub-score
// measured against its reference.
int RunProcessorTestRuns(const char* self, int runs, bool encoder);

}  // namespace tarvok::bench
