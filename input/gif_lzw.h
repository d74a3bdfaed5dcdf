#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// The LZW decoder of a GIF frame's data. Codes are up to 12 bits wide; once
// the code table is full it stays in use as it is until a clear code, as
// browsers read such files (giflib gives up there). The data sub-blocks are
// pulled one at a time, only when their bits are needed.
class GifLzw {
public:
    enum class Fault {
        None,
        BadCode,  // a code not in the table
        EndTooSoon,  // the end code before every pixel
        NoData,  // the sub-blocks end before every pixel
    };
    // The next data sub-block's bytes; empty at the block terminator.
    using NextBlock = std::function<std::span<const std::uint8_t>()>;

    // `codeSize` is the frame's minimum code size byte, 0 to 11.
    GifLzw(int codeSize, NextBlock next);

    // Decodes the next `count` colour indices into `out`.
    Fault Read(std::uint8_t* out, std::size_t count);
    // Decodes the next `count` colour indices and keeps none of them: the
    // codes are read and checked as by Read, their strings not written.
    Fault Skip(std::size_t count);

    // True once the block terminator has been pulled.
    bool Ended() const { return ended_; }

private:
    // A table entry in one word, made and read whole: its string is the
    // prefix's string (bits 0-15), then the suffix (32-39); the length is in
    // bits 16-31 and the string's first index in 40-47.
    using Entry = std::uint64_t;

    template <bool Keep> Fault Decode(std::uint8_t* out, std::size_t count);
    bool Refill();
    void Reset();
    void Write(int code, std::uint8_t* to) const;

    NextBlock next_;
    int codeSize_;
    int clear_;
    int end_;
    int bits_ = 0;
    int avail_ = 0;
    int last_ = -1;
    std::uint64_t buffer_ = 0;
    int buffered_ = 0;
    std::span<const std::uint8_t> block_;
    bool ended_ = false;
    std::unique_ptr<Entry[]> table_;  // only the roots and the entries made are set
    // The string of the last code, when the output ended inside it: the
    // indices from `pendingAt_` on are given out next. It is written into
    // `spill_` only when they are kept.
    std::unique_ptr<std::uint8_t[]> spill_;
    int pendingAt_ = 0;
    int pendingLength_ = 0;
    bool spilled_ = false;
};
