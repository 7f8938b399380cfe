#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/picture.h"
#include "cpu/cores_team.h"

namespace tarvok {

// A workload of the processor test as the thread-scaling test runs it: one thread's own copy, one
// task shared by the threads where the workload splits naturally, and the processor test's score
// that a rate of one thread stands for.
struct ScalingWorkload {
    std::string name;
    std::uint32_t weight = 0;  // per cent in the processor total
    CopyWorkFactory copies;
    std::function<std::unique_ptr<SharedWork>()> shared;  // empty: no shared form
    std::function<std::uint32_t(double unitsPerSecond)> score;
    // False when the work runs in child processes (the encoder): the threads only wait for them,
    // so what the threads waited for a processor says nothing about the work, and no wait is told.
    bool threadsDoTheWork = true;
    // The memory one copy takes (its pictures and grids), checked against a control group's memory
    // limit for all copies of the last step before the test starts; 0 for a copy of a few KB.
    std::uint64_t copyBytes = 0;
};

// The processor test's workloads in its order, each on data of its own per thread:
// - Quicksort: a unit is 1000 sorts of a fresh copy of the 100 values, each checked for order.
//   No shared form: a sort of 100 values is over in about a microsecond, far less than it takes to
//   hand its partitions to another thread.
// - ZIP: a unit is one compress-and-decompress cycle of the 4096-byte block, checked against the
//   block. No shared form: every cycle feeds on the previous one's output, and one deflate stream
//   of 4 KB has no parts that could be compressed apart with the same result.
// - Bildverarbeitung: a unit is the box blur of radius 8 over the test picture, the bulk of the
//   high-pass filter; shared in bands of 16 rows of one picture.
// - Fraktal-Berechnung: a unit is a band of 16 of the picture's 2048 computed columns (and their
//   mirrored ones); shared, the whole picture in one table of tiles, 128 bands.
// - Wellen-Berechnung: a unit is one frame of the wave demo's computation at grid size 500 (no
//   drawing); shared, the frame's height rows and then its normal rows in bands of 20.
// - MP3-Encoding: a unit is one run of the encoder, a process of its own. No shared form: the
//   encoder is a program that encodes one stream from start to end.
// The figure of one thread is the processor test's score for the same rate (for the pictures the
// high-pass filter's, for the wave the grid size whose computation would take 50 ms).
std::vector<ScalingWorkload> StandardScalingWorkloads(const Picture& testPicture, const std::vector<std::string>& encoderCommand);

// What the figures of those workloads rest on, in the same order: the name, the weight in the
// processor total (per cent), whether it has a shared form, and the processor test's score that a
// rate of one thread stands for (any rate, also a hostile record's, gives a score). The record's
// reader works the Mehrkern-Punkte out from them.
struct ScalingFormula {
    const char* name;
    std::uint32_t weight;
    bool shared;
    std::uint32_t (*score)(double unitsPerSecond);
};
const std::vector<ScalingFormula>& ScalingFormulas();

// The work units the scores above stand on.
constexpr int kScalingSortsPerUnit = 1000;
constexpr int kScalingWaveSize = 500;

}  // namespace tarvok
