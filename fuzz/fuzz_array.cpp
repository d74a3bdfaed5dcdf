// Any text through the C array reader of --decode: it reads 280 bytes or
// refuses with a message naming the line, and what it reads is what the
// formatter's text of those bytes reads back as.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/array_reader.h"
#include "display/encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every array of a text, as --check reads them: a refusal names its line.
    try {
        for (const DisplayArray& array : ReadDisplayArrays(text))
            if (array.frames.empty()) {
                std::fprintf(stderr, "an array without a display\n");
                std::abort();
            }
    } catch (const ArrayFormatError& error) {
        if (std::string(error.what()).rfind("line ", 0) != 0) {
            std::fprintf(stderr, "refusal without its line: %s\n", error.what());
            std::abort();
        }
    }
    DisplayImage image{};
    try {
        image = ReadDisplayArray(text);
    } catch (const ArrayFormatError& error) {
        if (std::string(error.what()).rfind("line ", 0) != 0) {
            std::fprintf(stderr, "refusal without its line: %s\n", error.what());
            std::abort();
        }
        return 0;
    }
    if (ReadDisplayArray(FormatDisplayImage(image)) != image) {
        std::fprintf(stderr, "the formatted bytes do not read back\n");
        std::abort();
    }
    return 0;
}
