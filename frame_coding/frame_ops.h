#pragma once

#include <cstdint>

// The coded bytes of a frame are ops, each a head byte whose top two bits are its kind and whose
// low six bits are its count, 1..63; a count of 0 says that the next byte holds the count
// (64..255). Ops fill the display image from byte 0 up; the frame's data ends where the next
// frame's begins, and bytes that no op reaches keep what the frame before left there. A frame
// of exactly 280 coded bytes is those bytes, raw, with no head: to the decoder, a shift of 140.
namespace frame_ops {

inline constexpr std::uint8_t kSkip = 0x00;  // the count's bytes stay as they are
inline constexpr std::uint8_t kLiteral = 0x40;  // the count's bytes follow
inline constexpr std::uint8_t kRun = 0x80;  // one byte follows, repeated count times
// One signed byte d follows: each byte is the one d bytes further on (the frame before, not yet
// overwritten) or back (this frame's, already written). d == 0 is a shift instead, the whole
// frame: both bands move left by count columns (1..127), each band a copy and then its columns
// that come in.
inline constexpr std::uint8_t kCopy = 0xC0;

inline constexpr std::uint8_t kKindMask = 0xC0;
inline constexpr std::uint8_t kCountMask = 0x3F;
inline constexpr int kShortestLongCount = 64;
inline constexpr int kLongestCount = 255;
inline constexpr int kLongestShift = 127;

}  // namespace frame_ops
