/*
 * Turns a font into C text: five parallel arrays and the static inline functions that find,
 * measure and draw characters with them. LayoutOf checks the font and settles the arrays' names,
 * types, sizes and values once; the macros, definitions, declarations and functions are then all
 * written from that one Layout, so that they agree on element widths. The result is either one
 * header that holds everything, or a header with extern declarations and a source with the data. A
 * font that does not fit throws before any text is made.
 */
#include "output/font_table.h"

#include <algorithm>

#include "base/errors.h"
#include "display/display_geometry.h"
#include "display/font_table_names.h"
#include "output/c_type_words.h"
#include "output/header_parts.h"
#include "text/text_layout.h"
#include "text/utf8.h"

namespace {

// Two bands are enough only because CheckFits refuses a line box taller than the display.
int Bands(const FontFace& font) { return font.lineHeight <= kBandRows ? 1 : 2; }

// What a table can hold: a line box within the display's rows, and each value within its type.
void CheckFits(const FontFace& font)
{
    if (font.lineHeight < 1 || font.lineHeight > kDisplayRows)
        throw VfdError("the font " + font.name + " has lines of " + std::to_string(font.lineHeight)
                           + " rows, and a table holds lines of 1 to " + std::to_string(kDisplayRows),
                       ErrorKind::TooLarge);
    // The emitted code indexes glyphs with int, 16 bits wide on small targets, and reads offsets
    // at glyph + 1, which reaches 32767 at most. An empty font would give arrays of no elements.
    if (font.glyphs.empty() || font.glyphs.size() > 32767)
        throw VfdError("a table holds 1 to 32767 glyphs, not " + std::to_string(font.glyphs.size()),
                       ErrorKind::TooLarge);
    // The emitted functions read an advance as an unsigned byte and a bearing as a signed one, so
    // a value outside these ranges would come back as another number.
    for (const Glyph& glyph : font.glyphs)
        if (glyph.advance < 0 || glyph.advance > 255 || glyph.left < -128 || glyph.left > 127)
            throw VfdError("the glyph for " + CharacterName(glyph.code) + " of " + font.name
                               + " has an advance or bearing beyond a byte's",
                           ErrorKind::TooLarge);
}

std::string Items(const std::vector<long long>& values, bool hex)
{
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (hex) {
            static const char kDigits[] = "0123456789ABCDEF";
            text += "0x";
            // Hex output prints the low eight bits alone, so it is for byte values: 10 becomes 0xA
            // and 255 becomes 0xFF.
            if (values[i] >= 16)
                text += kDigits[values[i] >> 4 & 15];
            text += kDigits[values[i] & 15];
        } else {
            text += std::to_string(values[i]);
        }
        // A line break follows every sixteenth value, and no comma follows the last.
        text += i + 1 == values.size() ? "" : i % 16 == 15 ? ",\n" : ",";
    }
    return text + "}";
}

bool Wide(const std::vector<long long>& values)
{
    return std::any_of(values.begin(), values.end(), [](long long value) { return value > 0xFFFF; });
}

// One array of the table: its name's end, its type and its values.
struct TableArray {
    std::string suffix, type;
    // C source text for the brackets, not a number: it may be a macro or a sum such as the glyph
    // count + 1.
    std::string size;
    std::vector<long long> values;
    bool hex = false;
};

struct Layout {
    std::string name, capitals;
    bool avr = false;
    // These choose both the element type of the array and the macro that reads it; if the two
    // differed, the emitted code would read at the wrong width.
    bool wideOffsets = false, wideCodes = false;
    std::vector<TableArray> arrays;
};

