#pragma once
#include <cstdint>

namespace tarvok {

// True when the processor has a time-stamp counter we can read.
bool HasCycleCounter();

// The processor's cycle counter; 0 where there is none.
std::uint64_t ReadCycleCounter();

// The processor time all threads of this process have used so far, in milliseconds (0 when the
// kernel does not say). Ended child processes are not in it.
double ProcessProcessorMs();

// Processor clock in MHz: cycles counted over a 500 ms sleep after a 10 ms settle, at raised
// thread priority; the low 32 bits of the difference divided by 500,000.
std::int32_t MeasureCpuMHz();

}  // namespace tarvok
