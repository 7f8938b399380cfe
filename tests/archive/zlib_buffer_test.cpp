#include "archive/zlib_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvok {
namespace {

std::vector<std::uint8_t> SampleData(std::size_t size)
{
    // Compressible but not trivial: text-like runs with a varying pattern.
    std::vector<std::uint8_t> data(size);
    std::uint32_t seed = 1300;
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 134775813u + 1u;
        data[i] = static_cast<std::uint8_t>('a' + (seed >> 28) % 6 + (i / 1000) % 3);
    }
    return data;
}

class InflateEstimate : public ::testing::TestWithParam<std::size_t> {};

// The estimate only sizes the first buffer: too small (growth), none, exact and generous all give
// the same bytes back.
TEST_P(InflateEstimate, GivesTheOriginalBytesBack)
{
    const std::vector<std::uint8_t> data = SampleData(200'000);
    const std::vector<std::uint8_t> packed = DeflateBuffer(data);
    EXPECT_EQ(InflateBuffer(packed, GetParam()), data);
}

INSTANTIATE_TEST_SUITE_P(Estimates, InflateEstimate, ::testing::Values(0, 1, 255, 200'000, 1'000'000));

TEST(InflateBuffer, HandlesAnEmptyPayload)
{
    const std::vector<std::uint8_t> packed = DeflateBuffer({});
    EXPECT_TRUE(InflateBuffer(packed, 0).empty());
}

TEST(DeflateBuffer, WritesAZlibStreamAtLevelNine)
{
    const std::vector<std::uint8_t> packed = DeflateBuffer(SampleData(1000));
    ASSERT_GE(packed.size(), 2u);
    // Deflate with a 32 KiB window, and the "maximum compression" level bits.
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);
}

std::vector<std::uint8_t> Corrupted()
{
    std::vector<std::uint8_t> packed = DeflateBuffer(SampleData(5000));
    packed[packed.size() / 2] ^= 0x55;
    packed[packed.size() - 1] ^= 0x01;  // the Adler-32 check catches what the flip alone might not
    return packed;
}

std::vector<std::uint8_t> Truncated()
{
    std::vector<std::uint8_t> packed = DeflateBuffer(SampleData(5000));
    packed.resize(packed.size() - 7);
    return packed;
}

class BadStream : public ::testing::TestWithParam<std::vector<std::uint8_t>> {};

TEST_P(BadStream, RaisesADecompressionErrorNamedError)
{
    try {
        InflateBuffer(GetParam(), 100);
        FAIL() << "no error raised";
    } catch (const EDecompressionError& e) {
        EXPECT_STREQ(e.what(), "error");
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, BadStream,
                         ::testing::Values(Corrupted(), Truncated(), std::vector<std::uint8_t>{},
                                           std::vector<std::uint8_t>{0x12, 0x34, 0x56}));

TEST(InflateBlock, GivesTheBlockUpToItsLimit)
{
    const std::vector<std::uint8_t> data = SampleData(5000);
    EXPECT_EQ(InflateBlock(DeflateBuffer(data), 5000), data);
    EXPECT_FALSE(InflateBlock(DeflateBuffer(data), 4999).has_value());
    EXPECT_THROW(InflateBlock(Truncated(), 5000), EDecompressionError);
}

TEST(InflateBlock, StopsOnceTheLimitIsPassed)
{
    // About 3 KB that decode to 3 MB, with a damaged checksum at the very end: a block buffer's
    // worth is refused before that end is reached, while the whole stream shows the damage.
    std::vector<std::uint8_t> packed = DeflateBuffer(std::vector<std::uint8_t>(3'000'000, 0));
    packed.back() ^= 0x01;
    EXPECT_FALSE(InflateBlock(packed, 28'672).has_value());
    EXPECT_THROW(InflateBlock(packed, 3'000'000), EDecompressionError);
}

}  // namespace
}  // namespace tarvok
