#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "display/display_geometry.h"

class ArrayFormatError : public VfdError {
public:
    explicit ArrayFormatError(const std::string& message, ErrorKind kind = ErrorKind::Damaged) : VfdError(message, kind)
    {
    }
};

// Reads the initialiser of a C array of 280 bytes: the numbers between the
// first '{' and its '}', in hex, decimal, octal or binary (0b1010, and
// Arduino's B1010), with comments and white space allowed. Errors name the
// line and what was found there.
DisplayImage ReadDisplayArray(std::string_view text);

// An array of a text: its name (the identifier before its brackets) and its
// displays, one for NAME[280], one a frame for NAME[FRAMES][280].
struct DisplayArray {
    std::string name;
    std::vector<DisplayImage> frames;
};

// Every array of displays in a text, in order. A list of numbers that is not
// 280 bytes (another array of the file, such as the delays of frames) is passed
// over, unless the text holds no display at all: then it is the fault. A font table's arrays are
// passed over by their names.
std::vector<DisplayArray> ReadDisplayArrays(std::string_view text);

// A flat list of numbers of a text that is no display, such as an animation's delays, coded
// frames or their offsets, by the name before its brackets.
struct NumberArray {
    std::string name;
    std::vector<std::uint32_t> values;
};

// Every array of displays of a text and every other flat list of numbers, each in order, and why
// the first list that is no display is not one; a text of no display at all is no fault here.
// The body of a function (a '{' after a ')') is passed over.
struct TextArrays {
    std::vector<DisplayArray> displays;
    std::vector<NumberArray> lists;
    std::string passedOver;
    std::string noList;  // the fault of a text with no list at all
    std::string fontTable;  // where a font table's first array is, whose lists are no displays
};
TextArrays ReadTextArrays(std::string_view text);
