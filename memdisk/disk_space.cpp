/*
 * Decides from the drive's size and the user's free space whether the test file may be written,
 * and words the refusal; RefuseWithoutRoom joins both steps.
 */
#include "memdisk/disk_space.h"

#include <algorithm>

#include "common/amount_text.h"

namespace tarvok {

std::uint64_t DiskSpaceReserve(std::uint64_t driveBytes)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    // The two meet at 20 GiB; a 100 GiB drive keeps 5 GiB.
    return std::max(kGiB, driveBytes / 20);
}

bool DiskFileFits(std::uint64_t fileBytes, const VolumeSpace& space)
{
    const std::uint64_t reserve = DiskSpaceReserve(space.sizeBytes);
    // Subtracted, not added, so that no sum can wrap.
    return space.userFreeBytes >= reserve && space.userFreeBytes - reserve >= fileBytes;
}

std::string DiskSpaceShortMessage(const std::string& volume, std::uint64_t fileBytes, const VolumeSpace& space)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    return "Für die Testdatei (" + std::to_string(fileBytes / kMiB) + " MB) ist auf " + volume +
           " nicht genug Platz: frei " + AmountText(space.userFreeBytes) + ", es bleiben mindestens " +
           AmountText(DiskSpaceReserve(space.sizeBytes)) + " frei.";
}

void RefuseWithoutRoom(const std::string& volume, std::uint64_t fileBytes, const std::optional<VolumeSpace>& space)
{
    if (space && !DiskFileFits(fileBytes, *space)) throw DiskSpaceShort(DiskSpaceShortMessage(volume, fileBytes, *space));
}

}  // namespace tarvok
