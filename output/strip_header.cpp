/*
 * Writes a scrolling strip as C text: size macros, one array for each of the two bands, and an
 * inline function that copies one display's worth of columns into an image. Both entry points
 * check the size first and then join the same pieces; they differ in whether the arrays are static
 * in the header or defined in a source beside extern declarations. The macros have to come before
 * the rest, since the array declarations and the copying loop are written in terms of them.
 */
#include "output/strip_header.h"

#include "output/array_bounds.h"
#include "output/c_type_words.h"
#include "output/header_parts.h"

namespace {

// The sizes and timing firmware needs to play the strip as the frames of --scroll play.
std::string Macros(const StripArray& array, const std::string& attribute)
{
    const std::string prefix = "#define " + Capitals(array.name);
    // The strip has a dark display's width before and after the picture, so a 200-column picture
    // makes 480 columns and gives 200 back here. With step 50 that is 7 frames.
    const int dots = array.strip.Columns() - 2 * kDisplayColumns;
    return prefix + "_WIDTH " + std::to_string(kDisplayColumns) + "\n" + prefix + "_HEIGHT "
        + std::to_string(kDisplayRows) + "\n" + prefix + "_SIZE " + std::to_string(kDisplayBytes) + "\n" + prefix
        + "_STRIP_WIDTH " + std::to_string(array.strip.Columns()) + "\n" + prefix + "_STEP "
        + std::to_string(array.timing.step) + "\n" + prefix + "_FRAMES "
        + std::to_string(ScrollFrameCount(dots, array.timing.step)) + "\n" + prefix + "_DELAY_MS "
        + std::to_string(array.timing.delayMs) + "\n" + AttributeMacro(array.name, attribute);
}

std::string Band(const StripArray& array, const char* which)
{
    // Shared by the definitions and the extern declarations, so that name, size and attribute
    // agree between header and source.
    return array.name + "_strip_" + which + "[" + Capitals(array.name) + "_STRIP_WIDTH] " + Capitals(array.name)
        + "_ATTR";
}

std::string Definitions(const StripArray& array, const std::string& type, const std::string& storage)
{
    const std::string words = Storage(storage, type);
    return "\n" + words + " " + Band(array, "upper") + "=" + BytesInitialiser(array.strip.upper) + ";\n\n" + words + " "
        + Band(array, "lower") + "=" + BytesInitialiser(array.strip.lower) + ";\n";
}

// avr-gcc keeps PROGMEM data in flash, where only pgm_read_byte reaches it; the other compilers'
// words (rom, __code, const) are read as any array is.
std::string Window(const StripArray& array, const std::string& type)
{
    const bool flash = HasTypeWord(type, "PROGMEM");
    const auto read = [&](const char* band) {
        // The last frame stays inside the band: for 480 columns and step 50 its offset is 300, and
        // it reads columns 300 to 439.
        const std::string item = array.name + "_strip_" + band + "[offset + i]";
        return flash ? "pgm_read_byte(&" + item + ")" : item;
    };
    const std::string width = Capitals(array.name) + "_WIDTH";
    return "\n/* The display showing the strip from column offset on: frame k of the scroll is offset k * "
        + Capitals(array.name) + "_STEP. */\nstatic inline void " + array.name + "_window(unsigned char image[280], "
        + Unsigned16Name(type) + " offset)\n{\n    unsigned char i;\n    for (i = 0; i < " + width
        + "; ++i) {\n        image[i] = " + read("upper") + ";\n        image[" + width + " + i] = " + read("lower")
        + ";\n    }\n}\n";
}

void CheckFits(const StripArray& array, const std::string& type)
{
    // Checking one band is enough, as both hold a byte for every column.
    CheckArrayFits(type, array.name + "_strip_upper", array.strip.upper.size(), "scroll a narrower picture");
}

}  // namespace

std::string StripHeaderFile(const StripArray& array, const HeaderFacts& facts)
{
    CheckFits(array, facts.type);
    return Around("\n" + Macros(array, facts.attribute) + Definitions(array, facts.type, "static")
                      + Window(array, facts.type),
                  facts);
}

HeaderAndSource StripHeaderWithSource(const StripArray& array, const HeaderFacts& facts, const std::string& headerName)
{
    CheckFits(array, facts.type);
    // The window function stays in the header here too, so the externs must stand before it.
    const std::string externs = Storage("extern", facts.type);
    const std::string header = "\n" + Macros(array, facts.attribute) + "\n" + externs + " " + Band(array, "upper")
        + ";\n" + externs + " " + Band(array, "lower") + ";\n" + Window(array, facts.type);
    return {Around(header, facts), SourceTop(facts, headerName) + Definitions(array, facts.type, "")};
}
