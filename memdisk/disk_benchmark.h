#pragma once
#include <string>

#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"

namespace tarvok {

inline constexpr const char* kDiskWriteCaption = "HDD-Schreiben...";
inline constexpr const char* kDiskAccessCaption = "HDD-Zugriffszeit...";
inline constexpr const char* kDiskFullMessage = "Festplatte voll!";
inline constexpr const char* kDiskFaultWarning = "Warnung!\rDie Festplatte ist defekt oder läuft instabil.";

// "HDD-Schreiben (20 MB)" and "HDD-Lesen (20 MB)" for the second block.
std::string DiskWriteCaption(int block);
std::string DiskReadCaption(int block);

// Shown when the volume has no folder the user may write to.
std::string DiskVolumeNotTestableMessage(const std::string& volume);
// Shown when the test file cannot be created for a reason other than a full volume.
std::string DiskFileNotCreatedMessage(const std::string& volume, int error);

// The disk test on the volume of options.DiskVolume: writes a file of about twice the physical
// memory in 10 MiB blocks, times 200 single-byte accesses, reads the file back and checks it
// (above precision 1), scores into the disk group of the record, and deletes the file on every
// path. A full volume shows "Festplatte voll!" and changes no score but DiskDrive. A stop asked for
// during the test (StopRequested) ends it at the next block or during the pause: the file is
// deleted, the record is left as it was, and TestStopped is thrown. A drive where the file would
// not leave the reserve free (DiskFileFits) is not written at all: DiskSpaceShort is thrown with
// DiskSpaceShortMessage before the progress form shows, and the record is left as it was.
void RunDiskBenchmark(BenchResults& results, Host& host, const Options& options);

}  // namespace tarvok
