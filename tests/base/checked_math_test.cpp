/*
 * Checks that the checked conversions and arithmetic round halves to the even neighbour and throw
 * OverflowError instead of wrapping when a result does not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/checked_math.h"
#include "base/errors.h"

TEST(CheckedMath, SizesRoundHalvesToEven)
{
    const struct {
        float in;
        std::int32_t out;
    } cases[] = {{461.0f, 461}, {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-61.0f, -61}, {0.49f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(checked::ToInt32(c.in), c.out) << c.in;
}

TEST(CheckedMath, OutOfRangeIsOverflow)
{
    EXPECT_THROW(checked::ToInt32(3e9f), OverflowError);
    // NaN compares false with every bound, so a plain range comparison could let it through.
    EXPECT_THROW(checked::ToInt32(std::numeric_limits<float>::quiet_NaN()), OverflowError);
    EXPECT_THROW(checked::ToInt16(32768), OverflowError);
    EXPECT_EQ(checked::ToInt16(32764), 32764);
    // 65536 x 32768 is 2^31, one more than a 32-bit signed integer holds.
    EXPECT_THROW(checked::Multiply(65536, 32768), OverflowError);
    EXPECT_THROW(checked::Add(std::numeric_limits<std::int32_t>::max(), 1), OverflowError);
    // The magnitude of the minimum is 2^31, which has no positive counterpart.
    EXPECT_THROW(checked::Abs(std::numeric_limits<std::int32_t>::min()), OverflowError);
    try {
        checked::ToInt16(40000);
    } catch (const OverflowError& error) {
        EXPECT_STREQ(error.what(), "Overflow");
    }
}