Layout LayoutOf(const FontTable& table, const std::string& type)
{
    const FontFace& font = *table.font;
    CheckFits(font);
    Layout layout;
    layout.name = table.name;
    layout.capitals = Capitals(table.name);
    layout.avr = HasTypeWord(type, "PROGMEM");
    // Offsets are running sums of widths in columns, not bytes, and begin with 0: widths 3, 0 and
    // 5 give 0, 3, 3, 8. Glyph i owns the columns from offsets[i] up to offsets[i + 1], hence one
    // more entry than there are glyphs.
    std::vector<long long> advances, bearings, offsets{0}, codes;
    for (const Glyph& glyph : font.glyphs) {
        advances.push_back(glyph.advance);
        bearings.push_back(glyph.left);
        offsets.push_back(offsets.back() + glyph.width);
        // Codes keep the font's order, and the emitted _find is a binary search, so the font's
        // glyphs must be in ascending order of code.
        codes.push_back(glyph.code);
    }
    std::vector<long long> bitmaps;
    for (const unsigned char byte : FontTableBitmaps(font))
        bitmaps.push_back(byte);
    // An array of no elements is not C: a table of blank glyphs keeps one byte.
    if (bitmaps.empty())
        bitmaps.push_back(0);
    const std::string glyphs = layout.capitals + std::string(kFontTableGlyphs);
    layout.wideOffsets = Wide(offsets);
    layout.wideCodes = Wide(codes);
    const auto wide = [&](bool isWide) {
        return isWide ? TypeWithValue(type, "uint32_t", "unsigned long")
                      : TypeWithValue(type, "uint16_t", "unsigned int");
    };
    // Each name must stay paired with its values, because the emitted functions name the arrays
    // literally, as in _bearings and _codes.
    layout.arrays = {
        {std::string(kFontTableArrays[0]), type, glyphs, advances},
        {std::string(kFontTableArrays[1]), TypeWithValue(type, "int8_t", "signed char"), glyphs, bearings},
        {std::string(kFontTableArrays[2]), wide(layout.wideOffsets), glyphs + " + 1", offsets},
        {std::string(kFontTableArrays[3]), wide(layout.wideCodes), glyphs, codes},
        {std::string(kFontTableArrays[4]), type, std::to_string(bitmaps.size()), bitmaps, true},
    };
    return layout;
}

std::string Macros(const Layout& layout, const FontFace& font, const std::string& attribute)
{
    const std::string& c = layout.capitals;
    return "\n#define " + c + "_LINE_HEIGHT " + std::to_string(font.lineHeight) + "\n#define " + c + "_ASCENT "
        + std::to_string(font.ascent) + "\n#define " + c + "_BANDS " + std::to_string(Bands(font)) + "\n#define " + c
        + std::string(kFontTableGlyphs) + " " + std::to_string(font.glyphs.size()) + "\n"
        + AttributeMacro(layout.name, attribute);
}

std::string Declarator(const Layout& layout, const TableArray& array)
{
    // Definitions and extern declarations share this text, so an array's size and attribute are
    // the same in both.
    return layout.name + array.suffix + "[" + array.size + "] " + layout.capitals + "_ATTR";
}

std::string Definitions(const Layout& layout, const std::string& storage)
{
    std::string text;
    for (const TableArray& array : layout.arrays)
        text += "\n" + Storage(storage, array.type) + " " + Declarator(layout, array) + "="
            + Items(array.values, array.hex) + ";\n";
    return text;
}

std::string Declarations(const Layout& layout)
{
    std::string text = "\n";
    for (const TableArray& array : layout.arrays)
        text += Storage("extern", array.type) + " " + Declarator(layout, array) + ";\n";
    return text;
}

