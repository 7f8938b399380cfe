#pragma once
#include <chrono>

namespace tarvok {

// An idle processor takes a while to come back to speed (a lower clock, a virtual machine's
// processor that its host had given away): a reading taken straight after a pause (the processor
// test's settling pause, a message box, the user's click that starts a test) times that instead of
// the processor. The speed references warm the processors up before their first reading after a
// pause; all of it lies outside every timed region and reads the steady clock, never the tick
// source.

// Keeps every processor the calling thread may run on busy with the speed reference's kernel for
// the given time, one thread pinned to each, all at once.
void WarmUpProcessors(std::chrono::milliseconds busy);

// How long a warm-up after a pause lasts. On a virtual machine of two processors a processor test
// once read its first sort reference at 504 µs straight after the settling pause and at 320 µs
// after the workload. tarvok_warm_up_bench (6 trials of each length after a 2 s pause) found the
// first readings within the spread of two warm ones for every warm-up from 0 to 200 ms, idle or
// under load, and once a first reading 95 % slow without one: the cold start is rare there, and
// 100 ms, spent once a pause, is longer than a processor's clock takes to rise from idle.
inline constexpr std::chrono::milliseconds kWarmUpAfterPause{100};

// What the process had done by a moment: the steady clock and the processor time of its threads.
struct ActivityMark {
    double wallMs = 0;
    double processorMs = 0;
};
ActivityMark MarkActivity();

// A pause lies between two marks when at least 250 ms passed in which the process used less than
// half a processor: its threads slept or waited (for a child process, the user, the display).
bool PausedBetween(const ActivityMark& earlier, const ActivityMark& later);

}  // namespace tarvok
