#include "input/byte_source.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "input/picture_fault.h"

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept
{
    if (offset >= size_)
        return 0;
    const std::size_t n = std::min<std::uint64_t>(count, size_ - offset);
    std::memcpy(to, data_ + offset, n);
    return n;
}

std::vector<std::uint8_t> ReadRange(ByteSource& source, std::uint64_t offset, std::size_t count)
{
    const std::uint64_t size = source.Size();
    const std::size_t available = offset >= size ? 0 : std::min<std::uint64_t>(count, size - offset);
    std::vector<std::uint8_t> bytes(available);
    bytes.resize(source.ReadAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

std::vector<std::uint8_t> ReadWhole(ByteSource& source, std::size_t limit)
{
    if (source.Size() > limit)
        throw PictureFault("the file is more than the " + std::to_string(limit >> 20) + " MB this program reads",
                           ErrorKind::TooLarge);
    std::vector<std::uint8_t> bytes = ReadRange(source, 0, static_cast<std::size_t>(source.Size()));
    if (bytes.size() != source.Size())
        throw PictureFault("the file is cut short");
    return bytes;
}
