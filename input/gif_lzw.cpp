#include "input/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {
constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;
}  // namespace

GifLzw::GifLzw(int codeSize, NextBlock next)
    : next_(std::move(next)), codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1),
      table_(std::make_unique_for_overwrite<Entry[]>(kTableSize)),
      spill_(std::make_unique_for_overwrite<std::uint8_t[]>(kTableSize))
{
    for (int c = 0; c < clear_ && c < kTableSize; ++c)
        table_[std::size_t(c)] = {0, 1, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c)};
    Reset();
}

void GifLzw::Reset()
{
    bits_ = codeSize_ + 1;
    avail_ = end_ + 1;
    last_ = -1;
}

// Tops the bit buffer up from the sub-blocks, a word at a time where the
// block has one; a new block is pulled only for bits still missing.
bool GifLzw::Refill()
{
    while (buffered_ < bits_) {
        if (block_.empty()) {
            if (ended_)
                return false;
            block_ = next_();
            if (block_.empty()) {
                ended_ = true;
                return false;
            }
        }
        const std::size_t room = std::size_t(63 - buffered_) / 8;
        if (std::endian::native == std::endian::little && block_.size() >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, block_.data(), 8);
            // Only the bytes taken: the buffer's bits above them stay clear.
            word &= ~std::uint64_t(0) >> (64 - 8 * room);
            buffer_ |= word << buffered_;
            block_ = block_.subspan(room);
            buffered_ += int(8 * room);
            continue;
        }
        const std::size_t take = std::min(room, block_.size());
        for (std::size_t i = 0; i < take; ++i) {
            buffer_ |= std::uint64_t(block_[i]) << buffered_;
            buffered_ += 8;
        }
        block_ = block_.subspan(take);
    }
    return true;
}

// Writes a code's whole string, from its last index back to its first.
void GifLzw::Write(int code, std::uint8_t* to) const
{
    const Entry* table = table_.get();
    int c = code;
    for (int i = table[c].length - 1; i > 0; --i) {
        to[i] = table[c].suffix;
        c = table[c].prefix;
    }
    to[0] = table[c].suffix;
}

template <bool Keep> GifLzw::Fault GifLzw::Decode(std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    if (count == 0)
        return Fault::None;
    if (pendingAt_ < pendingLength_) {
        const std::size_t n = std::min(count, std::size_t(pendingLength_ - pendingAt_));
        if constexpr (Keep) {
            if (!spilled_)
                Write(last_, spill_.get());
            spilled_ = true;
            std::memcpy(out, spill_.get() + pendingAt_, n);
        }
        pendingAt_ += int(n);
        done = n;
    }
    // The state in locals: the table's byte stores could alias the members.
    Entry* const table = table_.get();
    const int clear = clear_, end = end_;
    int bits = bits_, avail = avail_, last = last_;
    std::uint64_t buffer = buffer_;
    int buffered = buffered_;
    const std::uint8_t* in = block_.data();
    std::size_t inLeft = block_.size();
    Fault fault = Fault::None;
    while (done < count) {
        if (buffered < bits) {
            if (std::endian::native == std::endian::little && inLeft >= 8) {
                const std::size_t room = std::size_t(63 - buffered) / 8;
                std::uint64_t word = 0;
                std::memcpy(&word, in, 8);
                buffer |= (word & (~std::uint64_t(0) >> (64 - 8 * room))) << buffered;
                buffered += int(8 * room);
                in += room;
                inLeft -= room;
            } else {
                buffer_ = buffer;
                buffered_ = buffered;
                bits_ = bits;
                block_ = {in, inLeft};
                const bool more = Refill();
                buffer = buffer_;
                buffered = buffered_;
                in = block_.data();
                inLeft = block_.size();
                if (!more) {
                    fault = Fault::NoData;
                    break;
                }
            }
        }
        const int code = static_cast<int>(buffer & ((std::uint64_t(1) << bits) - 1));
        buffer >>= bits;
        buffered -= bits;
        if (code == clear) {
            bits = codeSize_ + 1;
            avail = end + 1;
            last = -1;
            continue;
        }
        if (code == end) {
            fault = Fault::EndTooSoon;
            break;
        }
        if (last < 0) {
            if (code >= clear) {
                fault = Fault::BadCode;
                break;
            }
            if constexpr (Keep)
                out[done] = static_cast<std::uint8_t>(code);
            ++done;
            last = code;
            continue;
        }
        if (code > avail) {
            fault = Fault::BadCode;
            break;
        }
        if (avail < kTableSize) {
            // A code one past the table's end is the last string and its own
            // first index.
            const Entry previous = table[last];
            const std::uint8_t head = code < avail ? table[code].first : previous.first;
            table[avail] = {static_cast<std::uint16_t>(last), static_cast<std::uint16_t>(previous.length + 1), head,
                            previous.first};
            ++avail;
            if (avail >= (1 << bits) && bits < kMaxBits)
                ++bits;
        }
        last = code;
        const int length = table[code].length;
        if (std::size_t(length) <= count - done) {
            if constexpr (Keep)
                Write(code, out + done);
            done += std::size_t(length);
            continue;
        }
        // The output ends inside this string: the rest waits.
        const std::size_t n = count - done;
        spilled_ = Keep;
        if constexpr (Keep) {
            Write(code, spill_.get());
            std::memcpy(out + done, spill_.get(), n);
        }
        pendingAt_ = int(n);
        pendingLength_ = length;
        done = count;
    }
    buffer_ = buffer;
    buffered_ = buffered;
    block_ = {in, inLeft};
    bits_ = bits;
    avail_ = avail;
    last_ = last;
    return fault;
}

GifLzw::Fault GifLzw::Read(std::uint8_t* out, std::size_t count) { return Decode<true>(out, count); }

GifLzw::Fault GifLzw::Skip(std::size_t count) { return Decode<false>(nullptr, count); }
