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
struct BmpSpec {
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::optional<std::uint32_t> sizeImage;  // default: the padded pixel bytes
    std::uint32_t coloursUsed = 0;
    std::uint32_t infoSize = 40;
    std::optional<std::uint32_t> offBits;    // default: right after the colour table
    std::size_t cutTo = SIZE_MAX;            // file length limit
    std::size_t trailer = 0;                 // bytes appended after the pixels

    BmpSpec& Size(std::int32_t w, std::int32_t h) { width = w; height = h; return *this; }
    BmpSpec& Bits(std::uint16_t bits) { bitCount = bits; return *this; }
    BmpSpec& Compression(std::uint32_t kind) { compression = kind; return *this; }
    BmpSpec& SizeImage(std::uint32_t bytes) { sizeImage = bytes; return *this; }
    BmpSpec& Colours(std::uint32_t count) { coloursUsed = count; return *this; }
    BmpSpec& InfoSize(std::uint32_t bytes) { infoSize = bytes; return *this; }
    BmpSpec& OffBits(std::uint32_t offset) { offBits = offset; return *this; }
    BmpSpec& CutTo(std::size_t bytes) { cutTo = bytes; return *this; }
    BmpSpec& Trailer(std::size_t bytes) { trailer = bytes; return *this; }
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A recognisable colour for pixel i.
std::uint8_t Channel(std::size_t i, int channel) { return static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(channel) * 50 + 1); }

std::vector<std::uint8_t> ExpectedRgb(std::int32_t width, std::int32_t height)
{
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        for (int c = 0; c < 3; ++c) rgb.push_back(Channel(i, c));
    }
    return rgb;
}

