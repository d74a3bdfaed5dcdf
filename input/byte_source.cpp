#include "input/byte_source.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "input/picture_fault.h"

namespace {

// What one pull asks for: at least what a pipe holds, and not so much at a
// time that learning the size of a small input takes the whole limit.
constexpr std::uint64_t kLeastChunk = 64 * 1024;
constexpr std::uint64_t kMostChunk = 1 << 20;

}  // namespace

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept
{
    if (offset >= size_)
        return 0;
    const std::size_t n = std::min<std::uint64_t>(count, size_ - offset);
    std::memcpy(to, data_ + offset, n);
    return n;
}

SequentialSource::SequentialSource(std::unique_ptr<ByteStream> stream, std::size_t limit, std::string emptyReason)
    : stream_(std::move(stream)), limit_(limit), emptyReason_(std::move(emptyReason))
{
}

void SequentialSource::Fill(std::uint64_t end) const noexcept
{
    // One byte past the limit tells an input over it from one of its size.
    const std::uint64_t target = std::min<std::uint64_t>(end, std::uint64_t(limit_) + 1);
    try {
        while (!ended_ && bytes_.size() < target) {
            const std::size_t start = bytes_.size();
            const std::size_t chunk
                = std::min({std::max(target - start, kLeastChunk), kMostChunk, std::uint64_t(limit_) + 1 - start});
            bytes_.resize(start + chunk);
            const std::size_t got = stream_->Pull(bytes_.data() + start, chunk, failure_);
            bytes_.resize(start + got);
            ended_ = got == 0 || !failure_.empty();
        }
    } catch (const std::bad_alloc&) {
        failure_ = "there is not enough memory to read it";
        ended_ = true;
    }
    if (bytes_.size() > limit_ && failure_.empty()) {
        failure_ = "the input is more than the " + std::to_string(limit_ >> 20) + " MB this program reads";
        ended_ = true;
    }
    if (ended_ && bytes_.empty() && failure_.empty())
        failure_ = emptyReason_;
}

std::uint64_t SequentialSource::Size() const
{
    Fill(UINT64_MAX);
    return std::min<std::uint64_t>(bytes_.size(), limit_);
}

std::size_t SequentialSource::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept
{
    const std::uint64_t end = offset + std::min<std::uint64_t>(count, UINT64_MAX - offset);
    Fill(end);
    const std::uint64_t kept = std::min<std::uint64_t>(bytes_.size(), limit_);
    if (offset >= kept)
        return 0;
    const std::size_t n = std::min<std::uint64_t>(count, kept - offset);
    std::memcpy(to, bytes_.data() + offset, n);
    return n;
}

std::vector<std::uint8_t> ReadRange(ByteSource& source, std::uint64_t offset, std::size_t count)
{
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        const std::size_t start = bytes.size();
        const std::size_t want = std::min(kPiece, count - start);
        bytes.resize(start + want);
        const std::size_t got = source.ReadAt(offset + start, bytes.data() + start, want);
        bytes.resize(start + got);
        if (got < want)
            break;
    }
    return bytes;
}

std::vector<std::uint8_t> ReadWhole(ByteSource& source, std::size_t limit)
{
    const std::uint64_t size = source.Size();
    if (size > limit)
        throw PictureFault("the file is more than the " + std::to_string(limit >> 20) + " MB this program reads",
                           ErrorKind::TooLarge);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (source.ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw PictureFault("the file is cut short");
    return bytes;
}
