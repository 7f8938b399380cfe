/*
 * Pins the sequence that RandomBelow and RandomFraction draw from the shared global RandomSeed,
 * which has to be set before the first draw.
 */
#include <gtest/gtest.h>

#include "common/random.h"

namespace tarvok {
namespace {

TEST(Random, FirstValuesForSeed1300)
{
    RandomSeed = 1300;
    EXPECT_EQ(RandomBelow(2000000), 1587842u);
    // One step is seed * 134775813 + 1 modulo 2^32.
    EXPECT_EQ(RandomSeed, 3409865061u);
    EXPECT_EQ(RandomBelow(2000000), 1200931u);
    EXPECT_EQ(RandomBelow(2000000), 1706591u);
    EXPECT_EQ(RandomSeed, 3664877283u);
}

TEST(Random, FractionAndBelowShareTheSequence)
{
    RandomSeed = 1300;
    EXPECT_DOUBLE_EQ(RandomFraction(), 3409865061.0 / 4294967296.0);
    RandomSeed = 1300;
    // 3409865061 * 256 / 2^32 is 203.2, cut to 203.
    EXPECT_EQ(RandomBelow(256), 203u);
    RandomSeed = 0xFFFFFFFFu;
    EXPECT_LT(RandomBelow(1), 1u);  // always 0: the product's upper half is below n
}

}  // namespace
}  // namespace tarvok
