#pragma once

#include <string>

#include "display/strip.h"
#include "output/header_file.h"

// The strip of a scroll for firmware that makes the frames itself: NAME_strip_upper and
// NAME_strip_lower, each band's byte of every column, and NAME_window, which copies the 140
// columns from an offset into a display image, so that frame k is NAME_window(image, k * step).
struct StripArray {
    std::string name;
    Strip strip;
    ScrollTiming timing;
};

// A whole header with the strip's sizes, its arrays and NAME_window, as HeaderFile writes arrays.
std::string StripHeaderFile(const StripArray& array, const HeaderFacts& facts);

// The same with the arrays defined in the source, which includes the header as `headerName`.
HeaderAndSource StripHeaderWithSource(const StripArray& array, const HeaderFacts& facts, const std::string& headerName);
