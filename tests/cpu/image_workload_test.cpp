#include "cpu/image_workload.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cpu/image_filters.h"
#include "cpu/work_folder.h"
#include "cpu_test_files.h"
#include "fake_tick_source.h"
#include "recording_host.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::RecordingHost;
using testing::TempFolder;

// The pixel bytes, without the fill bytes at the row ends.
std::vector<std::uint8_t> Bytes(const Picture& p)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < p.Height(); ++y) bytes.insert(bytes.end(), p.ScanLine(y), p.ScanLine(y) + p.Width() * 3);
    return bytes;
}

// Six pixels a row: rows of 18 bytes padded to 20.
Picture SmallSource()
{
    Picture p(6, 4, 24);
    for (std::size_t i = 0; i < p.SizeBytes(); ++i) p.Bits()[i] = static_cast<std::uint8_t>(i * 37 % 251);
    return p;
}

// Keeps every picture shown.
class FrameHost : public RecordingHost {
public:
    void ShowPicture(const Picture& picture) override
    {
        RecordingHost::ShowPicture(picture);
        frames.push_back(picture);
    }
    std::vector<Picture> frames;
};

// With a clock that moves 1 ms per read the loops run a known number of times:
// blur: reads at 1 + 3k (phase), 2 + 3k (strength), 3 + 3k (loop end); 1250 frames have a
//   strength above 5 (elapsed below 3750), 1667 are drawn (the loop ends at 5001);
// high-pass: 1 ms, counted as 5;
// cross-fade: 167 frames (the loop ends at 501), shown every 14th frame (42 ms apart): 12 shows;
// brightening: 500 passes and a final read 501 ms after the start; shown at the first pass and
//   then every 41 ms: 13 shows.
TEST(ImageFilters, ScoresAndFramesFollowTheClock)
{
    FakeTickSource ticks(0, 1);
    ScopedTickSource scope(ticks);
    FrameHost host;
    BenchResults results;
    const Picture source = SmallSource();
    RunImageFilters(results, host, source);

    EXPECT_EQ(results.ImageFilterScores[0], 2962u);  // round(1250 x 2.37)
    EXPECT_EQ(results.ImageFilterScores[1], 13800u);
    EXPECT_EQ(results.ImageFilterScores[2], 701u);   // 167 x 42 div 10
    EXPECT_EQ(results.ImageFilterScores[3], 1616u);  // 810,000 div 501
    EXPECT_EQ(results.ImageScore, 4769u);
    EXPECT_EQ(ticks.Slept(), 3000u);
    ASSERT_EQ(host.frames.size(), 1667u + 12u + 13u);

    // First blur frame: elapsed 1 and 2 give phase 0.80333 and strength 19.992, radii 5 and 5.
    Picture expected(6, 4, 24);
    BoxBlur(5, 5, source, expected);
    EXPECT_EQ(Bytes(host.frames[0]), Bytes(expected));
    // The last blur frame has strength 0: the source itself.
    EXPECT_EQ(Bytes(host.frames[1666]), Bytes(source));
    // The first cross-fade frame has weight 0: again the source.
    EXPECT_EQ(Bytes(host.frames[1667]), Bytes(source));
    // The last picture shown has been brightened to white.
    for (std::uint8_t byte : Bytes(host.frames.back())) ASSERT_EQ(byte, 255);
}

TEST(ImageFilters, CrossFadeEndsOnTheProcessedPicture)
{
    FakeTickSource ticks(0, 2);
    ScopedTickSource scope(ticks);
    const Picture source = SmallSource();
    Picture work(6, 4, 24);
    work.Fill(9, 99, 199);
    Picture blend(6, 4, 24);
    FrameHost host;
    DisplayThrottle display;
    // Reads every 2 ms: the weight reaches 100 after 500 ms and the loop ends at 502.
    EXPECT_EQ(AnimateCrossFade(source, work, blend, host, display), 84u);
    EXPECT_EQ(Bytes(blend), Bytes(work));
}

TEST(TestPicture, OnlyTheTwoListedPicturesAreAccepted)
{
    EXPECT_THROW(TestPicturePath("../../etc/passwd"), std::invalid_argument);
    EXPECT_THROW(TestPicturePath(""), std::invalid_argument);
    EXPECT_THROW(TestPicturePath("regenbogen"), std::invalid_argument);
    EXPECT_EQ(TestPicturePath("Orion-Nebel"), "tv9/Orion-Nebel.bmp");  // not there: unchanged
}

TEST(TestPicture, IsFoundWithoutRegardToCaseAndLoadedTopRowFirst)
{
    TempFolder folder("picture");
    std::filesystem::create_directories(folder.Path() / "tv9");
    // 2 x 2, top row red and green, bottom row blue and white.
    testing::WriteBmp(folder.Path() / "tv9" / "regenbogen.bmp", 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    const WorkFolderScope inside(folder.Path().string());
    const std::string path = TestPicturePath("Regenbogen");
    EXPECT_EQ(path, "tv9/regenbogen.bmp");
    const Picture picture = LoadTestPicture(path);
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 2);
    ASSERT_EQ(picture.BitsPerPixel(), 24);
    const std::uint8_t* top = picture.ScanLine(0);
    const std::uint8_t* bottom = picture.ScanLine(1);
    EXPECT_EQ(std::vector<std::uint8_t>(top, top + 6), (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0}));          // blue first
    EXPECT_EQ(std::vector<std::uint8_t>(bottom, bottom + 6), (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255}));
}

TEST(TestPicture, AMissingPictureEndsTheWorkload)
{
    TempFolder folder("nopicture");
    const WorkFolderScope inside(folder.Path().string());
    RecordingHost host;
    BenchResults results;
    Options options;
    EXPECT_THROW(RunImageWorkload(results, host, options), std::runtime_error);
    EXPECT_EQ(host.picturesShown, 0);
}

TEST(ImageWorkload, ShowsThePictureLetsInputRunAndPauses)
{
    TempFolder folder("workload");
    std::filesystem::create_directories(folder.Path() / "tv9");
    std::vector<std::uint8_t> rgb(8 * 6 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 11);
    testing::WriteBmp(folder.Path() / "tv9" / "Orion-Nebel.bmp", 8, 6, rgb);
    const WorkFolderScope inside(folder.Path().string());

    FakeTickSource ticks(0, 1);
    ScopedTickSource scope(ticks);
    FrameHost host;
    BenchResults results;
    Options options;
    options.TestPicture = "Orion-Nebel";
    RunImageWorkload(results, host, options);

    EXPECT_EQ(host.calls, std::vector<std::string>{"flush"});
    EXPECT_EQ(ticks.Slept(), 6000u);
    ASSERT_EQ(host.frames.size(), 1u + 1667u + 12u + 13u);
    EXPECT_EQ(host.frames[0].Width(), 8);
    EXPECT_EQ(host.frames[0].ScanLine(0)[2], 0);   // top-left red
    EXPECT_EQ(host.frames[0].ScanLine(0)[0], 22);  // top-left blue
    EXPECT_EQ(results.ImageScore, 4769u);
}

}  // namespace
}  // namespace tarvok
