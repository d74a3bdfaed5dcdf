#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/errors.h"

// Captured pixels: channel 1..4 (blue, green, red, reserved), column 1..W,
// row 1..Rows, in one zero-filled block laid out as a 32-bit top-down image.
// Every element access checks its subscripts.
class PixelArray {
public:
    // Bounds are the upper bounds of subscripts that start at 1.
    PixelArray(std::int32_t channels, std::int32_t columns, std::int32_t rows);

    std::uint8_t operator()(std::int32_t channel, std::int32_t column, std::int32_t row) const;
    std::uint8_t& operator()(std::int32_t channel, std::int32_t column, std::int32_t row);

    std::int32_t Channels() const { return channels_; }
    std::int32_t Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }

    std::uint8_t* data() { return block_.data(); }
    const std::uint8_t* data() const { return block_.data(); }
    std::size_t size() const { return block_.size(); }

    static std::size_t Offset(std::int32_t channel, std::int32_t column, std::int32_t row, std::int32_t channels,
                              std::int32_t columns)
    {
        const auto c = static_cast<std::size_t>(channel - 1);
        const auto x = static_cast<std::size_t>(column - 1);
        const auto y = static_cast<std::size_t>(row - 1);
        const auto n = static_cast<std::size_t>(channels);
        return c + n * x + n * static_cast<std::size_t>(columns) * y;
    }

private:
    std::size_t CheckedOffset(std::int32_t channel, std::int32_t column, std::int32_t row) const;

    std::int32_t channels_;
    std::int32_t columns_;
    std::int32_t rows_;
    std::vector<std::uint8_t> block_;
};
