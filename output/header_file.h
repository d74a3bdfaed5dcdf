#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/encoder.h"
#include "frame_coding/frame_coding.h"

// What a header says of where its arrays came from.
struct HeaderFacts {
    // By file name alone (folders differ between checkouts), each as the shell reads it back.
    std::vector<std::string> pictures;
    std::string madeWith;  // the options that changed the bytes or the text, or empty
    std::string guardName;  // the file or array the include guard is named after
    std::string type;  // the words before each array's name
    std::string version;  // of vfdconv
    std::string attribute;  // what each NAME_ATTR stands for unless the build defines it, or empty
};

// One array of a header: NAME[NAME_SIZE], or with `animated` NAME[NAME_FRAMES][NAME_SIZE]
// and NAME_delays_ms[NAME_FRAMES], beside the #defines of its sizes. Frames that are `coded`
// are kept as NAME_coded[NAME_CODED_SIZE] and NAME_offsets[NAME_FRAMES] instead, with
// NAME_decode(index, image) to play them.
struct HeaderArray {
    std::string name;
    std::vector<DisplayFrame> frames;
    bool animated = false;
    std::optional<CodedFrames> coded = std::nullopt;
};

// What follows an animation's name in the names of its coded bytes and their offsets.
inline constexpr std::string_view kCodedSuffix = "_coded";
inline constexpr std::string_view kOffsetsSuffix = "_offsets";

// What follows an animation's name in the name of its delays.
inline constexpr std::string_view kDelaysSuffix = "_delays_ms";

// A whole header file that any number of units may include: a comment naming
// the pictures, the version and the options that made them, an include
// guard, the headers the type needs, and the arrays as static definitions
// after their sizes.
std::string HeaderFile(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts);

// The same arrays linked from one unit: the header defines the sizes and
// declares the arrays extern, and the source, which includes the header as
// `headerName`, defines them.
struct HeaderAndSource {
    std::string header, source;
};
HeaderAndSource HeaderWithSource(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts,
                                 const std::string& headerName);

// The macros a header defines for arrays of these names: the include guard, each one's sizes and
// its NAME_ATTR (and NAME_CODED_SIZE when `coded`).
std::vector<std::string> HeaderMacros(const std::vector<std::string>& names, bool animated,
                                      const std::string& guardName, bool coded = false);
