#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/pixel_buffer.h"
#include "display/display_geometry.h"

// The words before the array's name that the window writes: C18's keyword
// for program memory.
inline constexpr std::string_view kWindowTypeWords = "rom unsigned char";

// Reads channel 1 of columns 1..140, rows 1..16, as the checked subscripts
// would: a smaller capture is refused with their SubscriptError.
DisplayImage EncodeDisplayImage(const PixelArray& pixels, LitTest lit = {});

// The C array definition: header, 280 items with a line feed after every
// eighth, then "};" with nothing after it.
// `type` is the words before the name.
std::string FormatDisplayImage(const DisplayImage& image, std::string_view name = "logo",
                               std::string_view type = kWindowTypeWords);

// One frame of an animation and how long it is shown.
struct DisplayFrame {
    DisplayImage image;
    int delayMs = 0;
};

// NAME[FRAMES][280]: each frame's items in the usual lines inside its own
// braces, after a comment with its delay.
std::string FormatDisplayFrames(const std::vector<DisplayFrame>& frames, std::string_view name,
                                std::string_view type = kWindowTypeWords);

// The braces and items of one display, as the two above write them.
std::string DisplayInitialiser(const DisplayImage& image);
std::string FramesInitialiser(const std::vector<DisplayFrame>& frames);
// Any bytes in the same lines, such as a strip's band.
std::string BytesInitialiser(std::span<const std::uint8_t> bytes);

std::string CountText(int byteCount);