std::vector<std::uint8_t> BmpBytes(const BmpSpec& spec)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(spec.width > 0 ? spec.width : 0) * 3 + 3) / 4 * 4;
    const std::size_t rows = static_cast<std::size_t>(spec.height > 0 ? spec.height : -static_cast<std::int64_t>(spec.height));
    const std::size_t pixelBytes = rows * rowBytes;
    const std::uint32_t tableEnd = 14 + spec.infoSize + spec.coloursUsed * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(tableEnd + pixelBytes));
    Put32(out, 0);
    Put32(out, spec.offBits.value_or(tableEnd));
    Put32(out, spec.infoSize);
    Put32(out, static_cast<std::uint32_t>(spec.width));
    Put32(out, static_cast<std::uint32_t>(spec.height));
    Put16(out, 1);
    Put16(out, spec.bitCount);
    Put32(out, spec.compression);
    Put32(out, spec.sizeImage.value_or(static_cast<std::uint32_t>(pixelBytes)));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, spec.coloursUsed);
    Put32(out, 0);
    out.resize(14 + spec.infoSize, 0xEE);  // later header versions: fields the reader skips
    for (std::uint32_t i = 0; i < spec.coloursUsed * 4 && out.size() < 4096; ++i) out.push_back(0xAB);
    if (spec.offBits && *spec.offBits > out.size()) out.resize(*spec.offBits, 0xCD);
    std::size_t pixel = 0;
    for (std::size_t row = 0; row < rows && out.size() < (1u << 22); ++row) {
        std::vector<std::uint8_t> line(rowBytes, 0x99);  // 0x99: fill bytes
        for (std::size_t x = 0; x < static_cast<std::size_t>(spec.width); ++x, ++pixel) {
            for (int c = 0; c < 3; ++c) line[3 * x + static_cast<std::size_t>(2 - c)] = Channel(pixel, c);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(out.size() + spec.trailer, 0x77);
    if (out.size() > spec.cutTo) out.resize(spec.cutTo);
    return out;
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

class BmpFileTest : public ::testing::Test {
protected:
    std::optional<BmpPicture> Load(const BmpSpec& spec) { return LoadBmpFile(WriteFile(folder_, "picture.bmp", BmpBytes(spec))); }

    std::string folder_ = ScratchFolder();
    BoxRecorder recorder_;
};

TEST_F(BmpFileTest, ParticlePictureLoadsBottomLeftPixelFirst)
{
    BmpSpec spec;
    spec.width = 256;
    spec.height = 256;
    spec.sizeImage = 196608;
    const auto picture = Load(spec);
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
    BmpSpec spec;
};

class BmpGoodFileTest : public BmpFileTest, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(BmpGoodFileTest, LoadsThePixels)
{
    const BmpSpec& spec = GetParam().spec;
    const auto picture = Load(spec);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, spec.width);
    EXPECT_EQ(picture->height, spec.height);
    EXPECT_EQ(picture->rgb, ExpectedRgb(spec.width, spec.height));
    EXPECT_TRUE(recorder_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BmpGoodFileTest,
    ::testing::Values(GoodCase{"SizeImageZero", BmpSpec().Size(8, 3).SizeImage(0u)},
                      GoodCase{"TwoColoursUsedAreSkipped", BmpSpec().Size(4, 4).Colours(2)},
                      GoodCase{"RowsWithFillBytes", BmpSpec().Size(5, 3)},
                      GoodCase{"RowsWithFillBytesSizeImageZero", BmpSpec().Size(7, 2).SizeImage(0u)},
                      GoodCase{"DeclaredSizeLargerThanRows", BmpSpec().Size(4, 2).SizeImage(26u).Trailer(2)},
                      GoodCase{"Version5Header", BmpSpec().Size(3, 3).InfoSize(124)},
                      GoodCase{"GapBeforePixels", BmpSpec().Size(4, 2).OffBits(80u)}),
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
    BmpSpec spec;
    const char* box;
};

class BmpBadFileTest : public BmpFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BmpBadFileTest, IsRefusedWithOneBox)
{
    EXPECT_FALSE(Load(GetParam().spec));
    EXPECT_EQ(recorder_.boxes, (std::vector<Box>{{"BMP Unit", GetParam().box, BoxIcon::None}}));
}

constexpr const char* kData = "Error reading bitmap data";
constexpr const char* kPalette = "Error reading palette";

INSTANTIATE_TEST_SUITE_P(
    Variants, BmpBadFileTest,
    ::testing::Values(
        BadCase{"PixelDataShort", BmpSpec().Size(16, 16).CutTo(54 + 16 * 16 * 3 - 1), kData},
        BadCase{"DeclaredSizeBeyondFile", BmpSpec().Size(4, 2).SizeImage(4000u), kData},
        BadCase{"DeclaredSizeBelowRows", BmpSpec().Size(4, 2).SizeImage(23u), kData},
        BadCase{"HeaderShort", BmpSpec().CutTo(30), kData},
        BadCase{"EmptyFile", BmpSpec().CutTo(0), kData},
        BadCase{"CoreHeader", BmpSpec().InfoSize(12), kData},
        BadCase{"LargeHeaderBeyondFile", BmpSpec().InfoSize(5000).CutTo(1000), kData},
        BadCase{"EightBits", BmpSpec().Bits(8).Colours(256), kData},
        BadCase{"ThirtyTwoBits", BmpSpec().Bits(32), kData},
        BadCase{"RunLengthCompressed", BmpSpec().Compression(1), kData},
        BadCase{"BitFields", BmpSpec().Compression(3), kData},
        BadCase{"TopDown", BmpSpec().Size(4, -2), kData},
        BadCase{"ZeroWidth", BmpSpec().Size(0, 2), kData},
        BadCase{"ZeroHeight", BmpSpec().Size(4, 0), kData},
        BadCase{"ByteCountOverflows", BmpSpec().Size(65536, 65536).SizeImage(16u).CutTo(100), kData},
        BadCase{"HugeSizeImage", BmpSpec().Size(4, 2).SizeImage(0xFFFFFFF0u), kData},
        BadCase{"PaletteShort", BmpSpec().Colours(100).CutTo(100), kPalette},
        BadCase{"PaletteCountHuge", BmpSpec().Colours(0xFFFFFFFFu).CutTo(200), kPalette}),
    [](const auto& test) { return std::string(test.param.name); });

// Files from ImageMagick (a V5 header by default, the classic one with BMP3:) give the pixels that
// ImageMagick itself reads from them.
class ForeignBmpTest : public BmpFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ForeignBmpTest, LoadsTheSamePixelsAsImageMagick)
{
    const std::string bmp = folder_ + "/foreign.bmp";
    const std::string raw = folder_ + "/foreign.rgb";
    const std::vector<std::string> make{"convert", "-size", "13x7", "xc:", "-sparse-color", "Bilinear",
                                        "0,0 red 12,0 lime 0,6 blue 12,6 white", "-type", "TrueColor",
                                        std::string(GetParam()) + bmp};
    if (RunAndWait(make) != 0) GTEST_SKIP() << "ImageMagick's convert is not available";
    ASSERT_EQ(RunAndWait({"convert", bmp, "-depth", "8", "rgb:" + raw}), 0);

    std::ifstream file(raw, std::ios::binary);
    const std::vector<std::uint8_t> topDown((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(topDown.size(), 13u * 7u * 3u);

    const auto picture = LoadBmpFile(bmp);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 13);
    ASSERT_EQ(picture->height, 7);
    for (int row = 0; row < 7; ++row) {
        const auto from = topDown.begin() + (6 - row) * 13 * 3;
        const std::vector<std::uint8_t> expected(from, from + 13 * 3);
        const std::vector<std::uint8_t> got(picture->rgb.begin() + row * 13 * 3, picture->rgb.begin() + (row + 1) * 13 * 3);
        EXPECT_EQ(got, expected) << "row " << row << " from the bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, ForeignBmpTest, ::testing::Values("", "BMP3:"),
                         [](const auto& test) { return std::string(test.param[0] ? "Classic" : "Default"); });

}  // namespace
}  // namespace tarvok::testing
