/*
 * Uploads pictures and BMP files as textures into an open GL window and reads the outcome back
 * through GL queries. The query helpers take no texture name: they ask about whatever is bound to
 * GL_TEXTURE_2D, so the tests rely on an upload leaving its texture bound. The fixture opens a
 * fresh window before each of its tests. Input that ends the program is tried in death tests,
 * which run in a child process, open no window and match the exit code and the text on standard
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "gl/gl_window.h"
#include "gl/textures.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

// Asks about one level of the bound texture. A level that was never defined has width 0, which is
// how the tests tell whether mipmaps were made.
GLint LevelValue(GLint level, GLenum what)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &value);
    return value;
}

GLint TextureValue(GLenum what)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    return value;
}

GLint BoundTexture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

std::vector<std::uint8_t> TexelsRgba(GLint level = 0)
{
    // Four bytes per texel whatever the internal format, because the read below asks for RGBA; the
    // size comes from the bound texture.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(LevelValue(level, GL_TEXTURE_WIDTH) * LevelValue(level, GL_TEXTURE_HEIGHT)) * 4);
    // Alignment 1 asks for rows without fill bytes, matching the buffer's size; 4 is GL's initial
    // value, put back for later reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

// A picture whose every pixel has its own colour.
Picture PatternPicture(int width, int height)
{
    Picture picture(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts keep the low eight bits. Up to 256 by 256 pixels, red and green alone tell
            // any two pixels apart; blue mixes both coordinates, so (7, 0) is 7, 0, 8.
            SetPixel(picture, x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + 2 * y + 1));
        }
    }
    return picture;
}

class TextureTest : public GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        OpenGlWindow(800, 600, true);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a context.
        ASSERT_NE(GlWindow.RenderContext, nullptr);
    }
};

TEST_F(TextureTest, SquarePictureGoesToLevelZeroInTheWindowsFormat)
{
    const Picture picture = PatternPicture(256, 256);
    // Compared at the end: the upload must leave the caller's picture as it was.
    const Picture before = picture;
    GLuint texture = 0;
    TextureFromBitmap(picture, texture);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(texture));
    EXPECT_EQ(LevelValue(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
    EXPECT_EQ(LevelValue(0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(LevelValue(1, GL_TEXTURE_WIDTH), 0);  // no mipmaps
    EXPECT_EQ(TextureValue(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureValue(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);

    // Texel rows run bottom-up like the picture's block: texel (x, 0) is the picture's bottom row.
    const auto texels = TexelsRgba();
    const auto texel = [&texels](int x, int row) { return texels.begin() + (row * 256 + x) * 4; };
    // Row 0 is y = 255, so blue is 5 + 510 + 1 = 516, of which the byte keeps 516 - 512 = 4.
    EXPECT_EQ(std::vector<std::uint8_t>(texel(5, 0), texel(5, 0) + 3), (std::vector<std::uint8_t>{5, 255, 5 + 510 + 1 - 256 * 2}));
    EXPECT_EQ(std::vector<std::uint8_t>(texel(7, 255), texel(7, 255) + 3), (std::vector<std::uint8_t>{7, 0, 8}));
    EXPECT_EQ(picture.SizeBytes(), before.SizeBytes());
    EXPECT_TRUE(std::equal(picture.Bits(), picture.Bits() + picture.SizeBytes(), before.Bits()));
}

TEST_F(TextureTest, SameNameReplacesTheImage)
{
    Picture picture = BlackPicture(256, 256);
    GLuint texture = 0;
    TextureFromBitmap(picture, texture);
    const GLuint first = texture;
    picture.Fill(10, 20, 30);
    // The name is no longer 0 here, so the call must upload into the existing texture instead of
    // making another.
    TextureFromBitmap(picture, texture);
    EXPECT_EQ(texture, first);
    const auto texels = TexelsRgba();
    // The texture stores no alpha, and GL then reads alpha back as 255.
    EXPECT_EQ(std::vector<std::uint8_t>(texels.begin(), texels.begin() + 4), (std::vector<std::uint8_t>{10, 20, 30, 255}));
}

TEST_F(TextureTest, OtherSizesGoThroughTheMipmapBuilder)
{
    // Unlike 256 x 256 above, both sizes must end up with a level 1. 640 x 640 shows that being
    // square is not enough to avoid the mipmaps.
    for (const auto& [width, height] : {std::pair{320, 240}, {640, 640}}) {
        GLuint texture = 0;
        TextureFromBitmap(PatternPicture(width, height), texture);
        EXPECT_GT(LevelValue(1, GL_TEXTURE_WIDTH), 0) << width << " x " << height;
    }
}

TEST_F(TextureTest, SixteenBitWindowUploadsInItsFormat)
{
    // The fixture has already opened a window; it is closed first, so the upload below meets the
    // 16-bit window's format.
    CloseGlWindow();
    OpenGlWindow16(1024, 768);
    GLuint texture = 0;
    TextureFromBitmap(PatternPicture(256, 256), texture);
    EXPECT_EQ(LevelValue(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB5);
}

TEST_F(TextureTest, AlphaTextureTakesAlphaFromTheStoredBytes)
{
    const Picture colour = PatternPicture(256, 256);
    Picture alpha(256, 256, 8);
    for (int y = 0; y < 256; ++y) {
        // Alpha follows its own pattern, so a value taken from the wrong row or column shows up
        // separately from a colour error.
        for (int x = 0; x < 256; ++x) alpha.ScanLine(y)[x] = static_cast<std::uint8_t>(x ^ y);
    }
    GLuint texture = 0;
    EXPECT_TRUE(AlphaTextureFromBitmaps(colour, alpha, texture));
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(LevelValue(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(LevelValue(1, GL_TEXTURE_WIDTH), 0);
    const auto texels = TexelsRgba();
    // Texel row 0 is the pictures' bottom row (y = 255).
    const auto at = texels.begin() + (0 * 256 + 9) * 4;
    // At x = 9, y = 255 blue is 520, kept as 520 - 512 = 8, and alpha is 9 xor 255 = 246.
    EXPECT_EQ(std::vector<std::uint8_t>(at, at + 4), (std::vector<std::uint8_t>{9, 255, static_cast<std::uint8_t>(9 + 510 + 1), static_cast<std::uint8_t>(9 ^ 255)}));
    const auto top = texels.begin() + (255 * 256 + 3) * 4;
    // Texel row 255 is y = 0: blue is 3 + 0 + 1 = 4 and alpha is 3 xor 0 = 3.
    EXPECT_EQ(std::vector<std::uint8_t>(top, top + 4), (std::vector<std::uint8_t>{3, 0, 4, 3}));
}

TEST_F(TextureTest, EmptyTextureIsBlackWithLinearFilters)
{
    GLuint texture = 0;
    CreateEmptyTexture(256, texture);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(texture));
    EXPECT_EQ(LevelValue(0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(LevelValue(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
    EXPECT_EQ(TextureValue(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    const auto texels = TexelsRgba();
    // Alpha reads back as 255 in a format without alpha, so a black texture has exactly three zero
    // bytes per texel, 196608 in all.
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), 256 * 256 * 3);

    GLuint second = 0;
    CreateEmptyTexture(256, second);
    // The first texture is still bound at this point; the second call must not reuse its name.
    EXPECT_NE(second, texture);
}

TEST_F(TextureTest, WrapModes)
{
    GLuint texture = 0;
    CreateEmptyTexture(256, texture);
    SetTextureWrap(GL_CLAMP);
    // Asked for GL_CLAMP, the function must set GL_CLAMP_TO_EDGE on both axes, while GL_REPEAT
    // below goes through unchanged.
    EXPECT_EQ(TextureValue(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TextureValue(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    SetTextureWrap(GL_REPEAT);
    EXPECT_EQ(TextureValue(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureValue(GL_TEXTURE_WRAP_T), GL_REPEAT);
    // GL keeps an error flag set until it is read, so one query at the end covers the calls above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Writes a 24-bit BMP file with a classic header; pixels red, green, blue, bottom row first.
std::string WriteBmp(const std::string& folder, int width, int height, const std::vector<std::uint8_t>& rgb, std::size_t keep = SIZE_MAX)
{
    // 14 bytes of file header and 40 of info header. Fields not set below stay 0, which for the
    // compression field means plain pixels.
    std::vector<std::uint8_t> bytes(54, 0);
    // Stores a 32-bit value with its lowest byte first, as BMP headers need it on any machine.
    const auto put = [&bytes](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as running from the bottom up.
    put(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    // Turns red, green, blue into the file's blue, green, red. No fill bytes are added, so a row
    // has to be a multiple of 4 bytes long, as 256 * 3 = 768 is.
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        bytes.push_back(rgb[i + 2]);
        bytes.push_back(rgb[i + 1]);
        bytes.push_back(rgb[i]);
    }
    // A smaller keep cuts the file short while its header still promises the whole picture; the
    // default keeps everything.
    if (bytes.size() > keep) bytes.resize(keep);
    const std::string path = folder + "/tarvok_gl_spark.bmp";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST_F(TextureTest, TextureFileBecomesAMipmappedTexture)
{
    std::vector<std::uint8_t> rgb(256 * 256 * 3);
    // Steps of 13 give neighbouring bytes different values, so swapped channels show: pixel 1 is
    // 39, 52, 65.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 13);
    GLuint texture = 0;
    EXPECT_TRUE(LoadTextureFile(WriteBmp(ScratchFolder(), 256, 256, rgb), texture));
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(BoundTexture(), static_cast<GLint>(texture));
    EXPECT_EQ(TextureValue(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TextureValue(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_GT(LevelValue(1, GL_TEXTURE_WIDTH), 0);
    const auto texels = TexelsRgba();
    // The first two pixels, the end of the first row and the last pixel; the source has three
    // bytes per pixel, the read-back four.
    for (std::size_t pixel : {0u, 1u, 255u, 256u * 256u - 1u}) {
        EXPECT_EQ(texels[pixel * 4], rgb[pixel * 3]) << pixel;
        EXPECT_EQ(texels[pixel * 4 + 1], rgb[pixel * 3 + 1]) << pixel;
        EXPECT_EQ(texels[pixel * 4 + 2], rgb[pixel * 3 + 2]) << pixel;
    }
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(TextureTest, OddWidthTextureFileKeepsItsRows)
{
    // 5 × 3 pixels: 15 bytes of pixels and one fill byte per file row. Green and blue are the same
    // everywhere, red differs, so a row read one byte off mixes the channels.
    std::vector<std::uint8_t> bytes(54, 0);
    // The header is built by hand because WriteBmp adds no fill bytes, which this width needs.
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[10] = 54;
    bytes[14] = 40;
    bytes[18] = 5;
    bytes[22] = 3;
    bytes[26] = 1;
    bytes[28] = 24;
    for (int row = 0; row < 3; ++row) {
        // File order is blue, green, red. Red runs from 100 to 240 and so stays within a byte.
        for (int x = 0; x < 5; ++x) bytes.insert(bytes.end(), {9, 7, static_cast<std::uint8_t>(100 + row * 50 + x * 10)});
        bytes.push_back(0);
    }
    const std::string path = ScratchFolder() + "/odd.bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    GLuint texture = 0;
    LoadTextureFile(path, texture);
    const auto texels = TexelsRgba();
    ASSERT_FALSE(texels.empty());
    // Walks over whatever size level 0 has instead of assuming 5 x 3. Red is left out, as it
    // differs from pixel to pixel.
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        EXPECT_EQ(texels[i + 1], 7) << "texel " << i / 4;
        EXPECT_EQ(texels[i + 2], 9) << "texel " << i / 4;
    }
}

TEST(TextureDeathTest, UnreadableTextureFileEndsTheProgramAfterTwoBoxes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this body again, so the file has a fixed name and both write it.
    const std::string folder = std::filesystem::temp_directory_path().string();
    std::vector<std::uint8_t> rgb(256 * 256 * 3, 1);
    // The header and 1000 of the 196608 pixel bytes: opening succeeds and reading the pixels runs
    // short.
    const std::string path = WriteBmp(folder, 256, 256, rgb, 54 + 1000);
    EXPECT_EXIT(
        {
            SetGlMessageSink(nullptr);  // boxes to standard error
            GLuint texture = 0;
            LoadTextureFile(path, texture);
        },
        ::testing::ExitedWithCode(1), "BMP Unit: Error reading bitmap data\n.*Loading Textures: Unable to load " + path + "\n");
    // Reached only in the parent process, once the child has ended and no longer needs the file.
    std::filesystem::remove(path);
}

TEST(TextureDeathTest, MissingTextureFileEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The folder does not exist either, so the failure comes at opening, with a different first
    // box than a file cut short.
    const std::string path = "/nonexistent-tarvok-folder/tv9/spark2.bmp";
    EXPECT_EXIT(
        {
            SetGlMessageSink(nullptr);
            GLuint texture = 0;
            LoadTextureFile(path, texture);
        },
        ::testing::ExitedWithCode(1), "BMP Unit: Error opening \"" + path + "\n.*Loading Textures: Unable to load " + path + "\n");
}

TEST(TextureDeathTest, PictureWithoutPixelsEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern may match anywhere in the child's error output, so it needs only this part of
    // the message.
    EXPECT_EXIT(
        {
            SetGlMessageSink(nullptr);
            GLuint texture = 0;
            TextureFromBitmap(Picture(), texture);
        },
        ::testing::ExitedWithCode(1), "Loading Textures: Invalid Bitmap");
}

}  // namespace
}  // namespace tarvok::testing