// The reads of the tables, from flash on AVR, and the functions that draw with them.
std::string Functions(const Layout& layout)
{
    const std::string& n = layout.name;
    const std::string& c = layout.capitals;
    // On AVR a plain index would read RAM at a flash address, so the macro passes the element's
    // address to a pgm_read call; elsewhere it indexes the array.
    const auto read = [&](const char* size, const char* avr) {
        return "#define " + c + "_READ" + size + "(table, i) "
            + (layout.avr ? std::string(avr) + "(&(table)[i])" : "((table)[i])") + "\n";
    };
    // A local of this type holds a column number; unsigned int has at least 16 bits, enough for
    // offsets up to 65535.
    const std::string offset = layout.wideOffsets ? "unsigned long" : "unsigned int";
    std::string text = "\n" + read("8", "pgm_read_byte") + read("16", "pgm_read_word") + read("32", "pgm_read_dword");
    // In _next the lead byte gives the count of bytes to follow: 0xC3 means one, its mask 0x1F
    // leaves 3, and 0xA9 adds 0x29, giving 0xE9. A terminating zero is no continuation byte, so a
    // sequence cut short stops before it. In _draw a set bit is placed by its row: y 4, band 1,
    // bit 2 is row 14, so the lower band's byte at 140 + at gets 0x02. Columns outside the display
    // are skipped, but the pen still moves by the whole advance.
    text += R"(
/* SDCC gives a function's locals fixed places in the 8051's small RAM unless it is reentrant,
   and every unit that includes this header would keep them, used or not. */
#ifdef __SDCC
#define @C@_REENTRANT __reentrant
#else
#define @C@_REENTRANT
#endif

/* The next character of UTF-8 text, or 0xFFFFFFFF for bytes that begin none; the text moves past it. */
static inline unsigned long @N@_next(const char **text) @C@_REENTRANT
{
    const unsigned char *p = (const unsigned char *)*text;
    unsigned long code = *p++;
    int more = code < 0x80 ? 0 : code < 0xC0 ? -1 : code < 0xE0 ? 1 : code < 0xF0 ? 2 : code < 0xF8 ? 3 : -1;
    if (more > 0)
        code &= 0x3FUL >> more;
    for (; more > 0; --more) {
        if ((*p & 0xC0) != 0x80)
            break;
        code = code << 6 | (unsigned long)(*p++ & 0x3F);
    }
    *text = (const char *)p;
    return more != 0 ? 0xFFFFFFFFUL : code;
}

/* The glyph of a character, or -1 when the table does not hold it. */
static inline int @N@_find(unsigned long code) @C@_REENTRANT
{
    int low = 0, high = @C@_GLYPHS - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const unsigned long at = @CODE@(@N@_codes, middle);
        if (at == code)
            return middle;
        if (at < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

/* ORs UTF-8 text into a display image (the upper band's 140 columns, then the lower's, bit 7 a
   band's top row) with the pen at column x and the line box's top at row y, clipped at every
   edge; characters the table does not hold are skipped. Returns the pen's column after the text. */
static inline int @N@_draw(unsigned char image[280], int x, int y, const char *text) @C@_REENTRANT
{
    while (*text != '\0') {
        const int glyph = @N@_find(@N@_next(&text));
        if (glyph >= 0) {
            @OFFSET@ column = @OFFSETREAD@(@N@_offsets, glyph);
            const @OFFSET@ end = @OFFSETREAD@(@N@_offsets, glyph + 1);
            int at = x + (signed char)@C@_READ8(@N@_bearings, glyph);
            for (; column < end; ++column, ++at) {
                int band;
                if (at < 0 || at >= 140)
                    continue;
                for (band = 0; band < @C@_BANDS; ++band) {
                    const unsigned char bits = @C@_READ8(@N@_bitmaps, column * @C@_BANDS + band);
                    int bit;
                    for (bit = 0; bit < 8; ++bit) {
                        const int row = y + band * 8 + bit;
                        if ((bits & (0x80 >> bit)) != 0 && row >= 0 && row < 16)
                            image[(row >> 3) * 140 + at] |= (unsigned char)(0x80 >> (row & 7));
                    }
                }
            }
            x += @C@_READ8(@N@_advances, glyph);
        }
    }
    return x;
}

/* How far @N@_draw moves the pen for the text. */
static inline int @N@_width(const char *text) @C@_REENTRANT
{
    int x = 0;
    while (*text != '\0') {
        const int glyph = @N@_find(@N@_next(&text));
        if (glyph >= 0)
            x += @C@_READ8(@N@_advances, glyph);
    }
    return x;
}
)";
    const auto replace = [&](const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, so a replacement is never searched again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replace("@CODE@", c + (layout.wideCodes ? "_READ32" : "_READ16"));
    // The closing @ keeps @OFFSET@ from matching inside @OFFSETREAD@, so these calls may stand in
    // either order.
    replace("@OFFSETREAD@", c + (layout.wideOffsets ? "_READ32" : "_READ16"));
    replace("@OFFSET@", offset);
    replace("@C@", c);
    replace("@N@", n);
    return text;
}

}  // namespace

std::vector<unsigned char> FontTableBitmaps(const FontFace& font)
{
    // Bytes run column by column, the upper band before the lower, which is the order _draw reads:
    // with two bands, column 5 of the table has bytes 10 and 11. A glyph of width 0 adds none.
    std::vector<unsigned char> bytes;
    const int bands = Bands(font);
    for (const Glyph& glyph : font.glyphs)
        for (int column = 0; column < glyph.width; ++column)
            for (int band = 0; band < bands; ++band) {
                unsigned char byte = 0;
                // Bit 7 is the band's top row, so row 10 of the line box is band 1, bit 2, mask
                // 0x20.
                for (int bit = 0; bit < kBandRows; ++bit)
                    if (InkInLineBox(font, glyph, column, band * kBandRows + bit))
                        byte |= static_cast<unsigned char>(0x80 >> bit);
                bytes.push_back(byte);
            }
    return bytes;
}

std::string FontTableHeader(const FontTable& table, const HeaderFacts& facts)
{
    const Layout layout = LayoutOf(table, facts.type);
    // The arrays are static here, so that several units may include the header, each with its own
    // copy. The macros come first because the array sizes use the glyph count.
    return Around(Macros(layout, *table.font, facts.attribute) + Definitions(layout, "static") + Functions(layout),
                  facts);
}

HeaderAndSource FontTableWithSource(const FontTable& table, const HeaderFacts& facts, const std::string& headerName)
{
    const Layout layout = LayoutOf(table, facts.type);
    // Without static the arrays can be linked from other units, which reach them through the
    // header's extern declarations; the functions stay in the header, and the data exists once.
    const std::string source = SourceTop(facts, headerName) + Definitions(layout, "");
    return {Around(Macros(layout, *table.font, facts.attribute) + Declarations(layout) + Functions(layout), facts),
            source};
}
