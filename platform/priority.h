#pragma once

namespace tarvok {

// Scheduling priorities. Linux has no priority classes: the benchmark raises the nice value of the
// process and of the calling thread as far as the system grants, never into a real-time policy.
// A refusal is not an error: the call keeps whatever it could get.

// Raises every thread of the process (the "high priority class").
void RaiseProcessPriority();

// Raises the calling thread to the highest priority granted (the "time-critical" thread).
void RaiseThreadPriority();

// The calling thread's nice value, and setting it back (used to restore a remembered priority).
int CurrentThreadNice();
void SetThreadNice(int nice);

// Nice value of the process; the encoder is started at the same one.
int CurrentProcessNice();

}  // namespace tarvok
