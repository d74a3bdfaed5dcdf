#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The bytes of one input, read where a reader asks for them, so a reader
// that needs only the top of a picture reads no further. Reads never throw,
// since the decoders call them from C: a failed read comes back short, like
// the end of the input, and Failure() says why.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The input's size when it was opened.
    virtual std::uint64_t Size() const = 0;
    // Copies up to `count` bytes from `offset`; fewer only at the end or on a failure.
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept = 0;
    // Why a read failed, or empty.
    virtual std::string Failure() const { return {}; }
};

// Bytes already in memory, which the caller keeps alive.
class MemorySource final : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Bytes this source owns, for inputs that can only be read once.
class BufferSource final : public ByteSource {
public:
    explicit BufferSource(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), view_(bytes_.data(), bytes_.size())
    {
    }
    BufferSource(const BufferSource&) = delete;
    BufferSource& operator=(const BufferSource&) = delete;
    std::uint64_t Size() const override { return view_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        return view_.ReadAt(offset, to, count);
    }

private:
    std::vector<std::uint8_t> bytes_;
    MemorySource view_;
};

// Reads a source in order from an offset.
class SourceCursor {
public:
    explicit SourceCursor(ByteSource& source, std::uint64_t at = 0) : source_(source), at_(at) { }
    std::size_t Read(std::uint8_t* to, std::size_t count) noexcept
    {
        const std::size_t got = source_.ReadAt(at_, to, count);
        at_ += got;
        return got;
    }
    std::uint64_t Position() const { return at_; }

private:
    ByteSource& source_;
    std::uint64_t at_;
};

// Up to `count` bytes from `offset`, fewer at the end.
std::vector<std::uint8_t> ReadRange(ByteSource& source, std::uint64_t offset, std::size_t count);

// The whole source, for the readers that need all of it at once; throws
// PictureFault when it is over `limit` bytes or cut short.
std::vector<std::uint8_t> ReadWhole(ByteSource& source, std::size_t limit);
