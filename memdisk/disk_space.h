#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/volumes.h"

namespace tarvok {

// What the disk test leaves free on its drive: 1 GiB, or 5 % of a drive larger than 20 GiB, so
// that the programs writing there beside it go on working.
std::uint64_t DiskSpaceReserve(std::uint64_t driveBytes);

// True when the file fits into what an ordinary user may still write, with the reserve left over.
// The blocks a file system keeps for root do not count: the test, run as root, would fill them too.
bool DiskFileFits(std::uint64_t fileBytes, const VolumeSpace& space);

// "Für die Testdatei (8190 MB) ist auf / nicht genug Platz: frei 3,2 GB, es bleiben mindestens 1,0 GB frei."
std::string DiskSpaceShortMessage(const std::string& volume, std::uint64_t fileBytes, const VolumeSpace& space);

// The disk test did not start: its file would not fit with the reserve left.
class DiskSpaceShort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws DiskSpaceShort with the message when the file does not fit; nothing when it fits or the
// room cannot be asked (the test then finds out by writing, as before).
void RefuseWithoutRoom(const std::string& volume, std::uint64_t fileBytes, const std::optional<VolumeSpace>& space);

}  // namespace tarvok
