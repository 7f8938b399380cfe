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

// How long a warm-up after a pause lasts (tarvok_warm_up_bench, a virtual machine of two
// processors while other programs kept it about 3 processors busy): without one, a first sort
// reading after a pause once lay 95 % above the one straight after it; after 100 ms the first
// readings lay at most 5 % above (6 trials after the 2 s settling pause), as close as two warm
// readings lie. Longer warm-ups brought them no closer.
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
