#pragma once

#include <cstdint>

// The coded bytes of a frame are ops, each a head byte whose top bits are its kind and whose low
// bits are its count: six of them (1..63) for a skip, a run of dark bytes and a copy, five (1..31)
// for a literal and a run, which share a kind. After the head comes the op's value, if it has
// one, then, if the head's count is 0, a byte that holds the count (1..255). Ops fill the display
// image from byte 0 up; the frame's data ends where the next frame's begins, and bytes that no op
// reaches keep what the frame before left there. A frame of exactly 280 coded bytes is those
// bytes, raw, with no head: to the decoder, a shift of 140.
namespace frame_ops {

inline constexpr std::uint8_t kSkip = 0x00;  // the count's bytes stay as they are
inline constexpr std::uint8_t kLiteral = 0x40;  // the count's bytes follow
inline constexpr std::uint8_t kRun = 0x60;  // one byte follows, repeated count times
inline constexpr std::uint8_t kDark = 0x80;  // count bytes of 0: the most common run costs its head alone
// One signed byte d follows: each byte is the one d bytes further on (the frame before, not yet
// overwritten) or back (this frame's, already written). d == 0 is a shift instead, the whole
// frame: both bands move left by count columns (1..127), each band a copy and then its columns
// that come in.
inline constexpr std::uint8_t kCopy = 0xC0;

// The head's count bits of an op of `kind`.
constexpr std::uint8_t CountMask(std::uint8_t kind) { return kind == kLiteral || kind == kRun ? 0x1F : 0x3F; }
// The kind of a head.
constexpr std::uint8_t KindOf(std::uint8_t head)
{
    return head < kLiteral ? kSkip : head < kRun ? kLiteral : head < kDark ? kRun : head < kCopy ? kDark : kCopy;
}

inline constexpr int kLongestCount = 255;
inline constexpr int kLongestShift = 127;

}  // namespace frame_ops
