#include "input/gif_lzw.h"

#include <utility>

namespace {
constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;
}  // namespace

GifLzw::GifLzw(int codeSize, NextBlock next)
    : next_(std::move(next)), codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1), prefix_(kTableSize),
      suffix_(kTableSize), first_(kTableSize)
{
    for (int c = 0; c < clear_ && c < kTableSize; ++c) {
        suffix_[std::size_t(c)] = static_cast<std::uint8_t>(c);
        first_[std::size_t(c)] = static_cast<std::uint8_t>(c);
    }
    pending_.reserve(kTableSize);
    Reset();
}

void GifLzw::Reset()
{
    bits_ = codeSize_ + 1;
    avail_ = end_ + 1;
    last_ = -1;
}

bool GifLzw::NextCode(int& code)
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
        buffer_ |= std::uint32_t(block_.front()) << buffered_;
        block_ = block_.subspan(1);
        buffered_ += 8;
    }
    code = static_cast<int>(buffer_ & ((1u << bits_) - 1));
    buffer_ >>= bits_;
    buffered_ -= bits_;
    return true;
}

GifLzw::Fault GifLzw::Read(std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        if (!pending_.empty()) {
            out[done++] = pending_.back();
            pending_.pop_back();
            continue;
        }
        int code = 0;
        if (!NextCode(code))
            return Fault::NoData;
        if (code == clear_) {
            Reset();
            continue;
        }
        if (code == end_)
            return Fault::EndTooSoon;
        if (last_ < 0) {
            if (code >= clear_)
                return Fault::BadCode;
            out[done++] = static_cast<std::uint8_t>(code);
            last_ = code;
            continue;
        }
        if (code > avail_)
            return Fault::BadCode;
        // A code one past the table's end is the last string and its own
        // first index.
        const std::uint8_t head = code < avail_ ? first_[std::size_t(code)] : first_[std::size_t(last_)];
        if (avail_ < kTableSize) {
            prefix_[std::size_t(avail_)] = static_cast<std::uint16_t>(last_);
            suffix_[std::size_t(avail_)] = head;
            first_[std::size_t(avail_)] = first_[std::size_t(last_)];
            ++avail_;
            if (avail_ >= (1 << bits_) && bits_ < kMaxBits)
                ++bits_;
        }
        for (int c = code; c >= clear_; c = prefix_[std::size_t(c)])
            pending_.push_back(suffix_[std::size_t(c)]);
        pending_.push_back(first_[std::size_t(code)]);
        last_ = code;
    }
    return Fault::None;
}
