/*
 * Checks how FormatGeneral turns a long double into text with a chosen decimal separator, covering
 * the rounding to fifteen significant digits and the switch between plain and exponent notation.
 */
#include <gtest/gtest.h>

#include "common/float_format.h"

namespace tarvok {
namespace {

struct FormatCase {
    long double value;
    char separator;
    const char* expected;
};

class FormatGeneralTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatGeneralTest, Formats)
{
    EXPECT_EQ(FormatGeneral(GetParam().value, GetParam().separator), GetParam().expected);
}

// Plain notation reaches down to 0.00001 and up to fifteen integer digits, while 0.000001 and
// 1.5e15 take an exponent. Trailing zeros are dropped, so 45500 / 1000 gives 45,5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatGeneralTest,
    ::testing::Values(FormatCase{12345.0L / 1000.0L, ',', "12,345"}, FormatCase{12000.0L / 1000.0L, ',', "12"},
                      FormatCase{45500.0L / 1000.0L, ',', "45,5"}, FormatCase{45500.0L / 1000.0L, '.', "45.5"},
                      FormatCase{12.0L / 10.0L, ',', "1,2"}, FormatCase{0.0L, ',', "0"}, FormatCase{0.1L, '.', "0.1"},
                      FormatCase{0.00001L, '.', "0.00001"}, FormatCase{0.000001L, '.', "1E-6"},
                      FormatCase{123456789012345.0L, '.', "123456789012345"}, FormatCase{1.5e15L, ',', "1,5E15"},
                      FormatCase{-2.25L, ',', "-2,25"}, FormatCase{1.0L / 3.0L, '.', "0.333333333333333"},
                      FormatCase{2.0L / 3.0L, '.', "0.666666666666667"}));

}  // namespace
}  // namespace tarvok
