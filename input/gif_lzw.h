#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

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

    // True once the block terminator has been pulled.
    bool Ended() const { return ended_; }

private:
    bool NextCode(int& code);
    void Reset();

    NextBlock next_;
    int codeSize_;
    int clear_;
    int end_;
    int bits_ = 0;
    int avail_ = 0;
    int last_ = -1;
    std::uint32_t buffer_ = 0;
    int buffered_ = 0;
    std::span<const std::uint8_t> block_;
    bool ended_ = false;
    std::vector<std::uint16_t> prefix_;
    std::vector<std::uint8_t> suffix_;
    std::vector<std::uint8_t> first_;  // each code's first index
    std::vector<std::uint8_t> pending_;  // a code's indices not yet given out, last first
};
