#pragma once

#include <cstdint>

// Arithmetic of the capture: every result and every narrowing is checked,
// and a value that does not fit raises OverflowError.
namespace checked {

// Single-precision size to 32-bit integer, rounding halves to even.
std::int32_t ToInt32(float value);
std::int16_t ToInt16(std::int32_t value);
std::int32_t Add(std::int32_t a, std::int32_t b);
std::int32_t Multiply(std::int32_t a, std::int32_t b);
std::int32_t Negate(std::int32_t a);
std::int32_t Abs(std::int32_t a);

}  // namespace checked
