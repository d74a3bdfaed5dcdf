/*
 * Does integer arithmetic and narrowing with a range test at each step, so a result that does not
 * fit throws OverflowError instead of wrapping.
 */
#include "base/checked_math.h"

#include <cmath>
#include <limits>

#include "base/errors.h"

namespace checked {

std::int32_t ToInt32(float value)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // The negated test also rejects NaN, which fails both comparisons. Double holds both limits
    // exactly; by now 2.5 has become 2 and 3.5 has become 4.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        throw OverflowError();
    return static_cast<std::int32_t>(rounded);
}

std::int16_t ToInt16(std::int32_t value)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw OverflowError();
    return static_cast<std::int16_t>(value);
}

std::int32_t Add(std::int32_t a, std::int32_t b)
{
    std::int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw OverflowError();
    return result;
}

std::int32_t Multiply(std::int32_t a, std::int32_t b)
{
    std::int32_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throw OverflowError();
    return result;
}

std::int32_t Negate(std::int32_t a)
{
    // The minimum, -2147483648, has no positive counterpart in 32 bits; Abs meets the same limit
    // through this check.
    if (a == std::numeric_limits<std::int32_t>::min())
        throw OverflowError();
    return -a;
}

std::int32_t Abs(std::int32_t a) { return a < 0 ? Negate(a) : a; }

}  // namespace checked
