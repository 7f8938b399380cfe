/*
 * Checks LoadBmpFile against BMP files that are built byte by byte in a scratch folder. A
 * BmpLayout describes the header fields and any damage, BmpBytes turns it into bytes, WriteFile
 * puts them on disk and the fixture's Load passes the path to the loader. Good layouts must give
 * back the colours that Channel computes without a message box; bad ones must give no picture and
 * exactly one box with the expected text. The last group compares the loader with ImageMagick on
 * files that ImageMagick wrote.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gl/bmp_file.h"
#include "gl_test_support.h"
#include "platform/process.h"

namespace tarvok::testing {
namespace {

// What goes into a test BMP file. Pixels are given as red, green, blue per pixel, bottom row
// first; the writer stores them blue, green, red with rows padded to 4 bytes.
struct BmpLayout {
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // Unset and 0 differ: 0 is written to the header as it stands, which some cases need.
    std::optional<std::uint32_t> sizeImage;  // default: the padded pixel bytes
    std::uint32_t coloursUsed = 0;
    std::uint32_t infoSize = 40;
    std::optional<std::uint32_t> offBits;    // default: right after the colour table
    std::size_t cutTo = SIZE_MAX;            // file length limit
    std::size_t trailer = 0;                 // bytes appended after the pixels

    // The setters return the layout itself, so a case in the tables below can be built in one
    // expression. Fields left alone keep the defaults of a valid 4 x 2 picture.
    BmpLayout& Size(std::int32_t w, std::int32_t h) { width = w; height = h; return *this; }
    BmpLayout& Bits(std::uint16_t bits) { bitCount = bits; return *this; }
    BmpLayout& Compression(std::uint32_t kind) { compression = kind; return *this; }
    BmpLayout& SizeImage(std::uint32_t bytes) { sizeImage = bytes; return *this; }
    BmpLayout& Colours(std::uint32_t count) { coloursUsed = count; return *this; }
    BmpLayout& InfoSize(std::uint32_t bytes) { infoSize = bytes; return *this; }
    BmpLayout& OffBits(std::uint32_t offset) { offBits = offset; return *this; }
    BmpLayout& CutTo(std::size_t bytes) { cutTo = bytes; return *this; }
    BmpLayout& Trailer(std::size_t bytes) { trailer = bytes; return *this; }
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Lowest byte first, as BMP files store numbers: 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A recognisable colour for pixel i.
std::uint8_t Channel(std::size_t i, int channel) { return static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(channel) * 50 + 1); }

// Pixel 0 is 1, 51, 101 and pixel 1 is 8, 58, 108. Fill bytes are left out, so a loader that kept
// them would fail the comparison in size as well as content.
std::vector<std::uint8_t> ExpectedRgb(std::int32_t width, std::int32_t height)
{
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        for (int c = 0; c < 3; ++c) rgb.push_back(Channel(i, c));
    }
    return rgb;
}

// Header fields are written as the layout states them, even when they contradict the bytes that
// follow; the bad cases depend on this.
std::vector<std::uint8_t> BmpBytes(const BmpLayout& layout)
{
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 7 needs 21 and gets
    // 24.
    const std::size_t rowBytes = (static_cast<std::size_t>(layout.width > 0 ? layout.width : 0) * 3 + 3) / 4 * 4;
    // A negative height marks a top-down file; it is widened before the sign change so that the
    // lowest 32-bit value cannot overflow.
    const std::size_t rows = static_cast<std::size_t>(layout.height > 0 ? layout.height : -static_cast<std::int64_t>(layout.height));
    const std::size_t pixelBytes = rows * rowBytes;
    // 14 bytes of file header, the info header, then 4 bytes per colour: 54 by default, 62 with
    // two colours.
    const std::uint32_t tableEnd = 14 + layout.infoSize + layout.coloursUsed * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(tableEnd + pixelBytes));
    Put32(out, 0);
    Put32(out, layout.offBits.value_or(tableEnd));
    Put32(out, layout.infoSize);
    Put32(out, static_cast<std::uint32_t>(layout.width));
    Put32(out, static_cast<std::uint32_t>(layout.height));
    Put16(out, 1);
    Put16(out, layout.bitCount);
    Put32(out, layout.compression);
    Put32(out, layout.sizeImage.value_or(static_cast<std::uint32_t>(pixelBytes)));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, layout.coloursUsed);
    Put32(out, 0);
    // The fields above fill 54 bytes, so a 40-byte header adds nothing and a 124-byte one gets 84
    // fill bytes. A size of 12 shortens the output to 26 bytes instead.
    out.resize(14 + layout.infoSize, 0xEE);  // later header versions: fields the reader skips
    // The limit of 4096 keeps a huge colour count from filling memory; such cases are cut shorter
    // than that anyway.
    for (std::uint32_t i = 0; i < layout.coloursUsed * 4 && out.size() < 4096; ++i) out.push_back(0xAB);
    // Only ever lengthens: an offset of 80 after a 54-byte header adds 26 bytes that the loader
    // has to skip.
    if (layout.offBits && *layout.offBits > out.size()) out.resize(*layout.offBits, 0xCD);
    std::size_t pixel = 0;
    // Stops once 4 MiB are reached, so the 65536 x 65536 case builds 22 rows rather than 12 GiB.
    for (std::size_t row = 0; row < rows && out.size() < (1u << 22); ++row) {
        std::vector<std::uint8_t> line(rowBytes, 0x99);  // 0x99: fill bytes
        for (std::size_t x = 0; x < static_cast<std::size_t>(layout.width); ++x, ++pixel) {
            for (int c = 0; c < 3; ++c) line[3 * x + static_cast<std::size_t>(2 - c)] = Channel(pixel, c);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(out.size() + layout.trailer, 0x77);
    // The cut comes last, so the header still promises everything that was removed.
    if (out.size() > layout.cutTo) out.resize(layout.cutTo);
    return out;
}

// The stream closes when it goes out of scope, so the bytes are on disk before the caller uses the
// path. Binary mode keeps byte 0x0A from being translated on platforms that do so.
std::string WriteFile(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// GoogleTest builds a new fixture for each test, so recorder_ is in place before the loader runs.
class BmpFileTest : public ::testing::Test {
protected:
    std::optional<BmpPicture> Load(const BmpLayout& layout) { return LoadBmpFile(WriteFile(folder_, "picture.bmp", BmpBytes(layout))); }

    std::string folder_ = ScratchFolder();
    BoxRecorder recorder_;
};

TEST_F(BmpFileTest, ParticlePictureLoadsBottomLeftPixelFirst)
{
    BmpLayout layout;
    layout.width = 256;
    layout.height = 256;
    // 256 rows of 768 bytes; 768 is a multiple of 4, so there are no fill bytes.
    layout.sizeImage = 196608;
    const auto picture = Load(layout);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 256);
    EXPECT_EQ(picture->height, 256);
    ASSERT_EQ(picture->rgb.size(), 196608u);
    // The file's first pixel is the bottom-left one; it comes first, as red, green, blue.
    EXPECT_EQ(picture->rgb[0], Channel(0, 0));
    EXPECT_EQ(picture->rgb[1], Channel(0, 1));
    EXPECT_EQ(picture->rgb[2], Channel(0, 2));
    EXPECT_EQ(picture->rgb, ExpectedRgb(256, 256));
    EXPECT_TRUE(recorder_.boxes.empty());
}

struct GoodCase {
    const char* name;
    BmpLayout layout;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from BmpFileTest.
class BmpGoodFileTest : public BmpFileTest, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(BmpGoodFileTest, LoadsThePixels)
{
    const BmpLayout& layout = GetParam().layout;
    const auto picture = Load(layout);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, layout.width);
    EXPECT_EQ(picture->height, layout.height);
    EXPECT_EQ(picture->rgb, ExpectedRgb(layout.width, layout.height));
    EXPECT_TRUE(recorder_.boxes.empty());
}

// A declared size may be zero or exceed the rows if the file holds that many bytes: 4 x 2 needs
// 24, and 26 passes because the trailer supplies the other two.
INSTANTIATE_TEST_SUITE_P(
    Variants, BmpGoodFileTest,
    ::testing::Values(GoodCase{"SizeImageZero", BmpLayout().Size(8, 3).SizeImage(0u)},
                      GoodCase{"TwoColoursUsedAreSkipped", BmpLayout().Size(4, 4).Colours(2)},
                      GoodCase{"RowsWithFillBytes", BmpLayout().Size(5, 3)},
                      GoodCase{"RowsWithFillBytesSizeImageZero", BmpLayout().Size(7, 2).SizeImage(0u)},
                      GoodCase{"DeclaredSizeLargerThanRows", BmpLayout().Size(4, 2).SizeImage(26u).Trailer(2)},
                      GoodCase{"Version5Header", BmpLayout().Size(3, 3).InfoSize(124)},
                      GoodCase{"GapBeforePixels", BmpLayout().Size(4, 2).OffBits(80u)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BmpFileTest, MissingFileShowsTheOpeningBox)
{
    const std::string path = folder_ + "/none.bmp";
    EXPECT_FALSE(LoadBmpFile(path));
    EXPECT_EQ(recorder_.boxes, (std::vector<Box>{{"BMP Unit", "Error opening \"" + path, BoxIcon::None}}));
}

TEST_F(BmpFileTest, FolderIsNotAFile)
{
    EXPECT_FALSE(LoadBmpFile(folder_));
    EXPECT_EQ(recorder_.boxes, (std::vector<Box>{{"BMP Unit", "Error opening \"" + folder_, BoxIcon::None}}));
}

struct BadCase {
    const char* name;
    BmpLayout layout;
    const char* box;
};

class BmpBadFileTest : public BmpFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BmpBadFileTest, IsRefusedWithOneBox)
{
    EXPECT_FALSE(Load(GetParam().layout));
    // Comparing the whole list also fails if a second box follows the first.
    EXPECT_EQ(recorder_.boxes, (std::vector<Box>{{"BMP Unit", GetParam().box, BoxIcon::None}}));
}

constexpr const char* kData = "Error reading bitmap data";
constexpr const char* kPalette = "Error reading palette";

// The palette text is expected only where the colour table itself is cut off; 100 colours need 400
// bytes, but a 100-byte file leaves 46. The size cases aim at 32-bit wraparound: 65536 x 65536 x 3
// wraps to 0, and 0xFFFFFFF0 plus the pixel offset 54 wraps to 38.
INSTANTIATE_TEST_SUITE_P(
    Variants, BmpBadFileTest,
    ::testing::Values(
        BadCase{"PixelDataShort", BmpLayout().Size(16, 16).CutTo(54 + 16 * 16 * 3 - 1), kData},
        BadCase{"DeclaredSizeBeyondFile", BmpLayout().Size(4, 2).SizeImage(4000u), kData},
        BadCase{"DeclaredSizeBelowRows", BmpLayout().Size(4, 2).SizeImage(23u), kData},
        BadCase{"HeaderShort", BmpLayout().CutTo(30), kData},
        BadCase{"EmptyFile", BmpLayout().CutTo(0), kData},
        BadCase{"CoreHeader", BmpLayout().InfoSize(12), kData},
        BadCase{"LargeHeaderBeyondFile", BmpLayout().InfoSize(5000).CutTo(1000), kData},
        BadCase{"EightBits", BmpLayout().Bits(8).Colours(256), kData},
        BadCase{"ThirtyTwoBits", BmpLayout().Bits(32), kData},
        BadCase{"RunLengthCompressed", BmpLayout().Compression(1), kData},
        BadCase{"BitFields", BmpLayout().Compression(3), kData},
        BadCase{"TopDown", BmpLayout().Size(4, -2), kData},
        BadCase{"ZeroWidth", BmpLayout().Size(0, 2), kData},
        BadCase{"ZeroHeight", BmpLayout().Size(4, 0), kData},
        BadCase{"ByteCountOverflows", BmpLayout().Size(65536, 65536).SizeImage(16u).CutTo(100), kData},
        BadCase{"HugeSizeImage", BmpLayout().Size(4, 2).SizeImage(0xFFFFFFF0u), kData},
        BadCase{"PaletteShort", BmpLayout().Colours(100).CutTo(100), kPalette},
        BadCase{"PaletteCountHuge", BmpLayout().Colours(0xFFFFFFFFu).CutTo(200), kPalette}),
    [](const auto& test) { return std::string(test.param.name); });

// Files from ImageMagick (a V5 header by default, the classic one with BMP3:) give the pixels that
// ImageMagick itself reads from them.
class ForeignBmpTest : public BmpFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ForeignBmpTest, LoadsTheSamePixelsAsImageMagick)
{
    const std::string bmp = folder_ + "/foreign.bmp";
    const std::string raw = folder_ + "/foreign.rgb";
    // Four different corner colours reveal a flipped picture or swapped channels, and 13 pixels
    // make 39 bytes, so each row carries one fill byte.
    const std::vector<std::string> make{"convert", "-size", "13x7", "xc:", "-sparse-color", "Bilinear",
                                        "0,0 red 12,0 lime 0,6 blue 12,6 white", "-type", "TrueColor",
                                        std::string(GetParam()) + bmp};
    if (RunAndWait(make) != 0) GTEST_SKIP() << "ImageMagick's convert is not available";
    // The tool has just worked, so a failure here counts as an error and not as a reason to skip.
    ASSERT_EQ(RunAndWait({"convert", bmp, "-depth", "8", "rgb:" + raw}), 0);

    std::ifstream file(raw, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> topDown((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(topDown.size(), 13u * 7u * 3u);

    const auto picture = LoadBmpFile(bmp);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 13);
    ASSERT_EQ(picture->height, 7);
    for (int row = 0; row < 7; ++row) {
        // The raw file starts with the top row and the picture with the bottom one, so row 0 is
        // compared with the bytes from 234 on.
        const auto from = topDown.begin() + (6 - row) * 13 * 3;
        const std::vector<std::uint8_t> expected(from, from + 13 * 3);
        const std::vector<std::uint8_t> got(picture->rgb.begin() + row * 13 * 3, picture->rgb.begin() + (row + 1) * 13 * 3);
        EXPECT_EQ(got, expected) << "row " << row << " from the bottom";
    }
}

// The names come from the first character, because an empty string or a colon is not allowed in a
// test name.
INSTANTIATE_TEST_SUITE_P(Writers, ForeignBmpTest, ::testing::Values("", "BMP3:"),
                         [](const auto& test) { return std::string(test.param[0] ? "Classic" : "Default"); });

}  // namespace
}  // namespace tarvok::testing
