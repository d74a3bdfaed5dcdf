#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/limits.h"
#include "fontfile/freetype_library.h"

// A face of a font file as FreeType opened it, with the bytes it reads
// from (they outlive the face).
struct OpenedFont {
    std::vector<unsigned char> bytes;
    OpenFace face;
};

// Opens face `index` of the font file at `path` within `limits`: the file
// read whole, as any input is, no larger than the bound, and inflated here
// when gzip-compressed (as PCF fonts are), so that inflating stays within
// the bound too. Every refusal reads "PATH: cannot load: reason".
OpenedFont OpenFontFile(FreeTypeLibrary& library, const std::string& path, long index, const Limits& limits);

// A bound in bytes as a refusal says it: "64 MB", "16 KB".
std::string Amount(std::uint64_t bytes);

// The refusal of a font file, in the words every other refusal of one has.
[[noreturn]] void RefuseFontFile(const std::string& path, const std::string& reason, ErrorKind kind);
