#pragma once
#include <array>
#include <cstdint>

namespace tarvok {

// Short references of the same kind as the workloads, read beside the speed reference: a workload
// can be slowed by what slows only its kind of work (a full memory bus, a branch predictor or
// cache shared with other programs, a slow state of the process that lasts the whole test), which
// the speed reference's small integer and floating-point loop does not see. Each is a fixed piece
// of work of a few milliseconds; no score reads them.
enum class ReferenceKind {
    Sort,           // a branchy quicksort of a small array, as the Quicksort workload
    Compression,    // a dictionary compressor's match search over a block of text, as ZIP
    FloatingPoint,  // a chain of floating-point iterations, as the fractal, filters and encoder
    MemoryCopy,     // copying a block of several megabytes, as the RAM test
};

// The kind's name as findings say it ("Sortieren").
const char* ReferenceKindName(ReferenceKind kind);

// The kinds of each test's workloads, in the order the test runs them. The encoder goes with the
// compression: its bit packing and table lookups are integer work much like a compressor's, and on
// a virtual machine whose host has a slow state for such work it slowed as ZIP did (by a quarter)
// while the floating-point loop stayed even. The image filters go with the compression too: in that
// state their score fell by 14-22 % while the floating-point loop did not move and the compression
// reference slowed by 40 % and more.
inline constexpr std::array kCpuWorkloadKinds = {ReferenceKind::Sort,          ReferenceKind::Compression,
                                                  ReferenceKind::Compression,   ReferenceKind::FloatingPoint,
                                                  ReferenceKind::FloatingPoint, ReferenceKind::Compression};
inline constexpr std::array kRamWorkloadKinds = {ReferenceKind::MemoryCopy, ReferenceKind::MemoryCopy};
inline constexpr std::array kGpuWorkloadKinds = {ReferenceKind::FloatingPoint, ReferenceKind::FloatingPoint};

// The revision of the kind references: their work, which kind goes with which workload and where
// they are read. Readings of different revisions are not compared. Records without one are of
// revision 1 (the encoder went with the floating-point loop); revision 2 read them on whichever
// processor the test's thread was on, revision 3 on the processor the workload ran on (the encoder
// mostly runs on another one than the test's thread, and on a virtual machine the processors are
// not always equally fast), revision 4 pairs the image filters with the compression.
inline constexpr int kKindReferenceRevision = 4;

// One run of the kind's work; the result only keeps the compiler from leaving the work out.
// Changing the work makes readings of different versions incomparable.
std::uint64_t RunKindKernel(ReferenceKind kind);

}  // namespace tarvok
