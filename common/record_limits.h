#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvok {

// What one record holds at most and the ranges its readings can take. The program keeps within
// them where it gathers (so every record it writes can be read back), and the record's reader
// refuses anything beyond them before a record is stored or drawn. Together they keep a record
// below the 16 MiB a record file may have and every chart of it quick to draw.

// Sensors of one test. A line is one sensor's readings, a value per sample.
inline constexpr std::size_t kMostSensorLines = 32;  // of each kind: temperatures, powers, graphics clocks
// All per-sample values of one test together (times, clocks, load and every line): at one sample
// a second and a dozen series some 1.5 hours; a longer test keeps every second, third, ... sample.
inline constexpr std::size_t kMostSensorValues = 1u << 16;
inline constexpr std::size_t kMostSensorWorkloads = 256;
inline constexpr std::size_t kMostSensorNotes = 256;
inline constexpr std::size_t kMostSensorTests = 8;
inline constexpr std::size_t kMostSensorNameBytes = 255;   // a sensor's, a workload's, a test's name
// The files a reading comes from: a path is at most 4096 bytes, a power from voltage and current
// names two, the energy counters summed are named in one list.
inline constexpr std::size_t kMostSensorSourceBytes = 8192;
inline constexpr std::size_t kMostSensorNoteBytes = 8192;
inline constexpr double kMostTestSeconds = 7 * 24 * 3600.0;

// The readings a sensor can give. Outside, a reading is no reading: the sensors' reader names the
// file as unreadable, the record's reader refuses it.
inline constexpr double kLeastTemperatureC = -40;  // no processor or graphics card runs colder
inline constexpr double kMostTemperatureC = 200;   // none survives hotter
inline constexpr double kMostClockMHz = 10'000;    // processors and graphics cards clock at some gigahertz
inline constexpr double kMostPowerW = 5'000;       // what one machine's power supplies give
inline constexpr double kMostJoules = kMostPowerW * kMostTestSeconds;

// What a record's readings of one kind may be, with the unit a reason names.
struct ReadingRange {
    double least;
    double most;
    const char* unit;

    bool Holds(double value) const { return value >= least && value <= most; }
};
inline constexpr ReadingRange kRecordTemperature{kLeastTemperatureC, kMostTemperatureC, "°C"};
// From 0, as records of earlier versions may hold a clock of 0.
inline constexpr ReadingRange kRecordClock{0, kMostClockMHz, "MHz"};
inline constexpr ReadingRange kRecordPower{0, kMostPowerW, "W"};
inline constexpr ReadingRange kRecordEnergy{0, kMostJoules, "J"};

// The thread-scaling test ("Mehrkern"). The steps double the threads up to the processors (14
// steps for the most processors), the curves are the processor test's workloads in two models.
inline constexpr int kMostProcessors = 8192;
// The classes of processors of one speed (performance, efficiency, ...) a record names.
inline constexpr std::size_t kMostProcessorClasses = 8;
inline constexpr ReadingRange kRecordBusyProcessors{0, kMostProcessors, "Prozessoren"};  // the load in processors
inline constexpr std::size_t kMostCoreSteps = 64;
inline constexpr std::size_t kMostCoreCurves = 32;
inline constexpr std::size_t kMostCoreWorkloadBytes = 64;
// Work units a second of all threads together, and a step's speed-up over one thread per thread:
// a cache that the threads share can make it somewhat more than 1, never sixteen.
inline constexpr double kMostUnitsPerSecond = 1e12;
inline constexpr double kMostSpeedUpPerThread = 16;
inline constexpr double kMostReferenceUs = 1e9;

// Memory beyond the caches, beside the RAM test: each buffer at least 64 MiB and at most 1 GiB (four
// times a cache of 256 MB), a copy rate below 10 TB/s (the fastest machines' memory moves some
// hundred GB/s), a chase of less than 100 µs per link (a link that waits for a disk is no memory's).
inline constexpr std::uint64_t kLeastBeyondCacheBytes = 64ull << 20;
inline constexpr std::uint64_t kMostBeyondCacheBytes = 1ull << 30;
inline constexpr ReadingRange kRecordBeyondCacheCopy{0, 1e7, "MB/s"};
inline constexpr ReadingRange kRecordBeyondCacheChase{0, 1e5, "ns"};

}  // namespace tarvok
