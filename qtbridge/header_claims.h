#pragma once

#include <cstddef>
#include <cstdint>

// Qt's XPM reader decodes a file whole, spends time on every colour, and
// fills rows it finds short: an XPM is held to what a real icon needs and
// checked to be whole before Qt reads it.

// The largest XPM file read: icons are a few kilobytes.
inline constexpr std::uint64_t kXpmMostBytes = std::uint64_t(8) << 20;
// The most colours: more than any icon has, few enough to look up quickly.
inline constexpr std::uint64_t kXpmMostColours = 65536;
// The most characters a pixel, which 65536 colours need fewer than.
inline constexpr std::uint64_t kXpmMostCharacters = 4;

// Throws PictureFault for an XPM file of `size` bytes over kXpmMostBytes.
void CheckXpmSize(std::uint64_t size);

// Throws PictureFault for an XPM whose values are over the bounds above, or
// whose strings are fewer or shorter than its values say (cut short).
void CheckXpm(const std::uint8_t* data, std::size_t size);
