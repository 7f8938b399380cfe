/*
 * Checks the rule that decides whether the test file may be written to a drive: after writing it,
 * a reserve of 1 GiB or 5 % of the drive, whichever is larger, must still be free. The table of
 * drives exercises the yes-or-no answer, and the later tests cover the reserve itself, the German
 * message and the exception raised on refusal. The free space and drive size are passed in as
 * plain figures, so no real volume is needed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "memdisk/disk_space.h"

namespace tarvok {
namespace {

// The 64-bit operand keeps products such as 4096 * kGiB from overflowing a 32-bit type.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kFile = 8190 * kMiB;  // the file of a machine with 4 GiB and more

// One drive and the file meant for it, sizes in bytes. The name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct SpaceCase {
    const char* name;
    std::uint64_t userFree;
    std::uint64_t size;
    std::uint64_t file;
    bool fits;
};

class DiskSpaceRule : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(DiskSpaceRule, TheFileMustLeaveTheReserveFree)
{
    const SpaceCase& c = GetParam();
    // VolumeSpace takes the free bytes first and the drive size second; both are 64-bit integers,
    // so swapping them would still compile.
    EXPECT_EQ(DiskFileFits(c.file, VolumeSpace{c.userFree, c.size}), c.fits);
}

// The boundary rows come in pairs, exactly the reserve left and one byte less, to pin the
// comparison as "at least". Rows with less free than the file needs guard against an unsigned
// subtraction wrapping to a huge remainder. In the last row, multiplying the size by 5 before
// dividing by 100 would wrap.
INSTANTIATE_TEST_SUITE_P(
    Drives, DiskSpaceRule,
    ::testing::Values(
        // Up to 20 GiB the reserve is 1 GiB.
        SpaceCase{"fits_with_1_GiB_left", 10 * kGiB, 16 * kGiB, kFile, true},
        SpaceCase{"exactly_1_GiB_left", kFile + kGiB, 16 * kGiB, kFile, true},
        SpaceCase{"one_byte_short_of_1_GiB_left", kFile + kGiB - 1, 16 * kGiB, kFile, false},
        SpaceCase{"room_for_the_file_but_not_the_1_GiB", 8 * kGiB + 512 * kMiB, 16 * kGiB, kFile, false},
        SpaceCase{"issue_drive_3_GiB_with_1_3_free", 1300 * kMiB, 3 * kGiB, kFile, false},
        SpaceCase{"less_free_than_the_reserve_alone", 512 * kMiB, 64 * kMiB * 1024, 40 * kMiB, false},
        SpaceCase{"small_file_on_a_small_drive", kGiB + 40 * kMiB, 2 * kGiB, 40 * kMiB, true},
        SpaceCase{"at_20_GiB_still_1_GiB", kFile + kGiB, 20 * kGiB, kFile, true},
        // Above 20 GiB it is 5 % of the drive.
        SpaceCase{"fits_with_5_percent_left", 19 * kGiB, 200 * kGiB, kFile, true},
        SpaceCase{"exactly_5_percent_left", kFile + 10 * kGiB, 200 * kGiB, kFile, true},
        SpaceCase{"one_byte_short_of_5_percent_left", kFile + 10 * kGiB - 1, 200 * kGiB, kFile, false},
        SpaceCase{"enough_for_1_GiB_but_not_5_percent", 15 * kGiB, 200 * kGiB, kFile, false},
        SpaceCase{"nothing_free", 0, 4096 * kGiB, 40 * kMiB, false},
        SpaceCase{"figures_near_the_top_do_not_wrap", UINT64_MAX, UINT64_MAX, kFile, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DiskSpaceReserve, IsOneGibibyteOrFivePerCentOfTheDrive)
{
    EXPECT_EQ(DiskSpaceReserve(0), kGiB);
    EXPECT_EQ(DiskSpaceReserve(3 * kGiB), kGiB);
    // 20 GiB is where both rules meet: 5 % of it is exactly 1 GiB. At 40 GiB the percentage takes
    // over with 2 GiB.
    EXPECT_EQ(DiskSpaceReserve(20 * kGiB), kGiB);
    EXPECT_EQ(DiskSpaceReserve(40 * kGiB), 2 * kGiB);
    EXPECT_EQ(DiskSpaceReserve(1000 * kGiB), 50 * kGiB);
}

TEST(DiskSpaceShortMessage, NamesTheFileTheDriveWhatIsFreeAndTheReserve)
{
    // Sizes are counted in powers of 1024 though labelled MB and GB, with a decimal comma: 3 GiB +
    // 205 MiB is 3277 / 1024 = 3.2 GB.
    EXPECT_EQ(DiskSpaceShortMessage("/", kFile, VolumeSpace{3 * kGiB + 205 * kMiB, 16 * kGiB}),
              "Für die Testdatei (8190 MB) ist auf / nicht genug Platz: frei 3,2 GB, es bleiben mindestens 1,0 GB frei.");
    // Free space below 1 GiB is given in whole MB. The reserve stays at 1 GiB even though the
    // drive itself holds just 64 MiB.
    EXPECT_EQ(DiskSpaceShortMessage("/mnt/klein", 40 * kMiB, VolumeSpace{50 * kMiB, 64 * kMiB}),
              "Für die Testdatei (40 MB) ist auf /mnt/klein nicht genug Platz: frei 50 MB, es bleiben mindestens 1,0 GB frei.");
    // Here the percentage sets the reserve: 500 / 20 = 25 GiB.
    EXPECT_EQ(DiskSpaceShortMessage("/daten", kFile, VolumeSpace{15 * kGiB, 500 * kGiB}),
              "Für die Testdatei (8190 MB) ist auf /daten nicht genug Platz: frei 15,0 GB, es bleiben mindestens 25,0 GB frei.");
}

TEST(RefuseWithoutRoom, ThrowsOnlyWhenTheFiguresAreKnownAndShort)
{
    // Unknown figures do not block the test; refusal needs a known shortage.
    EXPECT_NO_THROW(RefuseWithoutRoom("/", kFile, std::nullopt));
    EXPECT_NO_THROW(RefuseWithoutRoom("/", kFile, VolumeSpace{100 * kGiB, 100 * kGiB}));
    // The file would fit to the byte, but nothing would remain of the 5 GiB reserve.
    EXPECT_THROW(RefuseWithoutRoom("/", kFile, VolumeSpace{kFile, 100 * kGiB}), DiskSpaceShort);
}

}  // namespace
}  // namespace tarvok
