#pragma once

#include <QByteArray>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input/byte_source.h"

// Bytes held in memory that count what readers ask of them: how many reads,
// and how many bytes those reads gave.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) { }
    explicit CountingSource(const QByteArray& bytes) : bytes_(bytes.begin(), bytes.end()) { }

    std::uint64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        ++reads;
        const std::size_t got = memory_.ReadAt(offset, to, count);
        bytes += got;
        return got;
    }

    std::uint64_t reads = 0;
    std::uint64_t bytes = 0;

private:
    std::vector<std::uint8_t> bytes_;
    MemorySource memory_{bytes_.data(), bytes_.size()};
};
