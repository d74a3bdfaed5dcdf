/*
 * Puts byte amounts into words and builds the refusal that sets a need beside its bound.
 */
#include "input/picture_fault.h"

#include <array>
#include <cmath>
#include <cstdio>

std::string MemoryText(double bytes, bool down)
{
    constexpr std::array kUnits{"bytes", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    // Stops at the last unit, so 2048 TiB stays in TiB.
    while (bytes >= 1024 && unit + 1 < kUnits.size()) {
        bytes /= 1024;
        ++unit;
    }
    char text[48];
    // 1100 bytes is about 1.07 KiB: scaled by ten and rounded, it reads 1.1 KiB, or 1.0 KiB with
    // down.
    if (bytes == std::floor(bytes) || unit == 0)
        std::snprintf(text, sizeof text, "%.0f %s", down ? std::floor(bytes) : std::ceil(bytes), kUnits[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", (down ? std::floor(bytes * 10) : std::ceil(bytes * 10)) / 10,
                      kUnits[unit]);
    return text;
}

PictureFault TooLargeToDecode(const std::string& what, double need, double bound)
{
    const std::string bounded = MemoryText(bound, true);
    // The kind is passed explicitly because PictureFault defaults to Damaged.
    return PictureFault(what
                            + (need > 0 ? ", which need " + MemoryText(need) + " to decode; the bound is " + bounded
                                        : ", which need more than the bound of " + bounded + " to decode"),
                        ErrorKind::TooLarge);
}
