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

// Runs Quicksort, ZIP, the image filters (on a noise picture, no window) and the fractal `samples`
// times in this process, each followed at once by its reference, and prints the same spreads: a
// sub-score that spreads while its spread against the reference of the same moment stays small
// follows the machine's speed of that moment, not the program.
int RunPairedSamples(int samples);

// Times Quicksort and its std::sort reference on each processor this process may run on, one
// after another, `rounds` times: shows whether the processors are equally fast right now (on a
// virtual machine they need not be).
int RunOnEachProcessor(int rounds);

// Times the speed reference's kernel 100 times back to back (its cost per run) and takes 40
// readings (their cost and spread), then runs the fractal `samples` times in this process, each between two readings of the reference, and prints
// the spread of the readings, of the fractal's time, and of the fractal's time against the
// reference read around it.
int RunSpeedReferenceSamples(int samples);

}  // namespace tarvok::bench
