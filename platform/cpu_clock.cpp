/*
 * Reads the process's processor time and, on x86, the time-stamp counter, from which MeasureCpuMHz
 * derives a clock rate by counting across a fixed sleep. On other processors the counter reads 0,
 * and so the rate is 0 too.
 */
#include "platform/cpu_clock.h"

#include <time.h>

#include "platform/priority.h"
#include "platform/tick_source.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace tarvok {

double ProcessProcessorMs()
{
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0;
    return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
}

bool HasCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return true;
#else
    return false;
#endif
}

std::uint64_t ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

std::int32_t MeasureCpuMHz()
{
    const int remembered = CurrentThreadNice();
    RaiseThreadPriority();
    // Real sleeps: the cycle counter runs on wall-clock time whatever tick source is installed.
    SystemTickSource wallClock;
    wallClock.Sleep(10);
    const std::uint64_t first = ReadCycleCounter();
    wallClock.Sleep(500);
    const std::uint64_t second = ReadCycleCounter();
    // At 3 GHz the sleep counts about 1,500,000,000 cycles, giving 3000; 32 bits hold rates up to
    // about 8589 MHz.
    const auto low = static_cast<std::uint32_t>(second - first);
    SetThreadNice(remembered);
    return static_cast<std::int32_t>(low / 500000u);
}

}  // namespace tarvok
