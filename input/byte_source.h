#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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

// Where a SequentialSource takes its bytes: an input that can be read only
// once, in order (a pipe, a terminal, a stream).
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to `count` of the next bytes, fewer as they come; 0 at the end. A
    // failure puts its reason in `failure` and ends the input.
    virtual std::size_t Pull(std::uint8_t* to, std::size_t count, std::string& failure) noexcept = 0;
};

// An input read once, in chunks as a reader asks for them, and kept, so
// that a reader may read back. At most `limit` bytes are kept: a read past
// them comes back short, with the refusal as the failure. The size is
// learnt by reading to the end.
class SequentialSource final : public ByteSource {
public:
    // `emptyReason` is the failure of an input that holds nothing at all.
    SequentialSource(std::unique_ptr<ByteStream> stream, std::size_t limit, std::string emptyReason);
    SequentialSource(const SequentialSource&) = delete;
    SequentialSource& operator=(const SequentialSource&) = delete;

    std::uint64_t Size() const override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override;
    std::string Failure() const override { return failure_; }

    // The bytes each chunk of what is kept holds.
    static constexpr std::size_t kChunk = std::size_t(1) << 20;

private:
    // Reads on until `end` bytes are kept, the input ends, or it fails.
    void Fill(std::uint64_t end) const noexcept;

    std::unique_ptr<ByteStream> stream_;
    std::size_t limit_;
    std::string emptyReason_;
    // What has been read so far, in chunks that are never moved or cleared
    // before they are read into: reading on demand changes what is known of
    // the input, not the input, so even Size() may read.
    mutable std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    mutable std::uint64_t kept_ = 0;
    mutable bool ended_ = false;
    mutable std::string failure_;
};

// Another source read through a window that reads ahead, so that a reader's
// small reads cost a copy each rather than a system call; a read longer
// than the window goes straight through.
class BufferedSource final : public ByteSource {
public:
    static constexpr std::size_t kWindow = 64 * 1024;

    explicit BufferedSource(ByteSource& source);
    std::uint64_t Size() const override { return source_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override;
    // Up to `count` (at most kWindow) of the first bytes, seen in the window
    // itself: the sniff copies nothing, and the reader's first reads after
    // it cost no read of the source.
    std::span<const std::uint8_t> Head(std::size_t count) noexcept;
    std::string Failure() const override { return source_.Failure(); }

private:
    ByteSource& source_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t windowAt_ = 0;
    std::size_t windowHas_ = 0;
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

// Up to `count` bytes from `offset`, fewer at the end. Read in pieces, so
// that a source of unknown length is not read to its end to learn it.
std::vector<std::uint8_t> ReadRange(ByteSource& source, std::uint64_t offset, std::size_t count);

// The whole source, for the readers that need all of it at once; throws
// PictureFault when it is over `limit` bytes or cut short.
std::vector<std::uint8_t> ReadWhole(ByteSource& source, std::size_t limit);
