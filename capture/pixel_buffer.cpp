/*
 * Allocates the pixel block and guards each subscripted access to it. Both call operators go
 * through CheckedOffset, so a bad subscript throws before the block is touched.
 */
#include "capture/pixel_buffer.h"

#include "base/errors.h"

PixelArray::PixelArray(std::int32_t channels, std::int32_t columns, std::int32_t rows)
    : channels_(channels), columns_(columns), rows_(rows)
{
    if (channels < 1 || columns < 1 || rows < 1)
        throw SubscriptError();
    // Each factor is widened first, so the product is not formed in 32 bits.
    block_.assign(
        static_cast<std::size_t>(channels) * static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
}

std::size_t PixelArray::CheckedOffset(std::int32_t channel, std::int32_t column, std::int32_t row) const
{
    if (channel < 1 || channel > channels_ || column < 1 || column > columns_ || row < 1 || row > rows_)
        throw SubscriptError();
    // With 4 channels and 10 columns, (2, 3, 2) gives 1 + 4 * 2 + 40 * 1 = 49.
    return Offset(channel, column, row, channels_, columns_);
}

std::uint8_t PixelArray::operator()(std::int32_t channel, std::int32_t column, std::int32_t row) const
{
    return block_[CheckedOffset(channel, column, row)];
}

std::uint8_t& PixelArray::operator()(std::int32_t channel, std::int32_t column, std::int32_t row)
{
    return block_[CheckedOffset(channel, column, row)];
}
