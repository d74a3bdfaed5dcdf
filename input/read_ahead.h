#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "input/byte_source.h"

// Reads a source in order through a buffer, so that a reader taking a byte
// or a few at a time costs one source read per chunk; a skip past the
// buffer reads nothing.
class ReadAhead {
public:
    explicit ReadAhead(ByteSource& source, std::uint64_t at = 0, std::size_t chunk = 64 * 1024)
        : source_(source), chunk_(chunk), at_(at)
    {
    }
    std::uint64_t Position() const { return at_ + pos_; }
    // The next byte, or -1 at the end of the input.
    int Next()
    {
        if (pos_ == buffer_.size() && !Refill())
            return -1;
        return buffer_[pos_++];
    }
    // The next byte without taking it, or -1.
    int Peek()
    {
        if (pos_ == buffer_.size() && !Refill())
            return -1;
        return buffer_[pos_];
    }
    // Copies `count` bytes; fewer only at the end.
    std::size_t Read(std::uint8_t* to, std::size_t count)
    {
        std::size_t done = 0;
        while (done < count) {
            if (pos_ == buffer_.size() && !Refill())
                break;
            const std::size_t n = std::min(count - done, buffer_.size() - pos_);
            std::memcpy(to + done, buffer_.data() + pos_, n);
            pos_ += n;
            done += n;
        }
        return done;
    }
    // The bytes read ahead and not taken yet, for a reader that steps over
    // many small records in place; Skip takes them.
    const std::uint8_t* Ahead() const { return buffer_.data() + pos_; }
    std::size_t AheadCount() const { return buffer_.size() - pos_; }
    void Skip(std::uint64_t count)
    {
        const std::uint64_t inBuffer = buffer_.size() - pos_;
        if (count <= inBuffer) {
            pos_ += static_cast<std::size_t>(count);
            return;
        }
        at_ += buffer_.size() + (count - inBuffer);
        buffer_.clear();
        pos_ = 0;
    }

private:
    bool Refill()
    {
        at_ += buffer_.size();
        buffer_.resize(chunk_);
        buffer_.resize(source_.ReadAt(at_, buffer_.data(), chunk_));
        pos_ = 0;
        return !buffer_.empty();
    }

    ByteSource& source_;
    std::size_t chunk_;
    std::uint64_t at_;  // of the buffer's first byte
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
};
