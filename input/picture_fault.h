#pragma once

#include "base/errors.h"

#include <stdexcept>
#include <string>

// Why a picture could not be decoded; the loader names the file in front of it.
class PictureFault : public VfdError {
public:
    explicit PictureFault(const std::string& message, ErrorKind kind = ErrorKind::Damaged) : VfdError(message, kind) { }
};

// The refusal of a picture, or a part of one, whose decoding needs more memory than its bound:
// `what` and then ", which need 2.8 GiB to decode; the bound is 512 MiB", as in "the picture is
// 22500 x 33300 pixels, which need...". A need of 0, not known, is said as more than the bound.
PictureFault TooLargeToDecode(const std::string& what, double need, double bound);

// An amount of memory in bytes, KiB, MiB, GiB or TiB, with a decimal where it is not whole:
// rounded up, or down with `down`, so that a need never reads as the bound it is over.
std::string MemoryText(double bytes, bool down = false);
