#include "input/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

namespace {

constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;

constexpr int PrefixOf(std::uint64_t entry) { return static_cast<int>(entry & 0xFFFF); }
constexpr int LengthOf(std::uint64_t entry) { return static_cast<int>((entry >> 16) & 0xFFFF); }
constexpr std::uint8_t SuffixOf(std::uint64_t entry) { return static_cast<std::uint8_t>(entry >> 32); }
constexpr std::uint64_t FirstOf(std::uint64_t entry) { return (entry >> 40) & 0xFF; }
constexpr std::uint64_t kLengthAndFirst = (std::uint64_t(0xFFFF) << 16) | (std::uint64_t(0xFF) << 40);
constexpr std::uint64_t kOneLonger = std::uint64_t(1) << 16;

// The code at which codes of `bits` bits widen, if they do.
constexpr int WidenAt(int bits) { return bits < kMaxBits ? 1 << bits : INT_MAX; }

}  // namespace

GifLzw::GifLzw(int codeSize, NextBlock next)
    : next_(std::move(next)), codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1),
      table_(std::make_unique_for_overwrite<Entry[]>(kTableSize)),
      spill_(std::make_unique_for_overwrite<std::uint8_t[]>(kTableSize))
{
    for (int c = 0; c < clear_ && c < kTableSize; ++c) {
        const std::uint64_t index = static_cast<std::uint8_t>(c);
        table_[std::size_t(c)] = kOneLonger | index << 32 | index << 40;
    }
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
    std::uint64_t entry = table[code];
    for (int i = LengthOf(entry) - 1; i > 0; --i) {
        to[i] = SuffixOf(entry);
        entry = table[PrefixOf(entry)];
    }
    to[0] = SuffixOf(entry);
}

template <bool Keep> GifLzw::Fault GifLzw::Decode(std::uint8_t* out, std::size_t count)
{
    if (count == 0)
        return Fault::None;
    std::size_t left = count;
    if (pendingAt_ < pendingLength_) {
        const std::size_t n = std::min(left, std::size_t(pendingLength_ - pendingAt_));
        if constexpr (Keep) {
            if (!spilled_)
                Write(last_, spill_.get());
            spilled_ = true;
            std::memcpy(out, spill_.get() + pendingAt_, n);
            out += n;
        }
        pendingAt_ += int(n);
        left -= n;
    }
    // The state in locals: the table's stores could alias the members.
    Entry* const table = table_.get();
    const int clear = clear_, end = end_;
    int bits = bits_, avail = avail_, last = last_;
    int widenAt = WidenAt(bits);
    std::uint64_t buffer = buffer_;
    int buffered = buffered_;
    const std::uint8_t* in = block_.data();
    std::size_t inLeft = block_.size();
    Fault fault = Fault::None;
    while (left > 0) {
        if (std::endian::native == std::endian::little && inLeft >= 8) {
            // As many whole bytes as the buffer has room for, every time, so
            // that no branch waits on the count. The word's bytes past them
            // land above the count: they are the same bytes the next top-up
            // puts there again.
            std::uint64_t word = 0;
            std::memcpy(&word, in, 8);
            buffer |= word << buffered;
            const std::size_t room = std::size_t(63 - buffered) / 8;
            buffered += int(8 * room);
            in += room;
            inLeft -= room;
        } else if (buffered < bits) {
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
        const int code = static_cast<int>(buffer & ((std::uint64_t(1) << bits) - 1));
        buffer >>= bits;
        buffered -= bits;
        if (code == clear) {
            bits = codeSize_ + 1;
            widenAt = WidenAt(bits);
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
                *out++ = static_cast<std::uint8_t>(code);
            --left;
            last = code;
            continue;
        }
        if (code > avail) {
            fault = Fault::BadCode;
            break;
        }
        // The entry a code makes: the last string and the code's first
        // index, which for the code one past the table's end, the entry
        // being made, is the last string's own.
        const std::uint64_t previous = table[last];
        std::uint64_t entry = table[code];
        const std::uint64_t head = code < avail ? FirstOf(entry) : FirstOf(previous);
        const std::uint64_t made = ((previous & kLengthAndFirst) + kOneLonger) | std::uint64_t(last) | head << 32;
        if (code == avail)
            entry = made;
        if (avail < kTableSize) {
            table[avail] = made;
            if (++avail >= widenAt)
                widenAt = WidenAt(++bits);
        }
        last = code;
        const std::size_t length = std::size_t(LengthOf(entry));
        if (length <= left) {
            if constexpr (Keep) {
                Write(code, out);
                out += length;
            }
            left -= length;
            continue;
        }
        // The output ends inside this string: the rest waits.
        spilled_ = Keep;
        if constexpr (Keep) {
            Write(code, spill_.get());
            std::memcpy(out, spill_.get(), left);
        }
        pendingAt_ = int(left);
        pendingLength_ = int(length);
        left = 0;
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
