/*
 * Feeds hand-built compressed blocks to the decoder and checks both the bytes it produces and the
 * blocks it refuses. Well-formed blocks are decoded into a large prefilled buffer, malformed ones
 * into a buffer of exactly the stated size. An empty optional means refusal, whereas a length of 0
 * is a valid result. Further tests cover the exact-fit limit, the 16-bit length limit and a
 * repeatable stream of random blocks.
 */
#include "archive/lzrw1kh.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tarvok {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A case's description as a test name: letters and digits, everything else "_".
std::string CaseName(std::string name)
{
    // The cast matters because isalnum is undefined for negative char values. Descriptions must
    // differ in more than punctuation, or two cases would get the same test name.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

struct GoodBlock {
    const char* what;
    Bytes block;
    std::string decoded;
};

class DecodesBlock : public ::testing::TestWithParam<GoodBlock> {};

TEST_P(DecodesBlock, ToTheExpectedBytes)
{
    const GoodBlock& c = GetParam();
    // Larger than any decoded example, so the byte just after the result exists and still shows
    // the fill value 0xEE if the decoder stopped in time.
    std::vector<std::uint8_t> output(28672, 0xEE);
    const auto length = TLZR().DecompressBlock(c.block, output);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(std::string(output.begin(), output.begin() + *length), c.decoded);
    // Nothing beyond the decoded bytes is touched.
    EXPECT_EQ(output[*length], 0xEE);
}

// One control word covers 16 items, and all its bits are zero here, meaning literals. The decoder
// must therefore fetch a second control word before it reaches 'b'.
Bytes SixteenLiteralsThenOne()
{
    Bytes block{0x40, 0x00, 0x00};
    block.insert(block.end(), 16, 'a');
    block.insert(block.end(), {0x00, 0x00, 'b'});
    return block;
}

// First byte 0x80 means stored, 0x40 compressed. Control words come high byte first, and a set bit
// marks a copy or run. In "overlapping copy", 0x1000 gives three literals, then 0x00 0x33 means
// offset 3 and length 3 + 3 = 6, making 9 bytes. Offset 0 marks a run of 16 plus a 12-bit count:
// 0x004 gives 20, 0xFFF gives 4111.
INSTANTIATE_TEST_SUITE_P(
    ExampleBlocks, DecodesBlock,
    ::testing::Values(GoodBlock{"stored", {0x80, 'p', 'q', 'r'}, "pqr"},
                      GoodBlock{"overlapping copy", {0x40, 0x10, 0x00, 'p', 'q', 'r', 0x00, 0x33}, "pqrpqrpqr"},
                      GoodBlock{"run", {0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x78}, std::string(20, '\x78')},
                      GoodBlock{"second control word", SixteenLiteralsThenOne(), std::string(16, 'a') + "b"},
                      GoodBlock{"length one", {0x40}, ""}, GoodBlock{"length zero", {}, ""},
                      GoodBlock{"stored flag only", {0x80}, ""},
                      // Copy with offset 0x123 = 291 after 291 literal bytes would need a long
                      // block; a copy of the full 18 bytes at offset 1 repeats one byte.
                      GoodBlock{"copy length 18 offset 1", {0x40, 0x40, 0x00, 'z', 0x00, 0x1F}, std::string(19, 'z')},
                      GoodBlock{"longest run", {0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'r'}, std::string(4111, 'r')}),
    [](const auto& testCase) { return CaseName(testCase.param.what); });

struct BadBlock {
    const char* what;
    Bytes block;
    std::size_t outputSize;
};

class RejectsBlock : public ::testing::TestWithParam<BadBlock> {};

TEST_P(RejectsBlock, WithoutTouchingMemoryOutsideTheBuffers)
{
    const BadBlock& c = GetParam();
    // Exactly sized buffers, so the sanitizer build catches any stray access.
    const Bytes block = c.block;
    std::vector<std::uint8_t> output(c.outputSize);
    EXPECT_FALSE(TLZR().DecompressBlock(block, output).has_value());
}

// Each block breaks one limit. Item 0x00 0x43 asks for offset 4 with only 3 bytes produced. The
// size limits are one byte short of the need: the run makes 20 bytes for 19, the copy 9 for 8, the
// stored block 3 for 2.
INSTANTIATE_TEST_SUITE_P(
    MalformedBlocks, RejectsBlock,
    ::testing::Values(BadBlock{"control word cut off", {0x40, 0x00}, 100},
                      BadBlock{"copy item cut off", {0x40, 0x10, 0x00, 'p', 'q', 'r', 0x00}, 100},
                      BadBlock{"run item cut off", {0x40, 0x80, 0x00, 0x00, 0x00, 0x04}, 100},
                      BadBlock{"copy before the output start", {0x40, 0x10, 0x00, 'p', 'q', 'r', 0x00, 0x43}, 100},
                      BadBlock{"copy with nothing produced yet", {0x40, 0x80, 0x00, 0x00, 0x10}, 100},
                      BadBlock{"run longer than the buffer", {0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x78}, 19},
                      BadBlock{"literal beyond the buffer", {0x40, 0x00, 0x00, 'a', 'b'}, 1},
                      BadBlock{"copy beyond the buffer", {0x40, 0x10, 0x00, 'p', 'q', 'r', 0x00, 0x33}, 8},
                      BadBlock{"stored block beyond the buffer", {0x80, 'p', 'q', 'r'}, 2},
                      BadBlock{"control word with no item after it",
                               [] {
                                   Bytes b{0x40, 0x00, 0x00};
                                   b.insert(b.end(), 16, 'a');
                                   // A single byte is left where the next two-byte control word
                                   // would start.
                                   b.push_back(0x00);
                                   return b;
                               }(),
                               100}),
    [](const auto& testCase) { return CaseName(testCase.param.what); });

// Counterpart of the refused run with 19 bytes of room: the same block needs exactly 20.
TEST(DecompressBlock, FillsTheBufferExactlyWhenTheBlockFits)
{
    const Bytes run{0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x78};
    std::vector<std::uint8_t> output(20);
    EXPECT_EQ(TLZR().DecompressBlock(run, output), std::optional<std::uint16_t>(20));
}

TEST(DecompressBlock, RefusesBlocksLongerThanSixteenBitLengths)
{
    // One byte more than a 16-bit length can express. The output has room for all 65535 stored
    // bytes, so lack of space cannot be the reason for the refusal.
    Bytes block(65536, 0);
    block[0] = 0x80;
    std::vector<std::uint8_t> output(70000);
    EXPECT_FALSE(TLZR().DecompressBlock(block, output).has_value());
}

// Random garbage must never lead outside the buffers (checked by the sanitizer build) and never
// report more bytes than the buffer holds.
TEST(DecompressBlock, SurvivesRandomBlocks)
{
    // A fixed seed makes every run use the same blocks, so a failure can be repeated. The
    // multiplication wraps modulo 2^32, and the top eight bits are taken because the low bits of
    // such a generator repeat quickly.
    std::uint32_t seed = 1300;
    auto next = [&] {
        seed = seed * 134775813u + 1u;
        return seed >> 24;
    };
    const TLZR codec;
    for (int round = 0; round < 20000; ++round) {
        // Between 1 and 64 bytes, so block[0] below always exists.
        Bytes block(1 + next() % 64);
        for (auto& byte : block) byte = static_cast<std::uint8_t>(next());
        // Random first bytes would seldom select the compressed form; forcing it in every second
        // round exercises the item decoding.
        if (round % 2 == 0) block[0] = 0x40;
        std::vector<std::uint8_t> output(1 + next() % 80);
        const auto length = codec.DecompressBlock(block, output);
        if (length) {
            ASSERT_LE(*length, output.size());
        }
    }
}

}  // namespace
}  // namespace tarvok
